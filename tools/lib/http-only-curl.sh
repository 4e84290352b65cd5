#!/usr/bin/env bash
# libcurl for the program: HTTP alone, built as a static library from Debian's source
# of the libcurl the machine has, without TLS, SSH, LDAP, Kerberos, IDN, PSL or
# compression. The program speaks plain HTTP to its own service or to a site through
# a proxy, and Debian's libcurl brings two dozen libraries into every start for what
# it never uses. Built once per machine into a cache outside the clone,
#   ${VELMARO_CACHE_DIR:-${XDG_CACHE_HOME:-~/.cache}/velmaro}/curl-http-only/<version>-<options>,
# made in a scratch folder and renamed into place whole, so a half-made one is never
# used. Prints the prefix; prints nothing (and says why on standard error) when the
# source cannot be had, and the build then uses Debian's libcurl.
#   tools/lib/http-only-curl.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
version=$(dpkg-query -W -f '${Version}' libcurl4-gnutls-dev 2>/dev/null) || {
  echo "http-only curl: libcurl4-gnutls-dev is not installed" >&2
  exit 0
}
source "$root/tools/lib/curl-options.sh"
options=("${curl_common_options[@]}" --with-pic --without-ssl --without-gssapi --disable-ftp
  --disable-file --disable-ntlm --disable-kerberos-auth --disable-negotiate-auth --disable-aws
  --disable-docs --disable-alt-svc --disable-hsts --without-libgsasl --without-ca-bundle
  --without-ca-path --enable-threaded-resolver)
key=$(printf '%s\n' "$version" "${options[@]}" | sha256sum | cut -c1-12)
home=${HOME:-$(getent passwd "$(id -u)" | cut -d: -f6)}
cache=${VELMARO_CACHE_DIR:-${XDG_CACHE_HOME:-$home/.cache}/velmaro}/curl-http-only
prefix=$cache/${version//[^A-Za-z0-9.+-]/_}-$key
if [[ -f "$prefix/lib/libcurl.a" ]]; then
  echo "$prefix"
  exit 0
fi
mkdir -p "$cache"
# A build left by a run that was stopped a day ago or more is no one's any more.
find "$cache" -maxdepth 1 -name 'building.*' -mmin +1440 -exec rm -rf {} +
work=$(mktemp -d "$cache/building.XXXXXX")
trap 'rm -rf "$work"' EXIT
source "$root/tools/windows/debian-source.sh"
if ! debian_source_fetch "$work" "$work/apt-source.log" "curl=$version"; then
  echo "http-only curl: Debian's source of curl $version cannot be fetched here" \
    "($(tail -n 1 "$work/apt-source.log")); the program links Debian's libcurl" >&2
  exit 0
fi
# apt checked the files against the signed archive index; dpkg-source has no key.
(cd "$work" && dpkg-source -x curl_*.dsc curl >/dev/null 2>&1)
echo "http-only curl: building libcurl $version with HTTP alone (once per machine)" >&2
if ! (cd "$work/curl" && ./configure --prefix="$work/prefix" "${options[@]}" >"$work/configure.log" 2>&1 \
      && make -C lib -j "$(nproc)" >"$work/make.log" 2>&1 \
      && make -C lib install >/dev/null && make -C include install >/dev/null); then
  echo "http-only curl: the build failed; the program links Debian's libcurl:" >&2
  tail -n 20 "$work"/configure.log "$work"/make.log >&2 2>/dev/null || true
  exit 0
fi
# Another run may have put the same build in place meanwhile: then that one stays.
mv -T "$work/prefix" "$prefix" 2>/dev/null || [[ -f "$prefix/lib/libcurl.a" ]]
echo "$prefix"
