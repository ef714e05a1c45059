#!/usr/bin/env bash
# Runs every built fuzz target for a bounded time: run-all.sh BUILDDIR SECONDS.
# Each target starts from its seed corpus fuzz/corpus/<name>/ when there is one;
# new inputs go to a scratch folder, so the committed seeds stay as they are.
# Any crash, sanitizer report, leak or time-out fails the run.
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
status=0
for bin in "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name=${bin##*/fuzz_}
  scratch=$(mktemp -d)
  seeds=()
  [ -d "$here/corpus/$name" ] && seeds=("$here/corpus/$name")
  echo "== fuzz_$name for ${seconds}s"
  if ! (cd "$scratch" && "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$scratch" "${seeds[@]}" 2>&1 | tail -n 25); then
    status=1
  fi
  if ls "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* >/dev/null 2>&1; then
    echo "fuzz_$name found a failing input:"; ls "$scratch"
    status=1
  fi
  rm -rf "$scratch"
done
exit $status
