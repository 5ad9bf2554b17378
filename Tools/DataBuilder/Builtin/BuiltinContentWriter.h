#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Tools/DataBuilder/Scenes/SceneTextWriter.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"

class ScriptMapper;

// What the data builder adds to the default resources besides the font: the built-in shaders of
// Content/Shaders, the built-in meshes and the spot lights' default cookie, with the shader registry of "globalgamemanagers" that
// finds the shaders by name. The objects live as long as this.
class BuiltinContent
{
public:
    BuiltinContent();
    ~BuiltinContent();
    BuiltinContent(const BuiltinContent&) = delete;
    BuiltinContent& operator=(const BuiltinContent&) = delete;

    // Reads "Shaders/BuiltinShaders.txt" of the content folder; false, with error set, when it
    // cannot.
    bool Make(const std::string& contentFolder, std::string& error);

    // The objects of "vorel default resources".
    const std::vector<DataFolderObject>& GetObjects() const { return m_Objects; }
    // The global manager that maps shader names to the shaders; null before Make.
    ScriptMapper* GetScriptMapper() const { return m_ScriptMapper; }
    // What scene descriptions refer to: shaders by name, meshes by resource name.
    const SceneTextReferences& GetReferences() const { return m_References; }
    // The material new sprite renderers take, "Sprites-Default" with the "Sprites/Default" shader;
    // 0 when the shader list has no such shader.
    InstanceID GetDefaultSpriteMaterial() const { return m_DefaultSpriteMaterial; }
    // The instance id of the built-in shader of that name; 0 when the shader list has none.
    InstanceID GetShaderID(const std::string& name) const;
    // The texts of the game's tag literals ("GameLiterals.txt" of the content folder, when it has
    // one) in tag id order from 20000.
    const std::vector<std::string>& GetUserTags() const { return m_UserTags; }

private:
    void MakeDefaultSpriteMaterial();
    void MakeSpotCookie();

    BuiltinShaderSet m_Shaders;
    std::vector<DataFolderObject> m_Objects;
    std::vector<Object*> m_Made;
    ScriptMapper* m_ScriptMapper = nullptr;
    SceneTextReferences m_References;
    InstanceID m_DefaultSpriteMaterial = 0;
    std::vector<std::string> m_UserTags;
};

// Adds the objects of a scene description to the object list of the level of buildIndex, bound to
// the writer's path of that level; made receives the new objects. Its clips, mixers and prefabs go
// to shared, bound to the level's shared-assets file, when given (else to the level, which takes no
// prefab); their samples are written beside them. earlier, when given, holds what the earlier
// scenes keep in their shared assets, which the description may refer to, and receives what this
// one keeps there. record, when given, receives what the description names. scenePath, when given,
// is the scene's path in the build, beside which its real-time GI data goes.
bool AddSceneText(const DataFolderWriter& writer, int32_t buildIndex, const std::string& descriptionPath, const BuiltinContent& builtin,
    std::vector<DataFolderObject>& level, std::vector<Object*>& made, std::string& error, std::vector<DataFolderObject>* shared = nullptr,
    SceneTextSharedAssets* earlier = nullptr, SceneTextRecord* record = nullptr, const std::string& scenePath = std::string());
