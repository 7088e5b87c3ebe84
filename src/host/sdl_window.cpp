// The SDL side of a windowed run: window, renderer and the streaming texture
// of the 320 x 224 picture, the audio device and stream that the audio queue
// feeds, the game-controller subsystem, and the per-frame event, input,
// present and pacing step. Never reached in a headless run.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/host_internal.h"

constexpr int FRAME_PITCH = HOST_FRAME_WIDTH * 4;  // bytes per texture row
constexpr Uint16 SOURCE_FORMAT = AUDIO_S16LSB;
constexpr Uint8 SOURCE_CHANNELS = 2;
constexpr Uint16 DEVICE_BUFFER_SAMPLES = 1024;
constexpr int ALLOWED_AUDIO_CHANGES =
    SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE;

// --- state ---
static SDL_Window* window;       // the one window
static SDL_Renderer* renderer;   // accelerated if possible, else software
static SDL_Texture* texture;     // 320 x 224 ARGB8888, streaming
static int fullscreen_flag;      // our own record of fullscreen: set at init, flipped by F11
static int window_trace_count;   // presented frames while VK_WINDOW_TRACE was set
SDL_AudioDeviceID host_audio_device;  // 0 = no sound
SDL_AudioStream* host_audio_stream;   // source format to the device's
SDL_AudioSpec host_audio_spec;        // the format the device was opened with
int host_audio_trace;                 // VK_AUDIO_TRACE was set at initialisation

// --- display ---

// SDL's drivers that draw into memory only. SDL falls back to them when no
// X11 or Wayland display can be opened; the window would then be invisible.
static const char* const OFF_SCREEN_DRIVERS[] = {"offscreen", "dummy", "evdev"};

// 1 when SDL has no real display and the user did not ask for that driver.
static int no_real_display() {
    const char* chosen = getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) return 0;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return 1;
    for (const char* off_screen : OFF_SCREEN_DRIVERS)
        if (strcmp(driver, off_screen) == 0) return 1;
    return 0;
}

// --- audio device ---

static void open_audio() {
    SDL_AudioSpec desired = {};
    desired.freq = HOST_SAMPLE_RATE;
    desired.format = SOURCE_FORMAT;
    desired.channels = SOURCE_CHANNELS;
    desired.samples = DEVICE_BUFFER_SAMPLES;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
        host_audio_device = SDL_OpenAudioDevice(nullptr, 0, &desired, &host_audio_spec, ALLOWED_AUDIO_CHANGES);
    if (host_audio_device == 0) {
        fprintf(stderr, "warning: no sound: %s\n", SDL_GetError());
        return;
    }
    host_audio_stream = SDL_NewAudioStream(SOURCE_FORMAT, SOURCE_CHANNELS, HOST_SAMPLE_RATE, host_audio_spec.format,
                                           host_audio_spec.channels, host_audio_spec.freq);
    if (!host_audio_stream) {
        fprintf(stderr, "warning: no sound: %s\n", SDL_GetError());
        SDL_CloseAudioDevice(host_audio_device);
        host_audio_device = 0;
        return;
    }
    host_audio_queue_reset();
    // The device stays paused as opened; the audio queue starts it once
    // enough sound is queued.
}

// --- present ---

static void present(const uint32_t* frame) {
    SDL_UpdateTexture(texture, nullptr, frame, FRAME_PITCH);
    SDL_RenderClear(renderer);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    SDL_Rect destination = host_letterbox_rect(w, h, fullscreen_flag);
    if (getenv("VK_WINDOW_TRACE") && window_trace_count++ == 0) {
        fprintf(stderr, "[window] output %dx%d dst %d,%d %dx%d fullscreen=%d\n", w, h, destination.x,
                destination.y, destination.w, destination.h, fullscreen_flag);
    }
    SDL_RenderCopy(renderer, texture, nullptr, &destination);
    SDL_RenderPresent(renderer);
}

// --- public ---

SDL_Rect host_letterbox_rect(int output_width, int output_height, int fullscreen) {
    SDL_Rect rect = {0, 0, output_width, output_height};
    // In a window the picture fills whatever shape the user gave it; in
    // fullscreen it keeps the monitor's 4:3 shape, centred.
    if (fullscreen && output_width > 0 && output_height > 0) {
        int dw = output_height * 4 / 3, dh = output_height;
        if (dw > output_width) {
            dw = output_width;
            dh = output_width * 3 / 4;
        }
        rect = {(output_width - dw) / 2, (output_height - dh) / 2, dw, dh};
    }
    return rect;
}

int host_sdl_init(const char* title, int scale, int fullscreen) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "error: SDL_Init: %s\n", SDL_GetError());
        return -1;
    }
    if (no_real_display()) {
        fprintf(stderr, "error: no display to open the window on; use --headless to run without a window\n");
        return -1;
    }
    fullscreen_flag = fullscreen ? 1 : 0;
    window_trace_count = 0;
    // A fullscreen window is made with the scaled size too: it is the size
    // that F11 returns to. Worked out in 64 bits, so that a large scale is
    // refused instead of wrapping round to some small window.
    int64_t w = int64_t(scale) * HOST_FRAME_WIDTH, h = int64_t(scale) * HOST_FRAME_HEIGHT;
    // Made hidden and shown once the renderer exists: a renderer that needs
    // another kind of window (OpenGL) makes it anew, and a window made visible
    // would flash up and be replaced at every start.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    if (fullscreen_flag) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = nullptr;
    if (w <= HOST_WINDOW_SIDE_MAX && h <= HOST_WINDOW_SIDE_MAX)
        window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(w), int(h), flags);
    else
        SDL_SetError("a window of %lldx%lld pixels is larger than %lld a side", (long long)w, (long long)h,
                     (long long)HOST_WINDOW_SIDE_MAX);
    if (!window) {
        fprintf(stderr, "error: SDL_CreateWindow: %s\n", SDL_GetError());
        return -1;
    }
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) {
        fprintf(stderr, "warning: no accelerated renderer (%s), using software\n", SDL_GetError());
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer)
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, HOST_FRAME_WIDTH,
                                    HOST_FRAME_HEIGHT);
    if (!renderer || !texture) {
        fprintf(stderr, "error: SDL renderer: %s\n", SDL_GetError());
        return -1;
    }
    SDL_ShowWindow(window);
    host_pacing_start();

    open_audio();
    host_audio_trace = getenv("VK_AUDIO_TRACE") != nullptr;
    if (host_audio_trace && host_audio_device) {
        fprintf(stderr, "[audio-sdl] device %d Hz, %d ch, %d-bit, %u-sample chunks; source %d Hz stereo\n",
                host_audio_spec.freq, host_audio_spec.channels, host_audio_spec.format & 0xFF,
                unsigned(host_audio_spec.samples), HOST_SAMPLE_RATE);
        fflush(stderr);
    }

    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        fprintf(stderr, "warning: no gamepads: %s\n", SDL_GetError());
    return 0;
}

bool host_sdl_poll_present(const uint32_t* frame, uint8_t* inputs) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_KEYDOWN:
            // Every key-down counts, auto-repeat included.
            if (event.key.keysym.sym == SDLK_ESCAPE) return false;
            if (event.key.keysym.sym == SDLK_F11) {
                fullscreen_flag ^= 1;
                SDL_SetWindowFullscreen(window, fullscreen_flag ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:  // which: a joystick device index
            host_pad_added(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:  // which: an instance id
            host_pad_removed(event.cdevice.which);
            break;
        default:
            break;
        }
    }
    host_keyboard_fill(SDL_GetKeyboardState(nullptr), inputs);
    host_pads_read(inputs);
    if (frame) present(frame);
    host_pace_frame();
    return true;
}

void host_sdl_shutdown() {
    host_pads_close();
    if (host_audio_stream) SDL_FreeAudioStream(host_audio_stream);
    if (host_audio_device) SDL_CloseAudioDevice(host_audio_device);
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    host_audio_stream = nullptr;
    host_audio_device = 0;
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
}

SDL_Window* host_sdl_window() { return window; }

int host_sdl_fullscreen_flag() { return fullscreen_flag; }
