// One test per script and per random stream: our model and the reference
// must give the same frames and read-backs throughout.
#include <gtest/gtest.h>

#include "differential.h"

namespace {

class ym_reference : public testing::TestWithParam<ym_script> {};

TEST_P(ym_reference, same_frames_and_flags) {
    const ym_script& script = GetParam();
    ym_difference d = ym_compare(script);
    EXPECT_EQ(d.differing_frames, 0u) << d.differing_frames << " of " << script.frames << " frames differ; first:\n"
                                      << d.first;
}

std::string script_name(const testing::TestParamInfo<ym_script>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(fm, ym_reference, testing::ValuesIn(ym_fm_scripts()), script_name);
INSTANTIATE_TEST_SUITE_P(ssg, ym_reference, testing::ValuesIn(ym_ssg_scripts()), script_name);
INSTANTIATE_TEST_SUITE_P(adpcm, ym_reference, testing::ValuesIn(ym_adpcm_scripts()), script_name);
INSTANTIATE_TEST_SUITE_P(chip, ym_reference, testing::ValuesIn(ym_chip_scripts()), script_name);
INSTANTIATE_TEST_SUITE_P(random, ym_reference, testing::ValuesIn(ym_random_streams()), script_name);

} // namespace
