/*
 * Checks the built-in clips by measuring their samples for length, peak and a quiet end, then
 * checks that names are distinct and that repeated requests return the same shared clip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/audio/clips.h"

namespace engine::audio {
namespace {

TEST(Clips, AreSynthesisedOnceAudibleAndWithinRange) {
    std::vector<ClipRef> all{clips::landing(), clips::uiClick(), clips::uiConfirm()};
    for (int i = 0; i < clips::kFootstepVariants; ++i) all.push_back(clips::footstep(i));
    std::set<std::string> names;
    for (const ClipRef& clip : all) {
        ASSERT_TRUE(clip);
        names.insert(clip->name);
        EXPECT_GT(clip->length(), 0.02f) << clip->name;
        EXPECT_LT(clip->length(), 0.5f) << clip->name;
        float peak = 0;
        for (float s : clip->samples) {
            // Checked before the peak because std::max(peak, NaN) returns peak, so a NaN sample
            // would pass unseen.
            ASSERT_TRUE(std::isfinite(s)) << clip->name;
            peak = std::max(peak, std::abs(s));
        }
        EXPECT_GT(peak, 0.3f) << clip->name;
        EXPECT_LE(peak, 1.0f) << clip->name;
        EXPECT_LT(std::abs(clip->samples.back()), 1e-3f) << clip->name << " ends without a click";
    }
    EXPECT_EQ(names.size(), all.size()) << "every clip has its own name";
    EXPECT_EQ(clips::landing(), clips::landing()) << "shared, not re-synthesised";
    EXPECT_NE(clips::footstep(0)->samples, clips::footstep(1)->samples);
    // Indices wrap in both directions: the variant count maps to 0 and -1 to the last variant. The
    // handles are compared, so an equal copy would not do.
    EXPECT_EQ(clips::footstep(clips::kFootstepVariants), clips::footstep(0));
    EXPECT_EQ(clips::footstep(-1), clips::footstep(clips::kFootstepVariants - 1));
}

}  // namespace
}  // namespace engine::audio
