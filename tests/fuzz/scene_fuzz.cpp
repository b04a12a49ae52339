// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmark scenes (".prtl" files, read by ostrel-replay): the reader; a scene it accepts is
// whole (every triangle names a texture it has, every texture holds its texels) and encodes
// to bytes that read back the same.
#include <cstdlib>
#include <vector>

#include "engine/prtl_scene.h"
#include "fuzz_support.h"

namespace {
bool Whole(const PrtlScene& scene) {
    if (scene.width <= 0 || scene.height <= 0) return false;
    for (const PrtlTexture& texture : scene.textures)
        if (texture.texels.size() != size_t(texture.width) * size_t(texture.height)) return false;
    for (const PrtlTriangle& triangle : scene.triangles)
        if (triangle.texture >= scene.textures.size()) return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PrtlScene scene;
    std::string error;
    if (!ReadPrtl(WriteScratchFile("scene.prtl", data, size), scene, error)) return 0;
    if (!Whole(scene)) abort();
    const std::vector<uint8_t> encoded = EncodePrtl(scene);
    PrtlScene again;
    if (!ReadPrtl(WriteScratchFile("again.prtl", encoded.data(), encoded.size()), again, error) ||
        EncodePrtl(again) != encoded)
        abort();
    return 0;
}
