#!/usr/bin/env bash
# Runs one end-to-end case: the binary in a fresh directory holding a copy of
# the case's files/, with the arguments of args (one a line), standard input
# from stdin (or /dev/null), and no controlling terminal. Standard output,
# standard error and the exit status must equal the case's stdout, stderr
# and status byte for byte.
# With TRELLOX_UPDATE=1 the case's expected files are written from the run
# instead: read every change before you keep it.
set -u
bin=$1
case=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/run"
if [ -d "$case/files" ]; then cp -a "$case/files/." "$work/run/"; fi
args=()
if [ -f "$case/args" ]; then mapfile -t args < "$case/args"; fi
input=/dev/null
if [ -f "$case/stdin" ]; then input=$case/stdin; fi
(cd "$work/run" && exec setsid -w "$bin" "${args[@]}" <"$input" >"$work/stdout" 2>"$work/stderr")
echo $? >"$work/status"
if [ "${TRELLOX_UPDATE:-0}" = 1 ]; then
  # A missing expected file stands for an empty one: none is made for it.
  for f in stdout stderr status; do
    if [ -s "$work/$f" ] || [ -f "$case/$f" ]; then cp "$work/$f" "$case/$f"; fi
  done
  exit 0
fi
failed=0
for f in stdout stderr status; do
  expected=$case/$f
  [ -f "$expected" ] || expected=/dev/null
  if ! cmp -s "$expected" "$work/$f"; then
    echo "--- $f differs (expected, then actual, shown with cat -A):"
    cat -A "$expected" | head -n 60
    echo "---"
    cat -A "$work/$f" | head -n 60
    failed=1
  fi
done
exit $failed
