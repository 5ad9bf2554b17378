#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/Scenes/SceneTextRecord.h"

class Material;
struct ColorRGBAf;

// Turns a scene described as text (see Content/Scenes/Sample.txt) into the objects of its level
// file: game objects with their transforms, cameras, lights, mesh filters and mesh renderers, and
// the materials they use (kept in the level, so that it refers to no file but the default
// resources). Shaders and meshes are named as the default resources hold them. Besides the lines
// the sample describes,
//   sprite NAME MATERIAL [KEY VALUES]...        color R G B A, mode simple|sliced|tiled, size W H
// draws a white sprite of one unit with a quarter-unit border, kept in the level. A light line
// takes spot as well as directional and point, and spotangle DEGREES, shadows hard|soft and
// strength S (of its shadows) besides color, intensity and range. Every object
// line also takes
//   parent NAME          under an object named earlier
//   inactive             stored inactive
//   tag NAME             a tag literal of the game (TagTappableA) or a built-in tag (MainCamera)
//   layer N              0 to 31
// and these lines add to the object of the line before them:
//   box [center X Y Z] [size X Y Z] [trigger]
//   sphere [center X Y Z] [radius R] [trigger]
//   rigidbody [mass M] [kinematic] [nogravity]
//   agent [radius R] [height H] [speed S]     a navigation agent, 0.4 by 1.8 unless told
//   audio [loop] [volume V] [awake]           an audio source
//   component CLASS [FIELD VALUE]...          a script component (see ScriptComponentWriter.h);
//                                             disabled, or enabled 0, stores it switched off
//   animator [actor]                          an animator, to which story code sends its parameters;
//                                             with actor it plays the figures' shared controller
//                                             (see ActorControllerWriter.h) on the child Body
//   canvas overlay|world [order N]
//   canvasgroup [alpha A]
// Assets, which "@NAME" names in an audio line or a component field:
//   clip NAME SECONDS HZ                      a generated tone (16-bit mono, 22,050 Hz)
//   mixer NAME MASTER [GROUP]... [exposed PARAMETER GROUP]... [snapshot NAME]...
//                                             groups under the master; a parameter is a group's volume
// and the audio line takes clip @CLIP and group @GROUP as well.
// A material's line gives its "_Color" and then any float properties, or textures as @TEXTURE:
//   material NAME SHADER R G B A [PROPERTY VALUE|@TEXTURE]...
// A texture the player streams (kept in the level, its mips in the level's ".resS" file), each mip
// level one flat colour, the last colour for the levels past the list:
//   texture NAME SIZE R G B [R G B]...        SIZE a power of two, colours 0 to 255
// The sky that cameras clearing with the skybox (their default) draw, a material described before:
//   skybox MATERIAL
// and its flat ambient colour, after any skybox line:
//   ambient R G B
// A camera line's "clear skybox|color|depth|nothing" says what the camera clears its view to; a
// skybox camera of a scene without a sky clears to its background colour.
// The level's navigation mesh covers the top faces of the box colliders of the objects of a name:
//   navmesh NAME
// A prefab is a hierarchy kept in the shared assets instead of the level, which story code copies
// into the scene; "@NAME" refers to its root (or the root's component of the field's class):
//   prefab NAME                               object, empty, ui, camera and light lines, the lines
//   end                                       that add to them, and materials; the first object is the root
// Inside a block, parents and references name the block's own objects, "@NAME" names what the shared
// assets may refer to (the block materials, clips, mixers, prefabs before it), and references are
// resolved at end. Any "@NAME" may also name a clip, mixer object or prefab of one earlier scene's
// shared assets when the scene has none of the name.
// A UI element is a game object with a rect transform:
//   ui NAME [anchors MINX MINY MAXX MAXY] [pivot X Y] [size W H] [at X Y] [object keys]...
// at is the anchored position; a position puts the pivot there instead (a world-space box).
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

// Unlinks the parents and children among the objects, then destroys them, last made first.
void DestroySceneTextObjects(std::vector<Object*>& made);

// Sets a material's colour and saves it with the material: the shaders the builder refers to are
// only references, so they declare no property the material would otherwise save the value under.
void SetStoredColor(Material& material, const char* name, const ColorRGBAf& value);

// False, with error set to "file:line: cause", on a line it cannot read or a name it cannot
// resolve: an unknown line, shader, mesh, material, tag, class, field, object or prefab, a value of
// the wrong kind, a reference to a name that several objects or several earlier files carry, a
// prefab block inside another or without its end, or an asset name given twice.
bool ReadSceneText(const std::string& path, const SceneTextReferences& references, const SceneTextFile& file, SceneTextObjects& objects, std::string& error);
