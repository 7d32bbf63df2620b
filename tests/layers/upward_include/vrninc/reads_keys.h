// A record-layer header that reads keys from the console: the record layer holds records only.
#include "platform/console.h"
