#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Metadata/OrvaneMetadata.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/Misc/Resources/PreloadData.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tools/DataBuilder/Builtin/BuiltinContentWriter.h"
#include "Tools/DataBuilder/Builtin/BuiltinFontWriter.h"
#include "Tools/DataBuilder/Builtin/BuiltinSkinWriter.h"
#include "Tools/DataBuilder/DataFolderWriter.h"
#include "Tools/DataBuilder/GameLiteralTable.h"
#include "Tools/DataBuilder/Lighting/QualityShadowsText.h"
#include "Tools/DataBuilder/MetadataWriter.h"
#include "Tools/DataBuilder/Scenes/StoryContentChecks.h"
#include "Tools/DataBuilder/SourceLineReader.h"
#include "managed/game/story-world/characters/SceneExitTrigger.h"

// vorel-databuilder <content folder> <data folder>: writes the player's Data folder from the
// sample game's sources.
namespace
{
struct SceneSource
{
    std::string path;
    std::string description;  // the scene's text description, relative to the content folder; may be empty
};

// A managed assembly the player loads, with its type word.
struct AssemblySource
{
    std::string file;
    int32_t type;
};

struct GameSource
{
    std::vector<SceneSource> scenes;
    std::vector<AssemblySource> assemblies;
    std::string builtinFont;  // the font file the built-in default font embeds; may be relative
    std::vector<int32_t> graphicsAPIs;  // renderer codes in the order the player tries them
    bool textureStreaming = false;      // the quality levels stream textures' mips
    float streamingBudgetMB = 0.0f;     // their memory budget; 0 keeps the levels' own
    bool hasShadows = false;            // the quality levels take the shadows line's settings
    QualityShadows shadows;
};

template<class T>
T* Produce()
{
    return static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

bool ReadAssembly(const std::string& value, std::vector<AssemblySource>& assemblies)
{
    const size_t space = value.find(' ');
    if (space == std::string::npos || space == 0)
        return false;
    char* end = nullptr;
    const long type = std::strtol(value.c_str() + space + 1, &end, 10);
    if (end == value.c_str() + space + 1 || *end != '\0')
        return false;
    assemblies.push_back({ value.substr(0, space), static_cast<int32_t>(type) });
    return true;
}

bool ReadGame(const std::string& path, GameSource& game)
{
    std::vector<SceneSource>& scenes = game.scenes;
    std::ifstream file(path);
    if (!file)
        return false;
    SourceLineReader lines(file, SourceLineReader::kCommentAtLineStart);
    std::string line;
    while (lines.Next(line))
    {
        const size_t space = line.find(' ');
        const std::string keyword = line.substr(0, space);
        const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (keyword == "scene")
            scenes.push_back({ value, {} });
        else if (keyword == "objects" && !scenes.empty() && !value.empty())
            scenes.back().description = value;
        else if (keyword == "builtinfont" && !value.empty())
            game.builtinFont = value;
        else if (keyword == "graphicsapi" && std::atoi(value.c_str()) > 0)
            game.graphicsAPIs.push_back(std::atoi(value.c_str()));
        else if (keyword == "texturestreaming" && (value.empty() || std::atof(value.c_str()) > 0.0))
        {
            game.textureStreaming = true;
            game.streamingBudgetMB = float(std::atof(value.c_str()));
        }
        else if (keyword == "shadows")
        {
            std::string cause;
            if (!ReadQualityShadows(value, game.shadows, cause))
            {
                std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), lines.LineNumber(), cause.c_str());
                return false;
            }
            game.hasShadows = true;
        }
        else if (keyword != "assembly" || !ReadAssembly(value, game.assemblies))
            return false;
    }
    return !scenes.empty();
}

bool CopyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    if (!in || !out)
        return false;
    out << in.rdbuf();
    return static_cast<bool>(out);
}

bool WriteGlobalManagers(DataFolderWriter& writer, const GameSource& game, const BuiltinContent& builtin, std::vector<Object*>& made)
{
    BuildSettings* build = Produce<BuildSettings>();
    for (const SceneSource& scene : game.scenes)
        build->scenes.push_back(core::string(scene.path.c_str()));
    for (int32_t api : game.graphicsAPIs)
        build->m_GraphicsAPIs.push_back(api);
    MonoManager* scripting = Produce<MonoManager>();
    for (const AssemblySource& assembly : game.assemblies)
    {
        scripting->m_AssemblyNames.push_back(core::string(assembly.file.c_str()));
        scripting->m_AssemblyTypes.push_back(assembly.type);
    }
    // The sample's lit objects draw on the forward path at every tier.
    GraphicsSettings* graphics = Produce<GraphicsSettings>();
    // Directional shadows are cascaded and collected in screen space at every tier.
    for (int32_t tier = 0; tier < 3; ++tier)
    {
        graphics->GetTierSettings(tier).renderingPath = 1;
        graphics->GetTierSettings(tier).useCascadedShadowMaps = 1;
    }
    graphics->SetDefaultSpriteMaterial(builtin.GetDefaultSpriteMaterial());
    // Cameras that ask for motion vectors draw them with the built-in motion-vector shader.
    graphics->GetBuiltinShaderSettings(kBuiltinShaderMotionVectors).m_Shader = PPtr<Shader>(builtin.GetShaderID("Hidden/Internal-MotionVectors"));
    // Lights draw their halos and flares with the default resources' glow shaders, and the main
    // directional light's shadows are collected in screen space with the built-in shader.
    graphics->GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader = PPtr<Shader>(builtin.GetShaderID("Hidden/Internal-Halo"));
    graphics->GetBuiltinShaderSettings(kBuiltinShaderLensFlare).m_Shader = PPtr<Shader>(builtin.GetShaderID("Hidden/Internal-Flare"));
    graphics->GetBuiltinShaderSettings(kBuiltinShaderScreenSpaceShadows).m_Shader = PPtr<Shader>(builtin.GetShaderID("Hidden/Internal-ScreenSpaceShadows"));
    // Deferred cameras light their G-buffer with the built-in deferred shader.
    graphics->GetBuiltinShaderSettings(kBuiltinShaderDeferred).m_Shader = PPtr<Shader>(builtin.GetShaderID("Hidden/Internal-DeferredShading"));
    graphics->GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections).m_Shader = PPtr<Shader>(builtin.GetShaderID("Hidden/Internal-DeferredReflections"));
    // The game's G-buffer surfaces have no specular colour, which reflections are weighed by: the
    // deferred path's reflections pass would add nothing to its frames, so it stays off.
    graphics->GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections).m_Mode = 0;
    graphics->GetBuiltinShaderSettings(kBuiltinShaderLegacyDeferred).m_Shader = PPtr<Shader>(builtin.GetShaderID("Hidden/Internal-PrePassLighting"));
    // The levels the player would make of none, streaming when the game asks.
    QualitySettings* quality = Produce<QualitySettings>();
    if (game.textureStreaming)
    {
        quality->CheckConsistency();
        for (QualitySetting& level : quality->m_QualitySettings)
        {
            level.streamingMipmapsActive = true;
            if (game.streamingBudgetMB > 0.0f)
                level.streamingMipmapsMemoryBudget = game.streamingBudgetMB;
        }
    }
    if (game.hasShadows)
        ApplyQualityShadows(game.shadows, *quality);
    // The game turns with the device: automatic rotation among all four orientations.
    PlayerSettings* player = Produce<PlayerSettings>();
    player->defaultScreenOrientation = 4;
    player->allowedAutorotateToPortrait = true;
    player->allowedAutorotateToPortraitUpsideDown = true;
    player->allowedAutorotateToLandscapeRight = true;
    player->allowedAutorotateToLandscapeLeft = true;
    TagManager* tags = Produce<TagManager>();
    tags->Reset();
    for (size_t index = 0; index < builtin.GetUserTags().size(); ++index)
        tags->RegisterDefaultTag(TagManager::kFirstUserTag + int32_t(index), core::string(builtin.GetUserTags()[index].c_str()));
    const std::pair<int32_t, Object*> managers[] = {
        { kTagManagerSlot, tags },
        { kPlayerSettingsSlot, player },
        { kInputManagerSlot, Produce<InputManager>() },
        { kMonoManagerSlot, scripting },
        { kGraphicsSettingsSlot, graphics },
        { kTimeManagerSlot, Produce<TimeManager>() },
        { kBuildSettingsSlot, build },
        { kQualitySettingsSlot, quality },
        { kRuntimeInitializeOnLoadManagerSlot, Produce<RuntimeInitializeOnLoadManager>() },
    };
    for (const auto& [slot, manager] : managers)
    {
        writer.AddGlobalManager(slot, *manager);
        made.push_back(manager);
    }
    // The managers the game's scripts rely on keep their defaults: routines wait on the delayed
    // calls, sound, physics and navigation have their managers, and the web services manager
    // sends what analytics queues.
    for (int32_t slot : { kAudioManagerSlot, kDelayedCallManagerSlot, kPhysicsManagerSlot, kNavMeshProjectSettingsSlot, kCloudWebServicesManagerSlot })
    {
        const TypeRecord* type = GetManagerTable().types[slot];
        Object* manager = type != nullptr ? Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault) : nullptr;
        if (manager == nullptr)
            continue;
        manager->Reset();
        writer.AddGlobalManager(slot, *manager);
        made.push_back(manager);
    }
    // The built-in skin's script is read at start-up, so the skin binds it whenever it is loaded.
    PreloadData* preload = Produce<PreloadData>();
    preload->m_Assets.push_back(BuiltinSkinScriptReference());
    made.push_back(preload);
    return writer.WriteGlobalGameManagers() && writer.WriteFile("globalgamemanagers.assets", { { 1, preload } });
}

// The default resources: the built-in shaders and meshes, the built-in font with its texture
// when the game names a font, and the built-in GUI skin.
bool WriteDefaultResources(DataFolderWriter& writer, const std::string& content, const std::string& fontFile, const BuiltinContent& builtin,
    std::vector<Object*>& made)
{
    std::vector<DataFolderObject> objects = builtin.GetObjects();
    InstanceID fontID = 0;
    if (!fontFile.empty())
    {
        const std::string path = fontFile[0] == '/' ? fontFile : content + "/" + fontFile;
        const BuiltinFontObjects font = MakeBuiltinFont(writer, path);
        made.insert(made.end(), font.made.begin(), font.made.end());
        if (font.objects.empty())
        {
            std::fprintf(stderr, "vorel-databuilder: cannot read the built-in font %s\n", path.c_str());
            return false;
        }
        objects.insert(objects.end(), font.objects.begin(), font.objects.end());
        fontID = font.font;
    }
    std::string error;
    const BuiltinSkinObjects skin = MakeBuiltinSkin(writer, fontID, error);
    made.insert(made.end(), skin.made.begin(), skin.made.end());
    if (skin.objects.empty())
    {
        std::fprintf(stderr, "vorel-databuilder: cannot make the built-in GUI skin: %s\n", error.c_str());
        return false;
    }
    objects.insert(objects.end(), skin.objects.begin(), skin.objects.end());
    return writer.WriteDefaultResources(objects);
}

// story receives each described scene as the content checks read it.
bool WriteScenes(DataFolderWriter& writer, const std::string& content, const std::vector<SceneSource>& scenes, const BuiltinContent& builtin,
    std::vector<Object*>& made, std::vector<StoryScene>& story)
{
    SceneTextSharedAssets earlier;
    for (size_t index = 0; index < scenes.size(); ++index)
    {
        std::vector<DataFolderObject> level;
        PreloadData* preload = Produce<PreloadData>();
        made.push_back(preload);
        std::vector<DataFolderObject> shared { { 1, preload } };
        const int32_t buildIndex = static_cast<int32_t>(index);
        std::string error;
        StoryScene scene { std::filesystem::path(scenes[index].path).stem().string(), content + "/" + scenes[index].description, {} };
        if (!scenes[index].description.empty()
            && !AddSceneText(writer, buildIndex, scene.path, builtin, level, made, error, &shared, &earlier, &scene.record, scenes[index].path))
        {
            std::fprintf(stderr, "vorel-databuilder: %s\n", error.c_str());
            return false;
        }
        if (!writer.WriteLevel(buildIndex, level) || !writer.WriteSharedAssets(buildIndex, shared))
            return false;
        story.push_back(std::move(scene));
    }
    return true;
}

// The checks of the story across the scenes, against the game's exit table and the player's
// name in the texts of the literal table; false, with each failure printed, when any fails.
bool CheckStory(const std::string& content, const std::vector<StoryScene>& story)
{
    std::vector<GameLiteralEntry> entries;
    if (!ReadGameLiteralTable(content + "/GameLiterals.txt", entries) || entries.size() <= size_t(ObjectPlayer))
    {
        std::fprintf(stderr, "vorel-databuilder: cannot read the literal table %s/GameLiterals.txt\n", content.c_str());
        return false;
    }
    StoryContentRules rules;
    rules.playerName = entries[ObjectPlayer].text;
    for (const SceneExitRow& row : SceneExitTrigger::Exits())
        rules.exits.push_back({ row.code, row.spawn, size_t(row.scene) < entries.size() ? entries[row.scene].text : std::string() });
    const std::vector<std::string> failures = CheckStoryContent(story, rules);
    for (const std::string& failure : failures)
        std::fprintf(stderr, "vorel-databuilder: %s\n", failure.c_str());
    return failures.empty();
}

// Puts the written folder in place of the old one, which goes once the new one is there.
bool ReplaceFolder(const std::string& written, const std::string& folder)
{
    std::error_code error;
    const std::string old = folder + ".old";
    std::filesystem::remove_all(old, error);
    const bool hadFolder = std::filesystem::exists(folder, error);
    if (hadFolder && (std::filesystem::rename(folder, old, error), error))
        return false;
    std::filesystem::rename(written, folder, error);
    if (error)
        return false;
    if (hadFolder)
        std::filesystem::remove_all(old, error);
    return true;
}
}

int main(int argc, const char* argv[])
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: vorel-databuilder <content folder> <data folder>\n");
        return 2;
    }
    const std::string content = argv[1];
    std::string data = argv[2];
    while (data.size() > 1 && data.back() == '/')
        data.pop_back();
    // Everything is written into a sibling folder that takes the Data folder's place only once
    // it is whole, so a refused description leaves no Data folder behind.
    const std::string staging = data + ".partial";
    std::error_code ignored;
    std::filesystem::remove_all(staging, ignored);
    if (!std::filesystem::create_directories(staging, ignored))
    {
        std::fprintf(stderr, "vorel-databuilder: cannot make %s\n", staging.c_str());
        return 1;
    }
    GameSource game;
    if (!ReadGame(content + "/SampleGame.txt", game))
    {
        std::fprintf(stderr, "vorel-databuilder: cannot read %s/SampleGame.txt\n", content.c_str());
        return 1;
    }
    const char* engineArguments[] = { argv[0] };
    // The engine starts from the boot configuration the Data folder gets, so its warning shows
    // only when there is none.
    const std::string bootConfig = content + "/boot.config";
    const bool hasBootConfig = StartEngineRuntimeWithBootConfig(1, engineArguments, bootConfig.c_str());
    if (hasBootConfig)
        std::printf("vorel-databuilder: boot config %s\n", bootConfig.c_str());
    else
        std::fprintf(stderr, "vorel-databuilder: %s cannot be read; the Data folder gets no boot.config\n", bootConfig.c_str());
    // The built-in GUI skin is a managed object, written from the game's classes.
    MonoManager::InitializeScriptingRuntime((data + "/Managed").c_str(), data.c_str(), 0, nullptr);
    PlayerInitEngineWithoutData();

    DataFolderWriter writer(staging);
    std::vector<Object*> made;
    // The game's scripts fetch their string literals as their objects are made, so the literals
    // are written first and the runtime reads them from the new folder.
    MetadataWriter metadata;
    bool written = AddGameLiterals(content + "/GameLiterals.txt", metadata) && metadata.WriteToDataFolder(staging)
        && OrvaneLoadMetadata(staging);
    written = written && (!hasBootConfig || CopyFile(bootConfig, writer.PathOf("boot.config")));
    {
        BuiltinContent builtin;
        std::string error;
        written = written && builtin.Make(content, error);
        if (!error.empty())
            std::fprintf(stderr, "vorel-databuilder: %s\n", error.c_str());
        if (written)
            writer.AddGlobalManager(kScriptMapperSlot, *builtin.GetScriptMapper());
        written = written && WriteGlobalManagers(writer, game, builtin, made);
        // The skin and the scenes' script components are made from the game's managed classes,
        // which the scripting manager loads.
        if (written && GetMonoManager() != nullptr)
            GetMonoManager()->AwakeFromLoad(kDefaultAwakeFromLoad);
        std::vector<StoryScene> story;
        written = written && WriteScenes(writer, content, game.scenes, builtin, made, story) && CheckStory(content, story)
            && WriteDefaultResources(writer, content, game.builtinFont, builtin, made);
    }
    PlayerShutdownEngineWithoutData();
    if (!written || !ReplaceFolder(staging, data))
    {
        std::filesystem::remove_all(staging, ignored);
        std::fprintf(stderr, "vorel-databuilder: writing %s failed\n", data.c_str());
        return 1;
    }
    std::printf("vorel-databuilder: wrote %s\n", data.c_str());
    return 0;
}
