#include "match/soundex.h"
