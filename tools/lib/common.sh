# Shell helpers of the project's scripts, sourced after `set -euo pipefail`.
#   label="what runs"      set before: the prefix of fail's message
#   fail MESSAGE...        prints "label: MESSAGE" on standard error, then what the
#                          script's fail_details prints, if it has one, and exits with 1
#   wait_for SECONDS CMD   runs CMD every 0.2 s until it succeeds; 1 after SECONDS
#   make_scratch           $work: a fresh folder, removed at exit after the processes
#                          whose numbers the script put into $pids are ended, and after
#                          the commands given to at_exit have run
#   at_exit COMMAND        one more command (a string) for the exit, before the folder goes
#   start_virtual_display  an Xvfb display of its own, exported as DISPLAY (after make_scratch)
#   start_tray_host        trayer on that display, a notification area for the tray icon

fail() {
  echo "${label:-$(basename "$0")}: $*" >&2
  if declare -F fail_details >/dev/null; then fail_details >&2 || true; fi
  exit 1
}

wait_for() {
  local until=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < until)) || return 1
    sleep 0.2
  done
}

pids=()
exit_commands=()
at_exit() { exit_commands+=("$1"); }

make_scratch() {
  work=$(mktemp -d)
  trap end_scratch EXIT
}

end_scratch() {
  local pid command
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  for command in "${exit_commands[@]}"; do eval "$command" || true; done
  rm -rf "$work"
}

start_virtual_display() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  pids+=($!)
  wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")"
}

start_tray_host() {
  trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
    --transparent false >/dev/null 2>&1 &
  pids+=($!)
}
