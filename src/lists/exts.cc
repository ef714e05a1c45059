#include "lists/exts.h"
