#!/usr/bin/env bash
# Runs a Windows program under Wine for the tests: quiet, with the Russian ANSI code
# page (1251) of the systems the program serves, in the prefix named by WINEPREFIX.
set -euo pipefail
export WINEDEBUG=-all LC_ALL=ru_RU.CP1251 WINEDLLOVERRIDES="mscoree,mshtml="
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
exec "$wine" "$@"
