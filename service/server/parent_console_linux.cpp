#include "server/parent_console.h"

namespace velmaro::service {

void UseParentConsole() {}

}  // namespace velmaro::service
