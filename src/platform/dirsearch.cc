// stub: to be written
#include "platform/dirsearch.h"
