// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/texture_map.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <sstream>
#include <unordered_map>

#include "content/terrain_paint.h"
#include "content/text_fields.h"
#include "landscape/landscape.h"
#include "textures/texture_bank.h"

namespace content {
namespace {

// Converts between a world's per-cell texture slots and a picture with one pixel per cell.
// SlotColours builds every slot's colour once: paint slots take ground colours, mixed for
// transitions, and the rest take spread hues, with clashes nudged apart. ExportTextures writes
// slots as palette indices with the rows flipped, plus the slot names. TextureMapSlots undoes this
// by looking up each pixel's colour. ImportTextures changes the world only after that succeeds.
constexpr int32_t G = Landscape::GridSize;
constexpr int32_t Slots = Landscape::TextureSlots;
constexpr size_t TextureNameBytes = 32;

// Hues a golden angle apart, in three brightness steps: neighbouring slots differ clearly.
uint32_t SlotColour(int32_t slot) {
    // Converts HSV to RGB. The fractional golden-ratio multiple spreads the hues over six sectors.
    // Value steps 0.95, 0.70, 0.45 with slot % 3, and saturation alternates 0.8 and 0.5 every
    // three slots. For example, slot 200 gives hue 3.64, sector 3, value 0.45 and saturation 0.8.
    const double hue = std::fmod(slot * 0.6180339887, 1.0) * 6.0;
    const double value = 0.95 - 0.25 * (slot % 3), saturation = 0.8 - 0.3 * ((slot / 3) % 2);
    const int32_t sector = int32_t(hue);
    const double f = hue - sector, p = value * (1 - saturation), q = value * (1 - saturation * f),
                 t = value * (1 - saturation * (1 - f));
    const double rgb[6][3] = {{value, t, p}, {q, value, p}, {p, value, t}, {p, q, value}, {t, p, value}, {value, p, q}};
    const auto byte = [](double v) { return uint32_t(std::lrint(v * 255)); };
    return byte(rgb[sector][0]) << 16 | byte(rgb[sector][1]) << 8 | byte(rgb[sector][2]);
}

// The painting rules' default slots look like what they hold: a texture map reads as a map.
constexpr uint32_t GroundColours[GroundCount] = {
    0x60A040,  // grass
    0x90C060,  // meadow
    0x806040,  // field
    0x306030,  // forest
    0x205020,  // conifer
    0xE0D090,  // sand
    0xA09080,  // scree
    0x808080,  // rock
    0x606060,  // cliff
    0xF0F0F0,  // snow
    0xB0A070,  // shore
    0x2060C0,  // water
};

uint32_t MixColours(uint32_t a, uint32_t b, int32_t partsOfB) {
    uint32_t mixed = 0;
    for (int32_t shift : {0, 8, 16}) {
        const uint32_t ca = a >> shift & 0xFF, cb = b >> shift & 0xFF;
        // Each channel is a quarter-weighted average, truncated; with partsOfB 2, 0x60 and 0x20
        // mix to 0x40.
        mixed |= ((ca * uint32_t(4 - partsOfB) + cb * uint32_t(partsOfB)) / 4) << shift;
    }
    return mixed;
}

// A transition's colour lies between its two kinds', by how many corners each has.
uint32_t PaintSlotColour(int16_t slot) {
    const SlotInfo info = DescribeSlot(slot);
    if (info.pair < 0) return GroundColours[size_t(info.kind)];
    const KindPair pair = TransitionPairs[info.pair];
    // The mask's set bits are the top kind's corners, so mask 3 mixes base and top half and half;
    // all base variants of a kind share that kind's colour.
    return MixColours(GroundColours[size_t(pair.base)], GroundColours[size_t(pair.top)], std::popcount(info.mask));
}

std::vector<uint32_t> MakeSlotColours() {
    std::vector<uint32_t> colours;
    for (int32_t slot = 0; slot < Slots; ++slot) {
        const uint32_t wanted = slot < PaintSlotCount ? PaintSlotColour(int16_t(slot)) : SlotColour(slot);
        uint32_t colour = wanted;
        // Variants and like transitions share a colour: keep them apart by a few levels.
        for (uint32_t step = 1; std::find(colours.begin(), colours.end(), colour) != colours.end(); ++step)
            colour = wanted ^ (step & 7) ^ ((step >> 3 & 7) << 8) ^ ((step >> 6 & 7) << 16);
        colours.push_back(colour);
    }
    return colours;
}

std::string Where(size_t pixel) {
    return "pixel (" + std::to_string(pixel % G) + ", " + std::to_string(pixel / G) + ")";
}

uint32_t PixelColour(const PngImage& image, size_t pixel) {
    if (!image.indices.empty()) {
        const uint8_t index = image.indices[pixel];
        // An index past the palette maps to 0xFFFFFFFF, which no 24-bit slot colour equals, so the
        // pixel is reported as no slot's colour.
        return index < image.palette.size() ? image.palette[index] : 0xFFFFFFFFu;
    }
    const int32_t x = int32_t(pixel % size_t(image.width)), y = int32_t(pixel / size_t(image.width));
    // Samples are scaled to 0..255 by the image's largest sample, truncating; pictures with fewer
    // than three channels read as grey from the first.
    const auto channel = [&](int32_t c) { return uint32_t(image.Sample(x, y, c) * 255 / image.MaxSample()); };
    if (image.channels < 3) return channel(0) * 0x010101u;
    return channel(0) << 16 | channel(1) << 8 | channel(2);
}

}  // namespace

const std::vector<uint32_t>& SlotColours() {
    // Built on first use and kept for later calls, including the per-slot calls in
    // TextureMapSlots.
    static const std::vector<uint32_t> colours = MakeSlotColours();
    return colours;
}

std::string SlotNamesText(const Landscape& land) {
    std::string text;
    for (int32_t slot = 0; slot < Slots; ++slot)
        if (land.textures[slot]) text += std::to_string(slot) + "=" + land.textures[slot]->Name() + "\n";
    return text;
}

bool ParseSlotNames(const std::string& text, std::vector<std::string>& names) {
    names.assign(Slots, "");
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Blank lines are skipped, and a later line for the same slot replaces an earlier one.
        if (Trimmed(line).empty()) continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) return false;
        const std::string number = Trimmed(line.substr(0, equals)), name = Trimmed(line.substr(equals + 1));
        // Allowing at most three digits keeps std::stoi from overflowing; the slot count is
        // checked next.
        if (number.empty() || number.size() > 3 || number.find_first_not_of("0123456789") != std::string::npos) return false;
        const int32_t slot = std::stoi(number);
        if (slot >= Slots || name.empty() || name.size() >= TextureNameBytes) return false;
        names[size_t(slot)] = name;
    }
    return true;
}

bool ExportTextures(const Landscape& land, const std::string& path, std::string& problem) {
    std::vector<uint8_t> indices(size_t(G * G));
    for (int32_t z = 0; z < G; ++z)
        for (int32_t x = 0; x < G; ++x) {
            const int16_t slot = land.textureIndex[z * G + x];
            // Checked before the uint8_t cast below, since an out-of-range slot would otherwise
            // wrap into another index.
            if (slot < 0 || slot >= Slots)
                return problem = "cell (" + std::to_string(x) + ", " + std::to_string(z) + ") has texture index " +
                                 std::to_string(slot) + ", outside the slot table",
                       false;
            // Row G - 1 - z puts the largest z first, so north is at the top of the picture.
            indices[size_t((G - 1 - z) * G + x)] = uint8_t(slot);
        }
    return WritePngIndexed(path, G, G, indices, SlotColours(), {{SlotNamesKeyword, SlotNamesText(land)}}, problem);
}

bool TextureMapSlots(const PngImage& image, const std::vector<std::string>& worldSlotNames,
                     std::vector<int16_t>& cellSlots, std::vector<std::string>& slotNames, std::string& problem) {
    if (image.width != G || image.height != G)
        return problem = "a texture map is 128 x 128 pixels, this one " + std::to_string(image.width) + " x " +
                         std::to_string(image.height),
               false;
    const bool indexed = !image.indices.empty();
    if (indexed ? image.indices.size() != size_t(G * G)
                : image.channels < 1 || image.samples.size() != size_t(G * G) * size_t(image.channels))
        return problem = "the picture has no pixels", false;
    // Names start as the world's, and only non-empty entries of the picture's list replace them;
    // slotNames is written even when a later check fails.
    slotNames = worldSlotNames;
    slotNames.resize(Slots);
    if (const std::string* text = image.Text(SlotNamesKeyword)) {
        std::vector<std::string> named;
        if (!ParseSlotNames(*text, named)) return problem = "the picture's slot list is damaged", false;
        for (int32_t slot = 0; slot < Slots; ++slot)
            if (!named[size_t(slot)].empty()) slotNames[size_t(slot)] = named[size_t(slot)];
    }
    std::unordered_map<uint32_t, int16_t> slotOfColour;
    for (int32_t slot = 0; slot < Slots; ++slot) slotOfColour[SlotColours()[size_t(slot)]] = int16_t(slot);
    std::vector<int16_t> slots(size_t(G * G));
    for (size_t pixel = 0; pixel < slots.size(); ++pixel) {
        const auto found = slotOfColour.find(PixelColour(image, pixel));
        if (found == slotOfColour.end()) return problem = Where(pixel) + " has a colour that is no slot's", false;
        // A slot whose colour matches but has no name in the world or the picture cannot be drawn.
        if (slotNames[size_t(found->second)].empty())
            return problem = Where(pixel) + " uses slot " + std::to_string(found->second) + ", which has no texture",
                   false;
        // Picture row y becomes z = G - 1 - y, undoing the flip in ExportTextures.
        slots[size_t((G - 1 - int32_t(pixel / G)) * G + int32_t(pixel % G))] = found->second;
    }
    cellSlots = std::move(slots);
    return true;
}

bool ImportTextures(Landscape& land, const PngImage& image, std::string& problem) {
    std::vector<std::string> worldNames(Slots);
    for (int32_t slot = 0; slot < Slots; ++slot)
        if (land.textures[slot]) worldNames[size_t(slot)] = land.textures[slot]->Name();
    std::vector<int16_t> cellSlots;
    std::vector<std::string> slotNames;
    if (!TextureMapSlots(image, worldNames, cellSlots, slotNames, problem)) return false;
    // Only slots whose name differs from the world's go through SetTexture.
    for (int32_t slot = 0; slot < Slots; ++slot)
        if (slotNames[size_t(slot)] != worldNames[size_t(slot)]) land.SetTexture(slot, slotNames[size_t(slot)].c_str());
    // cellSlots holds G * G entries, copied into textureIndex in z-major order.
    std::copy(cellSlots.begin(), cellSlots.end(), land.textureIndex);
    return true;
}

}  // namespace content
