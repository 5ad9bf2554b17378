/*
 * Checks the platform services, and with them the debug alert, URL opening and the crash report's
 * texts, against the emulated host. Host state such as the pasteboard, the opened URLs, the alert
 * answering and the vendor identifier is shared by the whole process, so tests that change it
 * reset or restore it. The callback-list tests use local tables instead, with small records passed
 * as user data to count the calls.
 */
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"

#include <gtest/gtest.h>

#include "Modules/VorelAnalytics/VorelAnalytics.h"
#include "Platform/iOS/Foundation/RunLoop.h"
#include "Platform/iOS/Host/ApplicationHost.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/UIKit/UIAlertController.h"
#include "Platform/iOS/UIKit/UIPasteboard.h"
#include "PlatformDependent/iPhonePlayer/CrashReportTexts.h"
#include "PlatformDependent/iPhonePlayer/DebugAlert.h"
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
TEST(PlatformServicesTest, PasteboardReadsEmptyWithoutTextAndStoresEmptyForInvalidUtf8)
{
    UIPasteboardClear();
    EXPECT_EQ(std::string(PasteboardGetText().c_str()), "");

    // Two-byte and four-byte characters must come back unchanged; this text also ensures that the
    // first invalid one below has something to replace.
    PasteboardSetText(core::string("caf\xc3\xa9 \xf0\x9f\x98\x80"));
    EXPECT_EQ(std::string(PasteboardGetText().c_str()), "caf\xc3\xa9 \xf0\x9f\x98\x80");

    // In turn: a byte that UTF-8 never uses, a three-byte sequence missing its last byte, an
    // overlong form of '/', and an encoded surrogate, U+D800.
    const char* const invalid[] = { "bad \xff byte", "cut \xe2\x82", "long \xc0\xaf", "surrogate \xed\xa0\x80" };
    for (const char* text : invalid)
    {
        PasteboardSetText(core::string(text));
        // An empty string is stored, which differs from a cleared pasteboard holding no string.
        EXPECT_TRUE(UIPasteboardHasString()) << text;
        EXPECT_EQ(std::string(PasteboardGetText().c_str()), "") << text;
    }
    UIPasteboardClear();
}

TEST(PlatformServicesTest, OpenURLHandsOnlyValidURLsToTheHost)
{
    ClearOpenedURLs();
    OpenURL(core::string(""));
    OpenURL(core::string("not a url"));
    OpenURL(core::string("https://example.invalid/page?q=1"));
    // A count of one shows that neither the empty text nor the one with spaces got through.
    ASSERT_EQ(GetOpenedURLs().size(), 1u);
    EXPECT_EQ(GetOpenedURLs()[0], "https://example.invalid/page?q=1");
    ClearOpenedURLs();
}

int s_PumpCalls = 0;

// Someone presses the button on the third turn.
void PressOkOnThirdPump()
{
    // Runs inside ShowDebugAlert's wait, so the alert has to be on screen with its texts at every
    // turn up to the press.
    const UIAlertController* alert = GetPresentedAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "Debug");
    EXPECT_EQ(alert->message, "You can attach a native debugger now if you want");
    ASSERT_EQ(alert->actions.size(), 1u);
    EXPECT_EQ(alert->actions[0].title, "Ok");
    // Two turns pass without a press, which shows that the wait goes on until the button is used
    // and not for a single turn.
    if (++s_PumpCalls == 3)
    {
        EXPECT_TRUE(PressAlertAction("Ok"));
    }
}

TEST(PlatformServicesTest, DebugAlertPumpsUntilOkIsPressed)
{
    ResetMainRunLoop();
    // Without this the host would answer the alert itself and the pump would not reach its third
    // turn; the last line switches it back for later tests.
    SetHostAnswersAlerts(false);
    s_PumpCalls = 0;
    ShowDebugAlert("You can attach a native debugger now if you want", PressOkOnThirdPump);
    EXPECT_EQ(s_PumpCalls, 3);
    EXPECT_EQ(GetPresentedAlert(), nullptr);

    // A press arriving through the run loop ends the wait as well.
    DispatchAsyncMain([] { PressAlertAction("Ok"); });
    // With no pump function, only the block queued above can end the wait; a null message must be
    // accepted too.
    ShowDebugAlert(nullptr, nullptr);
    EXPECT_EQ(GetPresentedAlert(), nullptr);
    SetHostAnswersAlerts(true);
}

TEST(PlatformServicesTest, TheHeadlessHostAnswersTheDebugAlertByItself)
{
    ResetMainRunLoop();
    s_PumpCalls = 0;
    ShowDebugAlert("You can attach a managed debugger now if you want", [] { ++s_PumpCalls; });
    // One turn is enough here, since the host's own answer is switched on.
    EXPECT_EQ(s_PumpCalls, 1);
    EXPECT_EQ(GetPresentedAlert(), nullptr);
}

struct ConnectCalls
{
    AnalyticsSessionStateCallbacks* table = nullptr;
    int32_t calls = 0;
    // Starts at -1 so that a callback that never ran differs from a count of 0.
    int32_t countDuringCall = -1;
};

void CountCall(void* userData, int32_t, uint64_t, uint64_t)
{
    ++static_cast<ConnectCalls*>(userData)->calls;
}

void RemoveSelfDuringCall(void* userData, int32_t, uint64_t, uint64_t)
{
    ConnectCalls& record = *static_cast<ConnectCalls*>(userData);
    ++record.calls;
    // Removal needs the same function and user data pair that was registered.
    UnregisterConnectCallback(*record.table, RemoveSelfDuringCall, userData);
    // Taken while the pass is still running, when the cleared entry still counts.
    record.countDuringCall = record.table->GetCount();
}

void PlainCall(int32_t, uint64_t, uint64_t) {}

TEST(PlatformServicesTest, ConnectCallbackTableRefusesThe129thEntry)
{
    AnalyticsSessionStateCallbacks table;
    ConnectCalls record;
    // The same function and user data fill every place, so the list must accept duplicates.
    for (int32_t index = 0; index < AnalyticsSessionStateCallbacks::kMaxCallback; ++index)
        RegisterConnectCallback(table, CountCall, &record);
    LogRecorder log;
    RegisterConnectCallback(table, PlainCall);
    EXPECT_EQ(table.GetCount(), 128);
    EXPECT_EQ(log.WithPrefix("Callback registration failed. Increase kMaxCallback.").size(), 1u);
    table.Invoke(1, 2, 3);
    // Each of the 128 kept entries runs once, adding to the one shared record.
    EXPECT_EQ(record.calls, 128);
}

TEST(PlatformServicesTest, RemovalDuringInvocationKeepsTheCountUntilThePassEnds)
{
    AnalyticsSessionStateCallbacks table;
    ConnectCalls removing;
    removing.table = &table;
    ConnectCalls after;
    RegisterConnectCallback(table, PlainCall);
    RegisterConnectCallback(table, RemoveSelfDuringCall, &removing);
    // Placed behind the entry that removes itself: if removal moved entries at once, this one
    // would slide into the freed place and be skipped.
    RegisterConnectCallback(table, CountCall, &after);

    table.Invoke(1, 0, 0);
    // All three places still count during the pass; afterwards the gap is closed and two remain.
    EXPECT_EQ(removing.countDuringCall, 3);
    EXPECT_EQ(after.calls, 1);
    EXPECT_EQ(table.GetCount(), 2);

    table.Invoke(1, 0, 0);
    EXPECT_EQ(removing.calls, 1);
    EXPECT_EQ(after.calls, 2);

    // Outside a pass the removal takes effect at once, so the count drops from 2 to 1.
    UnregisterConnectCallback(table, PlainCall);
    EXPECT_EQ(table.GetCount(), 1);
}

TEST(PlatformServicesTest, CloseConnectCallbackGapMovesLaterEntriesDown)
{
    AnalyticsSessionStateCallbacks table;
    ConnectCalls first, second;
    RegisterConnectCallback(table, CountCall, &first);
    RegisterConnectCallback(table, CountCall, &second);
    CloseConnectCallbackGap(table, 0);
    CloseConnectCallbackGap(table, 5);  // past the end: nothing
    EXPECT_EQ(table.GetCount(), 1);
    table.Invoke(0, 0, 0);
    EXPECT_EQ(first.calls, 0);
    // Only the second record is called, so the entry at index 1 has moved to 0 with its user data.
    EXPECT_EQ(second.calls, 1);
}

TEST(PlatformServicesTest, LowercaseAsciiChangesOnlyCapitalLetters)
{
    // '@', '[', '`' and '{' are the neighbours of A, Z, a and z, so a range wrong by one would
    // show; the two high bytes are an accented capital that must stay.
    core::string text("AZaz@[`{09 \xc3\x89 Data/LEVEL0");
    LowercaseAsciiInPlace(text);
    EXPECT_EQ(std::string(text.c_str()), "azaz@[`{09 \xc3\x89 data/level0");
}
}

namespace
{
TEST(PlatformServicesTest, CalendarTablesMapTheElevenIdentifiersBothWays)
{
    const char* const identifiers[] = { "gregorian", "buddhist", "chinese", "hebrew", "islamic", "islamic-civil", "japanese", "roc",
        "persian", "indian", "iso8601" };
    for (int32_t number = 0; number < 11; ++number)
    {
        EXPECT_STREQ(CalendarIdentifierForNumber(number), identifiers[number]);
        EXPECT_EQ(CalendarNumberForIdentifier(identifiers[number]), number);
    }
    // -1 and 11 lie just outside the valid range on either side.
    EXPECT_EQ(CalendarIdentifierForNumber(-1), nullptr);
    EXPECT_EQ(CalendarIdentifierForNumber(11), nullptr);
    EXPECT_EQ(CalendarNumberForIdentifier("coptic"), -1);
    EXPECT_EQ(CalendarNumberForIdentifier(nullptr), -1);
}

// The start-up hook has joined the engine's lists once the engine's initialisers ran.
TEST(PlatformServicesTest, CrashContextFollowsTheManagersAndEveryAnalyticsSessionChange)
{
    StaticInitRegistry::RunInitializers();
    const std::string savedVendor = GetHostConfiguration().vendorIdentifier;
    GetHostConfiguration().vendorIdentifier = "0A1B2C3D-0000-4000-8000-00000000CAFE";
    GetAnalyticsSessionStateCallbacks().Invoke(kAnalyticsSessionPaused, 0, 0);
    // Held by reference across the later calls, so the checks also require the texts to be updated
    // in place.
    const CrashReportTexts& texts = GetCrashReportTexts();
    EXPECT_EQ(texts.sessionState, kAnalyticsSessionPaused);
    EXPECT_EQ(texts.deviceId, "0A1B2C3D-0000-4000-8000-00000000CAFE");
    EXPECT_EQ(texts.sessionId, VorelEngine::Analytics::GetAnalyticsIdentifierTexts().sessionId);
    GetAnalyticsSessionStateCallbacks().Invoke(kAnalyticsSessionStopped, 0, 0);
    EXPECT_EQ(texts.sessionState, kAnalyticsSessionStopped);

    // The project id comes when the global managers are loaded.
    GetGlobalCallbacks().afterFirstGlobalManagersLoaded.Invoke();
    EXPECT_EQ(texts.projectId, VorelEngine::Analytics::GetAnalyticsIdentifierTexts().projectId);
    // The configuration is process-wide, so the earlier identifier goes back for later tests.
    GetHostConfiguration().vendorIdentifier = savedVendor;
}
}
