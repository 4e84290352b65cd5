#pragma once

namespace velmaro {

// The windows ask for Tahoma and Arial. Where the system lacks Tahoma, Wine's
// metric-compatible Tahoma is loaded if it is installed, else DejaVu Sans stands in;
// Arial resolves to Liberation Sans through the system's font configuration.
void InstallFallbackFonts();

}  // namespace velmaro
