#!/usr/bin/env bash
# tests/support/xvfb_run.sh, the X server of the tests on a real display:
# the command's status is the run's and its server ends with it; and thirty
# runs started together, as tests side by side and two test runs on one
# machine start theirs, each run their command on a server of its own while
# all are up (xvfb-run -a gave up on some after ten servers that took its
# display first).
#
#   xvfb_run_test.sh <xvfb_run.sh>
set -u
run=$1
runs=30
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
# The server of the run the command is in (its cookie's file is the run's
# own), and whether it takes connections on the display.
server_of_run='pgrep -f -- "-auth $XAUTHORITY"'
listening='grep -q "@/tmp/.X11-unix/X${DISPLAY#:}\$" /proc/net/unix'

bash "$run" -s "-screen 0 320x200x24" sh -c "$server_of_run >'$dir/server' && $listening && exit 7"
status=$?
[ "$status" -eq 7 ] || fail "a command ending 7 made the run end $status"
server=$(cat "$dir/server")
[ -n "$server" ] || fail "the command found no server of its own"
! kill -0 "$server" 2>/dev/null || fail "the server outlived the run"
rm -f "$dir/server"

# Each command says its display and server, then waits until every run's
# is up (or ended: a run whose server did not start) and checks that its
# server still takes connections on its display.
mkdir "$dir/runs"
for i in $(seq "$runs"); do
  (
    bash "$run" -s "-screen 0 320x200x24" sh -c "
      echo \"\$DISPLAY \$($server_of_run)\" >'$dir/runs/up.$i'
      for _ in \$(seq 1200); do
        [ \"\$(ls '$dir/runs' | sed 's/^[a-z]*\.//' | sort -u | wc -l)\" -ge $runs ] && break
        sleep 0.1
      done
      $listening" >"$dir/out.$i" 2>&1
    echo $? >"$dir/runs/ended.$i"
  ) &
done
wait
for i in $(seq "$runs"); do
  [ "$(cat "$dir/runs/ended.$i")" = 0 ] || fail "run $i ended $(cat "$dir/runs/ended.$i"): $(cat "$dir/out.$i")"
done
[ "$(cat "$dir"/runs/up.* | cut -d' ' -f1 | sort -u | wc -l)" -eq "$runs" ] ||
  fail "runs shared a display: $(cat "$dir"/runs/up.* | sort | tr '\n' ' ')"
[ "$(cat "$dir"/runs/up.* | cut -d' ' -f2 | sort -u | wc -l)" -eq "$runs" ] ||
  fail "runs shared a server: $(cat "$dir"/runs/up.* | sort | tr '\n' ' ')"
echo "passed"
