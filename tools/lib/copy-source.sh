#!/usr/bin/env bash
# Copies the project's tracked files (outside git: the tree without its builds)
# into a folder, for a build or a run from a fresh copy.
#   tools/lib/copy-source.sh SOURCE_DIR DESTINATION
set -euo pipefail
source_dir=$1 destination=$2
mkdir -p "$destination"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$source_dir" ls-files -z | (cd "$source_dir" && xargs -0 tar -cf -) | tar -xf - -C "$destination"
else
  tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -xf - -C "$destination"
fi
