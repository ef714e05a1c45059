#include "match/similar.h"
