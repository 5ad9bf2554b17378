/*
 * Replaces four PlayerPrefs bindings with functions that note the call in one shared list and pass
 * it on to the store. InstallPreferenceCallJournal fills the store pointers, so it has to run
 * before the journalling functions can be called.
 */
#include "Runtime/Testing/Managed/PreferenceCallJournal.h"

#include <cstdint>

#include "Platform/ManagedRuntime/OrvaneObject.h"

namespace
{
std::vector<std::string> s_Journal;

std::string Text(OrvaneString* text)
{
    // A null key is noted as empty text, while the store still receives the null.
    return text != nullptr ? OrvaneStringToUTF8(text) : std::string();
}

// The store's own bindings.
bool (*s_StoreSetInt)(OrvaneString*, int32_t) = nullptr;
int32_t (*s_StoreGetInt)(OrvaneString*, int32_t) = nullptr;
bool (*s_StoreHasKey)(OrvaneString*) = nullptr;
void (*s_StoreSave)() = nullptr;

bool JournalSetInt(OrvaneString* key, int32_t value)
{
    // Noted before the store is called, so the entry stands even if the store refuses the value.
    s_Journal.push_back("set " + Text(key) + " " + std::to_string(value));
    return s_StoreSetInt(key, value);
}
int32_t JournalGetInt(OrvaneString* key, int32_t defaultValue)
{
    s_Journal.push_back("get " + Text(key));
    return s_StoreGetInt(key, defaultValue);
}
bool JournalHasKey(OrvaneString* key)
{
    s_Journal.push_back("has " + Text(key));
    return s_StoreHasKey(key);
}
void JournalSave()
{
    s_Journal.push_back("save");
    s_StoreSave();
}
}

void InstallPreferenceCallJournal()
{
    static bool s_Installed = false;
    if (s_Installed)
        return;
    // A second round would resolve the journalling functions as the store's own, and they would
    // then call themselves without end.
    s_Installed = true;
    InterceptInternalCall("VorelEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)", s_StoreSetInt, &JournalSetInt);
    InterceptInternalCall("VorelEngine.PlayerPrefs::GetInt(System.String,System.Int32)", s_StoreGetInt, &JournalGetInt);
    InterceptInternalCall("VorelEngine.PlayerPrefs::HasKey(System.String)", s_StoreHasKey, &JournalHasKey);
    InterceptInternalCall("VorelEngine.PlayerPrefs::Save()", s_StoreSave, &JournalSave);
}

std::vector<std::string>& PreferenceCallJournal()
{
    return s_Journal;
}
