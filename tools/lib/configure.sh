#!/usr/bin/env bash
# Configures a CMake preset of this machine's own build (not the Windows ones) with the
# program's libcurl of HTTP alone (tools/lib/http-only-curl.sh), or Debian's libcurl
# when that cannot be made here.
#   tools/lib/configure.sh PRESET [CMAKE ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/../.."
preset=$1
shift
curl_prefix=$(tools/lib/http-only-curl.sh)
cmake --preset "$preset" -DVELMARO_PROGRAM_CURL="$curl_prefix" "$@"
