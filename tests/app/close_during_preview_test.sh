#!/usr/bin/env bash
# The main window's close box, clicked while the print preview waits for a
# topic's pictures behind its progress dialog, ends the program with its
# settings written (the dialog blocked the close: it did nothing and the
# wait went on). On X11, on an X server of the test's own (tests/support/
# xvfb_run.sh), where a window manager's close box is a client message to
# the window. The pictures never come: they carry the mark that makes the
# tests' picture helper (beside the program) hang.
#
#   close_during_preview_test.sh <mainwindow tool> <make_sample_modules> <tests' helper> <sample Bible>
set -u
tool=$1 make_modules=$2 helper=$3 bible=$4
source "$(dirname "$0")/../support/program_sandbox.sh"
export QT_QPA_PLATFORM=xcb
# The X11 keymap library copies counted strings with strndup, which the
# sanitizer's strict string checks take for overreads.
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:strict_string_checks=0

# Generous: a start of the sanitizer build on a loaded machine; the end
# after the close box takes a second or two.
steps_within=240
ended_within=60

# A program folder of its own: the tool, the tests' helper, the sample
# Bible and a book whose topic holds three PNG pictures that hang.
mkdir -p "$root/program/Bibles" "$root/program/Modules" "$root/pngs"
cp "$tool" "$root/program/mainwindow"
ln -s "$(realpath "$helper")" "$root/program/ovpicture"
cp "$bible" "$root/program/Bibles/"
python3 - "$root/pngs" <<'EOF2'
import struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
for k in range(3):
    rows = (b"\0" + bytes((200, 40 * k, 60)) * 64) * 64
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 64, 64, 8, 2, 0, 0, 0)) +
           chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
    open(f"{sys.argv[1]}/p{k}.png", "wb").write(png + b"\nORVANTO-HELPER-TEST:hang\n")
EOF2
ORVANTO_METAFILES=$root/pngs QT_QPA_PLATFORM=offscreen "$make_modules" "$root/program" pictures >/dev/null 2>&1 ||
  { echo "FAIL: the book of pictures was not made"; exit 1; }

# The settings of a first run, then a run whose close box is clicked once
# the preview's progress shows.
# The X server's script starts the server and the program: all three in a
# process group of their own, ended whole when the test fails.
run() {
  : >"$root/out"
  started_group bash "$(dirname "$0")/../support/xvfb_run.sh" -s "-screen 0 1600x1000x24" \
    "$root/program/mainwindow" --loop --steps "$1" \
    >"$root/out" 2>"$root/err"
}
run "say:ending,action:actExit"
SECONDS=0
while kill -0 "$pid" 2>/dev/null; do
  [ "$SECONDS" -lt "$steps_within" ] || fail "first run: still running after $steps_within s"
  sleep 0.2
done
wait "$pid" || fail "first run: exit status $?"
config=$(find "$root/home" -name config.ini | head -1)
[ -n "$config" ] || fail "first run: no settings written"
touch -d 2000-01-01 "$config"

# The raster pictures' topic (the sixth of the book) in the first book view,
# its print preview, and the close box once the progress dialog shows.
run "topic:pictures:6,onmodal:QProgressDialog:say:closebox,onmodal:QProgressDialog:closebox:,action:cmdPrint,say:after"
SECONDS=0
until grep -q '^closebox$' "$root/out"; do
  kill -0 "$pid" 2>/dev/null || fail "the program ended before the close box was clicked"
  [ "$SECONDS" -lt "$steps_within" ] || fail "no progress dialog within $steps_within s"
  sleep 0.1
done
SECONDS=0
while kill -0 "$pid" 2>/dev/null; do
  [ "$SECONDS" -lt "$ended_within" ] || fail "still running $ended_within s after the close box"
  sleep 0.1
done
echo "ended ${SECONDS} s after the close box"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$(stat -c %Y "$config")" -gt "$(date -d 2000-01-02 +%s)" ] || fail "the settings were not written"
grep -q '^after$' "$root/out" || fail "the preview's step did not come back"
echo "passed"
