#include "lists/patterns.h"
