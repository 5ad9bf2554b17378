#include "Modules/CloudWebServices/CloudServiceEvent.h"

#include <gtest/gtest.h>

#include <string>

#include "Modules/JSONSerialize/JsonTransferWrite.h"

using namespace VorelEngine::CloudWebService;

TEST(CloudServiceEventTests, VersionChoosesBetweenTopLevelFieldsAndAMessageObject)
{
    struct Case
    {
        uint32_t version;
        const char* prefix;
        const char* expected;
    };
    const Case cases[] = {
        { 1, nullptr, "{\"type\":\"appStop.v1\",\"msg\":{\"ts\":1700000000123}}" },
        { 0, nullptr, "{\"type\":\"appStop\",\"ts\":1700000000123}" },
        { 3, "perf", "{\"type\":\"perf.appStop.v3\",\"msg\":{\"ts\":1700000000123}}" },
        { 2, "", "{\"type\":\"appStop.v2\",\"msg\":{\"ts\":1700000000123}}" },
    };
    for (const Case& test : cases)
    {
        CloudServiceEvent event("appStop", 0);
        event.SetTimestamp(1700000000123ull);
        core::string json;
        ToJson(event, json, test.version, test.prefix);
        EXPECT_EQ(std::string(json.c_str()), test.expected) << test.version;
    }
}

TEST(CloudServiceEventTests, AnUnstampedDataErrorEventWritesZeroTimeAndBothFiles)
{
    DataErrorEvent event;
    EXPECT_EQ(event.GetName(), "error");
    EXPECT_EQ(event.GetFlags(), uint32_t(kEventSendBlockNow));
    event.path = "/data/ArchivedEvents";
    event.folder = "170000000000001.0badf00d";
    event.files[0].name = "e";
    event.files[0].result = 1;
    event.files[1].name = "s";
    event.files[1].locked = 1;
    core::string json;
    ToJson(event, json, 0, nullptr);
    EXPECT_EQ(std::string(json.c_str()),
        "{\"type\":\"error\",\"ts\":0,\"name\":\"delete_failed\",\"custom_params\":{\"path\":\"/data/ArchivedEvents\","
        "\"folder\":\"170000000000001.0badf00d\",\"files\":[{\"name\":\"e\",\"result\":1,\"locked\":0},"
        "{\"name\":\"s\",\"result\":0,\"locked\":1}]}}");
}

TEST(CloudServiceEventTests, TheLastReleaseOfAnEntryFreesIt)
{
    EventEntry* entry = CreateEventEntry(core::string("{\"a\":1}"), kEventSaveBlockNow, kEventEntryCommonHeader);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->referenceCount.load(), 1);
    EXPECT_EQ(entry->kind, uint32_t(kEventEntryCommonHeader));
    EntryRetain(entry);
    EntryRelease(entry);
    EXPECT_EQ(entry->referenceCount.load(), 1);
    EXPECT_EQ(std::string(entry->text.c_str()), "{\"a\":1}");
    EntryRelease(entry);
}

TEST(CloudServiceEventTests, AParameterEventWritesItsParametersUnderTheirNameOrAsItsOwnFields)
{
    struct Case
    {
        const char* parameterName;
        bool withParameters;
        uint32_t version;
        const char* expected;
    };
    const Case cases[] = {
        { "", true, 3, "{\"type\":\"perf.renderingInfo.v3\",\"msg\":{\"ctx_name\":\"x\",\"count\":2,\"ts\":7}}" },
        { "params", true, 3, "{\"type\":\"perf.renderingInfo.v3\",\"msg\":{\"params\":{\"ctx_name\":\"x\",\"count\":2},\"ts\":7}}" },
        { "", false, 3, "{\"type\":\"perf.renderingInfo.v3\",\"msg\":{\"ts\":7}}" },
        // At the top level the parameters replace what was written before them.
        { "", true, 0, "{\"ctx_name\":\"x\",\"count\":2,\"ts\":7}" },
    };
    for (const Case& test : cases)
    {
        CloudServiceEventWithParam event("renderingInfo", 0, test.parameterName);
        event.SetTimestamp(7);
        if (test.withParameters)
        {
            JsonWriteStringField(event.GetParameters(), "x", "ctx_name");
            JsonWriteIntField(event.GetParameters(), 2, "count");
        }
        core::string json;
        ToJson(event, json, test.version, "perf");
        EXPECT_EQ(std::string(json.c_str()), test.expected) << test.parameterName << " " << test.version;
    }
}
