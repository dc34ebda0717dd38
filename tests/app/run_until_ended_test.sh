#!/usr/bin/env bash
# scripts/run-until-ended returns only when the program it started has ended
# and so has the program that one restarted through the restart launcher
# (which waits for its starter to end, then starts the program anew); a
# program left running from elsewhere does not hold it; the first program's
# exit status comes back; a request to stop is passed on to what still runs.
set -u
ovrestart=$1 runner=$2
root=$(mktemp -d)
helper=""
cleanup() {
  [ -n "$helper" ] && kill "$helper" 2>/dev/null
  [ -f "$root/marks/sleep" ] && kill "$(cat "$root/marks/sleep")" 2>/dev/null
  rm -rf "$root"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$root/program" "$root/cache" "$root/marks"
# The launcher lies in the cache folder, as the program writes it there.
cp "$ovrestart" "$root/cache/ovrestart.exe"
cat >"$root/program/first" <<'SCRIPT'
#!/bin/sh
"$CACHE/ovrestart.exe" $$ "$PROGRAM/second" &
sleep 60 &
echo $! >"$MARKS/helper"
exit 3
SCRIPT
cat >"$root/program/second" <<'SCRIPT'
#!/bin/sh
sleep "$SECOND_RUNS" &
echo $! >"$MARKS/sleep"
wait
echo ended >"$MARKS/second"
SCRIPT
chmod +x "$root/program/first" "$root/program/second"

# The runner's command in "command", with how long the restarted program
# runs.
command_for() {
  command=(env PROGRAM="$root/program" CACHE="$root/cache" MARKS="$root/marks" SECOND_RUNS="$1"
    "$runner" "$root/program" "$root/cache" -- "$root/program/first")
}

start=$SECONDS
command_for 1
"${command[@]}"
status=$?
helper=$(cat "$root/marks/helper" 2>/dev/null)
[ "$status" -eq 3 ] || fail "exit status $status, not the first program's 3"
[ -f "$root/marks/second" ] || fail "returned before the restarted program ended"
[ $((SECONDS - start)) -lt 30 ] || fail "waited for the helper started from elsewhere"
kill "$helper" 2>/dev/null

# A request to stop ends the restarted program, and the wait with it.
rm -f "$root/marks/second"
# (In the background SIGINT is ignored by the shell's rule: SIGTERM, which
# the runner takes as it takes an interrupt.)
command_for 60
"${command[@]}" &
waiter=$!
for _ in $(seq 100); do
  pgrep -f "sh $root/program/second" >/dev/null && break
  sleep 0.1
done
pgrep -f "sh $root/program/second" >/dev/null || fail "the program was not restarted"
helper=$(cat "$root/marks/helper" 2>/dev/null)
start=$SECONDS
kill -TERM "$waiter"
wait "$waiter"
[ $((SECONDS - start)) -lt 20 ] || fail "SIGTERM did not end the wait"
pgrep -f "sh $root/program/second" >/dev/null && fail "the restarted program still runs"
[ -f "$root/marks/second" ] && fail "the restarted program ran to its end"

# Nothing to run.
"$runner" "$root/program" -- >/dev/null 2>&1
[ $? -eq 2 ] || fail "no program is a usage error"
echo "run-until-ended: all passed"
