// stub: to be written
#include "platform/selfread.h"
