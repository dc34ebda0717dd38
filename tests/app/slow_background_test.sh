#!/usr/bin/env bash
# A Bible view whose background picture is a metafile still being drawn:
# the window shows and runs its steps while the picture is drawn (asked
# from the picture helper without waiting), the picture comes by itself
# and is laid on, and SIGTERM ends the program at once, its state saved,
# whatever the drawing still has to do. The main-window tool runs the
# program's own start-up and loop (--loop) and ends only when the program
# does. The drawing lasts as long as the test needs, on an idle machine as
# on a loaded one: the picture carries the mark that makes the tests'
# picture helper (beside the program, where the program looks first) work
# on it until the test makes a file, then draw it.
#
#   slow_background_test.sh <mainwindow tool> <tests' helper> <sample Bible>
set -u
tool=$1 helper=$2 bible=$3
source "$(dirname "$0")/../support/program_sandbox.sh"
export QT_QPA_PLATFORM=offscreen

# Generous bounds: a start of the sanitizer build on a machine at twice
# CI's load, and the picture's drawing once let go (the steps wait for its
# arrival, not for a clock); three runs stay within ctest's limit of the
# test.
started_within=240 # s from the start to the last step
ended_within=10    # s from SIGTERM to the end of the process (2 to 3 s, loaded)

# A program folder of its own: the tool (a hard link where the file system
# allows, else a copy: the program looks for its helper beside the file it
# was started as), the tests' helper and the sample Bible.
mkdir -p "$root/program/Bibles"
ln "$tool" "$root/program/mainwindow" 2>/dev/null || cp "$tool" "$root/program/mainwindow"
ln -s "$(realpath "$helper")" "$root/program/ovpicture"
cp "$bible" "$root/program/Bibles/"

# A placeable WMF of 2000 x 1500 units at 96 an inch: a pen a unit wide and
# 20,000 lines (MOVETO, LINETO) from edge to edge. Drawn whole, it spends
# some three quarters of the player's budget, 1.0 to 1.4 s of a release
# build (more with the sanitizers), and is never refused. After its end,
# the mark: the tests' helper works on it until the file "draw" is there.
python3 - "$root/slow.wmf" "$root/draw" <<'EOF2'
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
mark = b"\nORVANTO-HELPER-TEST:until " + sys.argv[2].encode() + b"\n"
open(sys.argv[1], "wb").write(placeable + struct.pack("<H", check) + header + body + mark)
EOF2

# The settings file as UTF-8 lines (it is written in UTF-16), and back.
settings() { iconv -f UTF-16 -t UTF-8 "$1" | tr -d '\r'; }

# A first run leaves the window's views in the settings; each Bible view
# then gets the picture as its background, as the options dialog sets it.
"$root/program/mainwindow" --loop --steps "say:ending,action:actExit" >"$root/out" 2>"$root/err" &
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

# Starts the tool with the steps, in the background (handed to the sandbox).
start_steps() {
  # The run before's lines go before the waits below can read them (the
  # program's own redirection empties the file only once it has started).
  : >"$root/out"
  SECONDS=0
  "$root/program/mainwindow" --loop --steps "$1" >"$root/out" 2>"$root/err" &
  pid=$!
  started "$pid"
}
# Waits until the steps have written the line.
wait_for_line() {
  until grep -qx "$1" "$root/out"; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its steps said \"$1\""
    [ "$SECONDS" -lt "$started_within" ] || fail "the steps did not say \"$1\" within $started_within s"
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
# the window's thread, it would be there, or the window still held, at the
# first step); SIGTERM in the middle of the drawing ends the program.
start_steps "state:,say:ending"
wait_for_line ending
grep -q '^verse: ' "$root/out" || fail "the window did not say what it shows"
grep -q '^background: waiting$' "$root/out" || fail "the background was not being drawn while the window ran its steps"
end_by_sigterm "SIGTERM while drawing"

# The picture comes by itself once the helper may draw it (after the
# window's first steps said it was waiting), laid on the view, and the
# window is pictured with it.
start_steps "state:,background:,state:,shot:$root/shown.png,say:ending"
wait_for_line "background: waiting"
touch "$root/draw"
wait_for_line ending
[ "$(grep '^background: ' "$root/out" | tr '\n' ' ')" = "background: waiting background: shown " ] ||
  fail "the background was not drawn after the window's first steps: $(grep '^background: ' "$root/out" | tr '\n' ' ')"
[ -s "$root/shown.png" ] || fail "the window was not pictured"
end_by_sigterm "SIGTERM once drawn"
echo "passed"
