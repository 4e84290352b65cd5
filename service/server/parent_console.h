#pragma once

namespace velmaro::service {

// On Windows the service is a windowless program, so that it starts at log-on without
// a console window. Started from a console, it writes its log there; output already
// sent to a file or a pipe stays there. Elsewhere this does nothing.
void UseParentConsole();

}  // namespace velmaro::service
