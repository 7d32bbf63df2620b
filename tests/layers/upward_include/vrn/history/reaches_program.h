// The history reaching into another program: refused like any link between two programs.
#include "vrntkt/sale.h"
