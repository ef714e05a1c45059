#include "scan/scanlist.h"
