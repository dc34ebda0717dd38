#!/usr/bin/env bash
# A new user's first start with each predefined layout: the layout is chosen,
# "Jn 3:16" typed into the reference box and Enter pressed. Every book view
# of the layout then shows the commentary's entry on the passage, without a
# click on its tab, and shows it again at the next start. The main area of
# the status bar starts without a text of its own.
set -u
tool=$1
program=$(dirname "$tool")
source "$(dirname "$0")/../support/program_sandbox.sh"
export QT_QPA_PLATFORM=offscreen
[ -f "$program/Modules/mhcc.ovm" ] || { echo "FAIL: no sample commentary in $program/Modules (target sample_modules)"; exit 1; }

run() {
  timeout 300 "$tool" --loop --steps "$1" >"$root/out" 2>"$root/err"
  local status=$?
  [ "$status" -eq 0 ] || fail "$1: exit status $status"
}

# The lines of the state the run printed after the marker.
shown() {
  awk -v marker="$1" -v kind="$2" '$0 == marker { on = 1; next } on && index($0, kind ": ") == 1 { print; next } { on = 0 }' \
    "$root/out"
}

with_books=0
for layout in 1 2 3 4 5 6 7 8; do
  rm -rf "$HOME" && mkdir -p "$HOME"
  run "say:start,state:,layout:$layout,focus:txtVRef,type:Jn 3:16,key:Return,wait:1000,say:after,state:,action:actExit"
  [ "$(shown start status)" = "status: " ] || fail "layout $layout: the status bar starts with a text: $(shown start status)"
  books=$(shown after book)
  [ -n "$books" ] || continue
  with_books=$((with_books + 1))
  while read -r line; do
    [[ $line =~ ^book:\ [^ ]+\ mhcc\ \"John\ 3[:.\ ].*\"\ [^\ ] ]] ||
      fail "layout $layout: a book view does not show the commentary on John 3:16: $line"
  done <<<"$books"
  run "say:before,state:,action:actExit"
  [ "$(shown before book)" = "$books" ] || fail "layout $layout: the next start shows otherwise:
$(shown before book)
-- expected:
$books"
done
# Basic, Default, Common 1 and 2, Advanced 1 and 2 have book views.
[ "$with_books" -eq 6 ] || fail "$with_books layouts with book views, not 6"
echo "passed"
