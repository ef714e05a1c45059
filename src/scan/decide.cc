#include "scan/decide.h"
