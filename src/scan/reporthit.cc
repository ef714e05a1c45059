#include "scan/reporthit.h"
