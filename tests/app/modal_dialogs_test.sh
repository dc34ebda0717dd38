#!/usr/bin/env bash
# Each predefined layout with modal dialogs over it: About, and the question
# of the update check, a box of Yes and No that cannot be closed but only
# answered. The main-window tool pictures each while it is open and closes
# it (the question answered No); the program goes on to the next layout and
# ends on Exit. A box the tool cannot close holds the run until the bound
# below ends it. (A bound put around the X server's script kills the X
# server first, and the program then says its X connection broke: how this
# looked at first.)
# The boxes are the real ones of a display: on the offscreen platform the
# program answers its boxes on the console. Xvfb comes from scripts/setup.
#
#   modal_dialogs_test.sh <mainwindow tool>
set -u
tool=$1
source "$(dirname "$0")/../support/program_sandbox.sh"
export QT_QPA_PLATFORM=xcb

steps=
for layout in 1 2 3 4 5 6 7 8; do
  # "later:" is set going before the action, whose dialog runs its own loop:
  # it fires inside that loop, with the dialog up.
  steps+="layout:$layout,later:0:$root/about-$layout.png,action:actAbout,"
  steps+="later:0:$root/question-$layout.png,action:actWebUpdate,say:layout $layout,"
done
steps+="action:actExit"

# The bound inside the X server's script: it ends the tool, the X server
# stays.
bash "$(dirname "$0")/../support/xvfb_run.sh" -s "-screen 0 1600x1000x24" \
  timeout 400 "$tool" --loop --steps "$steps" >"$root/out" 2>"$root/err"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status (124: a dialog stayed open)"
for layout in 1 2 3 4 5 6 7 8; do
  grep -qx "layout $layout" "$root/out" || fail "layout $layout: its dialogs were not closed"
  for picture in about question; do
    [ -s "$root/$picture-$layout.png" ] || fail "layout $layout: no picture of $picture"
  done
done
echo "passed"
