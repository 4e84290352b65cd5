#pragma once

namespace velmaro {

// Starts libcurl for the whole process the first time it is called, before any
// transfer handle is made; whether it started. Both HTTP clients call it.
bool StartCurlOnce();

}  // namespace velmaro
