#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Tools/DataBuilder/DataFolderWriter.h"

class Material;
struct ColorRGBAf;

// Turns a scene described as text (see Content/Scenes/Sample.txt) into the objects of its level
// file: game objects with their transforms, cameras, lights, mesh filters and mesh renderers, and
// the materials they use (kept in the level, so that it refers to no file but the default
// resources). Shaders and meshes are named as the default resources hold them. Besides the lines
// the sample describes,
//   sprite NAME MATERIAL [KEY VALUES]...        color R G B A, mode simple|sliced|tiled, size W H
// draws a white sprite of one unit with a quarter-unit border, kept in the level.
struct SceneTextReferences
{
    std::map<std::string, int64_t> shaders;  // shader name to its local id in the default resources
    const char* defaultResourcesPath = nullptr;  // the path the default resources are bound to
};

struct SceneTextFile
{
    std::string levelPath;    // the path the objects are bound to: the one the level is written to
    int64_t firstID = 1000;   // local ids are handed out from this on
};

struct SceneTextObjects
{
    std::vector<DataFolderObject> level;
    std::vector<Object*> made;  // the caller destroys them once the file is written, last made first
};

// Sets a material's colour and saves it with the material: the shaders the builder refers to are
// only references, so they declare no property the material would otherwise save the value under.
void SetStoredColor(Material& material, const char* name, const ColorRGBAf& value);

// False, with error set to the file and line, on a line it cannot read or a name it cannot
// resolve (an unknown shader, mesh or material).
bool ReadSceneText(const std::string& path, const SceneTextReferences& references, const SceneTextFile& file, SceneTextObjects& objects, std::string& error);
