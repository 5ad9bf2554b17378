/*
 * Fetches the player's privacy flags and the address of the privacy page over HTTP, as coroutines
 * run by one persistent component. Initialize must come first, since FetchFlags and
 * FetchPageAddress start their routines on that component and only log an error without it. The
 * flags routine applies the stored flags, requests fresh ones, then applies, saves and reports the
 * answer. The page routine posts the user record and hands the address in the answer to a
 * callback. Both share the request headers, the check for a usable answer and the failure log
 * texts or reasons.
 */
#include "managed/engine-api/analytics/privacy/PrivacyClient.h"

#include "Platform/ManagedRuntime/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/CompositeFormat.h"
#include "Platform/ManagedRuntime/ClassLibrary/Primitives.h"
#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/ClassLibrary/Text/Encoding.h"
#include "Platform/ManagedRuntime/ClassLibrary/Net/Uri.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "Platform/ManagedRuntime/Calls/OrvaneException.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/analytics/AnalyticsModule.h"
#include "managed/engine-api/analytics/privacy/PrivacyJson.h"
#include "managed/engine-api/analytics/privacy/PrivacySettings.h"
#include "managed/engine-api/networking/WWW.h"
#include "managed/engine-api/services/application/Application.h"
#include "managed/engine-api/services/logging/Debug.h"
#include "managed/engine-api/services/application/PlayerPrefs.h"

namespace
{
using namespace VorelEngine;
using namespace VorelEngine::Analytics;
using Headers = System::Collections::Generic::Dictionary<OrvaneString*, OrvaneString*>;

const char kNoClientFlagsMessage[] = "The data-privacy client is not initialized: the privacy flags cannot be fetched.";
const char kNoClientPageMessage[] = "The data-privacy client is not initialized: the privacy page cannot be opened.";
const char kFetchingMessage[] = "Fetching the privacy flags.";
// Indexed in step with the ids array in FlagsRoutine: application, user, device. An entry has room
// for 63 characters and its terminator; a longer literal does not compile.
const char kMissingFieldMessages[3][64] = {
    "The data-privacy client has no application id.",
    "The data-privacy client has no user id.",
    "The data-privacy client has no device id.",
};
const char kRequestingText[] = "Privacy request: ";
const char kFetchedText[] = "Privacy flags fetched: ";
const char kFailureFormat[] = "Privacy request to {0} failed: {1}";
const char kNoAnswerText[] = "empty answer";
const char kIPhonePlatformName[] = "IPhonePlayer";
const int32_t kIPhonePlatform = 8;
// Preference defaults, in flag order.
const int32_t kFlagDefaults[5] = { 0, 1, 1, 0, 1 };

OrvaneString* Text(const char* text) { return OrvaneNewString(text); }

OrvaneString* PlatformName(int32_t platform)
{
    // Platform 8 gives "IPhonePlayer"; another value is sent as its decimal digits, so 11 gives
    // "11".
    return platform == kIPhonePlatform ? Text(kIPhonePlatformName) : System::Number_ToString(platform);
}

Headers* UserAgentHeaders()
{
    // A new dictionary for each request, because PageRoutine adds its content type to the one it
    // receives.
    Headers* headers = Headers::New();
    headers->set_Item(Text(GetPrivacySettings().userAgentHeader), PrivacyClient::GetUserAgent());
    return headers;
}

// The request's failure text: its error, or a fixed text when it answered nothing.
OrvaneString* FailureReason(WWW* request)
{
    OrvaneString* error = request->get_error();
    return System::String_IsNullOrEmpty(error) ? Text(kNoAnswerText) : error;
}

// Both conditions count: a request without an error but with an empty body is treated as failed,
// and FailureReason then supplies "empty answer" because there is no error text.
bool Answered(WWW* request) { return System::String_IsNullOrEmpty(request->get_error()) && !System::String_IsNullOrEmpty(request->get_text()); }

void LogFailure(WWW* request, OrvaneString* reason)
{
    Debug::LogWarning(System::String_Format2(Text(kFailureFormat), request->get_url(), reason));
}

// The exception's text, or null when the body raised nothing.
template<class Body>
OrvaneString* Attempt(Body body)
{
    // Turns a managed exception into text so that a routine can go on to its own failure path.
    // Wrapped objects that are not a System::Exception are rethrown, and other C++ exceptions are
    // not caught here.
    try
    {
        body();
        return nullptr;
    }
    catch (const OrvaneExceptionWrapper& raised)
    {
        OrvaneObject* exception = raised.Exception();
        if (!OrvaneIsInstance(exception, OrvaneClassOf<System::Exception>()))
            throw;
        return OrvaneFormatArgument(exception, nullptr);
    }
}

OrvaneCoroutine FlagsRoutine(PrivacyClient::FlagsCallback* callback)
{
    Debug::Log(Text(kFetchingMessage));
    const PrivacyFlags stored = PrivacyClient::LoadFlags();
    // Applied before the request goes out, so the player's last known choices hold while the
    // answer is pending and stay in force if none comes.
    PrivacyJson::ApplyFlags(stored);

    const PrivacyUserRecord record = PrivacyClient::GetUserRecord();
    OrvaneString* const ids[3] = { record.appid, record.userid, record.deviceid };
    // A missing id is only logged. The request still goes out, with an empty value for that id in
    // the query.
    for (int index = 0; index < 3; ++index)
    {
        if (System::String_IsNullOrEmpty(ids[index]))
            Debug::LogError(Text(kMissingFieldMessages[index]));
    }

    WWW* request = OrvaneNew<WWW>();
    // The null body makes this a GET; PageRoutine passes bytes and so sends a POST.
    request->ctor(PrivacyClient::GetFlagsAddress(record), nullptr, UserAgentHeaders());
    Debug::Log(System::String_Concat(Text(kRequestingText), request->get_url()));
    // Whoever runs the routine must resume it only when the request has finished, since the error
    // and text are read straight after.
    co_yield request;

    if (Answered(request))
    {
        PrivacyFlagsResponse response {};
        OrvaneString* failure = Attempt([&] { response = PrivacyJson::ParseFlagsResponse(request->get_text()); });
        if (failure != nullptr)
        {
            LogFailure(request, failure);
            // An answer that cannot be parsed ends here without calling the callback, and neither
            // the switches nor the preferences are changed by it.
            co_return;
        }
        PrivacyJson::ApplyFlags(response.optOut);
        // Saved as received, so the next run starts from these flags before its own request is
        // answered.
        PrivacyClient::SaveFlags(response.optOut);
        Debug::Log(System::String_Concat(Text(kFetchedText), PrivacyJson::ToJson(response.optOut)));
        if (callback != nullptr)
            callback->Invoke(response.optOut.reported);
        co_return;
    }
    // With no usable answer the callback hears the reported flag read at the start of the routine,
    // not a fixed value.
    LogFailure(request, FailureReason(request));
    if (callback != nullptr)
        callback->Invoke(stored.reported);
}

OrvaneCoroutine PageRoutine(PrivacyClient::TextCallback* success, PrivacyClient::TextCallback* failure)
{
    const PrivacySettings& settings = GetPrivacySettings();
    OrvaneString* json = PrivacyJson::ToJson(PrivacyClient::GetUserRecord());
    // The record travels as UTF-8 JSON in the body, which is why the content type header is added
    // to the shared user agent header.
    OrvaneArrayOf<uint8_t>* body = System::Text::Encoding::get_UTF8()->GetBytes(json);
    Headers* headers = UserAgentHeaders();
    headers->set_Item(Text(settings.contentTypeHeader), Text(settings.contentTypeValue));

    WWW* request = OrvaneNew<WWW>();
    request->ctor(Text(settings.pageServiceAddress), body, headers);
    Debug::Log(System::String_Concat(Text(kRequestingText), request->get_url()));
    co_yield request;

    if (Answered(request))
    {
        PrivacyPageResponse response {};
        OrvaneString* parseFailure = Attempt([&] { response = PrivacyJson::ParsePageResponse(request->get_text()); });
        if (parseFailure != nullptr)
        {
            // After an answer, the delegate for the outcome is required: a null one raises a null
            // reference, here for a parse failure and below for success. When the request itself
            // failed, a null failure delegate is simply skipped.
            if (failure == nullptr)
                OrvaneRaiseNullReference();
            failure->Invoke(parseFailure);
            co_return;
        }
        if (success == nullptr)
            OrvaneRaiseNullReference();
        success->Invoke(response.url);
        co_return;
    }
    if (failure != nullptr)
        failure->Invoke(FailureReason(request));
}
}

namespace VorelEngine::Analytics
{
PrivacyClient* PrivacyClient::s_Instance = nullptr;

// Uses the engine's own conversion to bool rather than a pointer comparison, so a client whose
// object was destroyed does not block Initialize from making a new one.
bool PrivacyClient::HasInstance() { return Object::op_Implicit(s_Instance); }

void PrivacyClient::Initialize()
{
    if (HasInstance())
        return;
    GameObject* holder = OrvaneNew<GameObject>();
    holder->ctor(Text(GetPrivacySettings().objectName));
    s_Instance = holder->AddComponent<PrivacyClient>();
    holder->set_hideFlags(static_cast<HideFlags>(61));
    // Keeps the holder across scene loads, so the client and the coroutines running on it are not
    // lost with the scene that was open at the time.
    Object::DontDestroyOnLoad(holder);
}

void PrivacyClient::FetchFlags(FlagsCallback* callback)
{
    if (!HasInstance())
    {
        Debug::LogError(Text(kNoClientFlagsMessage));
        return;
    }
    s_Instance->StartCoroutine(FetchFlagsRoutine(callback));
}

void PrivacyClient::FetchPageAddress(TextCallback* success, TextCallback* failure)
{
    if (!HasInstance())
    {
        Debug::LogError(Text(kNoClientPageMessage));
        return;
    }
    s_Instance->StartCoroutine(FetchPageRoutine(success, failure));
}

// A new client fetches the flags once by itself; with no callback, the result shows only in the
// switches, the preferences and the log.
void PrivacyClient::Start() { StartCoroutine(FetchFlagsRoutine(nullptr)); }

// The index ties together flagKeys, kFlagDefaults and the member order of PrivacyFlags, so a new
// or moved flag must change in all of them and in SaveFlags. With nothing stored, the defaults 0,
// 1, 1, 0, 1 leave analytics, deviceStats and performanceReporting on. Only a stored 1 reads as
// true; a 2 would read as false.
PrivacyFlags PrivacyClient::LoadFlags()
{
    const PrivacySettings& settings = GetPrivacySettings();
    bool values[5];
    for (int index = 0; index < 5; ++index)
        values[index] = PlayerPrefs::GetInt(Text(settings.flagKeys[index]), kFlagDefaults[index]) == 1;
    return PrivacyFlags { values[0], values[1], values[2], values[3], values[4] };
}

void PrivacyClient::SaveFlags(PrivacyFlags flags)
{
    const PrivacySettings& settings = GetPrivacySettings();
    const bool values[5] = { flags.reported, flags.analytics, flags.deviceStats, flags.limitUserTracking, flags.performanceReporting };
    for (int index = 0; index < 5; ++index)
        PlayerPrefs::SetInt(Text(settings.flagKeys[index]), values[index] ? 1 : 0);
}

PrivacyUserRecord PrivacyClient::GetUserRecord()
{
    // Read once so that the platform text and the numeric platformid describe the same value.
    const int32_t platform = Application::get_platform();
    PrivacyUserRecord record {};
    record.appid = PrivacyIds::GetApplicationId();
    record.userid = PrivacyIds::GetUserId();
    record.sessionid = PrivacyIds::GetSessionId();
    record.platform = PlatformName(platform);
    record.platformid = platform;
    record.sdk_ver = Application::get_vorelVersion();
    record.debug_device = Debug::get_isDebugBuild();
    record.deviceid = PrivacyIds::GetDeviceId();
    record.plugin_ver = Text(GetPrivacySettings().clientVersion);
    return record;
}

OrvaneString* PrivacyClient::GetUserAgent()
{
    const PrivacySettings& settings = GetPrivacySettings();
    const int32_t platform = Application::get_platform();
    // Five arguments in a fixed order, matching placeholders {0} to {4} of the configured format.
    // Outside a debug build the fourth is an empty string, not left out, so the client version
    // stays at {4}.
    OrvaneArrayOf<OrvaneObject*>* arguments = OrvaneNewArrayOf<OrvaneObject*>(5);
    arguments->Elements()[0] = Application::get_vorelVersion();
    arguments->Elements()[1] = PlatformName(platform);
    arguments->Elements()[2] = OrvaneBoxValue(platform);
    arguments->Elements()[3] = Text(Debug::get_isDebugBuild() ? settings.debugMarker : "");
    arguments->Elements()[4] = Text(settings.clientVersion);
    return System::String_Format(Text(settings.userAgentFormat), arguments);
}

OrvaneString* PrivacyClient::GetFlagsAddress(const PrivacyUserRecord& record)
{
    const PrivacySettings& settings = GetPrivacySettings();
    // A null id becomes an empty string before escaping, so its key stays in the query with no
    // value.
    auto escaped = [](OrvaneString* value) { return System::Uri::EscapeDataString(value != nullptr ? value : OrvaneNewString("")); };
    OrvaneString* query = System::String_Format3(Text(settings.flagsQueryFormat), escaped(record.appid), escaped(record.userid), escaped(record.deviceid));
    System::Uri* base = OrvaneNew<System::Uri>();
    base->ctor(Text(settings.flagsBaseAddress));
    System::Uri* address = OrvaneNew<System::Uri>();
    // The query is resolved as a relative reference, so the base path has to end in a slash:
    // "/v1/" with "flags?..." gives "/v1/flags?...", whereas "/v1" would lose its last segment and
    // give "/flags?...".
    address->ctorBase(base, query);
    return address->get_AbsoluteUri();
}

// Wraps the file-local coroutine as an enumerator. Running it directly needs no client, as the
// check for one is in FetchFlags.
System::Collections::IEnumerator* PrivacyClient::FetchFlagsRoutine(FlagsCallback* callback) { return FlagsRoutine(callback); }
System::Collections::IEnumerator* PrivacyClient::FetchPageRoutine(TextCallback* success, TextCallback* failure)
{
    return PageRoutine(success, failure);
}
}

using VorelEngine::Analytics::PrivacyClient;

ORVANE_CLASS(PrivacyClient, "VorelEngine.Analytics", "PrivacyClient", kDataPrivacyModule, VorelEngine::MonoBehaviour)
{
    ORVANE_STATIC_FIELD(s_Instance, kOrvaneFieldPrivate);
    ORVANE_METHOD("Initialize", &PrivacyClient::Initialize, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("FetchFlags", &PrivacyClient::FetchFlags, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("FetchPageAddress", &PrivacyClient::FetchPageAddress, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("Start", &PrivacyClient::Start, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("LoadFlags", &PrivacyClient::LoadFlags, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SaveFlags", &PrivacyClient::SaveFlags, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetUserRecord", &PrivacyClient::GetUserRecord, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetUserAgent", &PrivacyClient::GetUserAgent, kOrvaneStatic, kOrvaneNotVirtual);
}
