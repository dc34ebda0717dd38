#!/usr/bin/env bash
# A Bible view whose background picture is a metafile that takes long to
# draw (a path of many crossing points, widened by a wide pen and filled):
# the window shows and runs its steps while the picture is drawn, and
# SIGTERM ends the program at once, its state saved, whatever the drawing
# still has to do. The main-window tool runs the program's own start-up and
# loop (--loop) and ends only when the program does.
set -u
tool=$1
source "$(dirname "$0")/../support/program_sandbox.sh"
export QT_QPA_PLATFORM=offscreen

# Generous bounds that a drawing on the window's thread could not keep: the
# picture's drawing, unbounded, takes minutes.
started_within=120 # s from the start to the last step
ended_within=10    # s from SIGTERM to the end of the process (2 to 3 s, loaded)

# An EMF 1000 pixels square: BEGINPATH, MOVETOEX, one POLYLINETO16 of 12,000
# points across the picture, ENDPATH, a pen 50 units wide, WIDENPATH,
# FILLPATH.
python3 - "$root/slow.emf" <<'EOF'
import random, struct, sys
n, side = 12000, 1000
random.seed(7)
def record(kind, body=b""):
    return struct.pack("<II", kind, 8 + len(body)) + body
points = b"".join(struct.pack("<hh", random.randrange(side), random.randrange(side)) for _ in range(n))
body = (record(59) + record(27, struct.pack("<ii", 0, 0))
        + record(89, struct.pack("<iiiiI", 0, 0, side, side, n) + points) + record(60)
        + record(38, struct.pack("<IIiiI", 1, 0, 50, 0, 0x0000FF)) + record(37, struct.pack("<I", 1))
        + record(66) + record(62, struct.pack("<iiii", 0, 0, side, side))
        + record(14, struct.pack("<III", 0, 16, 20)))
frame = side * 2540 // 96
header = struct.pack("<IIiiiiiiiiIIII", 1, 88, 0, 0, side - 1, side - 1, 0, 0, frame, frame,
                     0x464D4520, 0x10000, 88 + len(body), 0)
header += struct.pack("<HH", 4, 0) + struct.pack("<IIIiiii", 0, 0, 0, 9600, 9600, 2540, 2540)
open(sys.argv[1], "wb").write(header + body)
EOF

# The settings file as UTF-8 lines (it is written in UTF-16), and back.
settings() { iconv -f UTF-16 -t UTF-8 "$1" | tr -d '\r'; }

# A first run leaves the window's views in the settings; each Bible view
# then gets the picture as its background, as the options dialog sets it.
timeout 200 "$tool" --loop --steps "say:ending,action:actExit" >"$root/out" 2>"$root/err" ||
  fail "first run: exit status $?"
config=$(find "$root/home" -name config.ini | head -1)
[ -n "$config" ] || fail "first run: no settings written"
settings "$config" | grep -q '^dbv.background.image=' || fail "first run: no Bible view's background in the settings"
settings "$config" | sed "s|^dbv.background.image=.*|dbv.background.image=$root/slow.emf|" |
  sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16 >"$config.new" && mv "$config.new" "$config"

touch -d 2000-01-01 "$config"
# The first run's "ending" goes before the wait below can read it (the
# program's own redirection empties the file only once it has started).
: >"$root/out"
SECONDS=0
"$tool" --loop --steps "wait:500,say:before,state:,shot:$root/shown.png,say:ending" >"$root/out" 2>"$root/err" &
pid=$!
until grep -q '^ending$' "$root/out"; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended before its steps did"
  [ "$SECONDS" -lt "$started_within" ] ||
    { kill -KILL "$pid"; fail "the steps did not come to their end within $started_within s"; }
  sleep 0.2
done
grep -q '^verse: ' "$root/out" || fail "the window did not say what it shows"
[ -s "$root/shown.png" ] || fail "the window was not pictured"

kill -TERM "$pid"
SECONDS=0
while kill -0 "$pid" 2>/dev/null; do
  [ "$SECONDS" -lt "$ended_within" ] ||
    { kill -KILL "$pid"; wait "$pid"; fail "still running $ended_within s after SIGTERM"; }
  sleep 0.1
done
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "SIGTERM: exit status $status"
[ "$(stat -c %Y "$config")" -gt "$(date -d 2000-01-02 +%s)" ] || fail "SIGTERM: the state was not saved"
settings "$config" | grep -q "^dbv.background.image=$root/slow.emf" || fail "SIGTERM: the views' pictures were not kept"
echo "passed"
