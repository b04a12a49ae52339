// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "mkdata/wrp_writer.h"

namespace {

// Reads a little-endian unsigned 32-bit value that starts at byte `at`. Nothing checks bounds, so
// at + 3 must lie inside the buffer.
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// Joins two little-endian bytes and narrows the result to 16 bits, so bytes 0xFF 0xFF read back as
// -1, matching the signed height and slot fields.
int16_t I16(const std::vector<uint8_t>& b, size_t at) { return int16_t(b[at] | b[at + 1] << 8); }
// Copies the four little-endian bytes into a float's bit pattern with memcpy, so float fields
// compare bit for bit with what was written.
float F32(const std::vector<uint8_t>& b, size_t at) {
    const uint32_t bits = U32At(b, at);
    float v;
    memcpy(&v, &bits, 4);
    return v;
}
// Reads a fixed-size name field. strnlen stops at the first zero byte or at `size`, so a field
// filled right to its end still reads back.
std::string Text(const std::vector<uint8_t>& b, size_t at, size_t size) {
    const char* p = reinterpret_cast<const char*>(&b[at]);
    return std::string(p, strnlen(p, size));
}

// Every height 0..MaxHeight comes back from the smallest file value that gives it.
TEST(WrpWriter, HeightsRoundTripThroughTheSmallestFileValue) {
    // For each height h, v is the value the writer stores. It must decode back to h, and v - 1
    // must decode lower, which shows v is the smallest value that reaches h.
    for (int32_t h = 0; h <= wrp::MaxHeight; ++h) {
        const int16_t v = wrp::FileHeightValue(h);
        ASSERT_EQ(wrp::HeightFromFileValue(v), h) << h;
        if (v > 0) {
            ASSERT_LT(wrp::HeightFromFileValue(int16_t(v - 1)), h) << h;
        }
    }
    EXPECT_EQ(wrp::FileHeightValue(45), 1000);  // 1000 * 0.045 = 45; 999 gives 44
    // 23 is the smallest value that reaches height 1, so 22 and below still decode to 0.
    EXPECT_EQ(wrp::FileHeightValue(1), 23);
    // Negative file values decode to height 0 rather than to a negative height.
    EXPECT_EQ(wrp::HeightFromFileValue(-200), 0);
}

// Builds a world with content in every section: two texture names with an empty slot between them,
// a raised vertex, the top vertex at MaxHeight, one textured cell, two shapes, and two nets, the
// second of which has no nodes.
wrp::World TinyWorld() {
    wrp::World w;
    w.textureNames[0] = "data\\water1.pac";
    w.textureNames[5] = "data\\grass1.pac";
    w.Height(1, 2) = 45;
    w.Height(127, 127) = wrp::MaxHeight;
    w.Texture(3, 4) = 5;
    w.shapes.push_back({10.5f, 0.25f, 20.75f, 90.0f, "data3d\\oak.p3d"});
    w.shapes.push_back({1.0f, 0.0f, 2.0f, -45.0f, "data3d\\church.p3d"});
    wrp::Net road;
    road.name = "data\\road1.pac";
    road.roadType = 1;
    road.slopeWidth1 = 0.4f;
    road.slopeWidth0 = 0.25f;
    road.slopeHeight1 = 1.5f;
    road.textureScale = 2.0f;
    wrp::NetNode a, b;
    // reserved[0] gets a distinct bit pattern so the layout test can see the reserved words copied
    // at node offset 24.
    a.x = 3, a.z = 4, a.outerWidth = 0.4f, a.width = 0.25f, a.height = 0.5f, a.v = 0, a.reserved[0] = 0xDEADBEEF;
    b = a;
    b.x = 4.5f;
    road.nodes = {a, b};
    wrp::Net empty;
    empty.name = "data\\track1.pac";
    empty.roadType = 2;
    w.nets = {road, empty};
    return w;
}

// Offsets follow the layout: a 12-byte header (a 4-byte tag and two 32-bit sizes of 128), then
// 128·128 heights of 2 bytes ending at 12 + 32768 = 32780, then the same number of 16-bit texture
// slots ending at 65548, then 256 names of 32 bytes each.
TEST(WrpWriter, LaysOutEverySectionAtItsOffset) {
    std::vector<uint8_t> b;
    ASSERT_TRUE(wrp::EncodeWorld(TinyWorld(), b));
    EXPECT_EQ(Text(b, 0, 4), "1XQK");
    EXPECT_EQ(U32At(b, 4), 128u);
    EXPECT_EQ(U32At(b, 8), 128u);
    EXPECT_EQ(I16(b, 12 + 2 * (1 * 128 + 2)), 1000);
    EXPECT_EQ(I16(b, 12 + 2 * (127 * 128 + 127)), wrp::FileHeightValue(wrp::MaxHeight));
    EXPECT_EQ(I16(b, 32780 + 2 * (3 * 128 + 4)), 5);
    EXPECT_EQ(I16(b, 32780 + 2 * (3 * 128 + 5)), 0);
    const size_t names = 65548;
    EXPECT_EQ(Text(b, names, 32), "data\\water1.pac");
    EXPECT_EQ(Text(b, names + 5 * 32, 32), "data\\grass1.pac");
    EXPECT_EQ(b[names + 32], 0);
    // Shape records take 64 bytes each: four floats, then a 48-byte name. A third record with an
    // empty name closes the list, so the nets start 3·64 bytes later.
    const size_t shapes = names + 256 * 32;
    EXPECT_EQ(F32(b, shapes + 0), 10.5f);
    EXPECT_EQ(F32(b, shapes + 4), 0.25f);
    EXPECT_EQ(F32(b, shapes + 8), 20.75f);
    EXPECT_EQ(F32(b, shapes + 12), 90.0f);
    EXPECT_EQ(Text(b, shapes + 16, 48), "data3d\\oak.p3d");
    EXPECT_EQ(Text(b, shapes + 64 + 16, 48), "data3d\\church.p3d");
    EXPECT_EQ(b[shapes + 128 + 16], 0);  // the ending record
    const size_t net = shapes + 3 * 64;
    // A net header takes 64 bytes: a 44-byte name, a 32-bit road type and four floats. The 32-byte
    // node records follow, so node b starts at node + 32.
    EXPECT_EQ(Text(b, net, 44), "data\\road1.pac");
    EXPECT_EQ(U32At(b, net + 44), 1u);
    EXPECT_EQ(F32(b, net + 48), 0.4f);  // slopeWidth1 comes first
    EXPECT_EQ(F32(b, net + 52), 0.25f);
    EXPECT_EQ(F32(b, net + 56), 1.5f);
    EXPECT_EQ(F32(b, net + 60), 2.0f);
    const size_t node = net + 64;
    EXPECT_EQ(F32(b, node + 0), 3.0f);
    EXPECT_EQ(F32(b, node + 4), 4.0f);
    EXPECT_EQ(F32(b, node + 8), 0.4f);
    EXPECT_EQ(F32(b, node + 12), 0.25f);
    EXPECT_EQ(F32(b, node + 16), 0.5f);
    EXPECT_EQ(U32At(b, node + 24), 0xDEADBEEFu);
    EXPECT_EQ(F32(b, node + 32), 4.5f);
    const size_t end = node + 64;
    // After the two nodes, a 32-byte terminator record with these six leading floats closes the
    // net.
    const float terminator[6] = {0, 0, -1, -1, -1, 0};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(F32(b, end + size_t(4 * k)), terminator[k]) << k;
    // The node-less net needs only its 64-byte header and the terminator, which makes 96 bytes. A
    // 64-byte end record named EndOfNets then closes the file and sets its total size.
    const size_t second = end + 32;
    EXPECT_EQ(Text(b, second, 44), "data\\track1.pac");
    EXPECT_EQ(F32(b, second + 64 + 12), -1.0f);  // no nodes: the terminator follows at once
    EXPECT_EQ(Text(b, second + 96, 44), "EndOfNets");
    EXPECT_EQ(b.size(), second + 96 + 64);
}

// Worlds the program could not read back unchanged are refused.
TEST(WrpWriter, RefusesWhatWouldNotReadBack) {
    // Each case spoils one field of the otherwise valid TinyWorld, so each refusal can be tied to
    // that field alone.
    const struct {
        const char* what;
        void (*spoil)(wrp::World&);
    } cases[] = {
        {"height above the file range", [](wrp::World& w) { w.Height(0, 0) = wrp::MaxHeight + 1; }},
        {"negative height", [](wrp::World& w) { w.Height(0, 0) = -1; }},
        {"cell on an empty slot", [](wrp::World& w) { w.Texture(0, 0) = 7; }},
        {"texture name without room for its end", [](wrp::World& w) { w.textureNames[5] = std::string(32, 'a'); }},
        {"shape name too long", [](wrp::World& w) { w.shapes[0].name = std::string(48, 'a'); }},
        {"empty shape name", [](wrp::World& w) { w.shapes[0].name.clear(); }},
        {"net named like the end record", [](wrp::World& w) { w.nets[0].name = "EndOfNets"; }},
        {"net name too long", [](wrp::World& w) { w.nets[0].name = std::string(44, 'a'); }},
        {"negative node width", [](wrp::World& w) { w.nets[0].nodes[1].width = -0.5f; }},
        {"zero slopeHeight1", [](wrp::World& w) { w.nets[0].slopeHeight1 = 0; }},
    };
    // A refusal must leave the output buffer empty and fill the error text. Names that exactly
    // fill their field (32, 48 or 44 chars) are refused because no terminator would fit.
    for (const auto& c : cases) {
        wrp::World w = TinyWorld();
        c.spoil(w);
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(wrp::EncodeWorld(w, bytes, &error)) << c.what;
        EXPECT_TRUE(bytes.empty()) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

}  // namespace
