#pragma once
// The player's analytics tracking choices: fetched from the data-privacy service by a hidden
// persistent component, kept as integer preferences and applied to the analytics switches.
#include <cstdint>

#include "Platform/ManagedRuntime/ClassLibrary/Action.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/IEnumerator.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/analytics/privacy/PrivacyFlags.h"

namespace VorelEngine::Analytics
{
struct PrivacyClient : MonoBehaviour
{
    using FlagsCallback = System::Action1<bool>;
    using TextCallback = System::Action1<OrvaneString*>;

    static PrivacyClient* s_Instance;  // null until Initialize; a destroyed one counts as absent

    // Makes the hidden persistent object that carries the client, once.
    static void Initialize();
    // Without a client, logs an error and starts nothing. The callback (may be null) hears the
    // reported flag.
    static void FetchFlags(FlagsCallback* callback);
    static void FetchPageAddress(TextCallback* success, TextCallback* failure);
    void Start();

    static PrivacyFlags LoadFlags();
    static void SaveFlags(PrivacyFlags flags);
    static PrivacyUserRecord GetUserRecord();
    static OrvaneString* GetUserAgent();
    // The flags address for the record: the query's values percent-escaped, so no id can change
    // the query or the path.
    static OrvaneString* GetFlagsAddress(const PrivacyUserRecord& record);

    // The two fetches, each an enumerator that a client runs as a coroutine.
    static System::Collections::IEnumerator* FetchFlagsRoutine(FlagsCallback* callback);
    static System::Collections::IEnumerator* FetchPageRoutine(TextCallback* success, TextCallback* failure);

private:
    static bool HasInstance();
};
}
