// The recording pipe with the real ffmpeg: every frame reaches the MP4, the
// output path is one argument whatever it holds, a missing ffmpeg fails the
// start, and a dead ffmpeg does not end the run.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/host_internal.h"
#include "host_test_util.h"

using namespace host_test;

namespace {

constexpr uint32_t RED = 0xFFFF0000;
constexpr uint32_t BLUE = 0xFF0000FF;

class Recording : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.empty());
        host_front_reset();
        // Left half red, right half blue: swapped bytes in the stream would
        // swap the colours.
        for (int y = 0; y < HOST_FRAME_HEIGHT; y++)
            for (int x = 0; x < HOST_FRAME_WIDTH; x++) frame[y * HOST_FRAME_WIDTH + x] = x < 160 ? RED : BLUE;
    }
    temp_dir scratch{"quorvel-host"};
    std::string dir = scratch.path();
    uint32_t frame[HOST_FRAME_PIXELS];
};

TEST_F(Recording, HeadlessRecordAndWavTogetherKeepEveryFrameAndSample) {
    // Blanks, quotes, a dollar sign and a semicolon: a shell would have split
    // or expanded this path.
    std::string path = dir + "/it's a \"clip\" $(touch pwned); x.mp4";
    std::string wav = dir + "/sound.wav";
    ASSERT_EQ(host_init("test", 1, 0, 1, path.c_str()), 0);
    ASSERT_EQ(wav_open(wav.c_str()), 0);
    std::vector<int16_t> samples(939 * 2, 1000);
    uint8_t inputs[10] = {};
    // The frame loop's pattern: null at frame 0, then the previous frame, and
    // the closing call with the last frame.
    EXPECT_TRUE(host_frame(nullptr, inputs));
    host_output_audio(reinterpret_cast<const int16_t(*)[2]>(samples.data()), 939);
    for (int j = 1; j < 30; j++) {
        EXPECT_TRUE(host_frame(frame, inputs));
        host_output_audio(reinterpret_cast<const int16_t(*)[2]>(samples.data()), 939);
    }
    host_frame(frame, inputs);
    host_shutdown();
    EXPECT_EQ(SDL_WasInit(0), 0u) << "a headless run touched SDL";
    for (uint8_t byte : inputs) EXPECT_EQ(byte, 0);

    EXPECT_TRUE(read_file(dir + "/pwned").empty());
    EXPECT_EQ(read_file(wav).size(), 44u + 30u * 939u * 4u);

    run_result probe = run_program({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                                    "-show_entries", "stream=codec_name,width,height,nb_read_frames", "-of",
                                    "default=noprint_wrappers=1", path},
                                   dir);
    ASSERT_TRUE(exited_zero(probe)) << probe.err;
    EXPECT_EQ(probe.out, "codec_name=h264\nwidth=640\nheight=448\nnb_read_frames=30\n");

    // The picture itself: decode the first frame and look at both halves.
    std::string raw = dir + "/first.rgb";
    run_result decode = run_program(
        {"ffmpeg", "-v", "error", "-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-y", raw}, dir);
    ASSERT_TRUE(exited_zero(decode)) << decode.err;
    std::vector<uint8_t> rgb = read_file(raw);
    ASSERT_EQ(rgb.size(), 640u * 448u * 3u);
    auto near = [](int value, int expected) { return value >= expected - 24 && value <= expected + 24; };
    const uint8_t* left = &rgb[(224 * 640 + 100) * 3];
    const uint8_t* right = &rgb[(224 * 640 + 540) * 3];
    EXPECT_TRUE(near(left[0], 255) && near(left[1], 0) && near(left[2], 0))
        << int(left[0]) << "," << int(left[1]) << "," << int(left[2]);
    EXPECT_TRUE(near(right[0], 0) && near(right[1], 0) && near(right[2], 255))
        << int(right[0]) << "," << int(right[1]) << "," << int(right[2]);
}

TEST_F(Recording, MissingFfmpegFailsTheStartWithoutSdl) {
    std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", dir.c_str(), 1);  // an empty directory: no ffmpeg anywhere
    testing::internal::CaptureStderr();
    int result = host_init("test", 1, 0, 0, (dir + "/out.mp4").c_str());
    std::string err = testing::internal::GetCapturedStderr();
    setenv("PATH", saved_path.c_str(), 1);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(err, "error: cannot start ffmpeg for --record\n");
    EXPECT_EQ(SDL_WasInit(0), 0u);
}

TEST_F(Recording, DeadFfmpegOnlyEndsTheRecording) {
    // ffmpeg cannot create this file and exits at once; the writes that
    // follow meet a pipe without a reader, which must not end this process.
    // Shutdown reads ffmpeg's exit status and names the lost recording.
    std::string path = dir + "/missing/out.mp4";
    ASSERT_EQ(host_init("test", 1, 0, 1, path.c_str()), 0);
    uint8_t inputs[10] = {};
    testing::internal::CaptureStderr();
    for (int j = 0; j < 60; j++) EXPECT_TRUE(host_frame(frame, inputs));
    int result = host_shutdown();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, -1);
    std::string line = "error: recording " + path + " failed: ffmpeg exited with status 1\n";
    EXPECT_EQ(err.substr(err.size() - std::min(err.size(), line.size())), line) << err;
    EXPECT_TRUE(read_file(path).empty());
}

// ffmpeg replaces its output file as soon as it starts, so it starts with the
// first frame, after every start-up step that can still fail.
TEST_F(Recording, OutputFileIsUntouchedUntilTheFirstFrame) {
    std::string path = scratch.file("earlier.mp4");
    scratch.write("earlier.mp4", "an earlier recording");
    ASSERT_EQ(host_init("test", 1, 0, 1, path.c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // time that a started ffmpeg would use
    EXPECT_EQ(read_file(path).size(), 20u);
    EXPECT_EQ(host_shutdown(), 0);
    EXPECT_EQ(read_file(path).size(), 20u);
}

}  // namespace
