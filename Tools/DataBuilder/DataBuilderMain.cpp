#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

// vorel-databuilder <content folder> <data folder>: writes the player's Data folder from the
// sample game's sources.
namespace
{
struct SceneSource
{
    std::string path;
    std::vector<std::string> gameObjects;
};

template<class T>
T* Produce()
{
    return static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

bool ReadScenes(const std::string& path, std::vector<SceneSource>& scenes)
{
    std::ifstream file(path);
    if (!file)
        return false;
    std::string line;
    while (std::getline(file, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t space = line.find(' ');
        const std::string keyword = line.substr(0, space);
        const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (keyword == "scene")
            scenes.push_back({ value, {} });
        else if (keyword == "gameobject" && !scenes.empty())
            scenes.back().gameObjects.push_back(value);
        else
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

bool WriteGlobalManagers(DataFolderWriter& writer, const std::vector<SceneSource>& scenes, std::vector<Object*>& made)
{
    BuildSettings* build = Produce<BuildSettings>();
    for (const SceneSource& scene : scenes)
        build->scenes.push_back(core::string(scene.path.c_str()));
    const std::pair<int32_t, Object*> managers[] = {
        { kPlayerSettingsSlot, Produce<PlayerSettings>() },
        { kInputManagerSlot, Produce<InputManager>() },
        { kMonoManagerSlot, Produce<MonoManager>() },
        { kGraphicsSettingsSlot, Produce<GraphicsSettings>() },
        { kTimeManagerSlot, Produce<TimeManager>() },
        { kBuildSettingsSlot, build },
        { kQualitySettingsSlot, Produce<QualitySettings>() },
        { kRuntimeInitializeOnLoadManagerSlot, Produce<RuntimeInitializeOnLoadManager>() },
    };
    for (const auto& [slot, manager] : managers)
    {
        writer.AddGlobalManager(slot, *manager);
        made.push_back(manager);
    }
    PreloadData* preload = Produce<PreloadData>();
    made.push_back(preload);
    return writer.WriteGlobalGameManagers() && writer.WriteFile("globalgamemanagers.assets", { { 1, preload } });
}

bool WriteScenes(DataFolderWriter& writer, const std::vector<SceneSource>& scenes, std::vector<Object*>& made)
{
    for (size_t index = 0; index < scenes.size(); ++index)
    {
        std::vector<DataFolderObject> level;
        for (const std::string& name : scenes[index].gameObjects)
        {
            GameObject* gameObject = Produce<GameObject>();
            gameObject->SetName(name.c_str());
            gameObject->SetIsPersistent(false);
            level.push_back({ static_cast<int64_t>(level.size() + 1), gameObject });
            made.push_back(gameObject);
        }
        PreloadData* preload = Produce<PreloadData>();
        made.push_back(preload);
        const int32_t buildIndex = static_cast<int32_t>(index);
        if (!writer.WriteLevel(buildIndex, level) || !writer.WriteSharedAssets(buildIndex, { { 1, preload } }))
            return false;
    }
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
    const std::string data = argv[2];
    std::vector<SceneSource> scenes;
    if (!ReadScenes(content + "/SampleGame.txt", scenes))
    {
        std::fprintf(stderr, "vorel-databuilder: cannot read the scenes of %s/SampleGame.txt\n", content.c_str());
        return 1;
    }
    const char* engineArguments[] = { argv[0] };
    StartEngineRuntime(1, engineArguments);
    PlayerInitEngineWithoutData();

    DataFolderWriter writer(data);
    std::vector<Object*> made;
    bool written = CopyFile(content + "/boot.config", writer.PathOf("boot.config"));
    written = written && WriteGlobalManagers(writer, scenes, made) && WriteScenes(writer, scenes, made);
    PlayerShutdownEngineWithoutData();
    if (!written)
    {
        std::fprintf(stderr, "vorel-databuilder: writing %s failed\n", data.c_str());
        return 1;
    }
    std::printf("vorel-databuilder: wrote %s\n", data.c_str());
    return 0;
}
