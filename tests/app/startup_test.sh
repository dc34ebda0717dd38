#!/usr/bin/env bash
# Runs a copy of the main program in a temporary program folder with a home
# of its own, on the offscreen platform (its message boxes go to stderr with
# their default answers): "-exit", no Bible, damaged Bibles only, then a
# good one beside them, whose window is ended by SIGTERM (a second start
# meanwhile hands over to it and ends); then settings that cannot be read.
set -u
program=$1
sample=$2
source "$(dirname "$0")/../support/program_sandbox.sh"
cp "$program" "$root/program/orvanto"

run() {
  "$root/program/orvanto" >"$root/out" 2>"$root/err"
  status=$?
}
# Control bytes other than line ends and tabs.
has_control_bytes() {
  LC_ALL=C grep -q $'[\x01-\x08\x0b-\x0c\x0e-\x1f\x7f]' "$@"
}

# The settings file as UTF-8 lines (it is written in UTF-16).
settings() {
  iconv -f UTF-16 -t UTF-8 "$1" | tr -d '\r'
}

export QT_QPA_PLATFORM=offscreen

"$root/program/orvanto" -exit -minimized >"$root/out" 2>"$root/err"
status=$?
[ "$status" -eq 0 ] || fail "-exit: exit status $status"
# (Qt's own notice of a missing runtime folder aside.)
[ -s "$root/out" ] || grep -qv '^QStandardPaths:' "$root/err" && fail "-exit: something was written"
config=$(find "$root/home" -name config.ini | head -1)
[ -n "$config" ] && settings "$config" | grep -q "^main.shown" && fail "-exit: the window's state was written"

run
[ "$status" -ne 0 ] || fail "no Bible: exit status 0"
grep -q "No installed Bible texts found." "$root/err" || fail "no Bible: no question for a folder"

mkdir -p "$root/program/Bibles"
head -c 2000 "$sample" >"$root/program/Bibles/cut.ont"
{ printf '\xef\xbb\xbf'; head -c 200000 /dev/urandom; } >"$root/program/Bibles/marked.ont"
head -c 10000000 /dev/urandom >"$root/program/Bibles/noise.ont"
run
[ "$status" -ne 0 ] || fail "damaged Bibles only: exit status 0"
[ "$(grep -c "There was an error opening the Bible file" "$root/err")" -eq 3 ] || fail "damaged Bibles: not one report each"
grep -q "$root/program/Bibles/cut.ont:" "$root/err" || fail "cut Bible: path not named"
grep -q "The file is not a Bible text: it ends after line" "$root/err" || fail "cut Bible: no plain reason"
grep -q "No valid Bible modules found" "$root/err" || fail "damaged Bibles: no final message"
grep -qi "exception\|PCRE" "$root/out" "$root/err" && fail "damaged Bibles: an exception class or library code shown"
grep -q "No Bible" "$root/out" && fail "damaged Bibles: a second, contradicting message"
has_control_bytes "$root/out" "$root/err" && fail "control bytes written to the terminal"

cp "$sample" "$root/program/Bibles/"
# The window runs until the signal; its state is saved without questions.
# The signal comes once the window is up, which the program's debug log
# says ("MainForm.Show end", the last line of the window's first show; the
# log is on with [general] "debug"): a signal before it ends the program
# with status 143, and a fixed wait long enough for the sanitizer build on
# a busy machine cost every run a minute.
config=$XDG_CONFIG_HOME/Orvanto/config.ini
mkdir -p "$(dirname "$config")"
{
  if [ -f "$config" ]; then settings "$config" | grep -v '^debug='; fi
} | awk 'BEGIN { done = 0 } { print } /^\[general\]$/ && !done { print "debug=1"; done = 1 }
         END { if (!done) { print "[general]"; print "debug=1" } }' >"$root/ini"
{ printf '\xff\xfe'; sed 's/$/\r/' "$root/ini" | iconv -f UTF-8 -t UTF-16LE; } >"$config"
log=$XDG_RUNTIME_DIR/orvanto/ov.debug.log
"$root/program/orvanto" >"$root/out" 2>"$root/err" &
first=$!
started "$first"
# Meanwhile a second start without a file, once the first owns the
# settings: it hands the first a request to come to the front and ends, no
# window of its own, no settings written (two programs on one settings file
# each wrote it whole at their end).
owner=$XDG_CONFIG_HOME/Orvanto/config.ini.instance
until [ -s "$owner" ]; do
  kill -0 "$first" 2>/dev/null || { wait "$first"; fail "the first start ended before it owned the settings"; }
  sleep 0.1
done
SECONDS=0
timeout -s KILL 150 "$root/program/orvanto" >"$root/out2" 2>"$root/err2"
status=$?
[ "$status" -eq 0 ] || { cat "$root/err2"; fail "a second start: exit status $status after $SECONDS s"; }
[ -s "$root/out2" ] && fail "a second start: it wrote $(cat "$root/out2")"
kill -0 "$first" 2>/dev/null || fail "a second start: the first program ended"
# A bound only a fault reaches: the sanitizer build's start beside the
# whole suite.
SECONDS=0
until iconv -f UTF-16LE -t UTF-8 "$log" 2>/dev/null | grep -q "MainForm.Show end"; do
  kill -0 "$first" 2>/dev/null || { wait "$first"; fail "the first start ended before its window was up (status $?)"; }
  [ "$SECONDS" -lt 240 ] || fail "no window within 240 s"
  sleep 0.1
done
kill -TERM "$first"
wait "$first"
status=$?
[ "$status" -eq 0 ] || fail "a good Bible beside damaged ones: exit status $status"
config=$(find "$root/home" -name config.ini | head -1)
[ -n "$config" ] || fail "SIGTERM: no settings written"
settings "$config" | grep -q "^main.shown=1" || fail "SIGTERM: the window's state was not saved"
settings "$config" | grep -q "^\[tlbx._dck_panel_bible_tree\]" || fail "SIGTERM: the panels were not saved"
# The noise has as many lines as a Bible: it is listed, and refused only when
# first used, which this start does not do.
[ "$(grep -c "There was an error opening the Bible file" "$root/err")" -eq 2 ] || fail "damaged Bibles beside a good one: not one report each"
grep -q "noise.ont" "$root/err" && fail "a Bible not used was opened"
has_control_bytes "$root/out" "$root/err" && fail "control bytes written to the terminal"

# Settings that cannot be read (a folder in the file's place) end the start
# with status 1 and say why.
rm -f "$config" && mkdir "$config"
run
[ "$status" -eq 1 ] || fail "unreadable settings: exit status $status"
grep -q "Failed to read ini file" "$root/err" || fail "unreadable settings: not said"
echo "passed"
