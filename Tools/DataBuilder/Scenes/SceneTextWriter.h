#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/Scenes/SceneTextRecord.h"

class Material;
struct ColorRGBAf;

// The scene-text lines that ReadSceneText reads are described in Content/Scenes/README.md.

struct SceneTextReferences
{
    std::map<std::string, int64_t> shaders;  // shader name to its local id in the default resources
    const char* defaultResourcesPath = nullptr;  // the path the default resources are bound to
    std::map<std::string, int32_t> tags;     // tag literal or built-in tag name to its tag id
};

// Built-in tags by name and the game's tag literals (entries named "Tag...", in table order) at
// ids from 20000; userTags receives the literals' texts in id order, as the tag manager keeps them.
void AddSceneTextTags(const std::string& literalTablePath, SceneTextReferences& references, std::vector<std::string>& userTags);

// What scenes keep in their shared-assets files by name (clips, mixer objects, prefabs), with the
// file that holds each, as the player opens it.
struct SceneTextSharedAssets
{
    struct Entry
    {
        Object* object;
        std::string file;
    };
    std::multimap<std::string, Entry> byName;
};

struct SceneTextFile
{
    std::string levelPath;    // the path the objects are bound to: the one the level is written to
    int64_t firstID = 1000;   // local ids are handed out from this on; script components' scripts take those below
    std::string resourceName; // the file the level's clips read their samples from, as the player opens it
    std::string streamedName; // the file the level's textures stream their mips from, as the player opens it
    std::string sharedAssetsPath;  // where clips, mixers and prefabs go, from local id 2 on; the level itself when empty
    const SceneTextSharedAssets* earlier = nullptr;  // the earlier scenes' shared assets; may be null
    std::string giFolder;     // where the scene's real-time GI data files go; empty: the scene has none
};

struct SceneTextObjects
{
    std::vector<DataFolderObject> level;
    std::vector<Object*> made;  // destroyed with DestroySceneTextObjects once the file is written
    std::vector<uint8_t> resource;  // the bytes of the resource file, empty without clips
    std::vector<uint8_t> streamed;  // the bytes of the streamed-data file, empty without textures
    std::vector<DataFolderObject> shared;  // the objects of the shared-assets file
    std::vector<std::pair<std::string, Object*>> sharedByName;  // its clips, mixer objects and prefabs
    SceneTextRecord record;  // the objects and script components as the description names them
};

// Destroys the objects as the engine destroys objects, last made first: the game objects with
// their components and children, then the rest.
void DestroySceneTextObjects(std::vector<Object*>& made);

// Sets a material's colour and saves it with the material: the shaders the builder refers to are
// only references, so they declare no property the material would otherwise save the value under.
void SetStoredColor(Material& material, const char* name, const ColorRGBAf& value);

// False, with error set to "file:line: cause", on a line it cannot read or a name it cannot
// resolve: an unknown line, shader, mesh, material, tag, class, field, object or prefab, a value of
// the wrong kind, a reference to a name that several objects or several earlier files carry, a
// prefab block inside another or without its end, or an asset name given twice.
bool ReadSceneText(const std::string& path, const SceneTextReferences& references, const SceneTextFile& file, SceneTextObjects& objects, std::string& error);
