#!/usr/bin/env bash
# Builds both Debian packages with tools/package.sh from a fresh copy of the project
# and checks them: lintian --pedantic reports no errors or warnings, a second build
# in another folder gives identical packages, the service's user unit is enabled,
# the metainfo passes AppStream's pedantic validation, the desktop entry passes
# desktop-file-validate, and the installed
# service and program, unpacked into a throwaway root and run in a network
# namespace of their own, as one user with a scratch home, show a forecast.
#   tests/system/package_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
label="package test"
source "$source_dir/tools/lib/common.sh"
make_scratch

"$source_dir/tools/lib/copy-source.sh" "$source_dir" "$work/source"
"$work/source/tools/package.sh"
debs=("$work"/source/build/package/*.deb)
[[ ${#debs[@]} -eq 4 ]] || fail "expected two packages and their -dbgsym, found: ${debs[*]}"

for deb in "${debs[@]}"; do
  echo "== $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
  dpkg-deb --field "$deb" Package Version Depends Recommends
  report=$(lintian --pedantic --tag-display-limit 0 "$deb" 2>&1 | grep -v 'root privileges' || true)
  echo "${report:-lintian: no tags}"
  if grep -q '^[EW]: ' <<<"$report"; then fail "lintian found errors or warnings in $(basename "$deb")"; fi
  [[ "$deb" == *-dbgsym_* ]] || dpkg -x "$deb" "$work/root"
done

# Reproducible: the same source in another folder, its files checked out later,
# built later, gives the very same packages.
"$source_dir/tools/lib/copy-source.sh" "$work/source" "$work/again"
find "$work/again" -exec touch {} +
sleep 1
"$work/again/tools/package.sh" >/dev/null
for deb in "${debs[@]}"; do
  cmp "$deb" "$work/again/build/package/$(basename "$deb")" \
    || fail "$(basename "$deb") differs between two builds"
done
echo "two builds in two folders gave identical packages"
grep -q 'libcpp-httplib\|httplib' <(dpkg-deb --field "$work"/source/build/package/velmaro_*.deb Depends) \
  && fail "the program must not depend on cpp-httplib"

# The program carries its libcurl of HTTP alone where one could be made, and says why.
if [[ -n "$("$source_dir/tools/lib/http-only-curl.sh" 2>/dev/null)" ]]; then
  needed=$(readelf -d "$work/root/usr/lib/velmaro/velmaro" | grep NEEDED)
  grep -q 'libcurl\|libgnutls\|libssh' <<<"$needed" \
    && fail "the program links a shared libcurl or its chain: $needed"
  ls "$work/root/usr/share/doc/velmaro/" | grep -q '^README.Debian' \
    || fail "no README.Debian says why the program carries libcurl"
fi

appstreamcli validate --pedantic --no-net "$work/root/usr/share/metainfo/io.github.velmaro.Velmaro.metainfo.xml" \
  || fail "the metainfo does not validate"
desktop-file-validate "$work/root/usr/share/applications/io.github.velmaro.Velmaro.desktop" \
  || fail "the desktop entry does not validate"
test -L "$work/root/usr/bin/velmaro" || fail "no velmaro link on the PATH"
test -L "$work/root/usr/bin/velmaro-forecast-service" || fail "no velmaro-forecast-service link on the PATH"
"$work/root/usr/bin/velmaro-forecast-service" --help | grep -q -- "--proxy-password-file" \
  || fail "the service on the PATH does not run"
# The administrator's settings for every user: a conffile, read while a user has none.
test -s "$work/root/etc/velmaro/VIdorod.ini" || fail "no /etc/velmaro/VIdorod.ini"
dpkg-deb --ctrl-tarfile "$work"/source/build/package/velmaro_*.deb | tar -xOf - ./conffiles |
  grep -qx /etc/velmaro/VIdorod.ini || fail "/etc/velmaro/VIdorod.ini is not a conffile"
for guide in velmaro/user-guide.ru.md velmaro/images/main-window.png \
             velmaro-forecast-service/operator-guide.md; do
  [[ -s "$work/root/usr/share/doc/$guide" || -s "$work/root/usr/share/doc/$guide.gz" ]] \
    || fail "the packages do not install $guide under /usr/share/doc/"
done
grep -q "ExecStart=/usr/lib/velmaro/velmaro-forecast-service" \
  "$work/root/usr/lib/systemd/user/velmaro-forecast-service.service" || fail "no systemd user unit"
site_unit="$work/root/usr/lib/systemd/system/velmaro-forecast-service@.service"
grep -q "ExecStart=/usr/lib/velmaro/velmaro-forecast-service --listen %i" "$site_unit" \
  || fail "no template unit for a site's services"
test -s "$work/root/usr/share/velmaro/site/velmaro-site.conf" || fail "no nginx configuration for a site"
# Both units as systemd reads them, their command the packaged one: not a word it ignores.
if command -v systemd-analyze >/dev/null; then
  mkdir "$work/units"
  for unit in "$work/root/usr/lib/systemd/user/velmaro-forecast-service.service" "$site_unit"; do
    name=$(basename "$unit")
    sed "s|/usr/lib/velmaro/|$work/root/usr/lib/velmaro/|" "$unit" >"$work/units/${name/@./@127.0.0.2.}"
  done
  verdict=$(cd "$work/units" && systemd-analyze verify --man=no ./*.service 2>&1) \
    && [[ -z "$verdict" ]] || fail "systemd finds fault with the units: $verdict"
  # Each unit's exposure at 2.0 or below (the threshold counts in tenths).
  for unit in "$work"/units/*.service; do
    (cd "$work/units" && systemd-analyze security --offline=yes --threshold=20 "./$(basename "$unit")" \
      >"$work/security.txt" 2>&1) \
      || fail "$(basename "$unit") is exposed more than 2.0: $(tail -n 1 "$work/security.txt")"
    echo "$(basename "$unit"): $(grep -o 'exposure level for .*' "$work/security.txt")"
  done
fi
postinst=$(dpkg-deb --ctrl-tarfile "$work"/source/build/package/velmaro-forecast-service_*.deb |
  tar -xOf - ./postinst)
grep -q "deb-systemd-helper --user enable 'velmaro-forecast-service.service'" <<<"$postinst" \
  || fail "the package does not enable the user unit"

# The README's lines, with the user's service started by hand instead of by systemd,
# and generated forecasts so that nothing leaves the machine; the program finds it
# by its record in the home.
cat >"$work/run-installed.sh" <<RUN
set -euo pipefail
ip link set lo up
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_STATE_HOME="$work/home/.state" XDG_CACHE_HOME="$work/home/.cache" \
  XDG_RUNTIME_DIR="$work/runtime"
"$work/root/usr/lib/velmaro/velmaro-forecast-service" --provider generated >"$work/service.log" 2>&1 &
for _ in \$(seq 50); do grep -q listening "$work/service.log" && break; sleep 0.1; done
QT_QPA_PLATFORM=offscreen timeout 20 "$work/root/usr/bin/velmaro" >"$work/program.log" 2>&1 &
for _ in \$(seq 150); do grep -q 'rpprof.php?s=27612 HTTP/1.1 200' "$work/service.log" && break; sleep 0.1; done
kill %1 %2 2>/dev/null || true
RUN
mkdir -p "$work/home" && mkdir -m 0700 "$work/runtime"
if [[ $(id -u) -eq 0 ]]; then
  unshare --net bash "$work/run-installed.sh"
else
  unshare --net --map-root-user bash "$work/run-installed.sh"
fi
cat "$work/service.log"
grep -q 'GET /rppr.php?s=27612 HTTP/1.1 200' "$work/service.log" || fail "the installed program asked for no forecast"
grep -q 'GET /rpprof.php?s=27612 HTTP/1.1 200' "$work/service.log" || fail "the installed program's refresh did not finish"
echo "the installed program got its forecast from the installed service"
