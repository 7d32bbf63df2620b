// A record-layer header that reaches up into the toolkit: the layering check must refuse it.
#include "toolkit/screens.h"
