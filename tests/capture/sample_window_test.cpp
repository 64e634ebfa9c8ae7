#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "capture/capture_fixture.h"
#include "capture/sample_window.h"

namespace vt {
namespace {

using test::baseParams;
using test::CaptureRig;
using test::ubx;

// The window against the plain list it replaces (append, then keep the last
// `capacity`), over long random runs of pushes and clears, so every moment
// of the buffer's compaction is passed through with and without a full
// window.
TEST(SampleWindow, MatchesTheTailOfAPlainList) {
    for (std::size_t capacity : {std::size_t{1}, std::size_t{6}, kRecentWindow}) {
        SampleWindow w(capacity);
        Samples model;
        std::mt19937_64 rng(capacity);
        std::uniform_int_distribution<int> op(0, 499);
        for (int i = 0; i < 20000; ++i) {
            if (op(rng) == 0) {
                w.clear();
                model.clear();
            } else {
                Sample s = ubx(i * 0.04, i);
                w.push_back(s);
                model.push_back(s);
                if (model.size() > capacity)
                    model.erase(model.begin(), model.end() - static_cast<std::ptrdiff_t>(capacity));
            }
            ASSERT_EQ(w.size(), model.size()) << capacity << " at " << i;
            ASSERT_EQ(w.empty(), model.empty());
            if (model.empty()) continue;
            ASSERT_EQ(w.front().t, model.front().t);
            ASSERT_EQ(w.back().t, model.back().t);
            ASSERT_EQ(w.end() - w.begin(), static_cast<std::ptrdiff_t>(model.size()));
            // Spot checks each step, the whole window now and then.
            std::size_t mid = model.size() / 2;
            ASSERT_EQ(w[mid].v, model[mid].v);
            if (i % 97 == 0) {
                std::span<const Sample> all = w;
                for (std::size_t k = 0; k < model.size(); ++k) ASSERT_EQ(all[k].v, model[k].v) << k;
            }
        }
    }
}

// The pre-trigger history is the last 100 samples of the window whatever
// point of its compaction the trigger falls on.
TEST(SampleWindow, PullStartsWithTheLast100SamplesAtEveryPhase) {
    for (int steady : {99, 100, 149, 150, 151, 200, 299, 300, 301, 449, 450, 451, 1000}) {
        CaptureRig rig;
        ASSERT_TRUE(rig.g.arm(baseParams(), "MOD"));
        int i = 0;
        for (; rig.g.capture == CaptureState::armed && i < 2000; ++i) {
            double v = i < steady ? 14 : 14 + 3 * (i - steady) * 0.04;
            rig.at(i * 0.04, v);
        }
        ASSERT_EQ(rig.g.capture, CaptureState::recording) << steady;
        ASSERT_EQ(rig.g.raw.size(), 100u) << steady;
        ASSERT_EQ(rig.g.recent.size(), std::min<std::size_t>(static_cast<std::size_t>(i), kRecentWindow));
        // Consecutive epochs ending at the trigger, the window's newest last.
        for (std::size_t k = 0; k < 100; ++k)
            EXPECT_DOUBLE_EQ(rig.g.raw[k].t, (i - 100 + static_cast<int>(k)) * 0.04) << steady << " " << k;
        EXPECT_EQ(rig.g.recent.back().t, rig.g.raw.back().t);
    }
}

}  // namespace
}  // namespace vt
