// Turns a text picture of sprite and fix tiles into the ROM files of our own
// sets: one sprite ROM pair (the even and odd bytes of the sprite region) and
// a fix ROM. Used by the build only.
//
//   tilegen DESCRIPTION EVEN_OUT ODD_OUT FIX_OUT
//
// The description holds blocks, each a header line and the tile's rows:
//   sprite N     16 rows of 16 pixels: sprite tile N
//   fix N        8 rows of 8 pixels: fix tile N
// A pixel is '.' (colour 0, transparent) or a hex digit 1-F. Lines that are
// empty or start with '#' are skipped between blocks. Tiles not described
// are blank; the files hold tiles 0 to the highest number described.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

constexpr int SPRITE_SIZE = 16;
constexpr int SPRITE_BYTES = 128;
constexpr int FIX_SIZE = 8;
constexpr int FIX_BYTES = 32;
constexpr unsigned long MAX_TILE = 0xFFFFF;  // tile codes are 20 bits
// Fix bytes holding pixel columns 2p and 2p + 1, one byte per row.
constexpr int FIX_COLUMN_PAIR_OFFSET[4] = {16, 24, 0, 8};

static int fail(const char* message, const std::string& detail) {
    std::fprintf(stderr, "tilegen: %s %s\n", message, detail.c_str());
    return 1;
}

static int pixel_value(char c) {
    if (c == '.') return 0;
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Sprite tile bit planes: row r's left half (x 0-7) in bytes 64 + 4r to
// 67 + 4r, its right half in bytes 4r to 4r + 3; pixel x of a half is bit
// x mod 8; colour bits 0, 2, 1, 3 go to the four bytes in that order.
static void encode_sprite(const int pixels[SPRITE_SIZE][SPRITE_SIZE], unsigned char* tile) {
    const int plane_of_byte[4] = {0, 2, 1, 3};
    for (int r = 0; r < SPRITE_SIZE; r++)
        for (int x = 0; x < SPRITE_SIZE; x++) {
            int group = x < 8 ? 64 + 4 * r : 4 * r;
            for (int b = 0; b < 4; b++)
                if (pixels[r][x] >> plane_of_byte[b] & 1) tile[group + b] |= (unsigned char)(1 << (x % 8));
        }
}

// Fix tiles: pixel (x, y) is a nibble of byte offset(x / 2) + y, the low one
// for even x.
static void encode_fix(const int pixels[FIX_SIZE][FIX_SIZE], unsigned char* tile) {
    for (int y = 0; y < FIX_SIZE; y++)
        for (int x = 0; x < FIX_SIZE; x++)
            tile[FIX_COLUMN_PAIR_OFFSET[x / 2] + y] |= (unsigned char)(pixels[y][x] << (x % 2 ? 4 : 0));
}

static int write_file(const char* path, const std::vector<unsigned char>& data) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return fail("cannot write", path);
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size();
    ok = std::fclose(file) == 0 && ok;
    return ok ? 0 : fail("cannot write", path);
}

int main(int argc, char** argv) {
    if (argc != 5) return fail("usage:", "tilegen DESCRIPTION EVEN_OUT ODD_OUT FIX_OUT");
    FILE* file = std::fopen(argv[1], "r");
    if (!file) return fail("cannot read", argv[1]);
    std::vector<std::string> lines;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, file)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
        lines.push_back(line);
    }
    std::fclose(file);

    std::vector<unsigned char> sprite_region, fix_rom;
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& header = lines[i];
        if (header.empty() || header[0] == '#') continue;
        char kind[16];
        unsigned long number;
        if (std::sscanf(header.c_str(), "%15s %lu", kind, &number) != 2 || number > MAX_TILE)
            return fail("bad block header:", header);
        bool sprite = !std::strcmp(kind, "sprite");
        if (!sprite && std::strcmp(kind, "fix")) return fail("unknown tile kind:", header);
        int size = sprite ? SPRITE_SIZE : FIX_SIZE;
        int pixels[SPRITE_SIZE][SPRITE_SIZE] = {};
        for (int row = 0; row < size; row++) {
            if (++i >= lines.size()) return fail("tile ends early:", header);
            const std::string& text = lines[i];
            if ((int)text.size() != size) return fail("row of the wrong width:", text);
            for (int x = 0; x < size; x++) {
                pixels[row][x] = pixel_value(text[x]);
                if (pixels[row][x] < 0) return fail("bad pixel in row:", text);
            }
        }
        if (sprite) {
            if (sprite_region.size() < (number + 1) * SPRITE_BYTES) sprite_region.resize((number + 1) * SPRITE_BYTES);
            encode_sprite(pixels, sprite_region.data() + number * SPRITE_BYTES);
        } else {
            int fix_pixels[FIX_SIZE][FIX_SIZE];
            for (int y = 0; y < FIX_SIZE; y++)
                for (int x = 0; x < FIX_SIZE; x++) fix_pixels[y][x] = pixels[y][x];
            if (fix_rom.size() < (number + 1) * FIX_BYTES) fix_rom.resize((number + 1) * FIX_BYTES);
            encode_fix(fix_pixels, fix_rom.data() + number * FIX_BYTES);
        }
    }

    // The loader interleaves a pair byte by byte: even file on even bytes.
    std::vector<unsigned char> even(sprite_region.size() / 2), odd(sprite_region.size() / 2);
    for (size_t i = 0; i < even.size(); i++) {
        even[i] = sprite_region[2 * i];
        odd[i] = sprite_region[2 * i + 1];
    }
    if (write_file(argv[2], even) || write_file(argv[3], odd) || write_file(argv[4], fix_rom)) return 1;
    return 0;
}
