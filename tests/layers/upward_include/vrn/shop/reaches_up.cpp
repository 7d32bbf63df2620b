// A shop command that reaches up into the history commands: the layering check must refuse it.
#include "vrn/history/commands.h"
