#include "Modules/CloudWebServices/RemoteConfig.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "Modules/CloudWebServices/ConfigNotifier.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Testing/ConsoleCapture.h"

using namespace VorelEngine::CloudWebService;

namespace
{
struct Seen
{
    std::vector<std::string> sections;
    std::vector<std::pair<bool, int32_t>> completed;  // changed, status
};

void RecordSection(void* userData, const char* key, JsonTransferRead&, bool)
{
    static_cast<Seen*>(userData)->sections.push_back(key);
}

void RecordCompleted(void* userData, bool, bool changed, int32_t status)
{
    static_cast<Seen*>(userData)->completed.push_back({ changed, status });
}

// Applies a document and lets the main thread take the sections it produced.
void ApplyOnMain(ConfigNotifier& notifier, const std::string& text)
{
    notifier.Apply(core::string(text.c_str()), true, true, 200);
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
}
}

TEST(ConfigNotifierTests, OnlyANewReadableDocumentReachesTheSectionsButEveryApplyCompletes)
{
    ConfigNotifier* notifier = ConfigNotifier::Create();
    Seen seen;
    notifier->GetKeyCallbacks(core::string("connect")).Register(nullptr, RecordSection, &seen);
    notifier->GetKeyCallbacks(core::string("absent")).Register(nullptr, RecordSection, &seen);
    notifier->GetKeyCallbacks(core::string("analytics")).Register(nullptr, RecordSection, &seen);
    notifier->GetUpdateCompletedCallbacks().Register(nullptr, RecordCompleted, &seen);

    const core::string document("{\"connect\":{},\"analytics\":{},\"other\":1}");
    EXPECT_TRUE(notifier->Apply(document, true, true, 200));
    EXPECT_EQ(seen.sections, (std::vector<std::string> { "analytics", "connect" }));
    EXPECT_FALSE(notifier->Apply(document, true, true, 304));
    EXPECT_EQ(seen.sections.size(), 2u);
    EXPECT_FALSE(notifier->Apply(core::string("{\"connect\":{\"x\":1}}"), false, false, 0));
    EXPECT_TRUE(notifier->Apply(core::string("not json {"), true, true, 200));
    EXPECT_EQ(seen.sections.size(), 2u);
    notifier->ResetHash();
    EXPECT_TRUE(notifier->Apply(document, true, true, 200));
    EXPECT_EQ(seen.sections.size(), 4u);

    const std::vector<std::pair<bool, int32_t>> completed = { { true, 200 }, { false, 304 }, { false, 0 }, { true, 200 }, { true, 200 } };
    EXPECT_EQ(seen.completed, completed);
    notifier->Release();
}

TEST(ConfigNotifierTests, ConnectSectionListsAndLimitsFollowTheirReadingRules)
{
    ConfigNotifier* notifier = ConfigNotifier::Create();
    ConfigSection<ConnectConfig> connect(ReadConnectConfig);
    ConfigSection<AnalyticsConfig> analytics(ReadAnalyticsConfig);
    connect.Connect(notifier, core::string("connect"));
    analytics.Connect(notifier, core::string("analytics"));
    EXPECT_EQ(connect.Get().config_end_point, kDefaultConfigEndPoint);

    notifier->Apply(core::string("{\"connect\":{\"app_running_timeout_in_sec\":[0,45],\"enabled\":0,\"session\":{\"resume_timeout_in_sec\":0,\"grouping\":{\"max_num_in_group\":7}}},"
        "\"analytics\":{\"events\":{\"custom_limits\":{\"level\":{\"max_event_per_hour\":5}},\"limits\":[{\"first\":\"a\",\"second\":{\"limits\":1}},{\"first\":\"a\",\"second\":{\"limits\":2}}]}}}"), true, true, 200);
    // Nothing changes on the main thread until it takes the new records.
    EXPECT_EQ(connect.Get().app_running_timeout_in_sec.size(), 6u);
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(connect.Get().app_running_timeout_in_sec, std::vector<uint32_t> { 45 });
    EXPECT_FALSE(connect.Get().enabled);
    EXPECT_EQ(connect.Get().session.resume_timeout_in_sec, 1800);
    EXPECT_EQ(connect.Get().session.grouping.max_num_in_group, 7u);
    ASSERT_EQ(analytics.Get().custom_limits.size(), 1u);
    const LimitEventConfig& level = analytics.Get().custom_limits.begin()->second;
    EXPECT_EQ(level.max_event_per_hour, 5u);
    EXPECT_EQ(level.limits, 100u);
    EXPECT_EQ(level.max_num_of_items, 10u);
    EXPECT_TRUE(level.enabled);
    ASSERT_EQ(analytics.Get().limits.size(), 1u);
    EXPECT_EQ(analytics.Get().limits.begin()->second.limits, 1u);

    std::string many = "[";
    for (int number = 1; number <= 25; ++number)
        many += std::to_string(number) + (number < 25 ? "," : "]");
    ApplyOnMain(*notifier, "{\"connect\":{\"app_running_timeout_in_sec\":[0,0]},\"analytics\":{\"events\":{\"limits\":5}}}");
    EXPECT_EQ(connect.Get().app_running_timeout_in_sec, std::vector<uint32_t> { 45 });
    EXPECT_EQ(connect.Get().session.grouping.max_num_in_group, 7u);
    {
        ConsoleCapture console;
        ApplyOnMain(*notifier, "{\"connect\":{\"app_running_timeout_in_sec\":" + many + "},\"analytics\":{\"events\":{\"limits\":\"text\",\"custom_limits\":null}}}");
        EXPECT_TRUE(console.Contains("Unexpected node type."));
    }
    ASSERT_EQ(connect.Get().app_running_timeout_in_sec.size(), 20u);
    EXPECT_EQ(connect.Get().app_running_timeout_in_sec.back(), 20u);
    EXPECT_TRUE(analytics.Get().custom_limits.empty());
    EXPECT_EQ(analytics.Get().limits.size(), 1u);

    const DispatchConfig dispatch = MakeDispatchConfig(connect.Get());
    EXPECT_EQ(dispatch.eventsPerRequest, 7u);
    EXPECT_EQ(dispatch.form1Url, kDefaultEventsEndPoint);
    EXPECT_EQ(dispatch.form2Url, kDefaultEventsNewEndPoint);
    EXPECT_EQ(dispatch.retryDelays, (std::vector<int32_t> { 1, 2, 30, 60, 120, 300 }));
    connect.Disconnect();
    analytics.Disconnect();
    notifier->Release();
}

// A number its field cannot hold is refused with the section's error, and the field keeps what it
// held: the signed and unsigned fields and the lists each take their largest and smallest values
// and refuse one past them, negatives where unsigned, NaN, the infinities and 1e300.
TEST(ConfigNotifierTests, NumbersPastTheirFieldsRangeAreRefusedAndTheFieldKeepsItsValue)
{
    ConfigNotifier* notifier = ConfigNotifier::Create();
    ConfigSection<ConnectConfig> connect(ReadConnectConfig);
    connect.Connect(notifier, core::string("connect"));
    struct Case
    {
        const char* number;
        std::optional<int64_t> read;  // none: refused
    };
    const Case signedCases[] = {
        { "2147483647", 2147483647 }, { "-2147483648", INT32_MIN }, { "1.9", 1 }, { "\"77\"", 77 },
        { "2147483648", std::nullopt }, { "-2147483649", std::nullopt }, { "\"2147483648\"", std::nullopt },
        { "NaN", std::nullopt }, { "Infinity", std::nullopt }, { "-Infinity", std::nullopt }, { "1e300", std::nullopt },
    };
    const Case unsignedCases[] = {
        { "4294967295", 4294967295 }, { "0", 0 }, { "4294967296", std::nullopt }, { "-5", std::nullopt },
        { "18446744073709551615", std::nullopt }, { "NaN", std::nullopt }, { "Infinity", std::nullopt }, { "1e300", std::nullopt },
    };
    const struct
    {
        const char* document;  // the number goes where the # is
        const Case* cases;
        size_t caseCount;
        int64_t (*read)(const ConnectConfig&);
    } fields[] = {
        { "{\"connect\":{\"protocol_version\":#}}", signedCases, std::size(signedCases), [](const ConnectConfig& config) { return int64_t(config.protocol_version); } },
        { "{\"connect\":{\"session\":{\"grouping\":{\"max_num_in_group\":#}}}}", unsignedCases, std::size(unsignedCases),
            [](const ConnectConfig& config) { return int64_t(config.session.grouping.max_num_in_group); } },
        { "{\"connect\":{\"app_running_timeout_in_sec\":[5,#]}}", unsignedCases, std::size(unsignedCases),
            [](const ConnectConfig& config) { return int64_t(config.app_running_timeout_in_sec.back()); } },
    };
    for (const auto& field : fields)
    {
        const std::string document(field.document);
        const size_t at = document.find('#');
        for (size_t index = 0; index < field.caseCount; ++index)
        {
            const Case& c = field.cases[index];
            ApplyOnMain(*notifier, std::string(document).replace(at, 1, "3"));
            ASSERT_EQ(field.read(connect.Get()), 3) << document;
            ConsoleCapture console;
            ApplyOnMain(*notifier, std::string(document).replace(at, 1, c.number));
            // A list keeps its non-zero entries only.
            const int64_t expected = !c.read.has_value() ? 3 : (*c.read == 0 && document.find('[') != std::string::npos) ? 5 : *c.read;
            EXPECT_EQ(field.read(connect.Get()), expected) << document << " " << c.number;
            EXPECT_EQ(console.Contains("is out of range"), !c.read.has_value()) << document << " " << c.number << ": " << console.Text();
        }
    }
    connect.Disconnect();
    notifier->Release();
}

TEST(ConfigNotifierTests, ASectionGoneBeforeItsHandOverRunsLeavesItToNobody)
{
    ConfigNotifier* notifier = ConfigNotifier::Create();
    // The second section takes the first one's place in memory while the first one's job waits.
    std::optional<ConfigSection<ConnectConfig>> connect;
    connect.emplace(ReadConnectConfig);
    connect->Connect(notifier, core::string("connect"));
    notifier->Apply(core::string("{\"connect\":{\"enabled\":0}}"), true, true, 200);
    connect.reset();
    connect.emplace(ReadConnectConfig);
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_TRUE(connect->Get().enabled);

    connect->Connect(notifier, core::string("connect"));
    ApplyOnMain(*notifier, "{\"connect\":{\"protocol_version\":3}}");
    EXPECT_EQ(connect->Get().protocol_version, 3);
    connect.reset();
    notifier->Release();
}

namespace
{
int s_UpdatedCount = 0;

void CountUpdate(RemoteConfigSettings&)
{
    ++s_UpdatedCount;
}
}

TEST(ConfigNotifierTests, RemoteSettingsKeepEachScalarMemberWithItsKind)
{
    ConfigNotifier* notifier = ConfigNotifier::Create();
    RemoteConfigSettings prefs(core::string("prefs"), CountUpdate, false);
    prefs.Connect(notifier);
    s_UpdatedCount = 0;
    ApplyOnMain(*notifier, "{\"prefs\":{\"i\":1,\"l\":3000000000,\"u\":18446744073709551615,\"d\":1.5,\"b\":true,\"s\":\"text\",\"n\":null,\"a\":[1],\"o\":{},\"i\":2}}");
    EXPECT_EQ(s_UpdatedCount, 1);
    EXPECT_EQ(prefs.GetValueCount(), 6u);
    struct Case
    {
        const char* name;
        int32_t kind;
    };
    const Case cases[] = { { "i", 0 }, { "l", 1 }, { "u", 2 }, { "d", 3 }, { "b", 4 }, { "s", 5 } };
    for (const Case& test : cases)
    {
        RemoteConfigSettings::Value value;
        ASSERT_TRUE(prefs.GetValue(core::string(test.name), value)) << test.name;
        EXPECT_EQ(value.kind, test.kind) << test.name;
    }
    RemoteConfigSettings::Value value;
    ASSERT_TRUE(prefs.GetValue(core::string("i"), value));
    EXPECT_EQ(value.integer, 1);
    ASSERT_TRUE(prefs.GetValue(core::string("l"), value));
    EXPECT_EQ(value.integer, 3000000000ll);
    ASSERT_TRUE(prefs.GetValue(core::string("s"), value));
    EXPECT_EQ(value.text, "text");
    EXPECT_FALSE(prefs.GetValue(core::string("n"), value));
    EXPECT_TRUE(prefs.WasFromServer());
    EXPECT_TRUE(prefs.WasChanged());
    EXPECT_EQ(prefs.GetLastStatus(), 200);

    prefs.Disconnect();
    ApplyOnMain(*notifier, "{\"prefs\":{}}");
    EXPECT_EQ(s_UpdatedCount, 1);
    notifier->Release();
}

TEST(ConfigNotifierTests, ADestroyedRemoteSettingsRecordOutlivesItsQueuedJobs)
{
    ConfigNotifier* notifier = ConfigNotifier::Create();
    RemoteConfigSettings* prefs = RemoteConfigSettings::Create(core::string("prefs"), CountUpdate, false);
    ASSERT_NE(prefs, nullptr);
    prefs->Connect(notifier);
    s_UpdatedCount = 0;
    notifier->Apply(core::string("{\"prefs\":{\"a\":1}}"), true, true, 200);
    // The section and update-completed jobs are still queued when the managed side lets go.
    prefs->Destroy();
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(s_UpdatedCount, 0);
    notifier->Apply(core::string("{\"prefs\":{\"a\":2}}"), true, true, 200);
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(s_UpdatedCount, 0);
    notifier->Release();
}
