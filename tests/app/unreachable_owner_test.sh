#!/usr/bin/env bash
# A start, with a file ("-install") or without, whose settings folder
# another program owns (it holds the lock on "config.ini.instance") but
# whose channel this start cannot reach: the owner never listens, or its
# line names a socket nobody listens on here (another machine's, or one
# removed). The start tries for the hand-over's patience (shortened here),
# says that the running program does not answer and ends with status 1: no
# window of its own, the settings file as it was.
set -u
program=$1
sample=$2
source "$(dirname "$0")/../support/program_sandbox.sh"
cp "$program" "$root/program/orvanto"
# A Bible: a start that went on as a program of its own would open its
# window and run until the bound below.
mkdir -p "$root/program/Bibles"
cp "$sample" "$root/program/Bibles/"
export QT_QPA_PLATFORM=offscreen ORVANTO_HANDOVER_PATIENCE_MS=2000
folder=$XDG_CONFIG_HOME/Orvanto
mkdir -p "$folder"
# Settings of an earlier run (UTF-16 with its mark, as the program writes).
{ printf '\xff\xfe'; printf '[general]\r\nver.3=1\r\nprobe=kept\r\n' | iconv -f UTF-8 -t UTF-16LE; } >"$folder/config.ini"
cp "$folder/config.ini" "$root/config.before"
touch -d 2000-01-01 "$folder/config.ini"
: >"$root/module.zip"

# name|what the owner file says
cases=(
  "an owner that never listens|"
  "an owner whose socket is not here|$root/elsewhere/Orvanto.socket"
)
for c in "${cases[@]}"; do
  name=${c%%|*}
  line=${c#*|}
  printf '%s' "${line:+$line$'\n'}" >"$folder/config.ini.instance"
  # The owner: a process that holds the lock (and nothing else) until the
  # test ends it.
  (exec 9<>"$folder/config.ini.instance" && flock -x 9 && exec sleep 600) &
  owner=$!
  started "$owner"
  until ! flock -n -x "$folder/config.ini.instance" true; do
    kill -0 "$owner" 2>/dev/null || fail "$name: the owner could not take the lock"
    sleep 0.05
  done

  for start in "with a file" "without a file"; do
    what="$name, a start $start"
    args=()
    [ "$start" = "with a file" ] && args=(-install "$root/module.zip")
    SECONDS=0
    timeout -s KILL 150 "$root/program/orvanto" "${args[@]}" >"$root/out" 2>"$root/err"
    status=$?
    [ "$status" -ne 137 ] || fail "$what: the start went on (its own window) or waited on for $SECONDS s"
    [ "$status" -eq 1 ] || fail "$what: exit status $status"
    grep -q "Orvanto is already running with the settings \[$folder/config.ini\]" "$root/err" ||
      fail "$what: the running program's silence not said"
    if [ ${#args[@]} -gt 0 ]; then
      grep -q "The file \[$root/module.zip\] was not opened." "$root/err" || fail "$what: the file not named"
    else
      grep -q "start Orvanto again" "$root/err" || fail "$what: not told what to do"
    fi
    cmp -s "$folder/config.ini" "$root/config.before" || fail "$what: the settings were written"
    [ "$(stat -c %Y "$folder/config.ini")" -lt "$(date -d 2000-01-02 +%s)" ] || fail "$what: the settings were touched"
  done
  kill -KILL "$owner" 2>/dev/null
  wait "$owner" 2>/dev/null
done
echo "passed"
