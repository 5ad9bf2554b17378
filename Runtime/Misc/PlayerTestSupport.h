/*
 * Covers both sides of a child-process test. The parent calls WriteStartupDataFolder and passes
 * the folder's path as the test-data-folder argument; the child reads it with DataFolderArgument
 * and starts the player over it. StartPlayerWithScripting needs a folder written with scripting
 * on. A failed ASSERT in these void helpers only returns from the helper, so a caller that depends
 * on the result has to check HasFatalFailure itself.
 */
#pragma once

// Helpers of the player tests that run a started player in a child test process.

#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Platform/iOS/System/DeviceLog.h"
#include "Platform/iOS/System/Sandbox.h"
#include "Platform/iOS/Foundation/UserDefaults.h"
#include "PlatformDependent/iPhonePlayer/System/Preferences.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/ModuleRegistry.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Misc/EngineRuntime.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoop/PlayerPause.h"
#include "Runtime/Misc/Resources/PreloadData.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/ScopedCurrentDirectory.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Argv.h"
#include "Tools/DataBuilder/DataFolderWriter.h"

inline std::string DataFolderArgument()
{
    // Looks up the name without the leading dash that the parent puts on the command line.
    return GetCommandLineArgumentValue("test-data-folder").c_str();
}

// A Data folder with the managers the first stage needs and the assets file of the graphics
// stage, written by the parent process; with scripting, the script manager starts the managed
// runtime too.
inline void WriteStartupDataFolder(const TemporaryFolder& folder, bool withScripting = false)
{
    DataFolderWriter writer(folder.Path());
    // Each slot number does two jobs: it picks the manager's type from the manager table and tells
    // the writer which slot the object belongs to.
    std::vector<int32_t> slots = { kPlayerSettingsSlot, kInputManagerSlot, kBuildSettingsSlot, kGraphicsSettingsSlot, kQualitySettingsSlot,
        kRuntimeInitializeOnLoadManagerSlot };
    if (withScripting)
        slots.push_back(kMonoManagerSlot);
    std::vector<Object*> managers;
    for (int32_t slot : slots)
    {
        const TypeRecord* type = GetManagerTable().types[slot];
        ASSERT_NE(type, nullptr) << slot;
        Object* manager = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
        if (slot == kMonoManagerSlot)
        {
            MonoManager& scripting = *static_cast<MonoManager*>(manager);
            for (const char* assembly : { "VorelEngine.dll", "VorelEngine.CoreModule.dll" })
            {
                // The two lists run in parallel: entry i of the types belongs to entry i of the
                // names, so both grow together.
                scripting.m_AssemblyNames.push_back(core::string(assembly));
                scripting.m_AssemblyTypes.push_back(2);
            }
        }
        // Kept so that the objects can be destroyed at the end, once both files are written.
        managers.push_back(manager);
        writer.AddGlobalManager(slot, *manager);
    }
    EXPECT_TRUE(writer.WriteGlobalGameManagers());
    Object* preload = Object::Produce(&PreloadData::s_TypeRecord, &PreloadData::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
    // The file holds a single object, an empty preload list with id 1.
    EXPECT_TRUE(writer.WriteFile("globalgamemanagers.assets", { { 1, preload } }));
    managers.push_back(preload);
    for (Object* object : managers)
        Object::DestroySingleObject(object);
}

// A child's player over the Data folder: scripting, both start-up stages on the null device and
// the first scene.
inline void StartPlayerWithScripting(const std::string& folder)
{
    // The scripting runtime comes up before the first stage, and the graphics device is created
    // between the two stages, so that the second one finds it. The same folder serves for both
    // path arguments of each call.
    ASSERT_TRUE(MonoManager::InitializeScriptingRuntime(folder.c_str(), folder.c_str(), 0, nullptr));
    ASSERT_TRUE(PlayerInitEngineNoGraphics(folder.c_str(), folder.c_str()));
    InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice));
    ASSERT_TRUE(PlayerInitEngineGraphics());
    EXPECT_EQ(PlayerLoadFirstScene(false), nullptr);
}
