// PNG and WAV output, checked byte by byte and by standard readers (python3's
// zlib and wave modules), including the failures that must not pass for success.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_internal.h"
#include "host_test_util.h"

using namespace host_test;

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 224;

std::vector<uint32_t> test_picture() {
    std::vector<uint32_t> pixels(WIDTH * HEIGHT);
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++)
            pixels[y * WIDTH + x] = 0xFF000000u | uint32_t(x * 3 + y) << 16 | uint32_t(x ^ y) << 8 | uint32_t(y * 5);
    pixels[0] = 0xFF123456;
    pixels[1] = 0x00FFFFFF;  // the top byte is not part of the picture
    return pixels;
}

// A standard reader: checks every chunk CRC, inflates the IDAT stream (zlib
// checks the Adler-32) and writes width, height and the RGB rows without
// their filter bytes.
const char* PNG_READER = R"(
import sys, struct, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat, width, height = 8, b'', 0, 0
while pos < len(data):
    length, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    crc, = struct.unpack('>I', data[pos + 8 + length:pos + 12 + length])
    assert zlib.crc32(kind + body) == crc, kind
    if kind == b'IHDR':
        width, height, depth, colour = struct.unpack('>IIBB', body[:10])
        assert depth == 8 and colour == 2
    if kind == b'IDAT':
        idat += body
    pos += 12 + length
raw = zlib.decompress(idat)
row = 1 + 3 * width
out = open(sys.argv[2], 'wb')
out.write(struct.pack('<II', width, height))
for y in range(height):
    assert raw[y * row] == 0
    out.write(raw[y * row + 1:(y + 1) * row])
)";

class OutputFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.empty());
        host_front_reset();
    }
    temp_dir scratch{"quorvel-host"};
    std::string dir = scratch.path();
};

TEST_F(OutputFiles, ScreenshotHasTheStoredBlockLayout) {
    std::vector<uint32_t> pixels = test_picture();
    std::string path = dir + "/shot.png";
    ASSERT_EQ(png_write(path.c_str(), pixels.data(), WIDTH, HEIGHT), 0);
    std::vector<uint8_t> png = read_file(path);
    ASSERT_EQ(png.size(), 215347u);

    const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    EXPECT_EQ(memcmp(png.data(), signature, 8), 0);
    EXPECT_EQ(u32_be(png, 8), 13u);
    EXPECT_EQ(memcmp(png.data() + 12, "IHDR", 4), 0);
    EXPECT_EQ(u32_be(png, 16), 320u);
    EXPECT_EQ(u32_be(png, 20), 224u);
    EXPECT_EQ(u32_be(png, 33), 215290u);  // IDAT length
    EXPECT_EQ(memcmp(png.data() + 37, "IDAT", 4), 0);
    EXPECT_EQ(png[41], 0x78);
    EXPECT_EQ(png[42], 0x01);

    // Four stored blocks; only the last carries the final-block bit.
    const uint16_t lengths[4] = {65535, 65535, 65535, 18659};
    size_t block = 43;
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(png[block], i == 3 ? 1 : 0);
        uint16_t len = uint16_t(png[block + 1] | png[block + 2] << 8);
        uint16_t nlen = uint16_t(png[block + 3] | png[block + 4] << 8);
        EXPECT_EQ(len, lengths[i]);
        EXPECT_EQ(nlen, uint16_t(~lengths[i]));
        block += 5 + len;
    }
    // The first pixel's bytes come right after the first row's filter byte.
    EXPECT_EQ(png[48], 0);
    EXPECT_EQ(png[49], 0x12);
    EXPECT_EQ(png[50], 0x34);
    EXPECT_EQ(png[51], 0x56);

    EXPECT_EQ(memcmp(png.data() + png.size() - 8, "IEND", 4), 0);
    EXPECT_EQ(u32_be(png, png.size() - 4), 0xAE426082u);
    EXPECT_EQ(u32_be(png, png.size() - 12), 0u);  // IEND length
}

TEST_F(OutputFiles, ScreenshotDecodesWithAStandardReader) {
    std::vector<uint32_t> pixels = test_picture();
    std::string path = dir + "/shot.png";
    ASSERT_EQ(png_write(path.c_str(), pixels.data(), WIDTH, HEIGHT), 0);
    std::string script = dir + "/read_png.py";
    FILE* file = fopen(script.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fputs(PNG_READER, file);
    fclose(file);

    run_result reader = run_program({"python3", script, path, dir + "/rgb.bin"}, dir);
    ASSERT_TRUE(exited_zero(reader)) << reader.err;
    std::vector<uint8_t> rgb = read_file(dir + "/rgb.bin");
    ASSERT_EQ(rgb.size(), 8u + WIDTH * HEIGHT * 3);
    EXPECT_EQ(u32_le(rgb, 0), 320u);
    EXPECT_EQ(u32_le(rgb, 4), 224u);
    int mismatches = 0;
    for (int i = 0; i < WIDTH * HEIGHT; i++) {
        uint32_t pixel = pixels[i];
        const uint8_t* got = &rgb[8 + 3 * i];
        if (got[0] != uint8_t(pixel >> 16) || got[1] != uint8_t(pixel >> 8) || got[2] != uint8_t(pixel)) mismatches++;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(Checksums, Crc32AndAdler32) {
    const uint8_t iend[] = {'I', 'E', 'N', 'D'};
    EXPECT_EQ(crc32_update(0, iend, 4), 0xAE426082u);
    const char* text = "123456789";  // the standard check values
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    EXPECT_EQ(crc32_update(0, bytes, 9), 0xCBF43926u);
    EXPECT_EQ(crc32_update(crc32_update(crc32_update(0, bytes, 2), bytes + 2, 0), bytes + 2, 7), 0xCBF43926u);
    EXPECT_EQ(adler32(bytes, 9), 0x091E01DEu);
    EXPECT_EQ(adler32(bytes, 0), 1u);
    // Long runs of 0xFF exercise the modulus of both sums.
    std::vector<uint8_t> ones(100000, 0xFF);
    uint32_t a = 1, b = 0;
    for (uint8_t byte : ones) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    EXPECT_EQ(adler32(ones.data(), ones.size()), b << 16 | a);
}

TEST_F(OutputFiles, ScreenshotFailuresAreReported) {
    std::vector<uint32_t> pixels = test_picture();
    // A path that cannot be opened, a device on which every write fails, and
    // sizes that cannot make a PNG.
    EXPECT_EQ(png_write((dir + "/missing/shot.png").c_str(), pixels.data(), WIDTH, HEIGHT), -1);
    EXPECT_EQ(png_write("/dev/full", pixels.data(), WIDTH, HEIGHT), -1);
    EXPECT_EQ(png_write((dir + "/zero.png").c_str(), pixels.data(), 0, HEIGHT), -1);
    EXPECT_EQ(png_write((dir + "/huge.png").c_str(), pixels.data(), 0x40000000, 0x40000000), -1);
    // Those refused for their size did not even create the file.
    EXPECT_TRUE(read_file(dir + "/huge.png").empty());
}

TEST_F(OutputFiles, ChunkWithoutDataCoversTheTypeAlone) {
    std::string path = dir + "/chunk.bin";
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(png_write_chunk(file, "IEND", nullptr, 0), 0);
    const uint8_t data[3] = {1, 2, 3};
    EXPECT_EQ(png_write_chunk(file, "teSt", data, 3), 0);
    fclose(file);
    std::vector<uint8_t> bytes = read_file(path);
    ASSERT_EQ(bytes.size(), 12u + 15u);
    EXPECT_EQ(u32_be(bytes, 8), 0xAE426082u);
    EXPECT_EQ(u32_be(bytes, 12), 3u);
    const uint8_t covered[] = {'t', 'e', 'S', 't', 1, 2, 3};
    EXPECT_EQ(u32_be(bytes, 23), crc32_update(0, covered, sizeof covered));
}

// --- WAV ---

std::vector<int16_t> test_sound(size_t frames, int seed) {
    std::vector<int16_t> samples(frames * 2);
    for (size_t i = 0; i < samples.size(); i++) samples[i] = int16_t((i * 7919 + seed * 104729) ^ (i >> 3));
    return samples;
}

const int16_t (*as_frames(const std::vector<int16_t>& samples))[2] {
    return reinterpret_cast<const int16_t(*)[2]>(samples.data());
}

const char* WAV_READER = R"(
import sys, wave
w = wave.open(sys.argv[1], 'rb')
print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())
open(sys.argv[2], 'wb').write(w.readframes(w.getnframes()))
)";

TEST_F(OutputFiles, WavHeaderBeforeAndAfterShutdownAndEverySampleInAHeadlessRun) {
    std::string path = dir + "/sound.wav";
    ASSERT_EQ(host_init("test", 1, 0, 1, nullptr), 0);
    ASSERT_EQ(wav_open(path.c_str()), 0);

    // 55,555 frames over 14 calls of 3,968 and one empty call, as frames come
    // from the frame loop.
    std::vector<int16_t> all;
    for (int call = 0; call < 15; call++) {
        size_t count = call == 7 ? 0 : call == 14 ? 55555 - 13 * 4096 : 4096;
        std::vector<int16_t> samples = test_sound(count, call);
        host_output_audio(as_frames(samples), count);
        all.insert(all.end(), samples.begin(), samples.end());
    }
    ASSERT_EQ(all.size(), 2u * 55555);

    // On disk the placeholder sizes stand until shutdown.
    std::vector<uint8_t> before = read_file(path);
    ASSERT_GE(before.size(), 44u);
    EXPECT_EQ(memcmp(before.data(), "RIFF", 4), 0);
    EXPECT_EQ(u32_le(before, 4), 36u);
    EXPECT_EQ(u32_le(before, 40), 0u);

    testing::internal::CaptureStderr();
    host_shutdown();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(SDL_WasInit(0), 0u) << "a headless run touched SDL";

    std::vector<uint8_t> wav = read_file(path);
    ASSERT_EQ(wav.size(), 44u + 222220u);
    const uint8_t header[36] = {'R', 'I', 'F', 'F', 0x30, 0x64, 0x03, 0x00, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                16,  0,   0,   0,   1,    0,    2,    0,    0x03, 0xD9, 0, 0, 0x0C, 0x64, 0x03, 0,
                                4,   0,   16,  0};
    EXPECT_EQ(memcmp(wav.data(), header, 36), 0);  // RIFF size 222,256
    EXPECT_EQ(memcmp(wav.data() + 36, "data", 4), 0);
    EXPECT_EQ(u32_le(wav, 40), 222220u);

    std::string script = dir + "/read_wav.py";
    FILE* file = fopen(script.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fputs(WAV_READER, file);
    fclose(file);
    run_result reader = run_program({"python3", script, path, dir + "/pcm.bin"}, dir);
    ASSERT_TRUE(exited_zero(reader)) << reader.err;
    EXPECT_EQ(reader.out, "2 2 55555 55555\n");
    std::vector<uint8_t> pcm = read_file(dir + "/pcm.bin");
    ASSERT_EQ(pcm.size(), all.size() * 2);
    std::vector<uint8_t> expected(pcm.size());
    for (size_t i = 0; i < all.size(); i++) {
        expected[2 * i] = uint8_t(all[i]);
        expected[2 * i + 1] = uint8_t(uint16_t(all[i]) >> 8);
    }
    EXPECT_TRUE(pcm == expected);
}

TEST_F(OutputFiles, WavOfARunWithoutSoundIsEmpty) {
    std::string path = dir + "/silent.wav";
    ASSERT_EQ(host_init("test", 1, 0, 1, nullptr), 0);
    ASSERT_EQ(wav_open(path.c_str()), 0);
    host_output_audio(nullptr, 0);
    host_shutdown();
    std::vector<uint8_t> wav = read_file(path);
    ASSERT_EQ(wav.size(), 44u);
    EXPECT_EQ(u32_le(wav, 4), 36u);
    EXPECT_EQ(u32_le(wav, 40), 0u);
}

TEST_F(OutputFiles, WavThatCannotBeOpenedOrWrittenIsAnError) {
    std::string missing = dir + "/missing/sound.wav";
    testing::internal::CaptureStderr();
    EXPECT_EQ(wav_open(missing.c_str()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: cannot write " + missing + "\n");

    // Every write to /dev/full fails: the run goes on, and shutdown says so
    // instead of leaving a short file behind as if all were well.
    ASSERT_EQ(host_init("test", 1, 0, 1, nullptr), 0);
    ASSERT_EQ(wav_open("/dev/full"), 0);
    std::vector<int16_t> samples = test_sound(939, 1);
    for (int call = 0; call < 3; call++) host_output_audio(as_frames(samples), 939);
    testing::internal::CaptureStderr();
    EXPECT_EQ(host_shutdown(), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "error: cannot write /dev/full\n");
}

// The size fields are 32 bits: the sound stops where they end, the file stays
// valid, and the cut is reported once. A small limit stands in for 4 GiB.
TEST_F(OutputFiles, WavStopsAtTheLargestSizeItsHeaderCanDescribe) {
    static_assert(WAV_DATA_LIMIT % 4 == 0 && uint64_t(WAV_DATA_LIMIT) + 36 <= UINT32_MAX);
    std::string path = dir + "/long.wav";
    wav_data_limit = 83332 * 4 + 2;  // 1.5 s less half a frame
    ASSERT_EQ(host_init("test", 1, 0, 1, nullptr), 0);
    ASSERT_EQ(wav_open(path.c_str()), 0);
    std::vector<int16_t> samples = test_sound(4096, 3);
    testing::internal::CaptureStderr();
    for (int call = 0; call < 25; call++) host_output_audio(as_frames(samples), 4096);
    int result = host_shutdown();
    std::string err = testing::internal::GetCapturedStderr();
    wav_data_limit = WAV_DATA_LIMIT;

    EXPECT_EQ(result, -1);
    EXPECT_EQ(err, "error: " + path + " reached the largest size a WAV file can describe; the sound was cut at 1.5 s\n");
    std::vector<uint8_t> wav = read_file(path);
    ASSERT_EQ(wav.size(), 44u + 83332u * 4);
    EXPECT_EQ(u32_le(wav, 40), 83332u * 4);
    EXPECT_EQ(u32_le(wav, 4), 83332u * 4 + 36);
    // The last frame kept is the one the limit falls after.
    size_t last = 83331 % 4096;
    EXPECT_EQ(int16_t(wav[44 + 83331 * 4] | wav[45 + 83331 * 4] << 8), samples[2 * last]);
}

// A full disk that has room again later in the run: once a write has failed
// nothing more is appended, so the file never holds sound from two places of
// the run spliced together. A file-size limit that is lowered and raised again
// stands in for the disk.
TEST_F(OutputFiles, WavTakesNothingMoreAfterAFailedWrite) {
    const rlim_t full_at = 100002;  // within a frame, and within a write
    std::string path = dir + "/gap.wav";
    rlimit room;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &room), 0);
    rlimit full = {full_at, room.rlim_max};
    auto old_handler = signal(SIGXFSZ, SIG_IGN);  // past the limit a write fails, as on a full disk
    ASSERT_EQ(host_init("test", 1, 0, 1, nullptr), 0);
    ASSERT_EQ(wav_open(path.c_str()), 0);
    std::vector<int16_t> all;
    for (int call = 0; call < 60; call++) {
        // The disk is full from byte 100,002 on, until call 40 makes room again.
        if (call == 10) setrlimit(RLIMIT_FSIZE, &full);
        if (call == 40) setrlimit(RLIMIT_FSIZE, &room);
        std::vector<int16_t> samples = test_sound(939, call);
        host_output_audio(as_frames(samples), 939);
        all.insert(all.end(), samples.begin(), samples.end());
    }
    testing::internal::CaptureStderr();
    int result = host_shutdown();
    std::string err = testing::internal::GetCapturedStderr();
    signal(SIGXFSZ, old_handler);

    EXPECT_EQ(result, -1);
    EXPECT_EQ(err, "error: cannot write " + path + "\n");
    std::vector<uint8_t> wav = read_file(path);
    ASSERT_GE(wav.size(), 44u);
    EXPECT_LE(wav.size(), full_at);
    size_t frames = (wav.size() - 44) / 4;
    EXPECT_EQ(wav.size(), 44 + frames * 4);
    EXPECT_GT(wav.size(), full_at - 4);
    EXPECT_EQ(u32_le(wav, 40), frames * 4);
    EXPECT_EQ(u32_le(wav, 4), frames * 4 + 36);
    // The samples are the first ones of the run, up to the failure.
    size_t mismatches = 0;
    for (size_t i = 0; i < frames * 2; i++)
        mismatches += int16_t(wav[44 + 2 * i] | wav[45 + 2 * i] << 8) != all[i];
    EXPECT_EQ(mismatches, 0u);
}

// A pipe cannot be rewound to put the length in: every sample still went out,
// so that is a warning, not a failed output.
TEST_F(OutputFiles, WavIntoAPipeKeepsItsPlaceholderHeaderWithAWarning) {
    std::string fifo = dir + "/sound.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(host_init("test", 1, 0, 1, nullptr), 0);
    ASSERT_EQ(wav_open(fifo.c_str()), 0);
    std::vector<int16_t> samples = test_sound(939, 4);
    host_output_audio(as_frames(samples), 939);
    testing::internal::CaptureStderr();
    EXPECT_EQ(host_shutdown(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "warning: " + fifo + " cannot be rewound; its WAV header gives no length\n");

    std::vector<uint8_t> bytes(44 + 939 * 4 + 1);
    ssize_t got = read(reader, bytes.data(), bytes.size());
    close(reader);
    ASSERT_EQ(got, ssize_t(44 + 939 * 4));
    EXPECT_EQ(memcmp(bytes.data(), "RIFF", 4), 0);
    EXPECT_EQ(u32_le(bytes, 40), 0u);
    EXPECT_EQ(int16_t(bytes[44] | bytes[45] << 8), samples[0]);
}

}  // namespace
