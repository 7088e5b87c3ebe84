// Placeholder test so the test tree builds; the start-up tests replace it.
#include <gtest/gtest.h>

#include "app/app.h"

TEST(FrameSchedule, FrameIs264LinesOf768Cycles) { EXPECT_EQ(CYCLES_PER_FRAME, 202752); }
