// The menu reaching up into the command dispatch above it: refused.
#include "vrn/shop_commands.h"
