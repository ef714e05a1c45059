// stub: to be written
#include "platform/fault.h"
