// The CPUs the process may run on: its affinity mask, asked of the kernel
// with a set large enough for any machine.
#include "platform/cpus.h"

#include <sched.h>

#include <cstddef>

int cpucount() {
  // A machine with more CPUs than a set holds makes the call fail with
  // EINVAL: ask again with a set twice as large.
  for (int size = 1024; size <= (1 << 20); size *= 2) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (!set) return 1;
    std::size_t bytes = CPU_ALLOC_SIZE(size);
    CPU_ZERO_S(bytes, set);
    int got = sched_getaffinity(0, bytes, set) == 0 ? CPU_COUNT_S(bytes, set) : -1;
    CPU_FREE(set);
    if (got >= 0) return got > 0 ? got : 1;
  }
  return 1;
}
