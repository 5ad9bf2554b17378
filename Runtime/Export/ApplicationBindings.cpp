/*
 * Implements the native side of several small script classes that report on the application,
 * preferences, device and color space. Each function is a thin adapter: it converts script strings
 * to engine strings, calls the engine, and converts the answer back. No state is kept here; it
 * lives in the player settings, the preferences and the system queries behind the calls.
 * RegisterApplicationBindings ties each function to its managed name, and scripts reach the
 * functions through that table.
 */
#include "Runtime/Export/ApplicationBindings.h"

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/System/Preferences.h"
#include "Runtime/Core/StringHashCrc32.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/Marshalling/ScriptingStrings.h"
#include "Runtime/Scripting/Objects/ScriptingObjectOperations.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
// The world always plays in the player.
bool Application_get_isPlaying() { return true; }

// The platform goes to the script as a plain integer, so its values must agree with the managed
// enum.
int32_t Application_get_platform() { return GetRuntimePlatform(); }

ScriptingStringPtr Application_get_vorelVersion()
{
    // A missing version reaches the script as null, unlike the cloud project id, which falls back
    // to an empty string.
    const char* version = Application_Bindings::GetVorelVersion();
    return version != nullptr ? CreateScriptingString(version) : nullptr;
}

// Empty before the player settings are loaded.
ScriptingStringPtr Application_get_cloudProjectId()
{
    const PlayerSettings* settings = GetPlayerSettings();
    if (settings == nullptr)
        return CreateScriptingString("");
    // Bound by reference to the settings' own string; size() gives the length, so no terminator
    // has to be searched for.
    const core::string& id = settings->GetCloudProjectId();
    return CreateScriptingStringWithLength(id.c_str(), static_cast<uint32_t>(id.size()));
}

void Application_OpenURL(ScriptingStringPtr url) { OpenURL(ScriptingStringToEngineString(url)); }

// The result of PrefsSetInt goes back to the script, which is how it learns that a value was not
// stored. No PrefsSync is made here; PlayerPrefs_Save is the call for that.
bool PlayerPrefs_TrySetInt(ScriptingStringPtr key, int32_t value) { return PrefsSetInt(ScriptingStringToEngineString(key), value); }

// The default is handed on to PrefsGetInt, so a script that must tell a stored value equal to the
// default from a missing key has to ask PlayerPrefs_HasKey.
int32_t PlayerPrefs_GetInt(ScriptingStringPtr key, int32_t defaultValue)
{
    return PrefsGetInt(ScriptingStringToEngineString(key), defaultValue);
}

bool PlayerPrefs_HasKey(ScriptingStringPtr key) { return PrefsHasKey(ScriptingStringToEngineString(key)); }

// Syncs the preferences as a whole; there is no key to choose and no result to report.
void PlayerPrefs_Save() { PrefsSync(); }

int32_t SystemInfo_GetOperatingSystemFamily() { return systeminfo::GetOperatingSystemFamily(); }

ScriptingStringPtr SystemInfo_GetDeviceUniqueIdentifier()
{
    // Held in a local so that the characters stay alive until the script string is made from them.
    const core::string identifier = systeminfo::GetDeviceUniqueIdentifier();
    // An empty identifier becomes null, so a script must test for null and not for an empty
    // string.
    if (identifier.empty())
        return nullptr;
    return CreateScriptingStringWithLength(identifier.c_str(), static_cast<uint32_t>(identifier.size()));
}

// Both integers pass through unchanged; their meaning is settled in ScriptingGraphicsCaps.
bool SystemInfo_IsFormatSupported(int32_t format, int32_t usage) { return ScriptingGraphicsCaps::IsFormatSupported(format, usage); }

// 0, gamma, until the player settings are loaded.
int32_t QualitySettings_get_activeColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettings();
    // Read from the settings on each call, so a script that asked before they were loaded gets the
    // real value when it asks again.
    return settings != nullptr ? static_cast<int32_t>(settings->GetColorSpace()) : 0;
}

// Property names of scripts are the CRC-32 of their text.
void PropertyNameUtils_PropertyNameFromString_Injected(ScriptingStringPtr name, int32_t* id)
{
    *id = static_cast<int32_t>(StringHashCrc32(name));
}

// No player connection exists: never connected, and every other call does nothing.
bool PlayerConnectionInternal_IsConnected() { return false; }
// These empty functions are still registered below, so the managed declarations have a native
// target to call.
void PlayerConnectionInternal_Initialize() {}
void PlayerConnectionInternal_RegisterInternal(ScriptingStringPtr) {}
void PlayerConnectionInternal_UnregisterInternal(ScriptingStringPtr) {}
// The payload is dropped without an error, so the script gets no sign that nothing was sent.
void PlayerConnectionInternal_SendMessage(ScriptingStringPtr, ScriptingArrayPtr, int32_t) {}
void PlayerConnectionInternal_PollInternal() {}
void PlayerConnectionInternal_DisconnectAll() {}
}

// Each name must match the managed namespace, class and method exactly, since the text is the link
// between the two sides. Renaming a C++ function here is harmless, but changing a string breaks
// the link.
void RegisterApplicationBindings()
{
    // The cast to const void* drops the signature, so the compiler cannot notice a parameter list
    // that differs from the managed declaration.
    RegisterInternalCall("VorelEngine.Application::get_isPlaying", reinterpret_cast<const void*>(&Application_get_isPlaying));
    RegisterInternalCall("VorelEngine.Application::get_platform", reinterpret_cast<const void*>(&Application_get_platform));
    RegisterInternalCall("VorelEngine.Application::get_vorelVersion", reinterpret_cast<const void*>(&Application_get_vorelVersion));
    RegisterInternalCall("VorelEngine.Application::get_cloudProjectId", reinterpret_cast<const void*>(&Application_get_cloudProjectId));
    RegisterInternalCall("VorelEngine.Application::OpenURL", reinterpret_cast<const void*>(&Application_OpenURL));
    RegisterInternalCall("VorelEngine.PlayerPrefs::TrySetInt", reinterpret_cast<const void*>(&PlayerPrefs_TrySetInt));
    RegisterInternalCall("VorelEngine.PlayerPrefs::GetInt", reinterpret_cast<const void*>(&PlayerPrefs_GetInt));
    RegisterInternalCall("VorelEngine.PlayerPrefs::HasKey", reinterpret_cast<const void*>(&PlayerPrefs_HasKey));
    RegisterInternalCall("VorelEngine.PlayerPrefs::Save", reinterpret_cast<const void*>(&PlayerPrefs_Save));
    RegisterInternalCall("VorelEngine.SystemInfo::GetOperatingSystemFamily", reinterpret_cast<const void*>(&SystemInfo_GetOperatingSystemFamily));
    RegisterInternalCall("VorelEngine.SystemInfo::GetDeviceUniqueIdentifier", reinterpret_cast<const void*>(&SystemInfo_GetDeviceUniqueIdentifier));
    RegisterInternalCall("VorelEngine.SystemInfo::IsFormatSupported", reinterpret_cast<const void*>(&SystemInfo_IsFormatSupported));
    RegisterInternalCall("VorelEngine.QualitySettings::get_activeColorSpace", reinterpret_cast<const void*>(&QualitySettings_get_activeColorSpace));
    // The _Injected form has no return value; the id comes back through the pointer in the last
    // parameter.
    RegisterInternalCall("VorelEngine.PropertyNameUtils::PropertyNameFromString_Injected",
        reinterpret_cast<const void*>(&PropertyNameUtils_PropertyNameFromString_Injected));
    RegisterInternalCall("VorelEngine.PlayerConnectionInternal::IsConnected", reinterpret_cast<const void*>(&PlayerConnectionInternal_IsConnected));
    RegisterInternalCall("VorelEngine.PlayerConnectionInternal::Initialize", reinterpret_cast<const void*>(&PlayerConnectionInternal_Initialize));
    RegisterInternalCall("VorelEngine.PlayerConnectionInternal::RegisterInternal", reinterpret_cast<const void*>(&PlayerConnectionInternal_RegisterInternal));
    RegisterInternalCall("VorelEngine.PlayerConnectionInternal::UnregisterInternal", reinterpret_cast<const void*>(&PlayerConnectionInternal_UnregisterInternal));
    RegisterInternalCall("VorelEngine.PlayerConnectionInternal::SendMessage", reinterpret_cast<const void*>(&PlayerConnectionInternal_SendMessage));
    RegisterInternalCall("VorelEngine.PlayerConnectionInternal::PollInternal", reinterpret_cast<const void*>(&PlayerConnectionInternal_PollInternal));
    RegisterInternalCall("VorelEngine.PlayerConnectionInternal::DisconnectAll", reinterpret_cast<const void*>(&PlayerConnectionInternal_DisconnectAll));
}
