#!/usr/bin/env bash
# Times trellox on a generated corpus against the plain tools, every figure
# in one run on one corpus, and prints medians and the ratios held to
# targets.
#
#   bench/run.sh BUILD [SIZE] [PATTERNS] [RUNS]
#
# BUILD is a build directory configured with -DTRELLOX_BENCH=ON (best with
# -DCMAKE_BUILD_TYPE=Release); SIZE the corpus size (default 256M), PATTERNS
# the number of patterns (default 1023), RUNS the runs of each command
# (default 5). The corpus goes to a temporary folder that is removed at the
# end.
#
# Timed, each with its standard output redirected to a file: trellox on one
# CPU (taskset: the scan runs on every CPU the process may use) at levels 1,
# 2 and 3 with a table of each shape that gencorpus writes (all
# built from the same plain names: see bench/gen.h); at each level with the
# first 10 patterns of the WILD3 table; at level 1 with the first pattern
# of the plain table alone (the floor: reading, cutting lines, the first
# word); wc -l; bench/lineloop, a minimal read + memchr loop over the same
# lines; rg -c -F -f names.txt (the plain names) on one thread (-j1) and on
# all cores. Then trellox at level 3 with the WILD3 table on 2, 8 and every
# CPU this script may run on, and the same corpus cut at line ends into
# about 1000 filelists on 1, 8 and every CPU; and, to show what the machine
# itself gives 8 CPUs, eight copies of the one-CPU level-3 run at once, one
# on each of the 8 CPUs (bench/sidebyside.sh), and the 1000 filelists shared
# out by hand among 8 processes, an eighth each, all at once on the 8 CPUs
# (bench/eighths.sh): what separate processes that share nothing but the
# machine make of this very work. The runs are interleaved: each
# round runs every command once, so a slow spell of the machine falls on all
# of them alike. Then the peak resident memory of trellox at level 3, on
# this corpus and on one of 1 MiB, on one CPU, and on this corpus on every
# CPU. The CPUs taken for 1, 2 and 8 are the least busy ones in the second
# before the rounds (another program that keeps a CPU busy would slow the
# run on it, not the scan); the machine's CPUs and load are printed first.
#
# Settings from the environment:
#   SHAPES="PLAIN WILD3 ..."  the tables timed (default: all but LOWER,
#                             which loads to the same table as MIXED)
#   TRELLOX=path              time this trellox instead of BUILD's (another
#                             build's, for its baseline on the same corpus)
#   KEEP=DIR                  keep each trellox report (last run) in DIR,
#                             to cmp the reports of two builds
#   GREP=1                    also time grep -c -F -f names.txt
#   STRAIGHT=path             also time, once, a trellox built with the
#                             straight decision (BUILD/bench/trellox-straight)
#                             at levels 1 and 3 with the WILD3 table
set -euo pipefail
benchdir=$(cd "$(dirname "$0")" && pwd)
firstcpus="bash $benchdir/../tests/firstcpus.sh"
build=$(cd "${1:?usage: run.sh BUILD [SIZE] [PATTERNS] [RUNS]}" && pwd)
size=${2:-256M}
patterns=${3:-1023}
runs=${4:-5}
shapes=(${SHAPES:-PLAIN NOWILD WILD3 ALLWILD ALLCLASS LEADQ LEAD MIXED SHORT})
trellox=${TRELLOX:-$build/src/run/trellox}
gen=$build/bench/gencorpus
lineloop=$build/bench/lineloop
for f in "$trellox" "$gen" "$lineloop"; do
  [ -x "$f" ] || { echo "run.sh: $f is missing; configure with -DTRELLOX_BENCH=ON and build" >&2; exit 2; }
done
if ! command -v rg >/dev/null && [ "$(id -u)" = 0 ]; then
  apt-get update >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends ripgrep >/dev/null
fi
command -v rg >/dev/null || echo "run.sh: rg is not installed and cannot be; its figures are left out" >&2
[ -z "${KEEP:-}" ] || mkdir -p "$KEEP"
keep=${KEEP:+$(cd "$KEEP" && pwd)}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$gen" "$work/corpus" -seed 1 -size "$size" -patterns "$patterns" -hitrate 0.001
"$gen" "$work/small" -seed 1 -size 1M -patterns "$patterns" -hitrate 0.001 -shape WILD3
cd "$work/corpus"
head -n 11 TABLES/WILD3.DAT >TABLES/WILD3-10.DAT # the comment line and the first 10 patterns
head -n 2 TABLES/PLAIN.DAT >TABLES/ONE.DAT
lists=(LISTS/*)
# The same lines as about 1000 filelists.
mkdir -p "$work/many/LISTS"
part=$(($(cat "${lists[@]}" | wc -c) / 1000 + 1))
for f in "${lists[@]}"; do split -C "$part" -d -a 4 "$f" "$work/many/LISTS/$(basename "$f")-"; done
# The same filelists again in 8 folders, each an eighth of them in file
# order, for 8 separate processes at once (bench/eighths.sh).
many=("$work"/many/LISTS/*)
for ((e = 0; e < 8; e++)); do
  mkdir -p "$work/eighth/$((e + 1))/LISTS"
  ln -s "$work/corpus/TABLES" "$work/eighth/$((e + 1))/TABLES"
  for ((i = e * ${#many[@]} / 8; i < (e + 1) * ${#many[@]} / 8; i++)); do
    ln -s "${many[i]}" "$work/eighth/$((e + 1))/LISTS/"
  done
done
cpus=$(nproc)
# idlest N: the N CPUs of this script's set least busy over one second, as
# a list for taskset -c.
sample() { sed -n 's/^cpu\([0-9][0-9]*\) /\1 /p' /proc/stat; }
before=$(sample)
sleep 1
after=$(sample)
ours=",$($firstcpus "$cpus"),"
idlest() {
  paste <(echo "$before") <(echo "$after") | awk -v ours="$ours" '{
    idle = ($16 + $17) - ($5 + $6); total = 0
    for (i = 12; i <= 22; i++) total += $i
    for (i = 1; i <= 11; i++) total -= $i
    if (index(ours, "," $1 ",")) print (total > 0 ? 1 - idle / total : 0), $1
  }' | sort -n | head -n "$1" | awk '{print $2}' | sort -n | paste -sd, -
}
one="taskset -c $(idlest 1)"

# The commands, by label; each label's figures go into secs[label].
labels=()
declare -A cmds secs
add() {
  labels+=("$1")
  cmds["$1"]=$2
}
for s in "${shapes[@]}"; do
  for l in 1 2 3; do add "L$l $s" "$one $trellox -DLISTS -FTABLES/$s.DAT -L$l"; done
done
for l in 1 2 3; do add "L$l WILD3, 10 patterns" "$one $trellox -DLISTS -FTABLES/WILD3-10.DAT -L$l"; done
add "L1 one pattern (floor)" "$one $trellox -DLISTS -FTABLES/ONE.DAT -L1"
for n in 2 8 "$cpus"; do
  [ "$n" -le "$cpus" ] || continue
  add "L3 WILD3 on $n CPUs" "taskset -c $(idlest "$n") $trellox -DLISTS -FTABLES/WILD3.DAT -L3"
done
for n in 1 8 "$cpus"; do
  [ "$n" -le "$cpus" ] || continue
  add "L3 WILD3, 1000 lists on $n CPUs" \
    "taskset -c $(idlest "$n") $trellox -D../many/LISTS -FTABLES/WILD3.DAT -L3"
done
# The machine's own figure for 8 CPUs: eight one-CPU runs at once.
[ "$cpus" -lt 8 ] ||
  add "8 one-CPU runs at once, L3 WILD3" \
    "bash $benchdir/sidebyside.sh $(idlest 8) $work/side $trellox -DLISTS -FTABLES/WILD3.DAT -L3"
# And the machine's figure for this very work: the 1000 lists shared out by
# hand among 8 processes, an eighth each, at once on the 8 CPUs.
[ "$cpus" -lt 8 ] ||
  add "L3 WILD3, 1000 lists as 8 processes of an eighth" \
    "bash $benchdir/eighths.sh $(idlest 8) $work/eighth $work/side $trellox -DLISTS -FTABLES/WILD3.DAT -L3"
add "wc -l" "wc -l ${lists[*]}"
add "lineloop (read+memchr)" "$lineloop ${lists[*]}"
if command -v rg >/dev/null; then
  add "rg -j1 -c -F -f names.txt" "rg -j1 -c -F -f names.txt ${lists[*]}"
  add "rg -c -F -f names.txt" "rg -c -F -f names.txt ${lists[*]}"
fi
[ -z "${GREP:-}" ] || add "grep -c -F -f names.txt" "grep -c -F -f names.txt ${lists[*]}"

# A file name for a label.
slug() { tr -c 'A-Za-z0-9\n' '_' <<<"$1"; }

# One round: every command once, its time in nanoseconds appended to
# $work/times/<slug>. Each command writes a new file: one that opened the
# last command's report to empty it would pay for freeing it.
mkdir "$work/times"
round() {
  local label t0 t1
  for label in "${labels[@]}"; do
    # Emptying a report of 67 MB takes 15 to 30 ms; done here, before the
    # clock starts, it falls on no command.
    rm -f "$work/out" "$work"/side.*
    t0=$(date +%s%N)
    ${cmds[$label]} >"$work/out" 2>/dev/null </dev/null || true
    t1=$(date +%s%N)
    echo $((t1 - t0)) >>"$work/times/$(slug "$label")"
    if [[ $label == L* ]]; then
      warnings["$label"]=$(grep -c '^   [123] ' "$work/out" || true)
      [ -z "$keep" ] || cp "$work/out" "$keep/$(slug "$label").out"
    fi
  done
}
declare -A warnings
load0=$(cut -d' ' -f1-3 /proc/loadavg)
for ((r = 0; r < runs; r++)); do round; done
median() {
  sort -n "$work/times/$(slug "$1")" | awk '{a[NR] = $1} END {printf "%.3f\n", a[int((NR + 1) / 2)] / 1e9}'
}
for label in "${labels[@]}"; do secs["$label"]=$(median "$label"); done

if [ -n "${STRAIGHT:-}" ]; then
  # The straight loop takes minutes: once is enough.
  for l in 1 3; do
    label="straight L$l WILD3"
    labels+=("$label")
    t0=$(date +%s%N)
    $one "$STRAIGHT" -DLISTS -FTABLES/WILD3.DAT -L$l >/dev/null 2>&1 </dev/null || true
    t1=$(date +%s%N)
    secs["$label"]=$(awk -v n=$((t1 - t0)) 'BEGIN {printf "%.3f", n / 1e9}')
  done
fi

# rss DIR CPUS: the peak resident memory in KiB of a level-3 run in DIR.
rss() {
  (cd "$1" && /usr/bin/time -f %M taskset -c "$2" "$trellox" -DLISTS -FTABLES/WILD3.DAT -L3 \
    >/dev/null 2>"$work/rss" </dev/null) || true
  tail -n 1 "$work/rss"
}
rssbig=$(rss "$work/corpus" "$(idlest 1)")
rsssmall=$(rss "$work/small" "$(idlest 1)")
rssall=$(rss "$work/corpus" "$(idlest "$cpus")")

bytes=$(cat "${lists[@]}" | wc -c)
lines=$(cat "${lists[@]}" | wc -l)
echo "corpus: $bytes bytes, $lines lines, $patterns patterns, ${#lists[@]} filelists; median of $runs interleaved runs"
echo "machine: $cpus CPUs for this script; load average before and after: $load0 / $(cut -d' ' -f1-3 /proc/loadavg); CPUs taken for 1, 2 and 8: $(idlest 1); $(idlest 2); $(idlest 8)"
printf '%-30s %9s %8s %9s\n' command seconds MB/s warnings
for n in "${labels[@]}"; do
  printf '%-30s %9s %8s %9s\n' "$n" "${secs[$n]}" \
    "$(awk -v b="$bytes" -v s="${secs[$n]}" 'BEGIN {printf "%.0f", (s > 0 ? b / s / 1e6 : 0)}')" "${warnings[$n]:-}"
done

# ratio A B [TARGET]: A / B, and whether it is at most TARGET.
ratio() {
  [ -n "${secs[$1]:-}" ] && [ -n "${secs[$2]:-}" ] || return 0
  awk -v a="${secs[$1]}" -v b="${secs[$2]}" -v t="${3:-}" -v what="$1 / $2" 'BEGIN {
    r = b > 0 ? a / b : 0
    if (t == "") printf "  %-58s %6.2f\n", what, r
    else printf "  %-58s %6.2f  target at most %s: %s\n", what, r, t, (r <= t ? "met" : "NOT met")
  }'
}
# faster A B [TARGET]: how many times B is faster than A, and whether it is
# at least TARGET.
faster() {
  [ -n "${secs[$1]:-}" ] && [ -n "${secs[$2]:-}" ] || return 0
  awk -v a="${secs[$1]}" -v b="${secs[$2]}" -v t="${3:-}" -v what="$1 / $2" 'BEGIN {
    r = b > 0 ? a / b : 0
    if (t == "") printf "  %-58s %6.2f\n", what, r
    else printf "  %-58s %6.2f  target at least %s: %s\n", what, r, t, (r >= t ? "met" : "NOT met")
  }'
}
echo "ratios:"
ratio "L3 WILD3" "rg -j1 -c -F -f names.txt" 0.5
for l in 1 2; do
  ratio "L$l WILD3" "L$l NOWILD" 1.2
  ratio "L$l ALLWILD" "L$l PLAIN" 2
  ratio "L$l LEADQ" "L$l PLAIN" 2
  for s in ALLCLASS LEAD MIXED LOWER SHORT; do ratio "L$l $s" "L$l PLAIN"; done
  ratio "L$l WILD3" "L$l WILD3, 10 patterns" 1.5
done
ratio "L3 WILD3" "L3 WILD3, 10 patterns"
for s in PLAIN ALLWILD LEADQ; do ratio "L3 $s" "L3 NOWILD"; done
ratio "L1 one pattern (floor)" "wc -l" 2.5
ratio "lineloop (read+memchr)" "wc -l"
ratio "L1 one pattern (floor)" "lineloop (read+memchr)"
ratio "rg -j1 -c -F -f names.txt" "rg -c -F -f names.txt"
if [ -n "${STRAIGHT:-}" ]; then
  ratio "straight L1 WILD3" "L1 WILD3"
  ratio "straight L3 WILD3" "L3 WILD3"
fi
echo "on several CPUs:"
faster "L3 WILD3" "L3 WILD3 on 2 CPUs" 1.8
faster "L3 WILD3" "L3 WILD3 on 8 CPUs" 6
faster "L3 WILD3" "L3 WILD3 on $cpus CPUs"
faster "L3 WILD3, 1000 lists on 1 CPUs" "L3 WILD3, 1000 lists on 8 CPUs" 6
if [ -n "${secs[8 one-CPU runs at once, L3 WILD3]:-}" ]; then
  awk -v a="${secs[L3 WILD3]}" -v b="${secs[8 one-CPU runs at once, L3 WILD3]}" 'BEGIN {
    printf "  %-58s %6.2f\n", "the machine on 8 CPUs: 8 x L3 WILD3 / 8 one-CPU runs at once", (b > 0 ? 8 * a / b : 0)
  }'
fi
if [ -n "${secs[L3 WILD3, 1000 lists as 8 processes of an eighth]:-}" ]; then
  faster "L3 WILD3, 1000 lists on 1 CPUs" "L3 WILD3, 1000 lists as 8 processes of an eighth"
  ratio "L3 WILD3 on 8 CPUs" "L3 WILD3, 1000 lists as 8 processes of an eighth"
  ratio "L3 WILD3, 1000 lists on 8 CPUs" "L3 WILD3, 1000 lists as 8 processes of an eighth"
fi
faster "L3 WILD3, 1000 lists on 1 CPUs" "L3 WILD3, 1000 lists on $cpus CPUs"
ratio "L3 WILD3 on $cpus CPUs" "rg -c -F -f names.txt" 1.0
ratio "L3 WILD3 on $cpus CPUs" "wc -l" 3
met=$(awk -v a="$rssall" -v n="$cpus" 'BEGIN {print (n > 15 || a < 65536 ? "met" : "NOT met")}')
echo "peak resident memory of trellox -L3, WILD3 on $cpus CPUs: ${rssall} KiB on this corpus  (target under 65536 with 15 CPUs: $met)"
met=$(awk -v a="$rssbig" -v b="$rsssmall" 'BEGIN {d = a - b; if (d < 0) d = -d; print (a < 8192 && b < 8192 && d <= 1024 ? "met" : "NOT met")}')
echo "peak resident memory of trellox -L3, WILD3 on one CPU: ${rssbig} KiB on this corpus, ${rsssmall} KiB on 1 MiB  (target under 8192 and the same within 1024: $met)"
