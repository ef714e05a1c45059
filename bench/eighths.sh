#!/bin/bash
# eighths.sh CPUS BASE OUT COMMAND...: the work of one run shared out by
# hand among separate processes that share nothing but the machine. BASE
# holds one folder for each CPU of CPUS (BASE/1, BASE/2, ...), each with its
# own part of the filelists; in folder n, COMMAND runs on the n-th CPU of
# CPUS, its standard output in OUT.n, all of them at once. How long that
# takes against one process with all the filelists on one CPU is what the
# machine itself gives that many CPUs for this very work: no program that
# shares the work among threads can do much better.
set -u
cpus=${1:?usage: eighths.sh CPUS BASE OUT COMMAND...}
base=${2:?usage: eighths.sh CPUS BASE OUT COMMAND...}
out=${3:?usage: eighths.sh CPUS BASE OUT COMMAND...}
shift 3
n=0
for c in ${cpus//,/ }; do
  n=$((n + 1))
  (cd "$base/$n" && exec taskset -c "$c" "$@" >"$out.$n" 2>/dev/null </dev/null) &
done
wait
