// stub: to be written
#include "platform/paths.h"
