// Packs our own assembled programs and generated data into ROM files of the
// layout the loaders expect. Used by the build only.
//
//   romtool words IN OUT SIZE      pad IN to SIZE with 0xFF, store as little-endian words
//   romtool pad IN OUT SIZE        pad IN to SIZE with 0xFF
//   romtool fill OUT SIZE BYTE     SIZE copies of BYTE
//   romtool halt OUT SIZE          a Z80 program that only halts (DI; HALT), padded
//   romtool zoom OUT               a line/zoom table for vertical shrinking
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static int fail(const char* message, const char* detail) {
    std::fprintf(stderr, "romtool: %s %s\n", message, detail);
    return 1;
}

static bool read_file(const char* path, std::vector<unsigned char>& data) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    unsigned char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.insert(data.end(), buffer, buffer + got);
    std::fclose(file);
    return true;
}

static int write_file(const char* path, const std::vector<unsigned char>& data) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return fail("cannot write", path);
    // An empty vector may hold no buffer at all, and fwrite wants one.
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size();
    ok = std::fclose(file) == 0 && ok;
    return ok ? 0 : fail("cannot write", path);
}

static int pad_to(std::vector<unsigned char>& data, size_t size, const char* name) {
    if (data.size() > size) return fail("too large for its ROM:", name);
    data.resize(size, 0xFF);
    return 0;
}

// Line/zoom table: entry v * 256 + u gives, for vertical shrink v (the sprite
// half is v + 1 lines high) and line u of that half, the source line as
// tile slot (high nibble) and pixel row (low nibble).
static std::vector<unsigned char> make_zoom_table() {
    std::vector<unsigned char> table(65536);
    for (int v = 0; v < 256; v++) {
        for (int u = 0; u < 256; u++) {
            int source_line = u * 256 / (v + 1);
            table[v * 256 + u] = (unsigned char)(source_line > 255 ? 255 : source_line);
        }
    }
    return table;
}

int main(int argc, char** argv) {
    if (argc < 3) return fail("usage:", "words|pad|fill|halt|zoom ...");
    const char* command = argv[1];
    std::vector<unsigned char> data;
    if (!std::strcmp(command, "words") || !std::strcmp(command, "pad")) {
        if (argc != 5) return fail("usage:", "words|pad IN OUT SIZE");
        if (!read_file(argv[2], data)) return fail("cannot read", argv[2]);
        if (pad_to(data, std::strtoul(argv[4], nullptr, 0), argv[2])) return 1;
        if (!std::strcmp(command, "words"))
            for (size_t i = 0; i + 1 < data.size(); i += 2) std::swap(data[i], data[i + 1]);
        return write_file(argv[3], data);
    }
    if (!std::strcmp(command, "fill")) {
        if (argc != 5) return fail("usage:", "fill OUT SIZE BYTE");
        data.assign(std::strtoul(argv[3], nullptr, 0), (unsigned char)std::strtoul(argv[4], nullptr, 0));
        return write_file(argv[2], data);
    }
    if (!std::strcmp(command, "halt")) {
        if (argc != 4) return fail("usage:", "halt OUT SIZE");
        data = {0xF3, 0x76};  // DI; HALT
        if (pad_to(data, std::strtoul(argv[3], nullptr, 0), "halt")) return 1;
        return write_file(argv[2], data);
    }
    if (!std::strcmp(command, "zoom")) return write_file(argv[2], make_zoom_table());
    return fail("unknown command", command);
}
