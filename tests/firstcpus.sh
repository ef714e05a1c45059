#!/usr/bin/env bash
# Prints the first N CPUs this process may run on (its affinity, as taskset
# or a cpuset cgroup sets it), as a list for taskset -c: "0,1,2"; all of
# them when there are fewer.
#
#   firstcpus.sh N
set -eu
ranges=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
out=()
IFS=, read -ra parts <<<"$ranges"
for r in "${parts[@]}"; do
  for ((c = ${r%-*}; c <= ${r#*-} && ${#out[@]} < $1; c++)); do out+=("$c"); done
done
(IFS=,; echo "${out[*]}")
