#!/usr/bin/env bash
# Runs a copy of orvanto-search in a temporary program folder beside a copy of
# the sample Bible, with a home of its own.
set -u
program=$1
sample=$2
source "$(dirname "$0")/../support/program_sandbox.sh"
mkdir -p "$root/program/Bibles"
cp "$program" "$root/program/orvanto-search"
cp "$sample" "$root/program/Bibles/"

run() {
  "$root/program/orvanto-search" "$@" >"$root/out" 2>"$root/err"
  status=$?
}

run "love one another"
[ "$status" -eq 0 ] || fail "love one another: exit status $status"
grep -q "^Jn 13:34: .*\[love\] \[one\] \[another\]" "$root/out" || fail "love one another: John 13:34 not listed with its hits"
grep -q "^[0-9]* verse(s) found in KJV$" "$root/out" || fail "love one another: no count line"
grep -q "^Searched in [0-9]* ms$" "$root/out" || fail "love one another: no time line"
[ -s "$root/err" ] && fail "love one another: messages on stderr"

run --any --bible kjv "unclosed (bracket"
[ "$status" -eq 2 ] || fail "unclosed bracket: exit status $status"
grep -q "missing close parenthesis" "$root/err" || fail "unclosed bracket: no parse error"
grep -q "found in" "$root/out" && fail "unclosed bracket: searched anyway"

run --regex "love one anothe[rs]"
[ "$status" -eq 0 ] || fail "regex: exit status $status"
grep -q "^Jn 13:34: .*\[love one another\]" "$root/out" || fail "regex: John 13:34 not listed with its hit"

run --regex "love ("
[ "$status" -eq 2 ] || fail "bad regex: exit status $status"

run --bible nosuch love
[ "$status" -eq 1 ] || fail "unknown Bible: exit status $status"
grep -q "kjv" "$root/err" || fail "unknown Bible: the Bibles there are not named"

run
[ "$status" -eq 2 ] || fail "no query: exit status $status"
grep -q "^usage:" "$root/err" || fail "no query: no usage"
echo "passed"
