// placeholder while the unit tests are brought up
#include <gtest/gtest.h>
