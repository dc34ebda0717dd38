# Sourced by the tests that run a copy of a program: a temporary folder $root
# (removed when the test ends) with an empty "program" folder and a home of
# its own, and fail, which shows the last run's "out" and "err" and ends the
# test. A program started in the background is handed to started: it is
# ended with the test, whichever way the test ends, so that it never holds
# the instance name or the settings of a later test. A program that starts
# others (xvfb_run.sh: its X server and the program) is started with
# started_group: in a process group of its own, all of which is ended.
root=$(mktemp -d)
started_pids=()
started_groups=()
started() { started_pids+=("$1"); }
# Runs the command in the background in a process group of its own, whose
# id (the command's pid, in $pid) is ended with the test.
started_group() {
  set -m
  "$@" &
  pid=$!
  set +m
  started_groups+=("$pid")
}
cleanup() {
  local pid group
  for pid in "${started_pids[@]}"; do
    kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  for group in "${started_groups[@]}"; do
    # TERM first, so that the X server's script takes its server down
    # with its lock file and its own folder; then whatever is left.
    kill -TERM -- "-$group" 2>/dev/null || continue
    for _ in $(seq 50); do
      kill -0 -- "-$group" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$group" 2>/dev/null
    wait "$group" 2>/dev/null
  done
  rm -rf "$root"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkdir -p "$root/program" "$root/home"
# A runtime folder of its own, too: the program's private temporary folder
# (its channel's socket, its logs) lies there. The settings folder of its
# own already keeps a program of another test (or a user's) from answering
# this one's: there is one instance for each settings folder.
mkdir -m 700 "$root/runtime"
export HOME=$root/home XDG_CONFIG_HOME=$root/home/.config XDG_DATA_HOME=$root/home/.local/share \
  XDG_STATE_HOME=$root/home/.local/state XDG_CACHE_HOME=$root/home/.cache XDG_RUNTIME_DIR=$root/runtime
# A session bus address that leads nowhere, as the test programs have: the
# desktop's bus (or a private one standing in for it) is never asked, nor
# made to start its services (the global shortcuts' portal).
export DBUS_SESSION_BUS_ADDRESS=unix:path=$root/runtime/no-session-bus

fail() {
  echo "FAIL: $*"
  echo "--- stdout"; cat "$root/out"
  echo "--- stderr"; cat "$root/err"
  exit 1
}
