#pragma once
// Textures the default shapes use, by role.
namespace tex {
constexpr const char* HeliSkin = "data\\heli.pac";
constexpr const char* Glass = "data\\glass.pac";
constexpr const char* Rotor = "data\\rotor.pac";
constexpr const char* TankSkin = "data\\tank.pac";
constexpr const char* Track = "data\\track.pac";
constexpr const char* Marker = "data\\marker.pac";
constexpr const char* Cloud = "data\\cloud.pac";
constexpr const char* Bark = "data\\bark.pac";
constexpr const char* BirchBark = "data\\birchbark.pac";
constexpr const char* Needles = "data\\needles.pac";
constexpr const char* Leaves = "data\\leaves.pac";
constexpr const char* BirchLeaves = "data\\birchleaves.pac";
constexpr const char* BushLeaves = "data\\bush.pac";
constexpr const char* Rock = "data\\rock.pac";
constexpr const char* Plaster = "data\\plaster.pac";
constexpr const char* Brick = "data\\brick.pac";
constexpr const char* BarnWood = "data\\barnwood.pac";
constexpr const char* Wood = "data\\wood.pac";
constexpr const char* Window = "data\\window.pac";
constexpr const char* RoofTiles = "data\\rooftiles.pac";
constexpr const char* RoofSlate = "data\\roofslate.pac";
constexpr const char* RoofCopper = "data\\copper.pac";
constexpr const char* Metal = "data\\metal.pac";
constexpr const char* Stone = "data\\stone.pac";
}  // namespace tex
