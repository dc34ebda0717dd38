#!/usr/bin/env bash
# A new user's first start with the Default and the Basic layout: the layout
# is chosen, "Jn 3:16" typed into the reference box and Enter pressed. Every
# book view of the layout then shows the commentary's entry on the passage,
# without a click on its tab, and shows it again at the next start. The
# main area of the status bar has no text of its own once the start's
# messages are gone.
set -u
tool=$1
source "$(dirname "$0")/../support/program_sandbox.sh"
export QT_QPA_PLATFORM=offscreen
[ -f "$(dirname "$tool")/Modules/mhcc.ovm" ] ||
  { echo "FAIL: no sample commentary beside $tool (target sample_modules)"; exit 1; }

run() {
  timeout 200 "$tool" --loop --steps "$1" >"$root/out" 2>"$root/err"
  local status=$?
  [ "$status" -eq 0 ] || fail "$1: exit status $status"
}

# The lines of one kind that the run printed after the marker.
shown() {
  awk -v marker="$1" -v kind="$2" \
    '$0 == marker { on = 1; next } on && /^[a-z]+: / { if (index($0, kind ": ") == 1) print; next } { on = 0 }' \
    "$root/out"
}

# The menu's third and fourth: "3. Basic (...)", "4. Default (...)".
for layout in 4 3; do
  rm -rf "$HOME" && mkdir -p "$HOME"
  run "layout:$layout,focus:txtVRef,type:Jn 3:16,key:Return,wait:500,say:after,state:,action:actExit"
  books=$(shown after book)
  [ -n "$books" ] || fail "layout $layout: no book view"
  while read -r line; do
    [[ $line =~ ^book:\ [^\ ]+\ mhcc\ \"Jn\ 3:1-21\"\ [^\ ] ]] ||
      fail "layout $layout: a book view does not show the commentary on John 3:16: $line"
  done <<<"$books"
  [ "$(shown after status)" = "status: " ] || fail "layout $layout: the status bar says $(shown after status)"
  run "say:before,state:,action:actExit"
  [ "$(shown before book)" = "$books" ] || fail "layout $layout: the next start shows otherwise:
$(shown before book)
-- expected:
$books"
done
echo "passed"
