// The windowed host on SDL's own dummy video and audio drivers, so no X
// server or sound card is needed: quit events, F11, the two pad slots with
// SDL's virtual joysticks, pacing, and the live audio queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/host_internal.h"
#include "support/test_support.h"

namespace {

class SdlDummy : public ::testing::Test {
protected:
    void SetUp() override {
        host_front_reset();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The dummy window never has the keyboard focus, without which SDL
        // ignores pad input.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        unsetenv("VK_AUDIO_TRACE");
        unsetenv("VK_WINDOW_TRACE");
    }
    void TearDown() override {
        if (started) host_shutdown();
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("VK_AUDIO_TRACE");
    }
    void start() {
        testing::internal::CaptureStderr();
        int result = host_init("Quorvel test", 1, 0, 0, nullptr);
        init_messages = testing::internal::GetCapturedStderr();
        ASSERT_EQ(result, 0) << init_messages;
        started = true;
    }
    static void push_key(SDL_Keycode key) {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
    }
    bool started = false;
    std::string init_messages;
    uint32_t frame[HOST_FRAME_PIXELS] = {};
    uint8_t inputs[10] = {};
};

TEST_F(SdlDummy, EscapeAndWindowCloseQuitBeforeAnythingElse) {
    start();
    EXPECT_TRUE(host_frame(frame, inputs));
    push_key(SDLK_ESCAPE);
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(host_frame(frame, inputs));
    // The window-close event queued behind the Esc is still there, and ends
    // the next call by itself.
    EXPECT_EQ(SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT), 1);
    EXPECT_FALSE(host_frame(nullptr, inputs));
    push_key(SDLK_a);  // other keys do nothing
    EXPECT_TRUE(host_frame(nullptr, inputs));
}

TEST_F(SdlDummy, F11TogglesFullscreenOnEveryKeyDown) {
    start();
    EXPECT_EQ(host_sdl_fullscreen_flag(), 0);
    push_key(SDLK_F11);
    EXPECT_TRUE(host_frame(frame, inputs));
    EXPECT_EQ(host_sdl_fullscreen_flag(), 1);
    // Auto-repeat: three more key-downs in one frame.
    push_key(SDLK_F11);
    push_key(SDLK_F11);
    push_key(SDLK_F11);
    EXPECT_TRUE(host_frame(frame, inputs));
    EXPECT_EQ(host_sdl_fullscreen_flag(), 0);
}

TEST_F(SdlDummy, FramesArePacedFromInitialisation) {
    auto before = std::chrono::steady_clock::now();
    start();
    for (int j = 0; j < 12; j++) EXPECT_TRUE(host_frame(j ? frame : nullptr, inputs));
    double elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count();
    // Twelve periods of 16.896 ms from initialisation, less at most 1 ms of
    // truncated sleep: the loop cannot run ahead of the schedule.
    EXPECT_GE(elapsed_ms, 12 * 16.896 - 1.0);
}

// --- pads through SDL's virtual joysticks ---

class SdlPads : public SdlDummy {
protected:
    // A virtual pad whose button n is SDL_GameControllerButton n and whose
    // axes are left x, left y, right x, right y and the triggers.
    static int attach_pad(const char* name) {
        SDL_VirtualJoystickDesc desc = {};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = 6;
        desc.nbuttons = 15;
        desc.vendor_id = 0x1209;
        desc.product_id = 0x0001;
        desc.name = name;
        return SDL_JoystickAttachVirtualEx(&desc);
    }
    void add_mapping() {
        int index = attach_pad("Quorvel Test Pad");
        ASSERT_GE(index, 0) << SDL_GetError();
        char guid[64];
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
        std::string mapping = std::string(guid) +
                              ",Quorvel Test Pad,a:b0,b:b1,x:b2,y:b3,back:b4,guide:b5,start:b6,leftstick:b7,"
                              "rightstick:b8,leftshoulder:b9,rightshoulder:b10,dpup:b11,dpdown:b12,dpleft:b13,"
                              "dpright:b14,leftx:a0,lefty:a1,rightx:a2,righty:a3,lefttrigger:a4,righttrigger:a5,";
        ASSERT_GE(SDL_GameControllerAddMapping(mapping.c_str()), 0) << SDL_GetError();
        SDL_JoystickDetachVirtual(index);
        // Let the host see the probe come and go.
        host_frame(nullptr, inputs);
        host_frame(nullptr, inputs);
        ASSERT_EQ(host_pad_slot(0), nullptr);
        ASSERT_EQ(host_pad_slot(1), nullptr);
    }
    struct pad {
        SDL_Joystick* joystick;
        SDL_JoystickID id;
    };
    static pad plug(const char* name) {
        int index = attach_pad(name);
        SDL_Joystick* joystick = SDL_JoystickOpen(index);
        return {joystick, SDL_JoystickInstanceID(joystick)};
    }
    static void unplug(pad& p) {
        for (int i = 0; i < SDL_NumJoysticks(); i++)
            if (SDL_JoystickGetDeviceInstanceID(i) == p.id) SDL_JoystickDetachVirtual(i);
        SDL_JoystickClose(p.joystick);
        p.joystick = nullptr;
    }
    std::string frame_messages() {
        testing::internal::CaptureStderr();
        memset(inputs, 0, sizeof inputs);
        EXPECT_TRUE(host_frame(nullptr, inputs));
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(SdlPads, TwoSlotsFilledByHotPlugAndNeverCompacted) {
    start();
    add_mapping();
    pad a = plug("pad A"), b = plug("pad B");
    EXPECT_EQ(frame_messages(), "gamepad: Quorvel Test Pad is player 1\ngamepad: Quorvel Test Pad is player 2\n");
    ASSERT_NE(host_pad_slot(0), nullptr);
    ASSERT_NE(host_pad_slot(1), nullptr);
    EXPECT_EQ(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(host_pad_slot(0))), a.id);
    EXPECT_EQ(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(host_pad_slot(1))), b.id);

    // A third pad while both slots are taken: neither opened nor announced.
    pad c = plug("pad C");
    EXPECT_EQ(frame_messages(), "");

    // Player 1 pulled out: player 2 keeps slot 1, and the next pad to arrive
    // becomes player 1.
    unplug(a);
    EXPECT_EQ(frame_messages(), "");
    EXPECT_EQ(host_pad_slot(0), nullptr);
    EXPECT_EQ(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(host_pad_slot(1))), b.id);
    pad d = plug("pad D");
    EXPECT_EQ(frame_messages(), "gamepad: Quorvel Test Pad is player 1\n");
    EXPECT_EQ(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(host_pad_slot(0))), d.id);
    unplug(b);
    unplug(c);
    unplug(d);
    frame_messages();
    EXPECT_EQ(host_pad_slot(0), nullptr);
    EXPECT_EQ(host_pad_slot(1), nullptr);
}

TEST_F(SdlPads, PadControlsReachTheirPlayersBytes) {
    start();
    add_mapping();
    pad one = plug("pad 1"), two = plug("pad 2");
    frame_messages();

    // Player 1: d-pad up, A and start; the stick at exactly 12000 right is
    // no direction.
    SDL_JoystickSetVirtualButton(one.joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    SDL_JoystickSetVirtualButton(one.joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(one.joystick, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualAxis(one.joystick, SDL_CONTROLLER_AXIS_LEFTX, 12000);
    // Player 2: stick beyond the threshold left and down, Y, back and the
    // left shoulder.
    SDL_JoystickSetVirtualAxis(two.joystick, SDL_CONTROLLER_AXIS_LEFTX, -12001);
    SDL_JoystickSetVirtualAxis(two.joystick, SDL_CONTROLLER_AXIS_LEFTY, 20000);
    SDL_JoystickSetVirtualButton(two.joystick, SDL_CONTROLLER_BUTTON_Y, 1);
    SDL_JoystickSetVirtualButton(two.joystick, SDL_CONTROLLER_BUTTON_BACK, 1);
    SDL_JoystickSetVirtualButton(two.joystick, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
    frame_messages();
    const uint8_t expected[10] = {0x11, 0x86, 1, 0, 0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 10; i++) EXPECT_EQ(inputs[i], expected[i]) << "byte " << i;

    // Released, and the stick just past the threshold the other way.
    SDL_JoystickSetVirtualButton(one.joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 0);
    SDL_JoystickSetVirtualButton(one.joystick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(one.joystick, SDL_CONTROLLER_BUTTON_START, 0);
    SDL_JoystickSetVirtualAxis(one.joystick, SDL_CONTROLLER_AXIS_LEFTX, 12001);
    SDL_JoystickSetVirtualAxis(two.joystick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    SDL_JoystickSetVirtualAxis(two.joystick, SDL_CONTROLLER_AXIS_LEFTY, -12000);
    SDL_JoystickSetVirtualButton(two.joystick, SDL_CONTROLLER_BUTTON_Y, 0);
    SDL_JoystickSetVirtualButton(two.joystick, SDL_CONTROLLER_BUTTON_BACK, 0);
    SDL_JoystickSetVirtualButton(two.joystick, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0);
    frame_messages();
    const uint8_t released[10] = {0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; i++) EXPECT_EQ(inputs[i], released[i]) << "byte " << i;
    unplug(one);
    unplug(two);
}

// --- live audio on SDL's dummy device (55,555 Hz S16 stereo kept as asked) ---

class SdlAudio : public SdlDummy {
protected:
    void feed(size_t count) {
        std::vector<int16_t> samples(count * 2, 0x0101);
        host_output_audio(reinterpret_cast<const int16_t(*)[2]>(samples.data()), count);
    }
    // Lets SDL's audio thread play until fewer than `limit` bytes are queued,
    // for as long as a loaded machine may need; false if it never gets there.
    static bool played_down_to_below(Uint32 limit) {
        return test_support::wait_until(std::chrono::seconds(30),
                                        [&] { return SDL_GetQueuedAudioSize(host_audio_device) < limit; });
    }
};

// Holds SDL's audio thread off the queue while it lives (the device lock is
// the one the thread takes to play a chunk), so that what a test reads back
// is what the feed left, however long the test is kept off the processor.
class queue_frozen {
public:
    queue_frozen() { SDL_LockAudioDevice(host_audio_device); }
    ~queue_frozen() { SDL_UnlockAudioDevice(host_audio_device); }
    queue_frozen(const queue_frozen&) = delete;
    queue_frozen& operator=(const queue_frozen&) = delete;
};

TEST_F(SdlAudio, PlaybackStartsAtSixtyMillisecondsQueued) {
    start();
    ASSERT_NE(host_audio_device, 0u);
    ASSERT_EQ(host_audio_spec.freq, 55555);
    ASSERT_EQ(host_audio_spec.format, AUDIO_S16LSB);
    ASSERT_EQ(host_audio_spec.channels, 2);
    host_audio_counters start_stats = host_audio_stats();
    // 939 frames are 3,756 bytes: 11,268 after three calls, 15,024 after four.
    for (int call = 1; call <= 3; call++) {
        feed(939);
        EXPECT_EQ(SDL_GetQueuedAudioSize(host_audio_device), uint32_t(3756 * call));
        EXPECT_EQ(SDL_GetAudioDeviceStatus(host_audio_device), SDL_AUDIO_PAUSED);
    }
    feed(0);  // nothing put, nothing counted
    EXPECT_EQ(host_audio_stats().fed_frames, start_stats.fed_frames + 3 * 939);
    feed(939);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(host_audio_device), SDL_AUDIO_PLAYING);
    EXPECT_EQ(host_audio_stats().playing, 1);
    EXPECT_EQ(host_audio_stats().fed_frames, start_stats.fed_frames + 4 * 939);
}

TEST_F(SdlAudio, StallTrimsToSixtyMillisecondsAndUnderrunPadsWithSilence) {
    start();
    ASSERT_NE(host_audio_device, 0u);
    host_audio_counters before = host_audio_stats();
    // 16,384 bytes a call overtakes the real-time drain quickly.
    // The thread plays between calls only: the queue grows by the whole feed
    // each time, and the level right after the trim is read before any of it
    // is played.
    int calls = 0;
    Uint32 after_trim = 0;
    while (host_audio_stats().stalls == before.stalls && calls < 40) {
        queue_frozen frozen;
        feed(4096);
        after_trim = SDL_GetQueuedAudioSize(host_audio_device);
        calls++;
    }
    ASSERT_EQ(host_audio_stats().stalls, before.stalls + 1);
    // The newest 60 ms, in whole frames, are what is left.
    EXPECT_EQ(after_trim, 13332u);
    EXPECT_EQ(SDL_GetAudioDeviceStatus(host_audio_device), SDL_AUDIO_PLAYING);

    // Let the playing device run dry, then a small feed tops it up to 60 ms.
    ASSERT_TRUE(played_down_to_below(1777 - 4)) << SDL_GetQueuedAudioSize(host_audio_device);
    feed(1);
    EXPECT_EQ(host_audio_stats().underruns, before.underruns + 1);
    EXPECT_GT(SDL_GetQueuedAudioSize(host_audio_device), 1777u);
    EXPECT_LE(SDL_GetQueuedAudioSize(host_audio_device), 13333u);
}

TEST_F(SdlAudio, TraceLinesAndMuting) {
    setenv("VK_AUDIO_TRACE", "1", 1);
    start();
    EXPECT_NE(init_messages.find("[audio-sdl] device 55555 Hz, 2 ch, 16-bit, 1024-sample chunks; source 55555 Hz stereo\n"),
              std::string::npos)
        << init_messages;
    // Bring the fed count to 55,000 past a multiple of 55,555 (earlier tests
    // in this process may have fed some already).
    testing::internal::CaptureStderr();
    int64_t to_go = (55000 - host_audio_stats().fed_frames % 55555 + 55555) % 55555;
    while (to_go > 0) {
        size_t count = to_go > 4096 ? 4096 : size_t(to_go);
        feed(count);
        to_go -= int64_t(count);
    }
    testing::internal::GetCapturedStderr();
    int64_t fed = host_audio_stats().fed_frames;
    ASSERT_EQ(fed % 55555, 55000);

    // 55,000 to 55,938 passes a multiple: one line; 55,938 to 56,876 none.
    testing::internal::CaptureStderr();
    feed(938);
    std::string line = testing::internal::GetCapturedStderr();
    std::string head = "[audio-sdl] fed " + std::to_string(fed + 938) + " frames, queued ";
    EXPECT_EQ(line.rfind(head, 0), 0u) << line;
    EXPECT_NE(line.find(" ms, max "), std::string::npos) << line;
    EXPECT_NE(line.find(" ms, stalls "), std::string::npos) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    testing::internal::CaptureStderr();
    feed(938);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // Muted: the live feed stops.
    host_set_mute();
    feed(939);
    EXPECT_EQ(host_audio_stats().fed_frames, fed + 2 * 938);
}

// The disk driver writes what the device plays into a file, so the played
// stream can be read back: after underrun padding and a latency trim every
// frame must still be whole (silence, or one of ours in rising order).
TEST_F(SdlAudio, PlayedStreamStaysFrameAlignedThroughUnderrunAndTrim) {
    std::string dir = "/tmp";
    if (getenv("TMPDIR")) dir = getenv("TMPDIR");
    std::string played = dir + "/quorvel-played-" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    start();
    ASSERT_NE(host_audio_device, 0u);
    ASSERT_EQ(host_audio_spec.format, AUDIO_S16LSB);
    ASSERT_EQ(host_audio_spec.freq, 55555);

    // Frame c carries c in its two samples, 14 bits each over 0x4000.
    uint32_t counter = 1;
    auto feed_counted = [&](size_t count) {
        std::vector<int16_t> samples(count * 2);
        for (size_t i = 0; i < count; i++, counter++) {
            samples[2 * i] = int16_t(0x4000 | (counter & 0x3FFF));
            samples[2 * i + 1] = int16_t(0x4000 | ((counter >> 14) & 0x3FFF));
        }
        host_output_audio(reinterpret_cast<const int16_t(*)[2]>(samples.data()), count);
    };
    host_audio_counters before = host_audio_stats();
    for (int call = 0; call < 5; call++) feed_counted(939);
    ASSERT_EQ(SDL_GetAudioDeviceStatus(host_audio_device), SDL_AUDIO_PLAYING);
    ASSERT_TRUE(played_down_to_below(1)) << SDL_GetQueuedAudioSize(host_audio_device);
    feed_counted(1);  // runs dry: padded with silence
    EXPECT_EQ(host_audio_stats().underruns, before.underruns + 1);
    EXPECT_EQ(SDL_GetQueuedAudioSize(host_audio_device) % 4, 0u);
    {
        queue_frozen frozen;  // far ahead, however slowly the feeds come: trimmed
        for (int call = 0; call < 6; call++) feed_counted(4096);
    }
    EXPECT_GE(host_audio_stats().stalls, before.stalls + 1);
    EXPECT_EQ(SDL_GetQueuedAudioSize(host_audio_device) % 4, 0u);
    for (int call = 0; call < 5; call++) feed_counted(939);
    ASSERT_TRUE(played_down_to_below(1)) << SDL_GetQueuedAudioSize(host_audio_device);
    host_shutdown();
    started = false;
    unsetenv("SDL_DISKAUDIOFILE");

    std::vector<uint8_t> bytes;
    {
        FILE* file = fopen(played.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        uint8_t buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        fclose(file);
        remove(played.c_str());
    }
    ASSERT_EQ(bytes.size() % 4, 0u);
    int ours = 0, silent = 0, broken = 0, backwards = 0;
    uint32_t last = 0;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        uint16_t left = uint16_t(bytes[i] | bytes[i + 1] << 8), right = uint16_t(bytes[i + 2] | bytes[i + 3] << 8);
        if (left == 0 && right == 0) {
            silent++;
            continue;
        }
        if ((left & 0xC000) != 0x4000 || (right & 0xC000) != 0x4000) {
            broken++;
            continue;
        }
        uint32_t value = uint32_t(left & 0x3FFF) | uint32_t(right & 0x3FFF) << 14;
        if (value <= last) backwards++;
        last = value;
        ours++;
    }
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_GT(ours, 939 * 5);
    EXPECT_GT(silent, 0);
    EXPECT_EQ(last, counter - 1) << "the newest frame was played last";
}

TEST_F(SdlAudio, NoSoundDeviceIsOnlyAWarning) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    setenv("VK_AUDIO_TRACE", "1", 1);
    start();
    EXPECT_NE(init_messages.find("warning: no sound: "), std::string::npos) << init_messages;
    EXPECT_EQ(init_messages.find("[audio-sdl]"), std::string::npos) << init_messages;
    EXPECT_EQ(host_audio_device, 0u);
    int64_t fed = host_audio_stats().fed_frames;
    feed(939);
    EXPECT_EQ(host_audio_stats().fed_frames, fed);
    EXPECT_TRUE(host_frame(frame, inputs));
}

}  // namespace
