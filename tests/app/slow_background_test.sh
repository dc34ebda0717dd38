#!/usr/bin/env bash
# A Bible view whose background picture is a metafile that takes seconds to
# draw, within the player's budget (a map of 20,000 lines across 2000 x 1500
# pixels): the window shows and runs its steps while the picture is drawn
# (asked from the picture helper without waiting), the picture comes by
# itself and is laid on, and SIGTERM
# ends the program at once, its state saved, whatever the drawing still has
# to do. The main-window tool runs the program's own start-up and loop
# (--loop) and ends only when the program does.
set -u
tool=$1
source "$(dirname "$0")/../support/program_sandbox.sh"
export QT_QPA_PLATFORM=offscreen

# Generous bounds: a start of the sanitizer build on a machine at twice
# CI's load, and the picture's drawing (the steps wait for its arrival, not
# for a clock); three runs stay within ctest's limit of the test.
started_within=240 # s from the start to the last step
ended_within=10    # s from SIGTERM to the end of the process (2 to 3 s, loaded)

# A placeable WMF of 2000 x 1500 units at 96 an inch: a pen a unit wide and
# 20,000 lines (MOVETO, LINETO) from edge to edge. Drawn whole, it spends
# some three quarters of the player's budget, 1.0 to 1.4 s of a release
# build (more with the sanitizers): far longer than the window's steps
# take, and never refused.
python3 - "$root/slow.wmf" <<'EOF2'
import random, struct, sys
lines, width, height = 20000, 2000, 1500
random.seed(7)
def record(function, *params):
    return struct.pack("<IH", 3 + len(params), function) + b"".join(struct.pack("<h", p) for p in params)
def edge():
    along = random.randrange(2 * (width + height))
    if along < width: return along, 0
    if along < 2 * width: return along - width, height - 1
    if along < 2 * width + height: return 0, along - 2 * width
    return width - 1, along - 2 * width - height
body = record(0x020B, 0, 0) + record(0x020C, height, width) + record(0x02FA, 0, 1, 0, 0, 0) + record(0x012D, 0)
for _ in range(lines):
    (x0, y0), (x1, y1) = edge(), edge()
    body += record(0x0214, y0, x0) + record(0x0213, y1, x1)
body += record(0x0000)
header = struct.pack("<HHHIHIH", 1, 9, 0x0300, (18 + len(body)) // 2, 2, 8, 0)
placeable = struct.pack("<I8H", 0x9AC6CDD7, 0, 0, 0, width, height, 96, 0, 0)
check = 0
for i in range(10):
    check ^= struct.unpack_from("<H", placeable, 2 * i)[0]
open(sys.argv[1], "wb").write(placeable + struct.pack("<H", check) + header + body)
EOF2

# The settings file as UTF-8 lines (it is written in UTF-16), and back.
settings() { iconv -f UTF-16 -t UTF-8 "$1" | tr -d '\r'; }

# A first run leaves the window's views in the settings; each Bible view
# then gets the picture as its background, as the options dialog sets it.
"$tool" --loop --steps "say:ending,action:actExit" >"$root/out" 2>"$root/err" &
pid=$!
started "$pid"
SECONDS=0
while kill -0 "$pid" 2>/dev/null; do
  [ "$SECONDS" -lt "$started_within" ] || fail "first run: still running after $started_within s"
  sleep 0.2
done
wait "$pid" || fail "first run: exit status $?"
config=$(find "$root/home" -name config.ini | head -1)
[ -n "$config" ] || fail "first run: no settings written"
settings "$config" | grep -q '^dbv.background.image=' || fail "first run: no Bible view's background in the settings"
settings "$config" | sed "s|^dbv.background.image=.*|dbv.background.image=$root/slow.wmf|" |
  sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16 >"$config.new" && mv "$config.new" "$config"

# Runs the tool with the steps, in the background (handed to the sandbox),
# until they have said "ending".
run_steps() {
  # The run before's "ending" goes before the wait below can read it (the
  # program's own redirection empties the file only once it has started).
  : >"$root/out"
  SECONDS=0
  "$tool" --loop --steps "$1" >"$root/out" 2>"$root/err" &
  pid=$!
  started "$pid"
  until grep -q '^ending$' "$root/out"; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its steps did"
    [ "$SECONDS" -lt "$started_within" ] || fail "the steps did not come to their end within $started_within s"
    sleep 0.2
  done
}
# SIGTERM to the program: it ends within the bound, its state saved.
end_by_sigterm() {
  touch -d 2000-01-01 "$config"
  kill -TERM "$pid"
  SECONDS=0
  while kill -0 "$pid" 2>/dev/null; do
    [ "$SECONDS" -lt "$ended_within" ] || fail "$1: still running $ended_within s after SIGTERM"
    sleep 0.1
  done
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "$1: exit status $status"
  [ "$(stat -c %Y "$config")" -gt "$(date -d 2000-01-02 +%s)" ] || fail "$1: the state was not saved"
  settings "$config" | grep -q "^dbv.background.image=$root/slow.wmf" || fail "$1: the views' pictures were not kept"
}

# The window shows and its steps run while the picture is drawn (drawn on
# the window's thread, it would be there before the first step); SIGTERM in
# the middle of the drawing ends the program.
run_steps "state:,say:ending"
grep -q '^verse: ' "$root/out" || fail "the window did not say what it shows"
grep -q '^background: waiting$' "$root/out" || fail "the background was not being drawn while the window ran its steps"
end_by_sigterm "SIGTERM while drawing"

# The picture comes, laid on the view, and the window is pictured with it.
run_steps "state:,background:,state:,shot:$root/shown.png,say:ending"
[ "$(grep '^background: ' "$root/out" | tr '\n' ' ')" = "background: waiting background: shown " ] ||
  fail "the background was not drawn after the window's first steps: $(grep '^background: ' "$root/out" | tr '\n' ' ')"
[ -s "$root/shown.png" ] || fail "the window was not pictured"
end_by_sigterm "SIGTERM once drawn"
echo "passed"
