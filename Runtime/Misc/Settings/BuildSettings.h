#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/SerializeDefines.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"

struct TypeRecord;

// What the player was built with: the scenes in build order (scene i is the data file
// "level<i>"), plug-ins to preload, XR devices, build tags and identity, build-wide switches,
// the data version and hashes of the build's classes and scripts. Read from the global managers
// file at start-up, then only queried.
class BuildSettings : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(BuildSettings, GlobalGameManager)
public:
    struct ClassHash
    {
        const TypeRecord* type;  // null for a stored id of -1; a placeholder for unknown classes
        Hash128 hash;
    };
    struct ScriptHash
    {
        Hash128 first;
        Hash128 second;
    };

    explicit BuildSettings(MemLabelId label);

    // Rebuilds the scene file names.
    void AwakeFromLoad(int32_t mode) override;

    // A copy of the scene path, empty for an index outside the list.
    core::string GetScenePathAt(int32_t index) const;
    // The build index of a scene named by its bare name or by its path; -1 when none matches.
    int32_t FindSceneIndex(const char* nameOrPath) const;
    // The path without its extension, and without its first folder when that is "Assets/".
    static core::string GetSceneNameForMatching(const char* path);
    const dynamic_array<core::string>& GetSceneFileNames() const { return m_SceneFileNames; }

    // The oldest data version this engine reads.
    static const char* const kOldestReadableVersion;

    // Set when the data's version is older than the oldest this engine reads. Player start-up
    // stops with exit status 1 when it is set.
    bool IsIncompatible() const { return m_Incompatible; }

    // Written with transfer version 2; a reader checks the data version.
    DECLARE_OBJECT_SERIALIZE()

    dynamic_array<core::string> scenes;             // scene paths; index = build index
    dynamic_array<core::string> preloadedPlugins;
    dynamic_array<core::string> enabledVRDevices;   // in order of preference
    dynamic_array<core::string> buildTags;
    GUID buildGUID {};
    dynamic_array<ClassHash> runtimeClassHashes;    // sorted by class, then hash
    dynamic_array<ScriptHash> scriptHashes;         // in stored order
    bool enableDynamicBatching = true;
    bool hasShadows = true;
    bool hasSoftShadows = true;
    bool hasLocalLightShadows = true;
    bool isDebugBuild = true;
    bool isWsaHolographicRemotingEnabled = false;
    bool usesOnMouseEvents = true;
    bool hasClusterRendering = false;
    core::string m_AuthToken;  // kept and written back as stored; never logged or shown
    core::string m_Version;    // engine version of the data
    dynamic_array<int32_t> m_GraphicsAPIs;  // in order of preference

protected:
    ~BuildSettings() override = default;

private:
    void CheckVersion();
    void SortClassHashes();

    dynamic_array<core::string> m_SceneFileNames;  // "level<i>" for scene i; not stored
    bool m_Incompatible = false;
};

// Null before the global managers are loaded.
BuildSettings* GetBuildSettings();

// True when path lies in the folder prefix: compared ignoring ASCII case, where a "/" in the
// path matches any prefix character; one trailing "/" of either is ignored.
bool IsPathInFolder(const char* path, const char* prefix);

void RegisterBuildSettingsType();
