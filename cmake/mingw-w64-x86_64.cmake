# Cross-build for 64-bit Windows with Debian's MinGW-w64 (POSIX threads flavour).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
# Qt for Windows built by tools/windows/mingw-qt.sh, when a build uses it.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMARO_MINGW_QT)
if(VELMARO_MINGW_QT)
  list(APPEND CMAKE_FIND_ROOT_PATH ${VELMARO_MINGW_QT})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The project's own builds (not Qt's, see tools/windows/mingw-qt.sh): self-contained
# executables, so that Wine needs none of the compiler's DLLs, and tests run under Wine.
# With Qt's DLLs (which use the compiler's runtime DLLs) they link that runtime too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VELMARO_TOOLCHAIN_COMPILERS_ONLY)
if(NOT VELMARO_TOOLCHAIN_COMPILERS_ONLY)
  if(NOT VELMARO_MINGW_QT)
    set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/windows/wine-run.sh)
endif()
