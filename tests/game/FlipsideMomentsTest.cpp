#include "FlipsideFixture.h"

namespace {

class FlipsideLastPair : public FlipsideFixture { };

// The last pair starts the slide-out, and the grid's frame holds the end of
// the slide at once; the points show over the cell where it is drawn.
TEST_F(FlipsideLastPair, ShowsItsPointsOverItsCellWhileTheGridLeaves)
{
    for (const char* preset : { "hard", "easy" }) {
        SCOPED_TRACE(preset);
        usePreset(preset);
        auto& s = start();
        harness->advance(0.2);
        int pairs = s.gridSize() * s.gridSize() / 2;
        while (s.pairsFound() < pairs - 1) {
            auto pair = findPair();
            ASSERT_TRUE(pair);
            tap(pair->first);
            tap(pair->second);
        }
        auto last = findPair();
        ASSERT_TRUE(last);
        kit::Rect grid = s.gridView()->frame();
        kit::Rect cell = last->second->frame();
        tap(last->first);
        tap(last->second);
        ASSERT_TRUE(s.isRoundOver());

        kit::Rect circle = s.touchCircle()->frame();
        EXPECT_FLOAT_EQ(circle.x(), grid.x() + cell.x() + 9);
        EXPECT_FLOAT_EQ(circle.y(), grid.y() + cell.y() + 9);
        EXPECT_EQ(s.touchCircleLabel()->text().front(), '+');
        // It stays there, shown, while the grid moves away.
        harness->advance(0.45);
        EXPECT_LT(s.gridView()->presentationFrame().x(), grid.x());
        EXPECT_EQ(s.touchCircle()->frame(), circle);
        EXPECT_FALSE(s.touchCircle()->isHidden());
        dismiss();
    }
}

}
