# Sourced by the tests that run a copy of a program: a temporary folder $root
# (removed when the test ends) with an empty "program" folder and a home of
# its own, and fail, which shows the last run's "out" and "err" and ends the
# test.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/program" "$root/home"
# A runtime folder of its own, too: the channel between instances lies there,
# and a program of another test (or a user's) must not answer this one's.
mkdir -m 700 "$root/runtime"
export HOME=$root/home XDG_CONFIG_HOME=$root/home/.config XDG_DATA_HOME=$root/home/.local/share \
  XDG_STATE_HOME=$root/home/.local/state XDG_CACHE_HOME=$root/home/.cache XDG_RUNTIME_DIR=$root/runtime

fail() {
  echo "FAIL: $*"
  echo "--- stdout"; cat "$root/out"
  echo "--- stderr"; cat "$root/err"
  exit 1
}
