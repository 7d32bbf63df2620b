// Keeping the shop reaching up into the menu: refused.
#include "vrn/menu/menu.h"
