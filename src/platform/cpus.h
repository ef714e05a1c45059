// The CPUs the process may run on.
#pragma once

/// How many CPUs the process's affinity mask holds (taskset and cpuset
/// cgroups set it); at least 1.
int cpucount();
