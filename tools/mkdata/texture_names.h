// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names of the generated textures, as the program loads them. The shapes and world
// generators refer to these.

// Fixed names the program itself opens.
constexpr const char* TexDefault = "data\\default.pac";  // neutral surface
constexpr const char* TexShadow = "data\\shadowC.pac";   // blob shadow, transparent outside

// From the ground set (ground_textures.h), under the painting rules' default slot names;
// some shapes wear them too.
constexpr const char* TexWater = "data\\water1.pac";
constexpr const char* TexGrass1 = "data\\grass1.pac";
constexpr const char* TexScree = "data\\scree1.pac";
constexpr const char* TexRock = "data\\rock1.pac";
constexpr const char* TexRock2 = "data\\rock2.pac";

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

// Every texture of the object set (texture_art.cpp), for tools that walk the set.
constexpr const char* AllTextureNames[] = {
    TexDefault,
    TexShadow,
    TexRoad,
    TexTrack,
    TexBark,
    TexFoliage,
    TexConifer,
    TexWallPlaster,
    TexWallBrick,
    TexWallWood,
    TexRoofTiles,
    TexRoofSlate,
    TexWindow,
    TexDoor,
    TexHeli,
    TexTank,
    TexCursor1,
    TexCursor2,
    TexCloud,
};
