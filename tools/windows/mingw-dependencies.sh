#!/usr/bin/env bash
# libcurl (Schannel for TLS, no optional libraries), libmicrohttpd (no TLS; static for
# the self-contained test build, a DLL for the shipped service, as its LGPL asks) and
# cpp-httplib for the MinGW-w64 cross-build, from Debian's own source packages. apt fetches them through a
# private source list in the build folder (the machine's own lists are never
# touched) and checks them against the signed archive index. Built once into
# PREFIX; a later call finds them there and does nothing.
#   tools/windows/mingw-dependencies.sh PREFIX
set -euo pipefail
prefix=$(mkdir -p "$1" && cd "$1" && pwd)
# Written last: a build that stopped half-way is made again.
[[ -f "$prefix/.complete" ]] && exit 0

work="$prefix/../sources"
rm -rf "$work" && mkdir -p "$work"
source "$(dirname "$0")/debian-source.sh"
source "$(dirname "$0")/../lib/curl-options.sh"
if ! debian_source_fetch "$work" "$work/apt-source.log" curl libmicrohttpd cpp-httplib; then
  echo "mingw dependencies: apt-get source was refused on this machine; libcurl for Windows" >&2
  echo "cannot be built, so the Windows network tests cannot run. See $work/apt-source.log" >&2
  exit 1
fi
cd "$work"
dpkg-source -x curl_*.dsc curl >/dev/null
dpkg-source -x cpp-httplib_*.dsc cpp-httplib >/dev/null
dpkg-source -x libmicrohttpd_*.dsc libmicrohttpd >/dev/null

echo "mingw dependencies: building libcurl $(ls curl_*.dsc) for Windows (once per build folder)"
(cd curl && ./configure --host=x86_64-w64-mingw32 --prefix="$prefix" --with-schannel \
   --without-openssl "${curl_common_options[@]}" >"$work/curl-configure.log" 2>&1 \
 && make -C lib -j "$(nproc)" >"$work/curl-make.log" 2>&1 \
 && make -C lib install >/dev/null && make -C include install >/dev/null) \
  || { echo "mingw dependencies: the libcurl build failed, see $work/curl-*.log" >&2; exit 1; }
echo "mingw dependencies: building libmicrohttpd $(ls libmicrohttpd_*.dsc) for Windows"
(cd libmicrohttpd && ./configure --host=x86_64-w64-mingw32 --prefix="$prefix" --enable-shared \
   --enable-static --disable-https --disable-doc --disable-examples --disable-curl \
   --disable-postprocessor --disable-dauth --disable-bauth --disable-httpupgrade \
   >"$work/microhttpd-configure.log" 2>&1 \
 && make -C src/microhttpd -j "$(nproc)" >"$work/microhttpd-make.log" 2>&1 \
 && make -C src/microhttpd install >/dev/null && make -C src/include install >/dev/null) \
  || { echo "mingw dependencies: the libmicrohttpd build failed:" >&2; tail -n 30 "$work"/microhttpd-*.log >&2; exit 1; }
# The header-only form of cpp-httplib (Debian's binary package ships a split one),
# and JSON for Modern C++, header-only as Debian installs it.
install -D -m 0644 cpp-httplib/httplib.h "$prefix/include/httplib.h"
cp -r /usr/include/nlohmann "$prefix/include/"
rm -rf "$work"
touch "$prefix/.complete"
echo "mingw dependencies: $(du -sh "$prefix" | cut -f1) in $prefix"
