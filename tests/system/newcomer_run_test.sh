#!/usr/bin/env bash
# A newcomer's first run: tools/run.sh from a fresh copy of the project, as an
# ordinary user in a login shell with no locale set (the POSIX locale), must end
# with exit code 0 and a screenshot, twice: as it is, on a machine without internet,
# where the program says that it cannot connect, and with generated forecasts. As
# root the test makes a throwaway user for it and removes the user afterwards, and
# the first run has a network namespace with loopback alone; as an ordinary user it
# runs as that user, the provider's calls sent to a closed port on 127.0.0.1.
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
  as_newcomer() {  # as_newcomer ENVIRONMENT...: tools/run.sh as the throwaway user
    su - "$user" -c "unset LANG LANGUAGE LC_ALL; cd ~/velmaro && env $* tools/run.sh" 2>&1
  }
  offline=$(unshare --net bash -c "ip link set lo up && $(declare -f as_newcomer); user=$user; as_newcomer") \
    || fail "tools/run.sh without internet failed: $offline"
  output=$(as_newcomer VELMARO_PROVIDER=generated) || fail "tools/run.sh failed: $output"
else
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
  copy_project "$home/velmaro"
  as_newcomer() {  # as_newcomer ENVIRONMENT...: tools/run.sh as this user, no locale
    (cd "$home/velmaro" && env -i HOME="$home" PATH="$PATH" USER="${USER:-}" "$@" \
       bash -l -c tools/run.sh 2>&1)
  }
  offline=$(as_newcomer VELMARO_UPSTREAM=http://127.0.0.1:1) \
    || fail "tools/run.sh without a provider failed: $offline"
  output=$(as_newcomer VELMARO_PROVIDER=generated) || fail "tools/run.sh failed: $output"
fi
echo "$offline" | tail -n 3
grep -q "^the forecast provider could not be reached.*: the program says that it cannot connect$" \
  <<<"$offline" || fail "tools/run.sh did not say that the provider could not be reached: $offline"
echo "$output" | tail -n 5
shot=$(echo "$output" | sed -n 's/^screenshot: //p' | tail -n 1)
[[ -n "$shot" && -s "$shot" ]] || fail "no screenshot"
echo "tools/run.sh ended with exit code 0 and saved $shot"
