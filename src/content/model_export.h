// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shapes of the program back to a modeller's format: OBJ with its material file and PNG
// textures, in the axes and turning sense model files use (right-handed, y up).
#include <string>

class Shape;

namespace content {

// Writes `objPath`, the material file beside it ("<name>.mtl") and a PNG of each face
// texture ("<name>-<texture>.png"). The textures are read by their names in the shape,
// relative to the working folder (the data folder). The problem in words, or "".
std::string ExportModel(const Shape& shape, const std::string& objPath);

}  // namespace content
