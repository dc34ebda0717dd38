#!/usr/bin/env bash
# Runs a copy of chapterdump in a temporary program folder on a copy of the
# sample Bible, with a home of its own.
set -u
program=$1
sample=$2
source "$(dirname "$0")/../support/program_sandbox.sh"
mkdir -p "$root/program/Bibles"
cp "$program" "$root/program/chapterdump"
cp "$sample" "$root/program/Bibles/"
bible="$root/program/Bibles/$(basename "$sample")"

run() {
  "$root/program/chapterdump" "$@" >"$root/out" 2>"$root/err"
  status=$?
}

run "$bible" 43.3
[ "$status" -eq 0 ] || fail "John 3: exit status $status"
grep -q "^header table item 0, verse table item -1$" "$root/out" || fail "John 3: table items not reported"
grep -q "table bible_view_header_table (1 x 2)" "$root/out" || fail "John 3: no header table"
grep -q "\"16 \" @_OV_VLIDX:16$" "$root/out" || fail "John 3: verse 16 has no number at its checkpoint"
grep -q "For God so loved the world.* tag=.*|verse:43.3.16|modid:kjv" "$root/out" || fail "John 3: verse 16 text or tag"
grep -q "^@_OV_VLIDX:-1$\|@_OV_VLIDX:-1$" "$root/out" || fail "John 3: no end checkpoint"
grep -q "tag=cmd:scrollToTop" "$root/out" || fail "John 3: no footer"
[ -s "$root/err" ] && fail "John 3: messages on stderr"

run "$bible" 43.3.16-43.3.17
[ "$status" -eq 0 ] || fail "range: exit status $status"
grep -q "@_OV_VLIDX:17$" "$root/out" || fail "range: verse 17 missing"
grep -q "_OV_VLIDX:15" "$root/out" && fail "range: verse 15 rendered"

run "$bible" "$bible" 66.22
[ "$status" -eq 0 ] || fail "parallel: exit status $status"
grep -q "table bible_view_table (22 x 2)" "$root/out" || fail "parallel: no verse table of 21 rows and the spacer"

run "$root/program/Bibles/nosuch.ont" 43.3
[ "$status" -eq 1 ] || fail "missing Bible: exit status $status"

run "$bible" 43.99
[ "$status" -eq 2 ] || fail "no such chapter: exit status $status"
grep -q "^usage:" "$root/err" || fail "no such chapter: no usage"

run
[ "$status" -eq 2 ] || fail "no arguments: exit status $status"
echo "passed"
