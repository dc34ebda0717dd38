#!/usr/bin/env bash
# Exit ends the program, by each road given, with views of every kind open,
# a floating panel and a search running: the process ends within seconds of
# the request, and the next start shows the passage, the views and the
# bookmark that the run left. The roads run one after the other in one
# settings folder, each start checking what the one before left, and a last
# start checks the last road. The main-window tool runs the steps inside the
# program's own event loop (--loop) and ends only when the program does.
#
#   exit_test.sh <mainwindow tool> <road>...
#
# A road: "layout:N" (that predefined layout, then Exit), "close" (the close
# box), "hide" (Exit while the window is hidden in the tray) or "TERM" (the
# termination signal of the session's end, which comes while a modal dialog,
# the Preferences, runs its own loop).
set -u
tool=$1
shift
source "$(dirname "$0")/../support/program_sandbox.sh"
export QT_QPA_PLATFORM=offscreen

# How long the program may take to end after the request, and to come to
# the end of its steps: the sanitizer build on a loaded machine included.
ending=60
steps_bound=240

# Starts the tool with the steps; waits for "ending" on its output, then
# for the end of the process.
run() {
  local steps=$1 signal=${2:-}
  # Emptied here, before the start: the redirection of a program started in
  # the background empties the file only once that process runs, and the
  # wait below read the last run's "ending" meanwhile.
  : >"$root/out"
  "$tool" --loop --steps "$steps" >"$root/out" 2>"$root/err" &
  local pid=$! waited=0
  started "$pid"
  until grep -q '^ending$' "$root/out"; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt $((steps_bound * 5)) ] || fail "$steps: the steps did not come to their end"
  done
  [ -n "$signal" ] && kill "-$signal" "$pid"
  waited=0
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt $((ending * 5)) ] || fail "$steps: still running ${ending} s after the request to end"
  done
  wait "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "$steps: exit status $status"
}

# The window's state as the run printed it after the marker.
shown() {
  awk -v marker="$1" '$0 == marker { on = 1; next } on && /^(verse|view|bookmark):/ { print; next } { on = 0 }' \
    "$root/out" | sort
}

# Each run first shows what the previous one left, then arranges, searches
# and ends. The bookmarks pile up, one a run.
views=action:actNewBibleView,action:actNewBookView,action:actNewSearchView,action:actNewBookSearchView
previous=
number=0
for road in "$@"; do
  number=$((number + 1))
  arrange="say:before,state:,verse:VERSE,action:actAddBkm,$views"
  case $road in
    layout:*)
      layout=${road#layout:}
      verse=19.$((layout + 20)).$layout
      run "say:before,state:,layout:$layout,verse:$verse,action:actAddBkm,$views,float:_dck_panel_bible_tree,search:love,say:after,state:,say:ending,action:actExit"
      ;;
    close | hide | TERM)
      verse=43.3.$number
      arrange=${arrange/VERSE/$verse}
      case $road in
        close) run "$arrange,search:love,say:after,state:,say:ending,close:" ;;
        hide) run "$arrange,search:love,say:after,state:,say:ending,hide:,action:actExit" ;;
        TERM) run "$arrange,search:love,say:after,state:,say:ending,action:actOptions" TERM ;;
      esac
      ;;
    *) echo "FAIL: unknown road $road"; exit 2 ;;
  esac
  if [ -n "$previous" ]; then
    [ "$(shown before)" = "$previous" ] || fail "$road: the start does not show what the last run left:
$(shown before)
-- expected:
$previous"
  fi
  previous=$(shown after)
  grep -q "^verse: $verse$" <<<"$previous" || fail "$road: the verse was not shown"
  grep -q "^bookmark: .* $verse$" <<<"$previous" || fail "$road: no bookmark"
  case $road in
    layout:*) grep -q "^view: _dck_panel_bible_tree floating$" <<<"$previous" ||
      fail "$road: the panel did not float" ;;
  esac
done
run "say:before,state:,say:ending,close:"
[ "$(shown before)" = "$previous" ] || fail "the last road's state was not kept:
$(shown before)
-- expected:
$previous"
echo "passed"
