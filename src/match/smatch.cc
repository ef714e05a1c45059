#include "match/smatch.h"
