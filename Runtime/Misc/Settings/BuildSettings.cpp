/*
 * Stores and loads the build settings and answers scene lookups from them. Transfer moves the
 * fields in a fixed order, judges the data version as soon as it is read, and passes the two hash
 * lists through temporary pair types that mirror their stored form. AwakeFromLoad then derives the
 * scene file names from the scene list, so it has to run after the list is read. FindSceneIndex
 * compares a name with the scene paths in up to two forms, using the path helpers defined here.
 */
#include "Runtime/Misc/Settings/BuildSettings.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Core/EngineVersion.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Paths/PathNameUtility.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/SerializedData/TransferMap.h"
#include "Runtime/SerializedData/TransferTypeID.h"
#include "Runtime/Strings/StringUtility.h"

TypeRecord BuildSettings::s_TypeRecord {};

const char* const BuildSettings::kOldestReadableVersion = "5.0.0a1";

namespace
{
// One entry of runtimeClassHashes as stored: the class goes by its persistent id, since a
// TypeRecord pointer has no meaning outside the running process. An id of -1 stands for a null
// type.
struct StoredClassHash
{
    // 4 bytes for the id and 16 for the hash, 20 in all; this has to change together with
    // Transfer.
    enum : uint64_t { kStoredSize = 4 + 16 };

    int32_t typeID = -1;
    Hash128 hash {};

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferTypeID(transfer, typeID, "first");
        transfer.Transfer(hash, "second");
    }
};

struct StoredScriptHash
{
    enum : uint64_t { kStoredSize = 16 + 16 };

    Hash128 first {};
    Hash128 second {};

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};

// Orders by the address of the type record, then by the two halves of the hash. The order of
// classes therefore holds within one run and says nothing about their ids. Equal entries compare
// false both ways, as std::sort requires.
bool ClassHashLess(const BuildSettings::ClassHash& a, const BuildSettings::ClassHash& b)
{
    if (a.type != b.type)
        return a.type < b.type;
    if (a.hash.hashData.u64[0] != b.hash.hashData.u64[0])
        return a.hash.hashData.u64[0] < b.hash.hashData.u64[0];
    return a.hash.hashData.u64[1] < b.hash.hashData.u64[1];
}

bool EqualIgnoringCase(const core::string& a, const char* b, size_t bLength)
{
    // The lengths must agree first: StrNICmp looks at bLength characters at most, so "Intro2"
    // would otherwise match "Intro".
    return a.size() == bLength && StrNICmp(a.c_str(), b, bLength) == 0;
}

char ToLowerASCII(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
}

// The initial version "1.6.0" (5 is its length) is older than kOldestReadableVersion. If a read
// leaves it in place, CheckVersion marks the settings incompatible; until a read happens the flag
// stays false.
BuildSettings::BuildSettings(MemLabelId label)
    : GlobalGameManager(label)
    , scenes(label)
    , preloadedPlugins(label)
    , enabledVRDevices(label)
    , buildTags(label)
    , runtimeClassHashes(label)
    , scriptHashes(label)
    , m_AuthToken(label)
    , m_Version("1.6.0", 5, label)
    , m_GraphicsAPIs(kMemDynamicArray)
    , m_SceneFileNames(label)
{
}

void BuildSettings::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // Emptied first, so that a second awake does not append the names again. They depend on the
    // index alone: three scenes give level0, level1 and level2.
    m_SceneFileNames.clear_dealloc();
    m_SceneFileNames.reserve(scenes.size());
    for (size_t i = 0; i < scenes.size(); ++i)
        m_SceneFileNames.push_back(FormatString("level%d", static_cast<int>(i)));
}

core::string BuildSettings::GetScenePathAt(int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= scenes.size())
        return core::string(kMemString);
    return scenes[index];
}

// With the scene "Assets/Levels/Intro.unity", the names "intro", "Levels/Intro" and the full path
// all find it. A name without a slash is compared with extensionless file names only, so
// "Intro.unity" gives -1. Among scenes that match equally the lowest index wins.
int32_t BuildSettings::FindSceneIndex(const char* nameOrPath) const
{
    if (nameOrPath == nullptr)
        return -1;
    const size_t length = std::strlen(nameOrPath);
    if (std::strchr(nameOrPath, '/') == nullptr)
    {
        for (size_t i = 0; i < scenes.size(); ++i)
        {
            if (EqualIgnoringCase(RemovePathExtension(GetLastPathComponent(scenes[i])), nameOrPath, length))
                return static_cast<int32_t>(i);
        }
        return -1;
    }
    // Full paths are tried over the whole list before shortened ones, so an exact match at a high
    // index beats a shortened match at a lower one.
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        if (EqualIgnoringCase(scenes[i], nameOrPath, length))
            return static_cast<int32_t>(i);
    }
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        if (EqualIgnoringCase(GetSceneNameForMatching(scenes[i].c_str()), nameOrPath, length))
            return static_cast<int32_t>(i);
    }
    return -1;
}

// "Assets/Levels/Intro.unity" becomes "Levels/Intro", while a path under another first folder
// loses just its extension.
core::string BuildSettings::GetSceneNameForMatching(const char* path)
{
    core::string name = RemovePathExtension(core::string(path));
    if (IsPathInFolder(name.c_str(), "Assets/"))
        return GetPathAfterFirstSlash(name);
    return name;
}

// For "Assets/Levels" and "Assets/", the prefix shrinks to 6 characters, these match, and the "/"
// at path[6] confirms the folder boundary. "AssetsOld/a" fails there, as its path[6] is "O".
bool IsPathInFolder(const char* path, const char* prefix)
{
    size_t pathLength = std::strlen(path);
    size_t prefixLength = std::strlen(prefix);
    if (prefixLength > 0 && prefix[prefixLength - 1] == '/')
        --prefixLength;
    if (pathLength > 0 && path[pathLength - 1] == '/')
        --pathLength;
    // Keeps the loop below within the path.
    if (pathLength < prefixLength)
        return false;
    // An empty prefix, or "/" alone, contains every path. Returning here also keeps
    // prefix[prefixLength - 1] below from indexing before the string.
    if (prefixLength == 0)
        return true;
    for (size_t i = 0; i < prefixLength; ++i)
    {
        if (path[i] != '/' && ToLowerASCII(path[i]) != ToLowerASCII(prefix[i]))
            return false;
    }
    if (pathLength == prefixLength)
        return true;
    // The second test serves a prefix that still ends in "/" after one was dropped, such as "a//":
    // the boundary then lies inside the prefix itself.
    return path[prefixLength] == '/' || prefix[prefixLength - 1] == '/';
}

void BuildSettings::CheckVersion()
{
    EngineVersion oldest;
    oldest.Parse(kOldestReadableVersion);
    EngineVersion stored;
    const bool parsed = stored.Parse(m_Version.c_str()) != nullptr;
    // A version that does not parse counts as incompatible and is never compared. The flag is
    // assigned anew on each read; an error is logged, but the transfer carries on.
    m_Incompatible = !parsed || EngineVersion::IsOlder(stored, oldest);
    if (m_Incompatible)
        LogFormatted(kLogModeError, 0, __LINE__, "Incompatible build settings.");
}

void BuildSettings::SortClassHashes()
{
    std::sort(runtimeClassHashes.begin(), runtimeClassHashes.end(), ClassHashLess);
}

// The order of the calls and the Align after each group define the data layout, so a field moved
// here changes what a plain read expects.
template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // No object references.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;

    for (auto [list, name] : { std::pair { &scenes, "scenes" }, std::pair { &preloadedPlugins, "preloadedPlugins" },
             std::pair { &enabledVRDevices, "enabledVRDevices" }, std::pair { &buildTags, "buildTags" } })
    {
        // A plain read replaces a list whole; a converting read keeps one that is not stored.
        if constexpr (TransferFunction::IsReading() && !TransferFunction::IsConvertingRead())
            list->clear_dealloc();
        transfer.Transfer(*list, name);
        transfer.Align();
    }

    transfer.Transfer(buildGUID, "buildGUID");

    // These eight flags are stored in this order, which differs from their declaration in the
    // class, and share one Align at the end.
    transfer.Transfer(hasShadows, "hasShadows");
    transfer.Transfer(isWsaHolographicRemotingEnabled, "isWsaHolographicRemotingEnabled");
    transfer.Transfer(hasSoftShadows, "hasSoftShadows");
    transfer.Transfer(hasLocalLightShadows, "hasLocalLightShadows");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(hasClusterRendering, "hasClusterRendering");
    transfer.Align();

    transfer.Transfer(m_Version, "m_Version");
    transfer.Align();
    transfer.Transfer(m_AuthToken, "m_AuthToken");
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
        CheckVersion();

    // The temporary list is filled when reading too, so a transfer that leaves it untouched hands
    // the present hashes back below.
    dynamic_array<StoredClassHash> classHashes(kMemTempAlloc);
    classHashes.resize_initialized(runtimeClassHashes.size());
    for (size_t i = 0; i < runtimeClassHashes.size(); ++i)
    {
        classHashes[i].typeID = runtimeClassHashes[i].type != nullptr ? runtimeClassHashes[i].type->persistentTypeID : -1;
        classHashes[i].hash = runtimeClassHashes[i].hash;
    }
    TransferMap(transfer, classHashes, "runtimeClassHashes");
    if constexpr (TransferFunction::IsReading())
    {
        // Uninitialized growth is enough, because the loop assigns both members of every element.
        runtimeClassHashes.resize_uninitialized(classHashes.size());
        for (size_t i = 0; i < classHashes.size(); ++i)
        {
            const int32_t id = classHashes[i].typeID;
            runtimeClassHashes[i].type = id == -1 ? nullptr : FindTypeByPersistentIDOrPlaceholder(id);
            runtimeClassHashes[i].hash = classHashes[i].hash;
        }
        // Sorting waits until ids have become pointers, since the comparison uses the pointers;
        // the stored order cannot serve.
        SortClassHashes();
    }

    // The same detour for the script hashes, but without a sort: they keep the order of the data.
    dynamic_array<StoredScriptHash> storedScriptHashes(kMemTempAlloc);
    storedScriptHashes.resize_initialized(scriptHashes.size());
    for (size_t i = 0; i < scriptHashes.size(); ++i)
    {
        storedScriptHashes[i].first = scriptHashes[i].first;
        storedScriptHashes[i].second = scriptHashes[i].second;
    }
    TransferMap(transfer, storedScriptHashes, "scriptHashes");
    if constexpr (TransferFunction::IsReading())
    {
        scriptHashes.resize_uninitialized(storedScriptHashes.size());
        for (size_t i = 0; i < storedScriptHashes.size(); ++i)
            scriptHashes[i] = { storedScriptHashes[i].first, storedScriptHashes[i].second };
    }

    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

BuildSettings* GetBuildSettings()
{
    // The cast is unchecked, so this slot must hold a BuildSettings or null; null passes through,
    // and callers have to test for it.
    return static_cast<BuildSettings*>(GetManagerFromContext(kBuildSettingsSlot));
}

void RegisterBuildSettingsType()
{
    RegisterObjectClass<BuildSettings>({ "BuildSettings", "", "Core", 141, kConcreteClass });
}
