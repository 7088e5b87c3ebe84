// The WAV file of all sound: a 44-byte PCM header (16-bit stereo at 55,555 Hz)
// and the samples as they come. The header is written with placeholder sizes
// at the start and again with the true data length at shutdown. After a
// failed write nothing more is appended, and the header then gives the length
// of what reached the file before it. Its size fields are 32 bits, so the
// sound is cut where they end.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "host/host_internal.h"

constexpr int WAV_HEADER_BYTES = 44;
constexpr uint32_t WAV_FORMAT_BLOCK_BYTES = 16;
constexpr uint16_t WAV_FORMAT_PCM = 1;
constexpr uint16_t WAV_CHANNELS = 2;
constexpr uint16_t WAV_BYTES_PER_FRAME = 4;
constexpr uint16_t WAV_BITS_PER_SAMPLE = 16;
constexpr double WAV_BYTES_PER_SECOND = double(HOST_SAMPLE_RATE) * WAV_BYTES_PER_FRAME;
constexpr uint32_t WAV_RIFF_EXTRA = 36;  // RIFF size = data bytes + the header after the size field
constexpr size_t WAV_CHUNK_FRAMES = 4096;  // one frame's sound at most

// --- state ---
static FILE* wav_file;           // the open WAV file, or null
static const char* wav_path;     // its path as given (for the error line)
static uint32_t wav_data_bytes;  // sample bytes appended so far, modulo 2^32
static int wav_write_failed;     // 1 once any write to the file came out short: nothing more is appended
static int wav_cut;              // 1 once the sound reached wav_data_limit
uint32_t wav_data_limit = WAV_DATA_LIMIT;  // sample bytes the header can describe

// --- little-endian fields ---

static void put_u16_le(uint8_t* out, uint16_t value) {
    out[0] = uint8_t(value);
    out[1] = uint8_t(value >> 8);
}

static void put_u32_le(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; i++) out[i] = uint8_t(value >> (8 * i));
}

static void build_header(uint8_t* header, uint32_t data_bytes) {
    memcpy(header + 0, "RIFF", 4);
    put_u32_le(header + 4, data_bytes + WAV_RIFF_EXTRA);  // wraps with the count, as a 32-bit field must
    memcpy(header + 8, "WAVEfmt ", 8);
    put_u32_le(header + 16, WAV_FORMAT_BLOCK_BYTES);
    put_u16_le(header + 20, WAV_FORMAT_PCM);
    put_u16_le(header + 22, WAV_CHANNELS);
    put_u32_le(header + 24, HOST_SAMPLE_RATE);
    put_u32_le(header + 28, uint32_t(HOST_SAMPLE_RATE) * WAV_BYTES_PER_FRAME);
    put_u16_le(header + 32, WAV_BYTES_PER_FRAME);
    put_u16_le(header + 34, WAV_BITS_PER_SAMPLE);
    memcpy(header + 36, "data", 4);
    put_u32_le(header + 40, data_bytes);
}

static int write_header_checked(FILE* file, uint32_t data_bytes) {
    uint8_t header[WAV_HEADER_BYTES];
    build_header(header, data_bytes);
    return fwrite(header, 1, sizeof header, file) == sizeof header ? 0 : -1;
}

// Hands what is buffered to the file and, for a regular file, to the disk,
// where a full disk may only show. 0, or -1.
static int store(FILE* file, int regular) {
    if (fflush(file) != 0) return -1;
    if (regular && fsync(fileno(file)) != 0) return -1;
    return 0;
}

// After a failed write (a full disk, a file-size limit) the file holds the
// sound up to the failure and nothing after it. The header is then rewritten
// through a descriptor of our own to claim the whole frames that the file
// holds, and the file is cut after them, so that what was stored still
// plays. Its length is taken before the stream is closed: bytes that stdio
// could not write and still held would land after the gap and are cut off.
// Closes the file.
static void describe_what_was_stored(FILE* file) {
    int fd = dup(fileno(file));
    struct stat info;
    int measured = fd >= 0 && fstat(fd, &info) == 0;
    fclose(file);
    if (fd < 0) return;
    if (measured && info.st_size >= WAV_HEADER_BYTES) {
        uint64_t stored = uint64_t(info.st_size) - WAV_HEADER_BYTES;
        if (stored > wav_data_bytes) stored = wav_data_bytes;
        stored -= stored % WAV_BYTES_PER_FRAME;
        uint8_t header[WAV_HEADER_BYTES];
        build_header(header, uint32_t(stored));
        // Neither call makes the file longer, so neither meets the limit
        // that stopped the samples.
        if (ftruncate(fd, off_t(WAV_HEADER_BYTES + stored)) == 0 &&
            pwrite(fd, header, sizeof header, 0) == WAV_HEADER_BYTES) {
            fsync(fd);
        }
    }
    close(fd);
}

// --- public ---

void wav_write_header(FILE* file, uint32_t data_bytes) { write_header_checked(file, data_bytes); }

int wav_open(const char* path) {
    FILE* file = fopen(path, "wb");
    if (!file) {
        fprintf(stderr, "error: cannot write %s\n", path);
        return -1;
    }
    wav_file = file;
    wav_path = path;
    wav_data_bytes = 0;
    wav_cut = 0;
    wav_write_failed = write_header_checked(file, 0) != 0;
    return 0;
}

int wav_is_open() { return wav_file != nullptr; }

void wav_append(const int16_t (*frames)[2], size_t count) {
    // Once a write has failed, sound appended later (when the disk has room
    // again) would follow the lost stretch as if nothing were missing.
    if (!wav_file || wav_write_failed) return;
    // Past the limit the sizes in the header would wrap and readers would
    // take the file for a short one: the sound stops there, in whole frames.
    uint64_t room = wav_data_bytes < wav_data_limit ? (wav_data_limit - wav_data_bytes) / WAV_BYTES_PER_FRAME : 0;
    if (count > room) {
        count = size_t(room);
        if (!wav_cut) {
            double seconds = double(wav_data_bytes + count * WAV_BYTES_PER_FRAME) / WAV_BYTES_PER_SECOND;
            fprintf(stderr, "error: %s reached the largest size a WAV file can describe; the sound was cut at %.1f s\n",
                    wav_path, seconds);
            wav_cut = 1;
        }
    }
    // Samples go out little-endian whatever the host order, a chunk per write.
    uint8_t bytes[WAV_CHUNK_FRAMES * WAV_BYTES_PER_FRAME];
    while (count > 0) {
        size_t chunk = count < WAV_CHUNK_FRAMES ? count : WAV_CHUNK_FRAMES;
        for (size_t i = 0; i < chunk; i++) {
            put_u16_le(bytes + 4 * i, uint16_t(frames[i][0]));
            put_u16_le(bytes + 4 * i + 2, uint16_t(frames[i][1]));
        }
        size_t length = chunk * WAV_BYTES_PER_FRAME;
        int written = fwrite(bytes, 1, length, wav_file) == length;
        wav_data_bytes += uint32_t(length);  // part of it may have reached the file
        if (!written) {
            wav_write_failed = 1;
            return;
        }
        frames += chunk;
        count -= chunk;
    }
}

int wav_finish() {
    if (!wav_file) return 0;
    struct stat info;
    int regular = fstat(fileno(wav_file), &info) == 0 && S_ISREG(info.st_mode);
    // A short file must not pass for a complete one, and the header claims
    // the samples only once they are stored.
    int failed = wav_write_failed || store(wav_file, regular) != 0;
    int unseekable = 0;
    if (failed && regular) {
        describe_what_was_stored(wav_file);
    } else {
        if (fseek(wav_file, 0, SEEK_SET) != 0) {
            unseekable = errno == ESPIPE;
            if (!unseekable) failed = 1;
        } else if (write_header_checked(wav_file, wav_data_bytes) != 0 || store(wav_file, regular) != 0) {
            failed = 1;
        }
        if (fclose(wav_file) != 0) failed = 1;
    }
    wav_file = nullptr;

    if (failed) {
        fprintf(stderr, "error: cannot write %s\n", wav_path);
        return -1;
    }
    // Every sample went out; only the lengths are missing, which readers of
    // a stream do without.
    if (unseekable) fprintf(stderr, "warning: %s cannot be rewound; its WAV header gives no length\n", wav_path);
    return wav_cut ? -1 : 0;
}
