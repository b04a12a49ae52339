#pragma once
// Names of the generated textures, as the program loads them. The shapes and world
// generators refer to these.

// Fixed names the program itself opens.
constexpr const char* TexDefault = "data\\default.pac";  // neutral surface
constexpr const char* TexShadow = "data\\shadowC.pac";   // blob shadow, transparent outside

// Terrain, 256 texels.
constexpr const char* TexWater = "data\\water1.pac";
constexpr const char* TexSand = "data\\sand1.pac";
constexpr const char* TexShore = "data\\shore1.pac";  // wet sand with pebbles
constexpr const char* TexGrass1 = "data\\grass1.pac";
constexpr const char* TexGrass2 = "data\\grass2.pac";
constexpr const char* TexGrass3 = "data\\grass3.pac";
constexpr const char* TexMeadow1 = "data\\meadow1.pac";
constexpr const char* TexMeadow2 = "data\\meadow2.pac";
constexpr const char* TexField1 = "data\\field1.pac";   // ploughed
constexpr const char* TexForest = "data\\forest1.pac";  // forest floor
constexpr const char* TexRock = "data\\rock1.pac";
constexpr const char* TexScree = "data\\scree1.pac";
constexpr const char* TexSnow = "data\\snow1.pac";
constexpr const char* TexSummit = "data\\summit1.pac";  // bare summit with snow patches

// Terrain, 128 texels.
constexpr const char* TexWater2 = "data\\water2.pac";
constexpr const char* TexSand2 = "data\\sand2.pac";
constexpr const char* TexGrass4 = "data\\grass4.pac";
constexpr const char* TexField2 = "data\\field2.pac";  // ripe grain
constexpr const char* TexRock2 = "data\\rock2.pac";
constexpr const char* TexForest2 = "data\\forest2.pac";

// Roads: u runs across the road (0 and 1 are the edges), v along it.
constexpr const char* TexRoad = "data\\road1.pac";    // asphalt with edge and centre lines
constexpr const char* TexTrack = "data\\track1.pac";  // gravel track with grassy verges

// Objects.
constexpr const char* TexBark = "data\\bark1.pac";
constexpr const char* TexFoliage = "data\\foliage1.pac";  // broadleaf, transparent gaps
constexpr const char* TexConifer = "data\\conifer1.pac";  // needles, transparent gaps
constexpr const char* TexWallPlaster = "data\\wall1.pac";
constexpr const char* TexWallBrick = "data\\wall2.pac";
constexpr const char* TexWallWood = "data\\wall3.pac";
constexpr const char* TexRoofTiles = "data\\roof1.pac";
constexpr const char* TexRoofSlate = "data\\roof2.pac";
constexpr const char* TexWindow = "data\\window1.pac";
constexpr const char* TexDoor = "data\\door1.pac";
constexpr const char* TexHeli = "data\\heli1.pac";       // olive paint, panels, rivets
constexpr const char* TexTank = "data\\tank1.pac";       // camouflage
constexpr const char* TexCursor1 = "data\\cursor1.pac";  // editor cursor: red and white
constexpr const char* TexCursor2 = "data\\cursor2.pac";  // editor cursor: yellow and black
constexpr const char* TexCloud = "data\\cloud1.pac";     // transparent outside the cloud

// Every generated texture, for tools that walk the set.
constexpr const char* AllTextureNames[] = {
    // clang-format off
    TexDefault, TexShadow, TexWater, TexSand, TexShore, TexGrass1, TexGrass2, TexGrass3,
    TexMeadow1, TexMeadow2, TexField1, TexForest, TexRock, TexScree, TexSnow, TexSummit,
    TexWater2, TexSand2, TexGrass4, TexField2, TexRock2, TexForest2, TexRoad, TexTrack,
    TexBark, TexFoliage, TexConifer, TexWallPlaster, TexWallBrick, TexWallWood, TexRoofTiles,
    TexRoofSlate, TexWindow, TexDoor, TexHeli, TexTank, TexCursor1, TexCursor2, TexCloud,
    // clang-format on
};
