// The one way the process ends.
#include "platform/exitprocess.h"

#include <unistd.h>

#include "platform/keyboard.h"
#include "platform/output.h"

void exitprocess(int code) {
  outflush();
  kbdrestore();
  ::_exit(code);
}
