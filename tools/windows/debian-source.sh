# Sourced by the cross-build scripts: fetches Debian source packages through a
# private source list in a folder of the build's own (the machine's lists are never
# touched); apt checks each download against the signed archive index.
#   debian_source_fetch WORK_DIR LOG PACKAGE...   the .dsc and tarballs into WORK_DIR
#   debian_binary_fetch WORK_DIR PACKAGE          the .deb into WORK_DIR (not installed)

# TYPES is "deb-src" or "deb": apt then reads only the index that kind of fetch needs.
debian_apt_options() {
  local work=$1 types=$2
  mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
  cat >"$work/apt/sources.list.d/debian.sources" <<SOURCES
Types: $types
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: $types
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt_options=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt/sources.list.d"
               -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache"
               -o Debug::NoLocking=1)
}

debian_source_fetch() {
  local work=$1 log=$2
  shift 2
  debian_apt_options "$work" deb-src
  (cd "$work" && apt-get "${apt_options[@]}" update -qq >"$log" 2>&1 &&
     apt-get "${apt_options[@]}" source --download-only "$@" >>"$log" 2>&1)
}

debian_binary_fetch() {
  local work=$1 package=$2
  debian_apt_options "$work" deb
  (cd "$work" && apt-get "${apt_options[@]}" update -qq >/dev/null 2>&1 &&
     apt-get "${apt_options[@]}" download "$package" >/dev/null 2>&1)
}
