// stub: to be written
#include "platform/keyboard.h"
