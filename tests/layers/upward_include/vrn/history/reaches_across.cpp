// The history reaching across into keeping the shop, a folder of its own step: refused.
#include "vrn/maint/maint.h"
