// The log of the calls reaching the pages: what it keeps, how a page's
// lines are found, and that a log put back the observer it replaced.
#include "PageCallLog.h"

#include <gtest/gtest.h>

TEST(PageCallLog, KeepsOneLinePerCallAndFindsAPagesLines)
{
    PageCallLog log;
    PageCallObserver::report(1, "init", 1, 0);
    PageCallObserver::report(8, "setNotify", 3, 0);
    PageCallObserver::report(1, "setNotify", 7, 5);
    PageCallObserver::report(18, "init", 0, 0);

    EXPECT_EQ((QStringList{"page 1 init 1 0", "page 8 setNotify 3 0", "page 1 setNotify 7 5", "page 18 init 0 0"}),
              log.lines());
    EXPECT_EQ(1, log.count(1, "setNotify 7 "));
    EXPECT_EQ(2, log.count(1, ""));
    // Page 1's lines are not page 18's.
    EXPECT_EQ(1, log.count(18, "init"));
    EXPECT_EQ("page 1 setNotify 7 5", log.last(1));
    EXPECT_EQ("", log.last(2));
}

TEST(PageCallLog, AnInnerLogPutsBackTheOuterOneAndTheLastLeavesNone)
{
    {
        PageCallLog outer;
        {
            PageCallLog inner;
            PageCallObserver::report(1, "init", 0, 0);
            EXPECT_EQ(1, inner.lines().size());
            EXPECT_TRUE(outer.lines().isEmpty());
        }
        PageCallObserver::report(1, "unInit", 0, 0);
        EXPECT_EQ(QStringList{"page 1 unInit 0 0"}, outer.lines());
    }
    EXPECT_EQ(nullptr, PageCallObserver::install(nullptr));
}
