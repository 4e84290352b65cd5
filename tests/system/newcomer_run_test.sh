#!/usr/bin/env bash
# A newcomer's first run: tools/run.sh from a fresh copy of the project, as an
# ordinary user in a login shell with no locale set (the POSIX locale), must end
# with exit code 0 and a screenshot. As root the test makes a throwaway user for it
# and removes the user afterwards; as an ordinary user it runs as that user.
#   tests/system/newcomer_run_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
label="newcomer run"
source "$source_dir/tools/lib/common.sh"

copy_project() {  # copy_project DESTINATION: the tracked files, without any build
  "$source_dir/tools/lib/copy-source.sh" "$source_dir" "$1"
}

if [[ $(id -u) -eq 0 ]]; then
  user="velmaro-newcomer-$$"
  useradd --create-home --shell /bin/bash "$user"
  trap 'pkill -u "$user" 2>/dev/null || true; userdel --remove "$user" 2>/dev/null || true' EXIT
  home=$(getent passwd "$user" | cut -d: -f6)
  copy_project "$home/velmaro"
  chown -R "$user:" "$home/velmaro"
  output=$(su - "$user" -c 'unset LANG LANGUAGE LC_ALL; cd ~/velmaro && VELMARO_PROVIDER=generated tools/run.sh' 2>&1) \
    || fail "tools/run.sh failed: $output"
else
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
  copy_project "$home/velmaro"
  output=$(cd "$home/velmaro" && env -i HOME="$home" PATH="$PATH" USER="${USER:-}" \
             VELMARO_PROVIDER=generated bash -l -c tools/run.sh 2>&1) \
    || fail "tools/run.sh failed: $output"
fi
echo "$output" | tail -n 5
shot=$(echo "$output" | sed -n 's/^screenshot: //p' | tail -n 1)
[[ -n "$shot" && -s "$shot" ]] || fail "no screenshot"
echo "tools/run.sh ended with exit code 0 and saved $shot"
