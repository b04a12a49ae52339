#pragma once
// Builds world files byte by byte, damaged ones included, and a scratch working directory
// holding the few shape and texture files a world names.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

struct WrpBytes {
    std::vector<uint8_t> bytes;

    WrpBytes& U8(int v) {
        bytes.push_back(uint8_t(v));
        return *this;
    }
    WrpBytes& I16(int v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
    WrpBytes& U32(uint32_t v) { return I16(int(v & 0xFFFF)).I16(int(v >> 16)); }
    WrpBytes& I32(int32_t v) { return U32(uint32_t(v)); }
    WrpBytes& F32(float f) {
        uint32_t bits;
        memcpy(&bits, &f, 4);
        return U32(bits);
    }
    // `size` bytes: the text, then zeros. A text of `size` characters has no terminator.
    WrpBytes& Name(const std::string& text, size_t size) {
        for (size_t i = 0; i < size; ++i) U8(i < text.size() ? text[i] : 0);
        return *this;
    }

    // Magic, size and the two grids, from the file height value and texture index of
    // vertex (z, x).
    WrpBytes& Grid(const std::function<int(int z, int x)>& fileHeight,
                   const std::function<int(int z, int x)>& textureIndex,
                   const char* magic = "1XQK", int width = 128, int height = 128) {
        for (int i = 0; i < 4; ++i) U8(magic[i]);
        I32(width).I32(height);
        for (int z = 0; z < 128; ++z)
            for (int x = 0; x < 128; ++x) I16(fileHeight(z, x));
        for (int z = 0; z < 128; ++z)
            for (int x = 0; x < 128; ++x) I16(textureIndex(z, x));
        return *this;
    }
    WrpBytes& FlatGrid() {
        return Grid([](int, int) { return 0; }, [](int, int) { return 0; });
    }
    // The 256 texture slot names; slots not given are empty.
    WrpBytes& Textures(const std::vector<std::pair<int, std::string>>& named = {}) {
        std::vector<std::string> slots(256);
        for (const auto& [slot, name] : named) slots[size_t(slot)] = name;
        for (const std::string& name : slots) Name(name, 32);
        return *this;
    }
    WrpBytes& Placed(float gridX, float lift, float gridZ, float degrees, const std::string& name) {
        return F32(gridX).F32(lift).F32(gridZ).F32(degrees).Name(name, 48);
    }
    WrpBytes& PlacedEnd() { return Name("", 64); }
    WrpBytes& NetHeader(const std::string& name, int32_t type, float slopeWidth1,
                        float slopeWidth0, float slopeHeight1, float textureScale) {
        return Name(name, 44).I32(type).F32(slopeWidth1).F32(slopeWidth0).F32(slopeHeight1).F32(
            textureScale);
    }
    WrpBytes& Node(float x, float z, float width, float height, float outerWidth = 0,
                   float v = 0, uint32_t reserved0 = 0, uint32_t reserved1 = 0) {
        return F32(x).F32(z).F32(outerWidth).F32(width).F32(height).F32(v).U32(reserved0).U32(
            reserved1);
    }
    // What the world writer ends a node list with.
    WrpBytes& NodeEnd() { return Node(0, 0, -1, -1, -1, 0); }
    WrpBytes& EndOfNets() { return Name("EndOfNets", 64); }
    // The smallest sections after the grid: no textures, no shapes, no nets.
    WrpBytes& EmptySections() { return Textures().PlacedEnd().EndOfNets(); }

    std::string Str() const { return std::string(bytes.begin(), bytes.end()); }
    std::istringstream Stream() const {
        return std::istringstream(Str(), std::ios::in | std::ios::binary);
    }
    void WriteTo(const std::string& path) const {
        FILE* f = fopen(path.c_str(), "wb");
        if (!f) return;
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
};

inline std::string ReadFileBytes(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return {};
    std::string content;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
    fclose(f);
    return content;
}

inline bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A one-triangle shape file (short layout, default texture) of the given size.
inline void WriteTriangleShape(const std::string& path, float size = 1) {
    WrpBytes p;
    p.U8('S').U8('P').U8('3').U8('D').I32(3).I32(1).I32(1);
    p.F32(0).F32(0).F32(0).F32(size).F32(0).F32(0).F32(0).F32(size).F32(0);
    p.F32(0).F32(0).F32(1);
    p.Name("", 32).I32(3);
    for (int corner = 0; corner < 4; ++corner) p.I32(corner < 3 ? corner : 0).I32(0).F32(0).F32(0);
    p.WriteTo(path);
}

// A scratch directory with "data" and "data3d" (the four cloud shapes and a "house.p3d"),
// made once per program run: worlds name their files relative to the working directory.
inline const std::string& WorldDirectory() {
    static const std::string path = [] {
        char pattern[] = "/tmp/ostrel-worlds-XXXXXX";
        if (!mkdtemp(pattern)) return std::string(".");
        const std::string dir = pattern;
        mkdir((dir + "/data").c_str(), 0755);
        mkdir((dir + "/data3d").c_str(), 0755);
        for (const char* name : {"mrak1", "mrak2", "mrak3", "mrak4", "house"})
            WriteTriangleShape(dir + "/data3d/" + name + ".p3d", 10);
        return dir;
    }();
    return path;
}

// Works in WorldDirectory() while it lives; the other tests of the program keep theirs.
class InWorldDirectory {
public:
    InWorldDirectory() {
        char* current = getcwd(nullptr, 0);
        if (current) previous_ = current;
        free(current);
        if (chdir(WorldDirectory().c_str()) != 0) previous_.clear();
    }
    ~InWorldDirectory() {
        if (!previous_.empty() && chdir(previous_.c_str()) != 0) previous_.clear();
    }
    InWorldDirectory(const InWorldDirectory&) = delete;
    InWorldDirectory& operator=(const InWorldDirectory&) = delete;

private:
    std::string previous_;
};
