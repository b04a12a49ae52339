// SPDX-License-Identifier: GPL-3.0-or-later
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

#include "byte_builder.h"
#include "core/safe_file.h"
#include "test_folder.h"

struct WrpBytes : ByteBuilder<WrpBytes> {
    // Magic, size and the two grids, from the file height value and texture index of
    // vertex (z, x).
    WrpBytes& Grid(const std::function<int(int z, int x)>& fileHeight,
                   const std::function<int(int z, int x)>& textureIndex,
                   const char* magic = "1XQK", int width = 128, int height = 128) {
        for (int i = 0; i < 4; ++i) U8(magic[i]);
        Le32(width).Le32(height);
        for (int z = 0; z < 128; ++z)
            for (int x = 0; x < 128; ++x) Le16(fileHeight(z, x));
        for (int z = 0; z < 128; ++z)
            for (int x = 0; x < 128; ++x) Le16(textureIndex(z, x));
        return *this;
    }
    WrpBytes& FlatGrid() {
        return Grid([](int, int) { return 0; }, [](int, int) { return 0; });
    }
    // The 256 texture slot names; slots not given are empty.
    WrpBytes& Textures(const std::vector<std::pair<int, std::string>>& named = {}) {
        std::vector<std::string> slots(256);
        for (const auto& [slot, name] : named) slots[size_t(slot)] = name;
        for (const std::string& name : slots) Padded(name, 32);
        return *this;
    }
    WrpBytes& Placed(float gridX, float lift, float gridZ, float degrees, const std::string& name) {
        return F32(gridX).F32(lift).F32(gridZ).F32(degrees).Padded(name, 48);
    }
    WrpBytes& PlacedEnd() { return Padded("", 64); }
    WrpBytes& NetHeader(const std::string& name, int32_t type, float slopeWidth1,
                        float slopeWidth0, float slopeHeight1, float textureScale) {
        return Padded(name, 44).Le32(type).F32(slopeWidth1).F32(slopeWidth0).F32(slopeHeight1).F32(textureScale);
    }
    WrpBytes& Node(float x, float z, float width, float height, float outerWidth = 0,
                   float v = 0, uint32_t reserved0 = 0, uint32_t reserved1 = 0) {
        return F32(x).F32(z).F32(outerWidth).F32(width).F32(height).F32(v).Le32(reserved0).Le32(reserved1);
    }
    // What the world writer ends a node list with.
    WrpBytes& NodeEnd() { return Node(0, 0, -1, -1, -1, 0); }
    WrpBytes& EndOfNets() { return Padded("EndOfNets", 64); }
    // The smallest sections after the grid: no textures, no shapes, no nets.
    WrpBytes& EmptySections() { return Textures().PlacedEnd().EndOfNets(); }

    std::istringstream Stream() const {
        return std::istringstream(Str(), std::ios::in | std::ios::binary);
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

// A one-triangle shape file (short layout, default texture) of the given size.
inline void WriteTriangleShape(const std::string& path, float size = 1) {
    WrpBytes p;
    p.U8('S').U8('P').U8('3').U8('D').Le32(3).Le32(1).Le32(1);
    p.F32(0).F32(0).F32(0).F32(size).F32(0).F32(0).F32(0).F32(size).F32(0);
    p.F32(0).F32(0).F32(1);
    p.Padded("", 32).Le32(3);
    for (int corner = 0; corner < 4; ++corner) p.Le32(corner < 3 ? corner : 0).Le32(0).F32(0).F32(0);
    p.WriteTo(path);
}

// A scratch directory with "data" and "data3d" (the four cloud shapes and a "house.p3d"),
// made once per program run: worlds name their files relative to the working directory.
inline const std::string& WorldDirectory() {
    static const TestFolder folder("ostrel-worlds");
    static const std::string path = [] {
        if (!folder.Made()) return std::string(".");
        mkdir(folder.File("data").c_str(), 0755);
        mkdir(folder.File("data3d").c_str(), 0755);
        for (const char* name : {"mrak1", "mrak2", "mrak3", "mrak4", "house"})
            WriteTriangleShape(folder.Path() + "/data3d/" + name + ".p3d", 10);
        return folder.Path();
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
