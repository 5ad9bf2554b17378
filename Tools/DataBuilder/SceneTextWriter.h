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
// draws a white sprite of one unit with a quarter-unit border, kept in the level. Every object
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
//   component CLASS [FIELD VALUE]...          a script component (see ScriptComponentWriter.h)
//   animator                                  an animator, to which story code sends its parameters
//   canvas overlay|world [order N]
//   canvasgroup [alpha A]
// Assets, which "@NAME" names in an audio line or a component field:
//   clip NAME SECONDS HZ                      a generated tone (16-bit mono, 22,050 Hz)
//   mixer NAME MASTER [GROUP]... [exposed PARAMETER GROUP]... [snapshot NAME]...
//                                             groups under the master; a parameter is a group's volume
// and the audio line takes clip @CLIP and group @GROUP as well.
// The level's navigation mesh covers the top faces of the box colliders of the objects of a name:
//   navmesh NAME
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

struct SceneTextFile
{
    std::string levelPath;    // the path the objects are bound to: the one the level is written to
    int64_t firstID = 1000;   // local ids are handed out from this on; script components' scripts take those below
    std::string resourceName; // the file the level's clips read their samples from, as the player opens it
    std::string sharedAssetsPath;  // where clips and mixers go, from local id 2 on; the level itself when empty
};

struct SceneTextObjects
{
    std::vector<DataFolderObject> level;
    std::vector<Object*> made;  // destroyed with DestroySceneTextObjects once the file is written
    std::vector<uint8_t> resource;  // the bytes of the resource file, empty without clips
    std::vector<DataFolderObject> shared;  // the objects of the shared-assets file
};

// Unlinks the parents and children among the objects, then destroys them, last made first.
void DestroySceneTextObjects(std::vector<Object*>& made);

// Sets a material's colour and saves it with the material: the shaders the builder refers to are
// only references, so they declare no property the material would otherwise save the value under.
void SetStoredColor(Material& material, const char* name, const ColorRGBAf& value);

// False, with error set to "file:line: cause", on a line it cannot read or a name it cannot
// resolve: an unknown line, shader, mesh, material, tag, class, field or object, a value of the
// wrong kind, or a reference to a name that several objects carry.
bool ReadSceneText(const std::string& path, const SceneTextReferences& references, const SceneTextFile& file, SceneTextObjects& objects, std::string& error);
