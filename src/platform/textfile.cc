// stub: to be written
#include "platform/textfile.h"
