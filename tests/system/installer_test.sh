#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own with the Russian code
# page: a silent install of 2.0-1; every file in place, the shortcut, the entry in the
# list of installed programs, the service's Run value; the user's own service started
# by the installer answering on the port it recorded; the installed program making its
# three requests to it and showing its window (a screenshot under
# BUILD_DIR/screenshots/), and starting it again after it was ended; an upgrade to
# 2.0-2 while both run, keeping VIdorod.ini and its protected password; a silent
# removal leaving VIdorod.ini alone.
#   tests/system/installer_test.sh BUILD_DIR SETTINGS_PROBE.exe
set -euo pipefail
if [[ -z "${VELMARO_VIRTUAL_DISPLAY:-}" ]]; then
  VELMARO_VIRTUAL_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tools=$source_dir/tools
build=$(cd "$1" && pwd)
probe=$2
label="installer: FAILED"
source "$tools/lib/common.sh"
make_scratch
export WINEPREFIX=$work/prefix
# The probe finds the compiler's DLLs through WINEPATH; the installed programs must
# find every DLL they need in their own folder.
probe_path=${WINEPATH:-}
unset WINEPATH
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
at_exit '"$wineserver" -k 2>/dev/null'
step() { echo "installer: $*"; }
fail_details() { [[ ! -f "$work/service.log" ]] || sed 's/^/  service: /' "$work/service.log"; }
wine() { "$tools/windows/wine-run.sh" "$@"; }
# The user's own service answers on the port it records in %LOCALAPPDATA%\Velmaro.
record() { echo "$WINEPREFIX"/drive_c/users/*/AppData/Local/Velmaro/service.port; }
service_answer() { curl -s --max-time 5 "http://127.0.0.1:$(cat "$(record)" 2>/dev/null || echo 1)$1"; }
# Asked anew on each call, so that wait_for sees the service come up.
answers_week_tail() { [[ "$(service_answer '/rppr.php?itu&s=27612')" == 27612 ]]; }
# A registry value's line, or nothing (and a failure) when it is not there.
run_key() { wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v "$1" 2>/dev/null | tr -d '\r'; }
uninstall_key() { wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmaro' /v "$1" 2>/dev/null | tr -d '\r'; }


for version in 2.0-1 2.0-2; do
  "$tools/windows/installer.sh" "$build" "$work/installers" "$version" >/dev/null
done
"$tools/windows/wine-prefix.sh" create "$WINEPREFIX" >/dev/null 2>&1
# The Wine session on this virtual display.
"$wineserver" -k 2>/dev/null || true

step "silent install of 2.0-1"
wine "$work/installers/velmaro-2.0-1-setup.exe" /S || fail "the installer ended with $?"
installed=$(echo "$WINEPREFIX"/drive_c/users/*/AppData/Local/Programs/Velmaro)
[[ -d "$installed" ]] || fail "nothing in %LOCALAPPDATA%\\Programs\\Velmaro"
while IFS= read -r file; do
  [[ -s "$installed/$file" ]] || fail "$file is missing"
done <"$work/installers/velmaro-2.0-1-setup.files"
[[ -f "$installed/uninstall.exe" ]] || fail "no uninstaller"
[[ -f $(echo "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Velmaro.lnk) ]] ||
  fail "no Start-menu shortcut"
windows_path=$(wine winepath -w "$installed" 2>/dev/null | tr -d '\r')
# Each answer is read whole before it is searched: grep -q ending early would end the
# query's pipeline and fail it under pipefail.
grep -qF "\"$windows_path\\velmaro-forecast-service.exe\"" <<<"$(run_key 'Velmaro forecast service')" ||
  fail "the service's Run value is missing: $(run_key 'Velmaro forecast service')"
for value in 'DisplayName.*Velmaro' 'DisplayVersion.*2\.0-1' 'Publisher.*Velmaro' \
             'DisplayIcon.*velmaro\.exe' 'UninstallString.*uninstall\.exe' 'QuietUninstallString.*/S'; do
  entry=$(uninstall_key "${value%%.\**}" || true)
  grep -q "$value" <<<"$entry" || fail "the uninstall entry lacks $value: $entry"
done
step "$(wc -l <"$work/installers/velmaro-2.0-1-setup.files") files, the shortcut, the Run value and the uninstall entry in place"

# The service the installer started asks the provider only for a forecast, which this
# test never requests of it: no traffic leaves the machine.
wait_for 60 answers_week_tail || fail "the installed service does not answer on its recorded port"
# Answers are read whole before they are searched, so that a search stopping at its
# match cannot end a download still being written.
[[ "$(service_answer /forecasts5000/00000)" == *'Станция 00000 не найдена.'* ]] ||
  fail "no week page for an unknown station"
step "the service started by the installer answers on port $(cat "$(record)")"

# The installed program against the user's own service, started by hand with generated
# forecasts (the program would start one with real ones).
wine taskkill /F /IM velmaro-forecast-service.exe >/dev/null 2>&1
wait_for 60 bash -c '! curl -s --max-time 1 "http://127.0.0.1:$(cat "$0")/" >/dev/null' "$(record)" ||
  fail "the installed service did not end"
wine "$installed/velmaro-forecast-service.exe" --provider generated >"$work/service.log" 2>&1 &
wait_for 60 grep -q listening "$work/service.log" || fail "the installed service did not start with generated forecasts"
[[ "$(service_answer /forecasts5000/27612)" == *'Прогноз на неделю'* ]] || fail "no week page"
wine "$installed/velmaro.exe" >"$work/program.log" 2>&1 &
program=$!
three_requests() {
  grep -q '^GET /rppr.php?s=27612 ' "$work/service.log" &&
    grep -q '^GET /rppr.php?itu&s=27612 ' "$work/service.log" &&
    grep -q '^GET /rpprof.php?s=27612 ' "$work/service.log"
}
wait_for 60 three_requests || fail "the installed program did not make its three requests"
# A second start asks the running program to show its window, then ends.
wine "$installed/velmaro.exe" || fail "the second start ended with $?"
shown() { [[ "$(xwininfo -root -tree)" == *' 575x337+'* ]]; }
wait_for 60 shown || fail "the main window did not show at 575x337"
mkdir -p "$build/screenshots"
import -window root "$build/screenshots/installed-velmaro.png"
step "the installed program made its three requests and showed its window ($build/screenshots/installed-velmaro.png)"

# Ended in the Task Manager, the service is started again by the program, here by its
# next start's first refresh; the options file beside it gives the started service
# generated forecasts too, so that nothing leaves the machine.
wine taskkill /F /IM velmaro.exe >/dev/null 2>&1
wine taskkill /F /IM velmaro-forecast-service.exe >/dev/null 2>&1
wait_for 60 bash -c "! kill -0 $program 2>/dev/null" || fail "the program did not end"
echo "provider = generated" >"$installed/velmaro-forecast-service.conf"
wine "$installed/velmaro.exe" >"$work/program.log" 2>&1 &
program=$!
started_log=$(echo "$WINEPREFIX"/drive_c/users/*/AppData/Local/Velmaro)/forecast-service.log
refreshed() { grep -q '^GET /rpprof.php?s=27612 HTTP/1.1 200' "$started_log" 2>/dev/null; }
wait_for 60 refreshed || fail "the program did not start its service again: $(cat "$started_log" 2>&1)"
step "the program started the service again after it was ended, and refreshed from it"

WINEPATH=$probe_path wine "$probe" write "$(wine winepath -w "$installed/VIdorod.ini" 2>/dev/null | tr -d '\r')" ||
  fail "the settings could not be written"
settings_before=$(sha256sum <"$installed/VIdorod.ini")

step "silent upgrade to 2.0-2 while the program and the service run"
wine "$work/installers/velmaro-2.0-2-setup.exe" /S || fail "the upgrade ended with $?"
wait_for 60 bash -c "! kill -0 $program 2>/dev/null" || fail "the running program was not ended"
wait "$program" 2>/dev/null || true
[[ $(sha256sum <"$installed/VIdorod.ini") == "$settings_before" ]] || fail "VIdorod.ini changed"
WINEPATH=$probe_path wine "$probe" check "$(wine winepath -w "$installed/VIdorod.ini" 2>/dev/null | tr -d '\r')" ||
  fail "the settings do not read back after the upgrade"
grep -q '2\.0-2' <<<"$(uninstall_key DisplayVersion)" || fail "the uninstall entry still names 2.0-1"
wait_for 60 answers_week_tail || fail "the upgraded service does not answer"
step "VIdorod.ini and its protected password kept, the service answering again"

step "silent removal"
rm "$installed/velmaro-forecast-service.conf"
wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v raveru /d "\"$windows_path\\velmaro.exe\"" /f >/dev/null 2>&1
wine "$installed/uninstall.exe" /S || fail "the uninstaller ended with $?"
# The uninstaller runs from a copy in the temporary folder; it is done when every
# program of the prefix has ended.
"$wineserver" -w
left=$(cd "$installed" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ')
[[ "$left" == "VIdorod.ini " ]] || fail "left behind: $left"
for value in 'Velmaro forecast service' raveru; do
  ! run_key "$value" >/dev/null || fail "the Run value $value stays"
done
! uninstall_key DisplayName >/dev/null || fail "the uninstall entry stays"
[[ ! -e $(echo "$WINEPREFIX"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs/Velmaro.lnk) ]] ||
  fail "the shortcut stays"
service_answer / >/dev/null && fail "the service still runs"
[[ ! -e $(echo "$WINEPREFIX"/drive_c/users/*/AppData/Local/Velmaro) ]] ||
  fail "the service's record and log stay: $(ls "$WINEPREFIX"/drive_c/users/*/AppData/Local/Velmaro)"
step "nothing left but VIdorod.ini"
