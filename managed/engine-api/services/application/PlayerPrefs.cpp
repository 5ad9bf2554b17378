/*
 * Stores and reads integer preferences by forwarding to the engine's store. SetInt is built on
 * TrySetInt and turns its false result into a managed exception, while the other calls return the
 * engine's answer unchanged. SetInt does not call Save itself.
 */
#include "managed/engine-api/services/application/PlayerPrefs.h"

#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
bool (*s_TrySetInt)(OrvaneString*, int32_t) = nullptr;
int32_t (*s_GetInt)(OrvaneString*, int32_t) = nullptr;
bool (*s_HasKey)(OrvaneString*) = nullptr;
void (*s_Save)() = nullptr;
}

namespace VorelEngine
{
bool PlayerPrefs::TrySetInt(OrvaneString* key, int32_t value)
{
    return OrvaneInternalCall(s_TrySetInt, "VorelEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)")(key, value);
}

void PlayerPrefs::SetInt(OrvaneString* key, int32_t value)
{
    // Callers of SetInt get no result to test, so a refused write must leave by exception.
    // TrySetInt is the form for callers that want the bool.
    if (!TrySetInt(key, value))
        OrvaneRaise(OrvaneCreateException(OrvaneClassOf<PlayerPrefsException>(), "Could not store preference value"));
}

int32_t PlayerPrefs::GetInt(OrvaneString* key, int32_t defaultValue)
{
    return OrvaneInternalCall(s_GetInt, "VorelEngine.PlayerPrefs::GetInt(System.String,System.Int32)")(key, defaultValue);
}

bool PlayerPrefs::HasKey(OrvaneString* key) { return OrvaneInternalCall(s_HasKey, "VorelEngine.PlayerPrefs::HasKey(System.String)")(key); }

void PlayerPrefs::Save() { OrvaneInternalCall(s_Save, "VorelEngine.PlayerPrefs::Save()")(); }
}

// The body is empty because the exception adds no members. Deriving from System::Exception lets a
// handler for the base type catch it too.
ORVANE_CLASS(VorelEngine::PlayerPrefsException, "VorelEngine", "PlayerPrefsException", kCoreModule, System::Exception) {}
ORVANE_CLASS(VorelEngine::PlayerPrefs, "VorelEngine", "PlayerPrefs", kCoreModule, System::Object)
{
    ORVANE_METHOD("SetInt", &VorelEngine::PlayerPrefs::SetInt, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("HasKey", &VorelEngine::PlayerPrefs::HasKey, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Save", &VorelEngine::PlayerPrefs::Save, kOrvaneStatic, kOrvaneNotVirtual);
}
