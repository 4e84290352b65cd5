#pragma once

namespace velmaro {

// Starts libcurl for the whole process the first time it is called, before any
// transfer handle is made; whether it started. Both HTTP clients call it. The first
// answer stands for the life of the process: a start that failed is not tried again.
bool StartCurlOnce();

}  // namespace velmaro
