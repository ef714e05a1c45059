#!/usr/bin/env bash
# The manual page must format without a single warning: groff with every
# warning switched on prints nothing, and so does mandoc's checker when it is
# installed.
set -u
page=$1
command -v groff >/dev/null || { echo "groff is not installed"; exit 77; }
failed=0
out=$(groff -man -ww -z "$page" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$out" ]; then
  echo "groff -man -ww -z $page (exit status $status):"
  printf '%s\n' "$out"
  failed=1
fi
if command -v mandoc >/dev/null; then
  out=$(mandoc -Tlint -W warning "$page" 2>&1)
  status=$?
  if [ $status -ne 0 ] || [ -n "$out" ]; then
    echo "mandoc -Tlint -W warning $page (exit status $status):"
    printf '%s\n' "$out"
    failed=1
  fi
fi
exit $failed
