// stub: to be written
#include "platform/console.h"
