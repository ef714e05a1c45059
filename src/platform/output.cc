// stub: to be written
#include "platform/output.h"
