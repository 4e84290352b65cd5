#!/usr/bin/env bash
# The package for all users of a machine (the MSI) under Wine, as an account made for
# the test and removed after it (as root only; skipped otherwise), in a Wine prefix of
# that account with the Russian code page:
# - the administrator's silent install of 2.0-1 with the office's defaults given as
#   properties: every file in Program Files\Velmaro, the defaults in the VIdorod.ini
#   beside the program, each user's service and program started at log-on;
# - then Program Files\Velmaro as users have it, owned by another account and not
#   writable: the installed program shows the default station's forecast from the
#   user's own service, and saving the settings writes %APPDATA%\Velmaro\VIdorod.ini
#   and leaves the defaults as they were;
# - an upgrade to 2.0-2 given no properties keeps the defaults and the user's settings;
# - the removal takes the program and its Run values and leaves the user's settings.
# Wine grants every account an administrator's rights, so the folder is taken from the
# user by its Unix owner between the administrator's steps.
#   tests/system/machine_package_test.sh BUILD_DIR SETTINGS_PROBE.exe
set -euo pipefail
label="package for all users: FAILED"
[[ $(id -u) -eq 0 ]] || { echo "package for all users: needs root to make an account, skipped"; exit 77; }
if [[ -z "${VELMARO_VIRTUAL_DISPLAY:-}" ]]; then
  # -ac: the test's account draws on the display root started.
  VELMARO_VIRTUAL_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -ac" "$0" "$@"
fi
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
tools=$source_dir/tools
build=$(cd "$1" && pwd)
probe=$2
source "$tools/lib/common.sh"
make_scratch
chmod 0755 "$work"
step() { echo "package for all users: $*"; }

user="velmaro-office-$$"
useradd --no-create-home --home-dir "$work/home" --shell /usr/sbin/nologin "$user"
at_exit "pkill -KILL -u '$user' || true; sleep 0.2; userdel '$user' || true"
mkdir -m 0700 "$work/home"
chown "$user:" "$work/home"
prefix=$work/home/prefix
# A command as the user, in the Wine prefix of that user.
as() {
  setpriv --reuid="$user" --regid="$user" --init-groups \
    env -i PATH=/usr/bin:/bin HOME="$work/home" USER="$user" LOGNAME="$user" DISPLAY="$DISPLAY" \
    WINEPREFIX="$prefix" "$@"
}
wine() { as "$tools/windows/wine-run.sh" "$@"; }
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
end_wine() { as "$wineserver" -k 2>/dev/null || true; }
at_exit end_wine
reg_value() { wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r'; }
run_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'

packages=$work/packages
for version in 2.0-1 2.0-2; do
  "$tools/windows/machine-package.sh" "$build" "$packages" "$version" >/dev/null
done
cp "$probe" "$packages/settings_probe.exe"
chmod -R a+rX "$packages"
as "$tools/windows/wine-prefix.sh" create "$prefix" >/dev/null 2>&1
installed="$prefix/drive_c/Program Files/Velmaro"
appdata=$prefix/drive_c/users/$user/AppData
# Between the administrator's steps, users may not write the program's folder.
lock_folder() { chown -R root:root "$installed"; chmod -R go-w,a+rX "$installed"; }
unlock_folder() { chown -R "$user:" "$installed"; }
fail_details() { tail -n 20 "$appdata/Local/Velmaro/forecast-service.log" "$work"/*.log 2>/dev/null; }

# Station 5 of the city list, which is not the default station.
station=5
code=$(sed -n "$((station + 1))p" "$source_dir/assets/mclist.dat" | cut -d';' -f1)
step "the administrator's silent install of 2.0-1, station $station ($code)"
wine msiexec /i 'Z:'"${packages//\//\\}"'\velmaro-2.0-1.msi' /qn STATION=$station CONNECTION=1 \
  PROXYHOST=proxy.office.test PROXYPORT=3128 AUTOSTART=1 || fail "msiexec ended with $?"
while IFS= read -r file; do
  [[ -s "$installed/$file" ]] || fail "$file is missing"
done <"$packages/velmaro-2.0-1.files"
defaults=$(tr -d '\r' <"$installed/VIdorod.ini")
for line in '[pr]' "stan=$station" '[settings]' 'sConn=1' 'proxy=proxy.office.test' 'pport=3128'; do
  grep -qxF "$line" <<<"$defaults" || fail "the defaults lack $line: $defaults"
done
grep -qi 'ppass\|plogin' <<<"$defaults" && fail "the defaults hold a login: $defaults"
for value in 'Velmaro forecast service:velmaro-forecast-service.exe' 'raveru:velmaro.exe'; do
  entry=$(reg_value "$run_key" "${value%%:*}" || true)
  grep -qF "C:\\Program Files\\Velmaro\\${value#*:}" <<<"$entry" || fail "no machine-wide Run value ${value%%:*}: $entry"
done
# Wine puts an all-users shortcut into the installing account's own Start menu.
shortcut=$(find "$prefix/drive_c" -path '*Start Menu/Programs/Velmaro.lnk' | head -n 1)
[[ -n "$shortcut" ]] || fail "no Start-menu shortcut"
step "$(wc -l <"$packages/velmaro-2.0-1.files") files, the defaults, the Run values and the shortcut in place"
lock_folder
# The probe saves as the settings dialog does from the program's own folder, which the
# administrator places there for the test and removes before the next step.
cp "$packages/settings_probe.exe" "$installed/"
lock_folder
as test -w "$installed" && fail "the user may write Program Files\\Velmaro"
defaults_before=$(sha256sum <"$installed/VIdorod.ini")

[[ "$(wine "$installed/settings_probe.exe" station | tr -d '\r')" == "$station" ]] ||
  fail "the user's program does not read station $station from the defaults"
# The user's own service with generated forecasts, so that nothing leaves the machine.
mkdir -p "$appdata/Local/Velmaro"
echo "provider = generated" >"$appdata/Local/Velmaro/velmaro-forecast-service.conf"
chown -R "$user:" "$appdata/Local/Velmaro"
wine "$installed/velmaro.exe" >"$work/program.log" 2>&1 &
pids+=($!)
service_log=$appdata/Local/Velmaro/forecast-service.log
forecast_asked() {
  grep -q "^GET /rppr.php?s=$code HTTP/1.1 200" "$service_log" 2>/dev/null &&
    grep -q "^GET /rppr.php?itu&s=$code HTTP/1.1 200" "$service_log"
}
wait_for 90 forecast_asked || fail "the program did not get station $code's forecast from its service"
wine "$installed/velmaro.exe" || fail "the second start ended with $?"
shown() { [[ "$(xwininfo -root -tree)" == *' 575x337+'* ]]; }
wait_for 60 shown || fail "the main window did not show at 575x337"
mkdir -p "$build/screenshots"
import -window root "$build/screenshots/machine-package-velmaro.png"
step "the user's program shows station $code's forecast ($build/screenshots/machine-package-velmaro.png)"

saved=$(wine "$installed/settings_probe.exe" save 9 | tr -d '\r')
[[ "$saved" == *'\AppData\Roaming\Velmaro\VIdorod.ini' ]] || fail "the settings were saved to $saved"
own=$(tr -d '\r' <"$appdata/Roaming/Velmaro/VIdorod.ini")
grep -qxF 'stan=9' <<<"$own" && grep -qxF 'proxy=proxy.office.test' <<<"$own" ||
  fail "the user's settings are not the defaults with the new station: $own"
[[ "$(sha256sum <"$installed/VIdorod.ini")" == "$defaults_before" ]] || fail "the defaults changed"
[[ "$(wine "$installed/settings_probe.exe" station | tr -d '\r')" == 9 ]] ||
  fail "the user's program does not read its own settings"
step "saving wrote %APPDATA%\\Velmaro\\VIdorod.ini and left the defaults as they were"
own_before=$(sha256sum <"$appdata/Roaming/Velmaro/VIdorod.ini")
wine taskkill /F /IM velmaro.exe >/dev/null 2>&1 || true
wine taskkill /F /IM velmaro-forecast-service.exe >/dev/null 2>&1 || true
end_wine

step "the administrator's silent upgrade to 2.0-2, given no properties"
rm "$installed/settings_probe.exe"
unlock_folder
wine msiexec /i 'Z:'"${packages//\//\\}"'\velmaro-2.0-2.msi' /qn || fail "the upgrade ended with $?"
[[ "$(sha256sum <"$installed/VIdorod.ini")" == "$defaults_before" ]] ||
  fail "the upgrade changed the defaults: $(cat "$installed/VIdorod.ini")"
[[ "$(sha256sum <"$appdata/Roaming/Velmaro/VIdorod.ini")" == "$own_before" ]] || fail "the upgrade changed the user's settings"
products=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null | tr -d '\r')
versions=$(grep -c 'DisplayName.*Velmaro' <<<"$products" || true)
[[ "$versions" == 1 ]] && grep -q 'DisplayVersion.*2\.0\.2' <<<"$products" ||
  fail "the installed programs list is not 2.0-2 alone: $products"
step "the defaults and the user's settings kept, one Velmaro in the installed programs"

step "the administrator's silent removal"
wine msiexec /x 'Z:'"${packages//\//\\}"'\velmaro-2.0-2.msi' /qn || fail "the removal ended with $?"
[[ ! -e "$installed" ]] || fail "left behind: $(cd "$installed" && find . -mindepth 1 | tr '\n' ' ')"
for value in 'Velmaro forecast service' raveru; do
  ! reg_value "$run_key" "$value" >/dev/null || fail "the Run value $value stays"
done
[[ "$(sha256sum <"$appdata/Roaming/Velmaro/VIdorod.ini")" == "$own_before" ]] || fail "the user's settings went"
step "the program and its Run values gone, the user's settings kept"
