/*
 * Follows one CaptureDriver as runs are opened, set as the reference and then deleted. Opening or
 * setting a run fills the run, its id and its curve together, and forgetting must clear all three,
 * along with any trace of the run in the capture state g. The steps share one driver, so each
 * starts from what the previous one left.
 */
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "support/archive_fixture.h"
#include "view/archive_runs.h"

namespace vt {
namespace {

using test::archiveRun;

TEST(ArchiveRuns, OpenSetRefAndForgetDeleted) {
    AppState app;
    DbStore st;
    st.db.runs = {archiveRun(5, 1, "2024-03-07 10:00:00", "MOD", "Golf", 150),
                  archiveRun(4, 1, "2024-03-06 10:00:00", "BASE", "Golf", 110)};
    st.db.next = 6;
    gps g;
    CaptureDriver d(g, app, st);

    view::openRun(d, st.db, 5);
    ASSERT_TRUE(d.currentRun);
    EXPECT_EQ(d.currentRunId, 5);
    EXPECT_EQ(recordId(*d.currentRun), 5);
    EXPECT_EQ(d.displayedCurve.size(), 2u);
    view::setRef(d, st.db, 4);
    ASSERT_TRUE(d.refRun);
    EXPECT_EQ(d.refId, 4);
    EXPECT_EQ(d.refCurve.size(), 2u);

    view::openRun(d, st.db, 77);
    EXPECT_FALSE(d.currentRun) << "a missing run shows an empty page";
    EXPECT_EQ(d.currentRunId, 77);
    EXPECT_EQ(d.displayedCurve.size(), 0u);
    view::setRef(d, st.db, 0);
    EXPECT_FALSE(d.refRun);
    EXPECT_EQ(d.refCurve.size(), 0u);

    view::openRun(d, st.db, 5);
    view::setRef(d, st.db, 4);
    // Makes run 5 look like a capture that has just finished, so its deletion has to reach g and
    // lastSeenRunId as well as the open page.
    g.runId = 5;
    g.capture = CaptureState::done;
    d.lastSeenRunId = 5;
    // Run 3 is neither open nor the reference, so nothing may change.
    view::forgetDeleted(d, g, IdSet{3});
    EXPECT_TRUE(d.currentRun);
    EXPECT_TRUE(d.refRun);
    EXPECT_EQ(g.capture, CaptureState::done);
    view::forgetDeleted(d, g, IdSet{5, 4});
    EXPECT_FALSE(d.currentRun);
    EXPECT_EQ(d.currentRunId, 0);
    EXPECT_EQ(d.displayedCurve.size(), 0u);
    EXPECT_FALSE(d.refRun);
    EXPECT_EQ(d.refId, 0);
    EXPECT_EQ(g.runId, 0);
    EXPECT_EQ(g.capture, CaptureState::idle);
    EXPECT_EQ(d.lastSeenRunId, 0);
}

}  // namespace
}  // namespace vt
