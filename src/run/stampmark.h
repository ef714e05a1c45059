// The marker that opens the program's stamp: twenty-four bytes that no
// compiler or linker writes by chance. The program file must hold them
// exactly once, in the stamp, so the program's check reads them from the
// stamp itself and never keeps a second copy.
#pragma once

#include "run/stampsum.h"

#define TRELLOX_STAMPMARK                                                                         \
  0x9d, 0x54, 0x72, 0x6c, 0x58, 0xe1, 0x07, 0x3c, 0xb2, 0x5a, 0x11, 0xf0, 0x6e, 0xc4, 0x2b, 0x93, \
      0x48, 0x0d, 0xa7, 0x35, 0xfe, 0x61, 0x1c, 0x8b

inline constexpr unsigned char stampmarker[stampmark] = {TRELLOX_STAMPMARK};
