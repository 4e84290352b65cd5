#pragma once

namespace velmaro {

// The windows ask for Tahoma and Arial. Where the system lacks Tahoma, Wine's
// metric-compatible Tahoma is loaded if it is installed, else DejaVu Sans stands in;
// Arial resolves to Liberation Sans through the system's font configuration.
// Asking which families the system has reads the whole font configuration, so the
// windows call this when they first show, not the program at its start (it starts
// hidden and may stay so for hours); later calls do nothing.
void InstallFallbackFonts();

}  // namespace velmaro
