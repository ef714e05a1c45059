#!/usr/bin/env bash
# Times trellox on a generated corpus against the plain tools, in one run on
# one corpus, and prints medians and ratios.
#
#   bench/run.sh BUILD [SIZE] [PATTERNS] [RUNS]
#
# BUILD is a build directory configured with -DTRELLOX_BENCH=ON (best with
# -DCMAKE_BUILD_TYPE=Release); SIZE the corpus size (default 256M), PATTERNS
# the number of patterns (default 1023), RUNS the runs of each command
# (default 5). The corpus goes to a temporary folder that is removed at the
# end. With STRAIGHT=path (BUILD/bench/trellox-straight), a trellox built with the straight decision is
# timed once at levels 1 and 3 as well.
#
# Timed, each with its standard output redirected to a file: trellox at
# levels 1, 2 and 3; trellox at level 3 with the first 10 patterns only;
# wc -l; grep -c -F -f names.txt (the same patterns as plain names); and
# rg -j1 -c -F -f names.txt where rg is installed. Then the peak resident
# memory of trellox at level 3, on this corpus and on one of 1 MiB.
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD [SIZE] [PATTERNS] [RUNS]}" && pwd)
size=${2:-256M}
patterns=${3:-1023}
runs=${4:-5}
trellox=$build/src/run/trellox
gen=$build/bench/gencorpus
for f in "$trellox" "$gen"; do
  [ -x "$f" ] || { echo "run.sh: $f is missing; configure with -DTRELLOX_BENCH=ON and build" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" "$work/corpus" -seed 1 -size "$size" -patterns "$patterns" -hitrate 0.001
"$gen" "$work/small" -seed 1 -size 1M -patterns "$patterns" -hitrate 0.001
cd "$work/corpus"
head -n 11 TRELX.DAT > TRELX10.DAT  # the comment line and the first 10 patterns
lists=(LISTS/*)

# Runs a command RUNS times with standard output to a file; prints the
# median time in seconds.
median() {
  local times=() t0 t1
  for ((r = 0; r < runs; r++)); do
    t0=$(date +%s%N)
    "$@" >"$work/out" 2>/dev/null </dev/null || true
    t1=$(date +%s%N)
    times+=($((t1 - t0)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {printf "%.3f\n", a[int((NR + 1) / 2)] / 1e9}'
}

declare -A secs
names=("trellox -L1" "trellox -L2" "trellox -L3" "trellox -L3 (10 patterns)" "wc -l" "grep -c -F -f names.txt")
secs["trellox -L1"]=$(median "$trellox" -DLISTS -FTRELX.DAT -L1)
warn1=$(grep -c '^   1 ' "$work/out" || true)
secs["trellox -L2"]=$(median "$trellox" -DLISTS -FTRELX.DAT -L2)
warn2=$(grep -c '^   [12] ' "$work/out" || true)
secs["trellox -L3"]=$(median "$trellox" -DLISTS -FTRELX.DAT -L3)
warn3=$(grep -c '^   [123] ' "$work/out" || true)
secs["trellox -L3 (10 patterns)"]=$(median "$trellox" -DLISTS -FTRELX10.DAT -L3)
secs["wc -l"]=$(median wc -l "${lists[@]}")
lines=$(cat "${lists[@]}" | wc -l)
secs["grep -c -F -f names.txt"]=$(median grep -c -F -f names.txt "${lists[@]}")
if command -v rg >/dev/null; then
  names+=("rg -j1 -c -F -f names.txt")
  secs["rg -j1 -c -F -f names.txt"]=$(median rg -j1 -c -F -f names.txt "${lists[@]}")
fi
median_runs=$runs
if [ -n "${STRAIGHT:-}" ]; then
  runs=1  # the straight loop takes minutes: once is enough
  names+=("straight -L1" "straight -L3")
  secs["straight -L1"]=$(median "$STRAIGHT" -DLISTS -FTRELX.DAT -L1)
  secs["straight -L3"]=$(median "$STRAIGHT" -DLISTS -FTRELX.DAT -L3)
fi

rss() {
  (cd "$1" && /usr/bin/time -f %M "$trellox" -DLISTS -FTRELX.DAT -L3 >/dev/null 2>"$work/rss" </dev/null) || true
  tail -n 1 "$work/rss"
}
rssbig=$(rss "$work/corpus")
rsssmall=$(rss "$work/small")

bytes=$(cat "${lists[@]}" | wc -c)
echo "corpus: $bytes bytes, $lines lines, $patterns patterns, ${#lists[@]} filelists; median of $median_runs runs"
echo "warnings: level 1 $warn1, level 2 $warn2, level 3 $warn3"
printf '%-28s %9s %10s\n' command seconds MB/s
for n in "${names[@]}"; do
  printf '%-28s %9s %10s\n' "$n" "${secs[$n]}" "$(awk -v b="$bytes" -v s="${secs[$n]}" 'BEGIN {printf "%.0f", (s > 0 ? b / s / 1e6 : 0)}')"
done
ratio() { awk -v a="${secs[$1]}" -v b="${secs[$2]}" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}'; }
echo "ratios:"
echo "  trellox -L3 / wc -l:                      $(ratio "trellox -L3" "wc -l")  (target at most 6)"
echo "  trellox -L3 / grep -c -F:                 $(ratio "trellox -L3" "grep -c -F -f names.txt")  (target at most 0.25 when rg is absent)"
if command -v rg >/dev/null; then
  echo "  trellox -L3 / rg -j1 -c -F:               $(ratio "trellox -L3" "rg -j1 -c -F -f names.txt")  (target at most 0.5)"
fi
echo "  trellox -L3 / trellox -L3 at 10 patterns: $(ratio "trellox -L3" "trellox -L3 (10 patterns)")  (target at most 1.5)"
if [ -n "${STRAIGHT:-}" ]; then
  echo "  straight -L1 / trellox -L1:               $(ratio "straight -L1" "trellox -L1")  (target at least 100)"
  echo "  straight -L3 / trellox -L3:               $(ratio "straight -L3" "trellox -L3")  (target at least 100)"
fi
echo "peak resident memory of trellox -L3: ${rssbig} KiB on this corpus, ${rsssmall} KiB on 1 MiB  (target under 8192, the same)"
