#!/usr/bin/env bash
# Exit ends the program, by each road, with each predefined layout and with
# views of every kind open, a floating panel and a search running: the
# process ends within seconds of the request, and the next start shows the
# passage, the views and the bookmark that the run left. The main-window
# tool runs the steps inside the program's own event loop (--loop) and ends
# only when the program does.
set -u
tool=$1
source "$(dirname "$0")/../support/program_sandbox.sh"
export QT_QPA_PLATFORM=offscreen

# How long the program may take to end after the request.
ending=15

# Starts the tool with the steps; waits for "ending" on its output, then
# for the end of the process.
run() {
  local steps=$1 signal=${2:-}
  "$tool" --loop --steps "$steps" >"$root/out" 2>"$root/err" &
  local pid=$! waited=0
  until grep -q '^ending$' "$root/out"; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -lt 1500 ] || { kill -KILL "$pid"; fail "$steps: the steps did not come to their end"; }
  done
  [ -n "$signal" ] && kill "-$signal" "$pid"
  waited=0
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.2
    waited=$((waited + 1))
    if [ "$waited" -ge $((ending * 5)) ]; then
      kill -KILL "$pid"
      wait "$pid"
      fail "$steps: still running ${ending} s after the request to end"
    fi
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
for layout in 1 2 3 4 5 6 7 8; do
  verse=19.$((layout + 20)).$layout
  run "say:before,state:,layout:$layout,verse:$verse,action:actAddBkm,$views,float:_dck_panel_bible_tree,search:love,say:after,state:,say:ending,action:actExit"
  if [ -n "$previous" ]; then
    [ "$(shown before)" = "$previous" ] || fail "layout $layout: the start does not show what the last run left:
$(shown before)
-- expected:
$previous"
  fi
  previous=$(shown after)
  grep -q "^verse: $verse$" <<<"$previous" || fail "layout $layout: the verse was not shown"
  grep -q "^bookmark: .* $verse$" <<<"$previous" || fail "layout $layout: no bookmark"
  grep -q "^view: _dck_panel_bible_tree floating$" <<<"$previous" || fail "layout $layout: the panel did not float"
done

# The other roads: the close box, Exit while the window is hidden (in the
# tray), and the termination signal of the session's end, which comes while
# a modal dialog (the Preferences) runs its own loop.
number=0
for road in close: hide:,action:actExit TERM; do
  number=$((number + 1))
  verse=43.3.$number
  case $road in
    TERM) run "say:before,state:,verse:$verse,action:actAddBkm,$views,search:love,say:after,state:,say:ending,action:actOptions" TERM ;;
    *) run "say:before,state:,verse:$verse,action:actAddBkm,$views,search:love,say:after,state:,say:ending,$road" ;;
  esac
  [ "$(shown before)" = "$previous" ] || fail "$road: the start does not show what the last run left"
  previous=$(shown after)
done
run "say:before,state:,say:ending,close:"
[ "$(shown before)" = "$previous" ] || fail "the last road's state was not kept"
echo "passed"
