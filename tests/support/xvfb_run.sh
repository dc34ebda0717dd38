#!/usr/bin/env bash
# Runs a command on an X server of its own (Xvfb) and ends the server with
# it, as xvfb-run -a does, on a display the server takes itself
# (-displayfd: the first number whose socket it can make its own, which no
# other server can hold at once), so that servers started together (tests
# side by side, two test runs on one machine, CI beside another job) never
# share one nor fail for one another. xvfb-run -a picks a number that has no
# lock file, starts its server there and, when another took it first
# ("Server is already active for display N"), tries the next: ten times at
# most, and runs started together gave up.
#
#   xvfb_run.sh [-s "SERVER ARGUMENTS"] COMMAND [ARGUMENTS...]
#
# The server arguments are xvfb-run's ("-screen 0 1280x1024x24" when none
# are given). The command's exit status is the script's; 3 when the server
# did not start (what it said follows on standard error).
set -u
server_args=(-screen 0 1280x1024x24)
if [ "${1:-}" = "-s" ]; then
  read -r -a server_args <<<"${2:-}"
  shift 2
fi
[ $# -gt 0 ] || { echo "xvfb_run.sh: no command given" >&2; exit 2; }

dir=$(mktemp -d)
server=
finish() {
  if [ -n "$server" ]; then
    kill -TERM "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -rf "$dir"
}
trap finish EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# A cookie of its own, as xvfb-run makes: only this run's programs reach
# the server. The server takes every cookie of its file, whatever display
# it is written for; the programs look theirs up by the display's number,
# added once the server has said it.
cookie=$(mcookie)
: >"$dir/auth"
XAUTHORITY=$dir/auth xauth -q add :0 . "$cookie"
mkfifo "$dir/display"
Xvfb -displayfd 3 -nolisten tcp -auth "$dir/auth" "${server_args[@]}" 3>"$dir/display" 2>"$dir/server.log" &
server=$!
# The number comes when the server takes connections; without it the pipe
# ends, when the server ends first. The bound is for a server that neither
# starts nor ends.
if ! read -r -t 120 number <"$dir/display"; then
  echo "xvfb_run.sh: the X server did not start:" >&2
  cat "$dir/server.log" >&2
  exit 3
fi
XAUTHORITY=$dir/auth xauth -q add ":$number" . "$cookie"
DISPLAY=:$number XAUTHORITY=$dir/auth "$@"
exit $?
