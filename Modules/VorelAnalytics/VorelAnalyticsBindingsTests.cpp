/*
 * Exercises the analytics internal calls by resolving them under their registered names and
 * calling them with managed objects that wrap native pointers. The fixture builds a fresh client
 * for each test with analytics switched on in the settings, and afterwards creates a client again
 * if one existed before. The tests follow an event through to its pending JSON text, expect
 * exceptions for null holders, measure the payload growth of the typed adds, and use the static
 * settings with and without a client.
 */
#include "Modules/VorelAnalytics/VorelAnalyticsBindings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/VorelAnalytics/UserCustomEvent.h"
#include "Modules/VorelAnalytics/VorelAnalytics.h"
#include "Modules/VorelAnalytics/VorelConnectService.h"
#include "Modules/VorelConnect/VorelConnectSettings.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Player/ScopedPreferencesSandbox.h"

namespace
{
using NativeHolder = ScriptingTests::CachedPtrWrapper;
using namespace VorelEngine::Analytics;

// Wraps a native pointer as the managed object the calls expect; passing null gives a holder
// without a native part, as the exception test needs.
NativeHolder* Holder(void* native)
{
    return ScriptingTests::WrapNativeObject(native);
}

class AnalyticsBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are switched on before the client exists, since its constructor works out
        // the service state from them.
        m_Settings.Get().analyticsSettings.m_Enabled = true;
        m_ModuleClientWasUp = GetVorelAnalytics() != nullptr;
        // Dropping an earlier client gives each test new rate counters and a new pending list; the
        // queue test counts on finding exactly one entry.
        DestroyVorelAnalytics();
        CreateVorelAnalytics();
    }
    // Runs before the fixture's members are destroyed, so the test's client goes away while the
    // settings and the sandbox still exist.
    void TearDown() override
    {
        DestroyVorelAnalytics();
        if (m_ModuleClientWasUp)
            CreateVorelAnalytics();
    }

    // The calls are looked up as the fixture is built, so they are registered first.
    struct Registration
    {
        Registration() { RegisterVorelAnalyticsBindings(); }
    } m_Registration;
    ScopedFixtureMonoManager m_Managed;
    ScopedPreferencesSandbox m_Sandbox;
    ScopedManager<VorelConnectSettings, kVorelConnectSettingsSlot> m_Settings;
    bool m_ModuleClientWasUp = false;

    // The pointer types here must repeat the C++ binding signatures by hand, since the name alone
    // selects the function. Boolean arguments are int32_t, while boolean results are bool.
    void* (*createHandler)(NativeHolder*) = ResolveInternalCallAs<void* (*)(NativeHolder*)>("VorelEngine.Analytics.VorelAnalyticsHandler::Internal_Create");
    void (*destroyHandler)(void*) = ResolveInternalCallAs<void (*)(void*)>("VorelEngine.Analytics.VorelAnalyticsHandler::Internal_Destroy");
    bool (*getEnabled)(NativeHolder*) = ResolveInternalCallAs<bool (*)(NativeHolder*)>("VorelEngine.Analytics.VorelAnalyticsHandler::get_enabled");
    int32_t (*sendEvent)(NativeHolder*, NativeHolder*) =
        ResolveInternalCallAs<int32_t (*)(NativeHolder*, NativeHolder*)>("VorelEngine.Analytics.VorelAnalyticsHandler::SendCustomEvent");
    void* (*createData)(NativeHolder*, OrvaneString*) = ResolveInternalCallAs<void* (*)(NativeHolder*, OrvaneString*)>("VorelEngine.Analytics.CustomEventData::Internal_Create");
    void (*destroyData)(void*) = ResolveInternalCallAs<void (*)(void*)>("VorelEngine.Analytics.CustomEventData::Internal_Destroy");
    bool (*addString)(NativeHolder*, OrvaneString*, OrvaneString*) =
        ResolveInternalCallAs<bool (*)(NativeHolder*, OrvaneString*, OrvaneString*)>("VorelEngine.Analytics.CustomEventData::AddString");
    bool (*addInt32)(NativeHolder*, OrvaneString*, int32_t) = ResolveInternalCallAs<bool (*)(NativeHolder*, OrvaneString*, int32_t)>("VorelEngine.Analytics.CustomEventData::AddInt32");
    void (*destroySettings)(void*) = ResolveInternalCallAs<void (*)(void*)>("VorelEngine.RemoteConfigSettings::Internal_Destroy");
    bool (*getLimitTracking)() = ResolveInternalCallAs<bool (*)()>("VorelEngine.Analytics.VorelAnalyticsHandler::get_limitUserTracking");
    void (*setLimitTracking)(int32_t) = ResolveInternalCallAs<void (*)(int32_t)>("VorelEngine.Analytics.VorelAnalyticsHandler::set_limitUserTracking");
    bool (*getDeviceStats)() = ResolveInternalCallAs<bool (*)()>("VorelEngine.Analytics.VorelAnalyticsHandler::get_deviceStatsEnabled");
    void (*setDeviceStats)(int32_t) = ResolveInternalCallAs<void (*)(int32_t)>("VorelEngine.Analytics.VorelAnalyticsHandler::set_deviceStatsEnabled");
};

// Every add binding with its value size in the payload; each adds `key` with some value.
struct AddCase
{
    const char* binding;
    uint64_t valueSize;
    bool (*add)(const char* binding, NativeHolder* data, OrvaneString* key);
};

// Value {} passes zero, which is enough because only the result and the size are checked. For
// AddBool, Value is int32_t to match the binding's parameter.
template<class Value>
bool AddThrough(const char* binding, NativeHolder* data, OrvaneString* key)
{
    return ResolveInternalCallAs<bool (*)(NativeHolder*, OrvaneString*, Value)>(binding)(data, key, Value {});
}

bool AddTextThrough(const char* binding, NativeHolder* data, OrvaneString* key)
{
    // "abc" is 3 bytes long, which is the value size in the table's first row.
    return ResolveInternalCallAs<bool (*)(NativeHolder*, OrvaneString*, OrvaneString*)>(binding)(data, key, OrvaneNewString("abc"));
}

// The sizes are those the typed adders count, not those of the arguments: the bool row passes an
// int32_t but expects 1 byte.
const AddCase kAddCases[] = {
    { "VorelEngine.Analytics.CustomEventData::AddString", 3, &AddTextThrough },
    { "VorelEngine.Analytics.CustomEventData::AddInt32", 4, &AddThrough<int32_t> },
    { "VorelEngine.Analytics.CustomEventData::AddUInt32", 4, &AddThrough<uint32_t> },
    { "VorelEngine.Analytics.CustomEventData::AddInt64", 8, &AddThrough<int64_t> },
    { "VorelEngine.Analytics.CustomEventData::AddUInt64", 8, &AddThrough<uint64_t> },
    { "VorelEngine.Analytics.CustomEventData::AddBool", 1, &AddThrough<int32_t> },
    { "VorelEngine.Analytics.CustomEventData::AddDouble", 8, &AddThrough<double> },
};
}

TEST_F(AnalyticsBindings, AScriptsCustomEventIsQueuedWithItsParametersInOrder)
{
    void* handlerPointer = createHandler(nullptr);
    ASSERT_EQ(handlerPointer, GetVorelAnalytics());
    NativeHolder* handler = Holder(handlerPointer);
    EXPECT_TRUE(getEnabled(handler));

    NativeHolder* data = Holder(createData(nullptr, OrvaneNewString("door_opened")));
    EXPECT_TRUE(addString(data, OrvaneNewString("room"), OrvaneNewString("hall")));
    EXPECT_TRUE(addInt32(data, OrvaneNewString("step"), 3));
    // "room" is already taken, so the add is refused and the payload below still shows "hall".
    EXPECT_FALSE(addInt32(data, OrvaneNewString("room"), 4));
    EXPECT_EQ(sendEvent(handler, data), kCustomEventOk);
    EXPECT_EQ(sendEvent(handler, nullptr), kCustomEventInvalidData);

    // No session has started, so the accepted event still waits in the pending list; the null
    // event sent after it added nothing.
    const std::vector<core::string> pending = GetVorelAnalytics()->CopyPendingTexts();
    ASSERT_EQ(pending.size(), 1u);
    const std::string text = pending[0].c_str();
    // The text is checked in two parts because the time stamp between them changes from run to
    // run. A find result of 0 pins the first part to the start.
    EXPECT_EQ(text.find("{\"type\":\"analytics.custom.v1\",\"msg\":{\"ts\":"), 0u) << text;
    EXPECT_NE(text.find("\"name\":\"door_opened\",\"custom_params\":{\"room\":\"hall\",\"step\":3}}}"), std::string::npos) << text;

    destroyData(data->m_CachedPtr);
    destroyData(nullptr);
    // Gives back the reference createHandler took; without this the client would outlive TearDown.
    // The null calls check that each destroy function accepts null.
    destroyHandler(handlerPointer);
    destroyHandler(nullptr);
    destroySettings(nullptr);
}

TEST_F(AnalyticsBindings, ANullHolderOrRecordRaisesTheRecordException)
{
    // Covers two failures: no holder at all, then a holder whose native pointer is null.
    EXPECT_NE(RaisedException([&] { getEnabled(nullptr); }).find("_vorel_self"), std::string::npos);
    EXPECT_EQ(RaisedExceptionClass([&] { getEnabled(Holder(nullptr)); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedExceptionClass([&] { addInt32(Holder(nullptr), OrvaneNewString("x"), 1); }), "System.ArgumentNullException");
    // With the native pointer and the key both null, the exception must win over a plain false,
    // which shows that the holder is checked first.
    EXPECT_EQ(RaisedExceptionClass([&] { addInt32(Holder(nullptr), nullptr, 1); }), "System.ArgumentNullException");
}

TEST_F(AnalyticsBindings, EachAddGrowsThePayloadByNameAndValueAndRefusesRepeatsAndNullKeys)
{
    for (const AddCase& entry : kAddCases)
    {
        SCOPED_TRACE(entry.binding);
        auto* event = new UserCustomEvent(core::string("e"));
        NativeHolder* data = Holder(event);
        EXPECT_TRUE(entry.add(entry.binding, data, OrvaneNewString("key")));
        // The name "key" gives 3 bytes, so AddDouble ends at 3 + 8 = 11 and AddBool at 3 + 1 = 4.
        EXPECT_EQ(event->GetTotalSize(), 3u + entry.valueSize);
        // A repeated name and a null key both return false and must leave the size and the count
        // as they were.
        EXPECT_FALSE(entry.add(entry.binding, data, OrvaneNewString("key")));
        EXPECT_FALSE(entry.add(entry.binding, data, nullptr));
        EXPECT_EQ(event->GetTotalSize(), 3u + entry.valueSize);
        EXPECT_EQ(event->GetItemCount(), 1u);
        destroyData(event);
    }
}

TEST_F(AnalyticsBindings, StaticSettingsActOnTheModuleClientAndWithoutItReadFalse)
{
    setLimitTracking(1);
    EXPECT_TRUE(getLimitTracking());
    EXPECT_TRUE(GetVorelAnalytics()->GetLimitUserTracking());
    setDeviceStats(0);
    EXPECT_FALSE(getDeviceStats());

    // While tracking is limited the events carry no device identifier.
    m_Settings.Get().m_TestMode = true;
    m_Settings.Get().m_TestInitMode = 3;
    GetVorelAnalytics()->OnSessionStateChanged(kAnalyticsSessionStarted, 7);
    // The limit was set before the session started, so the header carries "unknown" in place of a
    // device id.
    EXPECT_EQ(GetVorelAnalytics()->GetCommonHeader().deviceid, "unknown");

    // With the client gone, both writes of 1 have nothing to act on; reading false afterwards
    // shows they were dropped.
    DestroyVorelAnalytics();
    setLimitTracking(1);
    setDeviceStats(1);
    EXPECT_FALSE(getLimitTracking());
    EXPECT_FALSE(getDeviceStats());
}
