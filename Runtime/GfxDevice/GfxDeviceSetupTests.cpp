/*
 * Checks the choice, lowering and printing of the threading mode, and runs the graphics start-up
 * end to end with a null device in place of a real back end. The start-up tests register a
 * factory, start a device for a shell API code or a given mode, inspect it and destroy it. They
 * work on process-wide state, so each ends by clearing the factories and switches it set. Tests
 * that create a device are skipped when the engine runtime already has one.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Misc/Settings/BootConfig.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Utilities/Argv.h"

// The first three rows pin the precedence: direct beats multi-threaded, single-threaded beats
// multi-threaded, and multi-threaded holds even outside an interactive session on one processor.
// The other four have no force flag: an interactive session gets 0 with one processor or with
// threading disabled and 2 with eight processors, and a non-interactive one gets 1 even with
// eight.
TEST(GfxDeviceSetup, ThreadingModeFromSwitchesAndSession)
{
    const struct
    {
        bool direct, singleThreaded, multiThreaded, disableMT, interactive;
        int32_t processors;
        int32_t mode;
    } cases[] = {
        {true, false, true, false, true, 8, 0},
        {false, true, true, false, true, 8, 1},
        {false, false, true, false, false, 1, 2},
        {false, false, false, false, true, 1, 0},
        {false, false, false, true, true, 8, 0},
        {false, false, false, false, true, 8, 2},
        {false, false, false, false, false, 8, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseGfxThreadingMode(c.direct, c.singleThreaded, c.multiThreaded, c.disableMT, c.interactive, c.processors), c.mode);
}

namespace
{
// The pattern with each "KEY" replaced by the key.
std::string WithKey(const std::string& pattern, const std::string& key)
{
    std::string text = pattern;
    // The search resumes after the inserted key, so replaced text is not scanned again: "-KEY"
    // with "force-gfx-st" matches at 1 and goes on from 13.
    for (size_t at = text.find("KEY"); at != std::string::npos; at = text.find("KEY", at + key.size()))
        text.replace(at, 3, key);
    return text;
}
}

// The threading switches are boolean boot keys, read at start-up from "boot.config" and the
// command line alike: a bare switch, "true", "yes", "1" and "on" set one; "false", "no", "0",
// "off" and any other text leave it unset. A bare switch takes nothing from the switch after it,
// and the command line wins over the file. Each case runs in both kinds of session, between which
// every switch changes the mode. A value that is neither a true nor a false word is warned about,
// naming the switch and the value.
TEST(GfxDeviceSetup, ThreadingSwitchesReadAsBooleanBootKeysFromTheFileAndTheCommandLine)
{
    const char* const keys[] = { "force-gfx-direct", "force-gfx-st", "force-gfx-mt", "gfx-disable-mt-rendering" };
    // Each form is tried with each key. Some of the last rows set the file and the command line
    // against each other, and "KEY=1" with "-KEY maybe" comes out unset: an unusable command-line
    // value still replaces the file's.
    const struct
    {
        const char* file;
        std::vector<const char*> arguments;
        bool set;
        const char* unaccepted;  // the value warned about, or null
    } forms[] = {
        { "", { "-KEY" }, true, nullptr },
        { "", { "-KEY", "-frames", "3" }, true, nullptr },
        { "", { "-metal", "-KEY", "-headless" }, true, nullptr },
        { "KEY\n", {}, true, nullptr },
        { "KEY =\n", {}, true, nullptr },
        { "KEY = yes\n", {}, true, nullptr },
        { "KEY=TRUE\n", {}, true, nullptr },
        { "KEY=1\n", {}, true, nullptr },
        { "KEY=On\n", {}, true, nullptr },
        { "KEY=off\n", {}, false, nullptr },
        { "KEY=No\n", {}, false, nullptr },
        { "KEY=0\n", {}, false, nullptr },
        { "KEY=false\n", {}, false, nullptr },
        { "KEY=3\n", {}, false, "3" },
        { "KEY=maybe\n", {}, false, "maybe" },
        { "KEY=1\n", { "-KEY", "off" }, false, nullptr },
        { "KEY=0\n", { "-KEY" }, true, nullptr },
        { "", { "-KEY", "2" }, false, "2" },
        { "KEY=1\n", { "-KEY", "maybe" }, false, "maybe" },
    };
    TemporaryFolder bundle;
    const bool batchMode = IsBatchMode();
    for (const char* key : keys)
    {
        for (const auto& form : forms)
        {
            // Written for each form, even an empty one, so the file of the form before does not
            // carry over.
            bundle.WriteFile("Data/boot.config", WithKey(form.file, key));
            std::vector<std::string> words;
            for (const char* argument : form.arguments)
                words.push_back(WithKey(argument, key));
            // The pointers are taken once words is full; a later push_back could move the strings
            // and leave them dangling.
            std::vector<const char*> arguments;
            for (const std::string& word : words)
                arguments.push_back(word.c_str());
            LoadBootConfigAtStartup(bundle.Path().c_str(), arguments.data(), static_cast<int>(arguments.size()));
            const std::string what = std::string(key) + " from '" + WithKey(form.file, key) + "' and " + std::to_string(arguments.size()) + " arguments";
            // In a non-interactive session force-gfx-st gives 1 whether set or not, and the
            // disable switch changes nothing; in an interactive one on several processors both
            // move the mode away from 2. Running both sessions keeps a switch from passing unread.
            for (const bool batch : { false, true })
            {
                SetBatchMode(batch);
                const std::string name(key);
                const int32_t expected = ChooseGfxThreadingMode(form.set && name == "force-gfx-direct", form.set && name == "force-gfx-st",
                    form.set && name == "force-gfx-mt", form.set && name == "gfx-disable-mt-rendering", IsInteractiveSession(), GetProcessorCount());
                ConsoleCapture console;
                EXPECT_EQ(GetGfxThreadingModeFromBootConfig(), expected) << what << (batch ? ", batch mode" : "");
                // With no unaccepted value this text names an empty one and must not appear; the
                // check after it searches for the fixed part alone, so a warning about some other
                // value is caught too.
                const std::string warning = name + ": \"" + (form.unaccepted != nullptr ? form.unaccepted : "") +
                    "\" is neither a true word (1, true, yes, on) nor a false one (0, false, no, off); the switch does not hold";
                EXPECT_EQ(console.Contains(warning.c_str()), form.unaccepted != nullptr) << what << "\n" << console.Text();
                EXPECT_EQ(console.Contains("is neither a true word"), form.unaccepted != nullptr) << what << "\n" << console.Text();
            }
        }
    }
    SetBatchMode(batchMode);
    GetBootConfig().Clear();
}

// The README's table of the player's flags has a row for each switch that forces a mode.
TEST(GfxDeviceSetup, ReadmeFlagTableListsTheThreadingSwitches)
{
    std::ifstream file(VOREL_README_FILE, std::ios::binary);
    const std::string readme((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(readme.empty()) << VOREL_README_FILE;
    // The leading newline and bar tie the match to the first cell of a table row, so a mention of
    // the flag in running text does not count.
    for (const char* key : { "force-gfx-direct", "force-gfx-st", "force-gfx-mt" })
        EXPECT_NE(readme.find(std::string("\n| `-") + key + "` |"), std::string::npos) << key << " has no row in README.md";
}

// Metal (16) turns native jobs into plain jobs but leaves 2 and 3 alone, 13 and 23 keep mode 4,
// and 22 falls back to 2. Renderers 1 and 24 lie just outside the accepted range of 2 to 23.
// Renderer 4 keeps mode 1, so the null renderer is not forced to direct.
TEST(GfxDeviceSetup, ModesAreLoweredToWhatTheRendererRuns)
{
    const struct { int32_t mode, renderer, adjusted; } cases[] = {
        {4, 16, 3}, {2, 16, 2}, {3, 16, 3}, {2, 8, 0}, {3, 11, 0}, {2, 17, 0},
        {4, 13, 4}, {4, 23, 4}, {3, 22, 2}, {2, 1, 0}, {2, 24, 0}, {1, 4, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AdjustGfxThreadingModeForRenderer(c.mode, c.renderer), c.adjusted) << c.mode << " " << c.renderer;
    EXPECT_EQ(GetRendererForRenderingAPI(2), 8);
    EXPECT_EQ(GetRendererForRenderingAPI(3), 11);
    EXPECT_EQ(GetRendererForRenderingAPI(4), 16);
    EXPECT_EQ(GetRendererForRenderingAPI(7), 4);
}

namespace
{
int s_CapsFinal = 0;
int s_Created = 0;
int s_GfxInited = 0;
GfxFinishPresentFunc s_AfterPresentEntry = nullptr;

void CountGfxInited()
{
    ++s_GfxInited;
}

// Stands in for the app shell's interface table for one test.
class ScopedShellInterface
{
public:
    ScopedShellInterface()
    {
        s_GfxInited = 0;
        s_AfterPresentEntry = nullptr;
        SetShellGraphicsCallbacks(&s_AfterPresentEntry, CountGfxInited);
    }
    ~ScopedShellInterface() { SetShellGraphicsCallbacks(nullptr, nullptr); }
};
GfxDeviceNull* s_MadeDevice = nullptr;

int s_BeforeCreation = 0;
// -1 until the factory runs; then the callback count at that moment, which shows whether the
// callbacks came before the device.
int s_BeforeCreationSeenByBackend = -1;

GfxDevice* MakeNullBackend()
{
    s_BeforeCreationSeenByBackend = s_BeforeCreation;
    s_MadeDevice = NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice);
    return s_MadeDevice;
}

// A registered factory that yields nothing, which takes a different path from an empty slot:
// CreateRealGfxDevice calls it and hands its null on.
GfxDevice* FailBackend()
{
    return nullptr;
}

// InitializeGfxDevice takes the API from the shell, so it is set for the one call and put back
// whether or not a device came out.
GfxDevice* InitializeGfxDeviceForShellAPI(int32_t api)
{
    const int32_t previous = GetShellRenderingAPI();
    SetShellRenderingAPI(api);
    GfxDevice* device = InitializeGfxDevice();
    SetShellRenderingAPI(previous);
    return device;
}
}

TEST(GfxDeviceSetup, DirectModePublishesOneDeviceAsCurrentAndReal)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    s_CapsFinal = 0;
    s_Created = 0;
    // The unary plus turns each lambda into a plain function pointer, so the same value can be
    // given to Register and later to Unregister.
    auto capsFinal = +[]() { ++s_CapsFinal; };
    auto created = +[]() { ++s_Created; };
    auto beforeCreation = +[]() { ++s_BeforeCreation; };
    s_BeforeCreation = 0;
    GetGlobalCallbacks().graphicsCapsKnown.Register(capsFinal);
    GetGlobalCallbacks().afterGfxDeviceCreated.Register(created);
    GetGlobalCallbacks().beforeGfxDeviceCreated.Register(beforeCreation);
    GetBootConfig().Set("force-gfx-direct", "1");
    SetGfxBackendFactory(kGfxRendererMetal, MakeNullBackend);
    ScopedShellInterface shell;

    GfxDevice* device = InitializeGfxDeviceForShellAPI(4);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device, s_MadeDevice);
    EXPECT_EQ(&GetGfxDevice(), device);
    EXPECT_EQ(&GetRealGfxDevice(), device);
    EXPECT_EQ(GetGfxThreadingMode(), 0);
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    // A lower bound, because the owner is recorded more than once after the device exists: in
    // CreateGfxDevice and again in InitializeGfxDevice for direct mode.
    EXPECT_GE(s_MadeDevice->CountCalls("OnThreadOwnerChanged"), 1);
    EXPECT_EQ(s_CapsFinal, 1);
    EXPECT_EQ(s_Created, 1);
    // The factory saw a count of 1, so beforeGfxDeviceCreated had already run when the device was
    // made.
    EXPECT_EQ(s_BeforeCreationSeenByBackend, 1);
    EXPECT_EQ(s_GfxInited, 1);
    EXPECT_EQ(s_AfterPresentEntry, &FinishPresentCallback);

    DestroyGfxDevice();
    EXPECT_FALSE(IsGfxDevice());
    SetGfxBackendFactory(kGfxRendererMetal, nullptr);
    GetBootConfig().Set("force-gfx-direct", "0");
    GetGlobalCallbacks().graphicsCapsKnown.Unregister(capsFinal);
    GetGlobalCallbacks().afterGfxDeviceCreated.Unregister(created);
    GetGlobalCallbacks().beforeGfxDeviceCreated.Unregister(beforeCreation);
}

// force-gfx-mt and force-gfx-st both give a client over the null device; what differs is the
// threaded flag, the mode, 2 or 1, and whether the worker has a thread.
TEST(GfxDeviceSetup, ClientModesPutAClientInFrontAndStartTheRenderThreadOnlyWhenThreaded)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    SetGfxBackendFactory(kGfxRendererMetal, MakeNullBackend);
    ScopedShellInterface shell;
    const struct { const char* key; bool threaded; } cases[] = { { "force-gfx-mt", true }, { "force-gfx-st", false } };
    for (const auto& c : cases)
    {
        GetBootConfig().Set(c.key, "1");
        ConsoleCapture console;
        GfxDevice* device = InitializeGfxDeviceForShellAPI(4);
        ASSERT_NE(device, nullptr);
        EXPECT_TRUE(console.Contains(c.threaded ? "GfxDevice: creating device client; threaded=1\n" : "GfxDevice: creating device client; threaded=0\n"));
        ASSERT_TRUE(device->IsThreadedClient());
        GfxDeviceClient& client = static_cast<GfxDeviceClient&>(*device);
        EXPECT_EQ(&GetRealGfxDevice(), s_MadeDevice);
        EXPECT_EQ(client.GetRealDevice(), s_MadeDevice);
        EXPECT_EQ(GetGfxThreadingMode(), c.threaded ? 2 : 1);
        const Thread* thread = client.GetWorker()->GetThread();
        ASSERT_EQ(thread != nullptr, c.threaded);
        if (thread != nullptr)
        {
            EXPECT_STREQ(thread->m_Name, "VorelGfxDeviceWorker");
            EXPECT_EQ(thread->GetPriority(), 5);
            EXPECT_EQ(thread->m_TempAllocatorBlockSize, 256u * 1024u);
            // A round trip through the render thread, which owns the real device meanwhile.
            device->FinishRendering();
            EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
        }
        DestroyGfxDevice();
        EXPECT_FALSE(IsGfxDevice());
        EXPECT_FALSE(IsRealGfxDevice());
        // The render thread held the real device in the threaded case; destroying the client has
        // to bring ownership back to this thread.
        EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
        GetBootConfig().Set(c.key, "0");
    }
    SetGfxBackendFactory(kGfxRendererMetal, nullptr);
    SetGfxThreadingMode(0);
}

// The player prints the threading mode its device runs in, whichever it is, and the mode asked
// for when the renderer lowered it (OpenGL ES always runs direct).
TEST(GfxDeviceSetup, TheModeInUseIsPrintedInEveryMode)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    SetGfxBackendFactory(kGfxRendererMetal, MakeNullBackend);
    SetGfxBackendFactory(kGfxRendererOpenGLES3x, MakeNullBackend);
    ScopedShellInterface shell;
    // API 3 gives renderer 11, which AdjustGfxThreadingModeForRenderer forces to direct. Its
    // force-gfx-direct row prints no "lowered from" because the mode asked for was already 0.
    const struct
    {
        const char* key;
        int32_t api;
        const char* printed;
    } cases[] = {
        { "force-gfx-direct", 4, "GfxDevice: threading mode 0 (direct)\n" },
        { "force-gfx-st", 4, "GfxDevice: threading mode 1 (single-threaded client)\n" },
        { "force-gfx-mt", 4, "GfxDevice: threading mode 2 (threaded)\n" },
        { "force-gfx-direct", 3, "GfxDevice: threading mode 0 (direct)\n" },
        { "force-gfx-st", 3, "GfxDevice: threading mode 0 (direct), lowered from 1 (single-threaded client) for renderer 11\n" },
        { "force-gfx-mt", 3, "GfxDevice: threading mode 0 (direct), lowered from 2 (threaded) for renderer 11\n" },
    };
    for (const auto& c : cases)
    {
        GetBootConfig().Set(c.key, "1");
        ConsoleCapture console;
        ASSERT_NE(InitializeGfxDeviceForShellAPI(c.api), nullptr) << c.key << " " << c.api;
        DestroyGfxDevice();
        GetBootConfig().Set(c.key, "0");
        EXPECT_TRUE(console.Contains(c.printed)) << c.key << " " << c.api << "\n" << console.Text();
        const std::string text = console.Text();
        const size_t first = text.find("GfxDevice: threading mode");
        // Searching again from just past the first match must find nothing: the mode is printed
        // once per start-up.
        EXPECT_EQ(text.find("GfxDevice: threading mode", first + 1), std::string::npos) << text;
    }
    SetGfxBackendFactory(kGfxRendererMetal, nullptr);
    SetGfxBackendFactory(kGfxRendererOpenGLES3x, nullptr);
    SetGfxThreadingMode(0);
}

// No boot switch asks for mode 3 or 4, so the test sets the mode itself and enters at
// CreateGfxDeviceWithThreadingMode; InitializeGfxDevice would overwrite it from the boot
// configuration.
TEST(GfxDeviceSetup, GraphicsJobModesRunThreadedLikeModeTwo)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    SetGfxBackendFactory(kGfxRendererMetal, MakeNullBackend);
    for (int32_t mode : { 3, 4 })
    {
        // Set on each pass, as the pass before runs in mode 3 whichever mode it asked for.
        SetGfxThreadingMode(mode);
        ConsoleCapture console;
        GfxDevice* device = CreateGfxDeviceWithThreadingMode(kGfxRendererMetal, 0);
        ASSERT_NE(device, nullptr);
        // Metal lowers the native form to 3; both count as threaded.
        EXPECT_EQ(GetGfxThreadingMode(), 3);
        EXPECT_TRUE(IsGfxThreaded());
        EXPECT_TRUE(console.Contains("GfxDevice: creating device client; threaded=1\n"));
        EXPECT_TRUE(console.Contains(mode == 3 ? "GfxDevice: threading mode 3 (threaded with graphics jobs)\n"
                                               : "GfxDevice: threading mode 3 (threaded with graphics jobs), lowered from 4 (threaded with native "
                                                 "graphics jobs) for renderer 16\n"))
            << console.Text();
        ASSERT_TRUE(device->IsThreadedClient());
        GfxDeviceClient* client = static_cast<GfxDeviceClient*>(device);
        EXPECT_TRUE(client->IsThreaded());
        EXPECT_NE(client->GetWorker()->GetThread(), nullptr);
        client->FinishRendering();
        EXPECT_FALSE(IsRealGfxDeviceThreadOwner());
        // This test does not publish the device as the current one, so the client is deleted
        // directly instead of through DestroyGfxDevice.
        DeleteObjectWithLabel(client, kMemGfxDevice);
        EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    }
    SetGfxBackendFactory(kGfxRendererMetal, nullptr);
    SetGfxThreadingMode(0);
}

// The switch gives 2 and Metal keeps it, so the failed creation puts 2 back. The mode is printed
// only after a device exists, and the shell's entry and notification come later still, so none of
// them may show up.
TEST(GfxDeviceSetup, AFailingBackendGivesNoDeviceAndKeepsTheModeRead)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    GetBootConfig().Set("force-gfx-mt", "1");
    SetGfxBackendFactory(kGfxRendererMetal, FailBackend);
    ScopedShellInterface shell;
    ConsoleCapture console;
    EXPECT_EQ(InitializeGfxDeviceForShellAPI(4), nullptr);
    EXPECT_FALSE(console.Contains("GfxDevice: threading mode")) << console.Text();
    EXPECT_EQ(s_GfxInited, 0);
    EXPECT_EQ(s_AfterPresentEntry, nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), 2);
    EXPECT_FALSE(IsGfxDevice());

    // No device exists for an unknown rendering API.
    SetGfxBackendFactory(kGfxRendererMetal, MakeNullBackend);
    // Code 9 maps to the null renderer, which CreateRealGfxDevice refuses, although a Metal
    // factory that makes a device is now registered.
    EXPECT_EQ(InitializeGfxDeviceForShellAPI(9), nullptr);
    EXPECT_FALSE(IsGfxDevice());

    SetGfxBackendFactory(kGfxRendererMetal, nullptr);
    GetBootConfig().Set("force-gfx-mt", "0");
    SetGfxThreadingMode(0);
}

namespace
{
// A null device that reports whether its frame was presented as a test sets it.
class PresentQueryDevice : public GfxDeviceNull
{
public:
    bool IsFramePresented() override { return presented; }
    // Starts as presented, so the first callback on a new device must do nothing.
    bool presented = true;
};
}

TEST(GfxDeviceSetup, FinishPresentCallbackAdvancesOnlyUnpresentedFrames)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    FinishPresentCallback();
    PresentQueryDevice* device = NewObjectWithLabel<PresentQueryDevice>(kMemGfxDevice);
    InitializeGfxDevice(device);
    FinishPresentCallback();
    EXPECT_EQ(device->CountCalls("SyncPendingGfxJobs"), 0);
    device->presented = false;
    FinishPresentCallback();
    EXPECT_EQ(device->CountCalls("SyncPendingGfxJobs"), 1);
    ASSERT_FALSE(device->GetCalls().empty());
    // The frame advance is the last call recorded, so it came after the sync; position 0 with the
    // trailing space matches the call's name and leaves its argument open.
    EXPECT_EQ(device->GetCalls().back().find("BeginDynamicVBOFrame "), 0u);
    DestroyGfxDevice();
}
