// PNG screenshots without a compression library: 8-bit RGB, no filter, the
// image data in stored (uncompressed) deflate blocks inside one zlib stream,
// with our own Adler-32 and a table-driven CRC-32. The file is about as large
// as the raw RGB data, which is fine for a screenshot.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "host/host_internal.h"

constexpr uint8_t PNG_SIGNATURE[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr uint32_t CRC32_POLYNOMIAL = 0xEDB88320;  // reflected CRC-32
constexpr uint32_t ADLER_MODULUS = 65521;
constexpr size_t STORED_BLOCK_MAX = 65535;     // LEN of a stored deflate block is 16 bits
constexpr size_t STORED_BLOCK_OVERHEAD = 5;    // header byte, LEN, NLEN
constexpr size_t ZLIB_OVERHEAD = 6;            // 2 header bytes, 4 Adler-32 bytes
constexpr uint8_t ZLIB_HEADER[2] = {0x78, 0x01};  // deflate, 32 KiB window, no dictionary
constexpr uint8_t STORED_LAST_BLOCK = 1;       // BFINAL = 1, BTYPE = 00
constexpr uint8_t STORED_MORE_BLOCKS = 0;
constexpr uint32_t PNG_CHUNK_MAX = 0x7FFFFFFF;  // a chunk length may not exceed 2^31 - 1
constexpr uint8_t PNG_BIT_DEPTH = 8;
constexpr uint8_t PNG_COLOUR_RGB = 2;

// --- state ---
static uint32_t crc_table[256];  // built on first use; entry 1 == 0 means not yet built

// --- checksums ---

static void build_crc_table() {
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; bit++) c = (c & 1) ? (c >> 1) ^ CRC32_POLYNOMIAL : c >> 1;
        crc_table[i] = c;
    }
}

static void put_u32_be(uint8_t* out, uint32_t value) {
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}

// --- public ---

uint32_t crc32_update(uint32_t crc, const uint8_t* data, size_t length) {
    if (crc_table[1] == 0) build_crc_table();
    uint32_t c = ~crc;
    for (size_t i = 0; i < length; i++) c = (c >> 8) ^ crc_table[(c ^ data[i]) & 0xFF];
    return ~c;
}

uint32_t adler32(const uint8_t* data, size_t length) {
    uint32_t a = 1, b = 0;
    for (size_t i = 0; i < length; i++) {
        a = (a + data[i]) % ADLER_MODULUS;
        b = (b + a) % ADLER_MODULUS;
    }
    return b << 16 | a;
}

int png_write_chunk(FILE* file, const char* type, const uint8_t* data, uint32_t length) {
    uint8_t head[8];
    put_u32_be(head, length);
    memcpy(head + 4, type, 4);
    int failed = fwrite(head, 1, 8, file) != 8;
    if (length != 0 && fwrite(data, 1, length, file) != length) failed = 1;
    uint32_t crc = crc32_update(crc32_update(0, head + 4, 4), data, length);
    uint8_t tail[4];
    put_u32_be(tail, crc);
    if (fwrite(tail, 1, 4, file) != 4) failed = 1;
    return failed ? -1 : 0;
}

int png_write(const char* path, const uint32_t* pixels, int width, int height) {
    if (width <= 0 || height <= 0) return -1;
    size_t row_bytes = 1 + 3 * size_t(width);
    size_t image_length = size_t(height) * row_bytes;
    size_t block_count = (image_length + STORED_BLOCK_MAX - 1) / STORED_BLOCK_MAX;
    size_t stream_length = image_length + STORED_BLOCK_OVERHEAD * block_count + ZLIB_OVERHEAD;
    // The whole stream goes into one IDAT chunk, whose length field must hold it.
    if (size_t(width) > PNG_CHUNK_MAX / 3 || image_length / row_bytes != size_t(height) ||
        stream_length > PNG_CHUNK_MAX)
        return -1;

    FILE* file = fopen(path, "wb");
    if (!file) return -1;
    int failed = fwrite(PNG_SIGNATURE, 1, sizeof PNG_SIGNATURE, file) != sizeof PNG_SIGNATURE;

    uint8_t header[13];
    put_u32_be(header + 0, uint32_t(width));
    put_u32_be(header + 4, uint32_t(height));
    header[8] = PNG_BIT_DEPTH;
    header[9] = PNG_COLOUR_RGB;
    header[10] = 0;  // compression: deflate
    header[11] = 0;  // filter method 0
    header[12] = 0;  // no interlace
    if (png_write_chunk(file, "IHDR", header, sizeof header) != 0) failed = 1;

    uint8_t* image = static_cast<uint8_t*>(malloc(image_length));
    uint8_t* stream = static_cast<uint8_t*>(malloc(stream_length));
    if (!image || !stream) {
        // Without its buffers the writer cannot go on; the file is left short
        // and the caller told.
        free(image);
        free(stream);
        fclose(file);
        return -1;
    }

    // Rows of filter byte 0 then R, G, B from the 0xAARRGGBB pixels.
    uint8_t* out = image;
    for (int y = 0; y < height; y++) {
        *out++ = 0;
        const uint32_t* row = pixels + size_t(y) * size_t(width);
        for (int x = 0; x < width; x++) {
            *out++ = uint8_t(row[x] >> 16);
            *out++ = uint8_t(row[x] >> 8);
            *out++ = uint8_t(row[x]);
        }
    }

    uint8_t* s = stream;
    *s++ = ZLIB_HEADER[0];
    *s++ = ZLIB_HEADER[1];
    for (size_t offset = 0; offset < image_length; offset += STORED_BLOCK_MAX) {
        size_t rest = image_length - offset;
        uint16_t len = uint16_t(rest < STORED_BLOCK_MAX ? rest : STORED_BLOCK_MAX);
        uint16_t nlen = uint16_t(len ^ 0xFFFF);
        *s++ = offset + len >= image_length ? STORED_LAST_BLOCK : STORED_MORE_BLOCKS;
        *s++ = uint8_t(len);
        *s++ = uint8_t(len >> 8);
        *s++ = uint8_t(nlen);
        *s++ = uint8_t(nlen >> 8);
        memcpy(s, image + offset, len);
        s += len;
    }
    put_u32_be(s, adler32(image, image_length));

    if (png_write_chunk(file, "IDAT", stream, uint32_t(stream_length)) != 0) failed = 1;
    if (png_write_chunk(file, "IEND", nullptr, 0) != 0) failed = 1;
    free(image);
    free(stream);
    if (fclose(file) != 0) failed = 1;
    return failed ? -1 : 0;
}
