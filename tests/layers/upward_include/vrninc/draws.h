// A record-layer header that draws on the screen: the record layer holds records only.
#include "platform/screen.h"
