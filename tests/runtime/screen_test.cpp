#include "runtime/screen.h"

#include <gtest/gtest.h>

TEST(screen, placeholder) { zov::blankscreen(); EXPECT_EQ(zov::screenlines()[0], ""); }
