#!/bin/bash
# sidebyside.sh CPUS OUT COMMAND...: starts one copy of COMMAND on each CPU
# of CPUS (a list of CPU numbers with commas, as taskset -c takes it), all
# at once, the standard output of the copy on CPU n in OUT.n, and waits for
# them all. How long that takes against one copy alone is what the machine
# itself gives that many CPUs: the figure to hold a run on several CPUs to.
set -u
cpus=${1:?usage: sidebyside.sh CPUS OUT COMMAND...}
out=${2:?usage: sidebyside.sh CPUS OUT COMMAND...}
shift 2
for c in ${cpus//,/ }; do
  taskset -c "$c" "$@" >"$out.$c" 2>/dev/null </dev/null &
done
wait
