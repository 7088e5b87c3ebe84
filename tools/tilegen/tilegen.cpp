// Turns a text picture of sprite and fix tiles into the ROM files of our own
// sets: one sprite ROM pair (the even and odd bytes of the sprite region) and
// a fix ROM. Used by the build only.
//
//   tilegen DESCRIPTION EVEN_OUT ODD_OUT FIX_OUT
//
// An output named "-" is not written (a set with fix tiles only, for example).
// The description holds blocks, each a header line and the tile's rows:
//   sprite N             16 rows of 16 pixels: sprite tile N
//   fix N                8 rows of 8 pixels: fix tile N
//   spriterow N          16 rows of cells of 16 pixels, one blank between
//                        cells: sprite tiles N, N + 1, ... left to right
//   fixrow N [shadow C]  8 rows of cells of 8 pixels, the same way: fix tiles
//                        N, N + 1, ...; with shadow C, every transparent pixel
//                        below and to the right of a drawn pixel of the same
//                        tile takes colour C (a drop shadow for lettering)
// and one-line directives:
//   sprite N mirror M    sprite tile N is sprite tile M flipped left to right
//   scaled N S TEXT      lettering: the fix tiles whose numbers are the
//                        character codes of TEXT (the rest of the line), drawn
//                        S times larger (S = 2 or 4) as sprite tiles from N
//                        on: each character takes (S / 2) x (S / 2) tiles,
//                        column by column, top to bottom (the order of a
//                        sprite's tile slots); colour 1 of the glyph becomes
//                        colours 1-8 by glyph row (a gradient), and the
//                        transparent pixels within S / 2 pixels of it colour 15
//   include FILE         reads FILE (relative to this description) in place
// A pixel is '.' (colour 0, transparent) or a hex digit 1-F. Lines that are
// empty or start with '#' are skipped between blocks. Tiles not described
// are blank; the files hold tiles 0 to the highest number described.
#include <algorithm>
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
constexpr int MAX_INCLUDE_DEPTH = 8;
constexpr int OUTLINE_COLOUR = 15;
// Fix bytes holding pixel columns 2p and 2p + 1, one byte per row.
constexpr int FIX_COLUMN_PAIR_OFFSET[4] = {16, 24, 0, 8};

typedef std::vector<std::vector<int>> picture;  // rows of colour indexes

// Tiles as pictures while the description is read; encoded at the end.
static std::vector<picture> sprite_tiles;
static std::vector<picture> fix_tiles;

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

static picture blank_picture(int size) { return picture(size, std::vector<int>(size, 0)); }

static void store_tile(std::vector<picture>& tiles, unsigned long number, const picture& pixels, int size) {
    while (tiles.size() <= number) tiles.push_back(blank_picture(size));
    tiles[number] = pixels;
}

// --- encoding ---

// Sprite tile bit planes: row r's left half (x 0-7) in bytes 64 + 4r to
// 67 + 4r, its right half in bytes 4r to 4r + 3; pixel x of a half is bit
// x mod 8; colour bits 0, 2, 1, 3 go to the four bytes in that order.
static void encode_sprite(const picture& pixels, unsigned char* tile) {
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
static void encode_fix(const picture& pixels, unsigned char* tile) {
    for (int y = 0; y < FIX_SIZE; y++)
        for (int x = 0; x < FIX_SIZE; x++)
            tile[FIX_COLUMN_PAIR_OFFSET[x / 2] + y] |= (unsigned char)(pixels[y][x] << (x % 2 ? 4 : 0));
}

static int write_file(const char* path, const std::vector<unsigned char>& data) {
    if (!std::strcmp(path, "-")) return 0;
    FILE* file = std::fopen(path, "wb");
    if (!file) return fail("cannot write", path);
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size();
    ok = std::fclose(file) == 0 && ok;
    return ok ? 0 : fail("cannot write", path);
}

// --- derived tiles ---

static void add_shadow(picture& pixels, int colour) {
    int size = (int)pixels.size();
    picture drawn = pixels;
    for (int y = 0; y + 1 < size; y++)
        for (int x = 0; x + 1 < size; x++)
            if (drawn[y][x] != 0 && drawn[y + 1][x + 1] == 0) pixels[y + 1][x + 1] = colour;
}

// One character of lettering: the glyph scaled, graded and outlined, cut into
// sprite tiles column by column.
static int add_scaled_glyph(unsigned long first_tile, int scale, unsigned char code) {
    if (code >= fix_tiles.size()) return fail("no fix tile for character", std::string(1, (char)code));
    const picture& glyph = fix_tiles[code];
    int side = FIX_SIZE * scale;
    picture big = blank_picture(side);
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            if (glyph[y / scale][x / scale] == 1) big[y][x] = 1 + y / scale;
    int reach = scale / 2;
    picture outlined = big;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            if (big[y][x] != 0) continue;
            for (int dy = -reach; dy <= reach && !outlined[y][x]; dy++)
                for (int dx = -reach; dx <= reach; dx++) {
                    int sy = y + dy, sx = x + dx;
                    if (sy >= 0 && sy < side && sx >= 0 && sx < side && big[sy][sx] != 0) {
                        outlined[y][x] = OUTLINE_COLOUR;
                        break;
                    }
                }
        }
    int tiles_per_side = side / SPRITE_SIZE;
    for (int column = 0; column < tiles_per_side; column++)
        for (int row = 0; row < tiles_per_side; row++) {
            picture tile = blank_picture(SPRITE_SIZE);
            for (int y = 0; y < SPRITE_SIZE; y++)
                for (int x = 0; x < SPRITE_SIZE; x++)
                    tile[y][x] = outlined[row * SPRITE_SIZE + y][column * SPRITE_SIZE + x];
            store_tile(sprite_tiles, first_tile + column * tiles_per_side + row, tile, SPRITE_SIZE);
        }
    return 0;
}

// --- the description ---

static std::string directory_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

static int read_lines(const std::string& path, std::vector<std::string>& lines) {
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return fail("cannot read", path);
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, file)) {
        std::string line(buffer);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
        lines.push_back(line);
    }
    std::fclose(file);
    return 0;
}

// Reads the rows of a block of cells (one cell for `sprite` and `fix`, as
// many as the rows hold for the row forms) into pictures.
static int read_cells(const std::vector<std::string>& lines, size_t& i, const std::string& header, int size,
                      bool row_form, std::vector<picture>& cells) {
    size_t count = 0;
    for (int row = 0; row < size; row++) {
        if (++i >= lines.size()) return fail("tile ends early:", header);
        const std::string& text = lines[i];
        size_t cells_here = row_form ? (text.size() + 1) / (size + 1) : 1;
        bool width_ok = row_form ? text.size() == cells_here * (size + 1) - 1 : (int)text.size() == size;
        if (!width_ok || cells_here == 0) return fail("row of the wrong width:", text);
        if (row == 0) {
            count = cells_here;
            cells.assign(count, blank_picture(size));
        } else if (cells_here != count) {
            return fail("rows of a block differ in width:", text);
        }
        for (size_t cell = 0; cell < count; cell++) {
            size_t start = cell * (size + 1);
            if (cell > 0 && text[start - 1] != ' ') return fail("cells not separated by one blank:", text);
            for (int x = 0; x < size; x++) {
                int value = pixel_value(text[start + x]);
                if (value < 0) return fail("bad pixel in row:", text);
                cells[cell][row][x] = value;
            }
        }
    }
    return 0;
}

static int read_description(const std::string& path, int depth) {
    if (depth > MAX_INCLUDE_DEPTH) return fail("includes nested too deeply:", path);
    std::vector<std::string> lines;
    if (read_lines(path, lines)) return 1;
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& header = lines[i];
        if (header.empty() || header[0] == '#') continue;
        char kind[16], word[16];
        unsigned long number, other;
        int consumed = 0;
        if (std::sscanf(header.c_str(), "include %n", &consumed) == 0 && consumed > 0) {
            if (read_description(directory_of(path) + "/" + header.substr(consumed), depth + 1)) return 1;
            continue;
        }
        if (std::sscanf(header.c_str(), "%15s %lu", kind, &number) != 2 || number > MAX_TILE)
            return fail("bad block header:", header);
        if (!std::strcmp(kind, "scaled")) {
            unsigned long scale;
            if (std::sscanf(header.c_str(), "scaled %lu %lu %n", &number, &scale, &consumed) != 2 || consumed == 0 ||
                (scale != 2 && scale != 4))
                return fail("bad lettering line:", header);
            std::string text = header.substr(consumed);
            unsigned long per_character = (scale / 2) * (scale / 2);
            if (number + text.size() * per_character > MAX_TILE + 1) return fail("lettering past the last tile:", header);
            for (size_t c = 0; c < text.size(); c++)
                if (add_scaled_glyph(number + c * per_character, (int)scale, (unsigned char)text[c])) return 1;
            continue;
        }
        if (std::sscanf(header.c_str(), "sprite %lu %15s %lu", &number, word, &other) == 3) {
            if (std::strcmp(word, "mirror") || other >= sprite_tiles.size()) return fail("bad mirror line:", header);
            picture mirrored = sprite_tiles[other];
            for (std::vector<int>& row : mirrored) std::reverse(row.begin(), row.end());
            store_tile(sprite_tiles, number, mirrored, SPRITE_SIZE);
            continue;
        }
        bool sprite = !std::strcmp(kind, "sprite") || !std::strcmp(kind, "spriterow");
        bool row_form = !std::strcmp(kind, "spriterow") || !std::strcmp(kind, "fixrow");
        if (!sprite && std::strcmp(kind, "fix") && std::strcmp(kind, "fixrow")) return fail("unknown tile kind:", header);
        int shadow = 0;
        if (std::sscanf(header.c_str(), "fixrow %lu shadow %lu", &other, &number) == 2) {
            if (number == 0 || number > 15) return fail("bad shadow colour:", header);
            shadow = (int)number;
            number = other;
        }
        int size = sprite ? SPRITE_SIZE : FIX_SIZE;
        std::vector<picture> cells;
        if (read_cells(lines, i, header, size, row_form, cells)) return 1;
        if (number + cells.size() > MAX_TILE + 1) return fail("block past the last tile:", header);
        for (size_t cell = 0; cell < cells.size(); cell++) {
            if (shadow) add_shadow(cells[cell], shadow);
            store_tile(sprite ? sprite_tiles : fix_tiles, number + cell, cells[cell], size);
        }
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc != 5) return fail("usage:", "tilegen DESCRIPTION EVEN_OUT ODD_OUT FIX_OUT");
    if (read_description(argv[1], 0)) return 1;

    std::vector<unsigned char> sprite_region(sprite_tiles.size() * SPRITE_BYTES);
    for (size_t t = 0; t < sprite_tiles.size(); t++) encode_sprite(sprite_tiles[t], sprite_region.data() + t * SPRITE_BYTES);
    std::vector<unsigned char> fix_rom(fix_tiles.size() * FIX_BYTES);
    for (size_t t = 0; t < fix_tiles.size(); t++) encode_fix(fix_tiles[t], fix_rom.data() + t * FIX_BYTES);

    // The loader interleaves a pair byte by byte: even file on even bytes.
    std::vector<unsigned char> even(sprite_region.size() / 2), odd(sprite_region.size() / 2);
    for (size_t i = 0; i < even.size(); i++) {
        even[i] = sprite_region[2 * i];
        odd[i] = sprite_region[2 * i + 1];
    }
    if (write_file(argv[2], even) || write_file(argv[3], odd) || write_file(argv[4], fix_rom)) return 1;
    return 0;
}
