// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A world's cell textures as an indexed picture and back, so that the texture map can be
// painted in an image editor: one pixel per cell, north (+z) up, the pixel's palette entry
// is the cell's texture slot, each slot has a colour of its own, and a text chunk lists the
// slot names ("<slot>=<name>" lines).
#include <cstdint>
#include <string>
#include <vector>

#include "content/png_image.h"

class Landscape;

namespace content {

constexpr const char* SlotNamesKeyword = "Ostrel Texture Slots";

// The colour (0xRRGGBB) that stands for each of the 256 slots: all different.
const std::vector<uint32_t>& SlotColours();

std::string SlotNamesText(const Landscape& land);
// The names of a slot list text: false when a line is not "<slot>=<name>" with a slot
// 0..255 and a name of 1 to 31 characters.
bool ParseSlotNames(const std::string& text, std::vector<std::string>& names);

bool ExportTextures(const Landscape& land, const std::string& path, std::string& problem);

// The cell slots of a picture (indexed or colour, any pixel in a slot's colour), rows north
// first; a picture's slot list may rename slots. False with a problem naming the first
// pixel whose colour is no slot's, or that uses a slot without a texture.
bool TextureMapSlots(const PngImage& image, const std::vector<std::string>& worldSlotNames,
                     std::vector<int16_t>& cellSlots, std::vector<std::string>& slotNames, std::string& problem);

// Sets a loaded world's cell textures (and slot names) from a picture; the world is
// unchanged on failure.
bool ImportTextures(Landscape& land, const PngImage& image, std::string& problem);

}  // namespace content
