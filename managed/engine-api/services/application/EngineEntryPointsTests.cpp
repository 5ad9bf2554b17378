/*
 * Tests the functions the host shell calls on the engine: pause and resume, focus, memory
 * warnings, quitting, platform events, frame input and the start-up stages. LifeCycleTest puts
 * fresh managers and a managed listener script in place; script messages land in a journal and the
 * native pause list in a vector, so the two can be compared separately. Paths that end the process
 * run in a child process: a DISABLED_ test holds the body, and the test that follows starts it and
 * checks its exit status and output.
 */
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Platform/iOS/Sensors/CoreMotion.h"
#include "Platform/iOS/Games/GameController.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "Platform/iOS/Foundation/UserDefaults.h"
#include "PlatformDependent/iPhonePlayer/Display/DisplayListCache.h"
#include "PlatformDependent/iPhonePlayer/Input/GameControllers.h"
#include "PlatformDependent/iPhonePlayer/Input/MotionInput.h"
#include "PlatformDependent/iPhonePlayer/Input/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/Input/SensorBridge.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/System/Preferences.h"
#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Misc/EngineRuntime.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoop/PlayerPause.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Managed/ScopedEmptiedField.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Managers/ScopedPlayerSettings.h"
#include "Runtime/Testing/Player/ScopedPreferencesSandbox.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Utilities/Argv.h"
#include "managed/engine-api/services/display-and-input/Display.h"

namespace LifeCycleScripts
{
std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

// The main display's handle a test has handed to managed code, or null.
const void*& ExpectedMainDisplay()
{
    static const void* s_Handle = nullptr;
    return s_Handle;
}

// Tells a message sent by the player loop from one sent directly by the calling function, which is
// the difference the pause tests turn on.
const char* Where()
{
    return IsInsidePlayerLoop() ? " in frame" : " outside frame";
}

// Records the application messages it receives, and whether a frame was running.
struct Listener : VorelEngine::MonoBehaviour
{
    void OnApplicationPause(bool paused)
    {
        std::string entry = std::string("pause ") + (paused ? "true" : "false") + Where();
        // The suffix appears only if a test has named a handle and the managed main display
        // already carries it. It therefore proves that the display list arrived before this
        // message.
        const VorelEngine::Display* main = VorelEngine::Display::_mainDisplay;
        if (ExpectedMainDisplay() != nullptr && main != nullptr && main->nativeDisplay == ExpectedMainDisplay())
            entry += " after the display list";
        Journal().push_back(entry);
    }
    void OnApplicationFocus(bool focused) { Journal().push_back(std::string("focus ") + (focused ? "true" : "false")); }
    void OnApplicationQuit() { Journal().push_back("quit"); }
};
}

// The class name, namespace and image have to agree with the ones AddListener writes into the
// script object.
ORVANE_CLASS(LifeCycleScripts::Listener, "LifeCycleScripts", "Listener", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("OnApplicationPause", &LifeCycleScripts::Listener::OnApplicationPause, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnApplicationFocus", &LifeCycleScripts::Listener::OnApplicationFocus, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnApplicationQuit", &LifeCycleScripts::Listener::OnApplicationQuit, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
typedef std::vector<std::string> Entries;
using LifeCycleScripts::ExpectedMainDisplay;
using LifeCycleScripts::Journal;

std::vector<bool> s_PauseList;
std::string s_LowMemory;

void RecordPauseList(bool paused)
{
    s_PauseList.push_back(paused);
}

void RecordLowMemoryList()
{
    // The fixture counts the managed low-memory calls. A count still at zero means the native list
    // ran first; otherwise the entry reads "list-late ".
    s_LowMemory += GetManagedModuleFixtureCalls().callLowMemory == 0 ? "list " : "list-late ";
}

// Looks up the type record of the slot and produces an object of that type. The caller owns the
// result, which is not yet in the slot.
Object* ProduceManager(int32_t slot)
{
    const TypeRecord* type = GetManagerTable().types[slot];
    return Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
}

// The managers the life-cycle paths consult, a listener script on an active game object, and
// the pause list recorded. The managers the fixture puts in place go again at the end.
class LifeCycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Journal().clear();
        s_PauseList.clear();
        for (int32_t slot : { kPlayerSettingsSlot, kInputManagerSlot, kDelayedCallManagerSlot, kBuildSettingsSlot })
        {
            // The old occupant is noted before the slot is overwritten, so TearDown can put it
            // back.
            m_Saved.push_back({ slot, GetManagerFromContext(slot) });
            Object* manager = ProduceManager(slot);
            m_Produced.push_back(manager);
            SetManagerInContext(slot, manager);
        }
        GetGlobalCallbacks().pauseChanged.Register(RecordPauseList);
        AddListener();
        m_WasGraphicsActive = IsGraphicsActive();
    }

    void TearDown() override
    {
        // The engine is set running again whatever state the test left it in. This happens while
        // the produced managers are still in their slots, and anything it adds to the pause list
        // is cleared by the next SetUp.
        SetPlayerPause(kPlayerRunning, false);
        GetGlobalCallbacks().pauseChanged.Unregister(RecordPauseList);
        SetGraphicsActive(m_WasGraphicsActive);
        DestroyObjectImmediate(m_GameObject);
        Object::DestroySingleObject(m_Script);
        // The slots get their old managers back before the produced ones are destroyed, so no slot
        // is left pointing at a destroyed object.
        for (const SavedSlot& saved : m_Saved)
            SetManagerInContext(saved.slot, saved.manager);
        for (Object* manager : m_Produced)
            Object::DestroySingleObject(manager);
    }

    // Builds by hand what loading a scene would: a game object, a script object naming the managed
    // class, and a behaviour tied to both.
    void AddListener()
    {
        m_GameObject = MakeGameObject("Listener");
        m_Script = static_cast<MonoScript*>(Object::Produce(&MonoScript::s_TypeRecord, &MonoScript::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        m_Script->m_ClassName = "Listener";
        m_Script->m_Namespace = "LifeCycleScripts";
        m_Script->m_AssemblyName = kTestScriptImage;
        m_Script->AwakeFromLoad(0);
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(Object::Produce(&MonoBehaviour::s_TypeRecord, &MonoBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->m_Script = PPtr<MonoScript>(m_Script);
        // The instance is created from the script object, so its class names have to be filled in
        // by now.
        behaviour->CreateScriptInstance(nullptr, nullptr, m_Script);
        behaviour->SetEnabled(true);
        // Attaches the behaviour without waking it; the explicit AwakeFromLoad comes only once it
        // is enabled and has its game object.
        m_GameObject->AddComponentPairNoAwake(behaviour);
        behaviour->AwakeFromLoad(0);
    }

    struct SavedSlot
    {
        int32_t slot;
        Object* manager;
    };

    // Declared first, so the managed runtime is built before the other members and outlives them.
    ScopedFixtureMonoManager m_Scripting;
    std::vector<SavedSlot> m_Saved;
    std::vector<Object*> m_Produced;
    GameObject* m_GameObject = nullptr;
    MonoScript* m_Script = nullptr;
    bool m_WasGraphicsActive = false;
};
}

TEST_F(LifeCycleTest, ResignActivePathDeliversThePauseOnceInsideAFrameAndResumeOnceAtTheNextFrame)
{
    // As the application controller does: prepare, one frame, pause.
    PrepareEnginePause();
    // The prepared pause goes out during this frame. VorelPause then finds it delivered and sends
    // no second message; one sent by VorelPause itself would read "outside frame".
    RunPlayerLoopFrame();
    VorelPause(1);
    EXPECT_EQ(Journal(), (Entries { "pause true in frame" }));
    EXPECT_TRUE(IsEnginePaused());
    EXPECT_EQ(s_PauseList, std::vector<bool>({ true }));

    // A second pause changes nothing.
    Journal().clear();
    // Neither preparing again nor setting the paused state directly may repeat the message or the
    // list call while the engine is already paused.
    PrepareEnginePause();
    SetPlayerPause(kPlayerPausedByApplication, true);
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(s_PauseList, std::vector<bool>({ true }));

    // Resume: prepare and resume back to back; the message arrives with the next frame.
    PrepareEngineResume();
    // The two recipients differ in timing: the native list hears the resume at once, while the
    // scripts have to wait for a frame.
    VorelPause(0);
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(IsEnginePaused());
    EXPECT_EQ(s_PauseList, std::vector<bool>({ true, false }));
    // The second frame shows that the pending resume is used up by the first.
    RunPlayerLoopFrame();
    RunPlayerLoopFrame();
    EXPECT_EQ(Journal(), (Entries { "pause false in frame" }));
}

TEST_F(LifeCycleTest, EveryPauseAndResumeWritesThePreferencesOut)
{
    ScopedPreferencesSandbox sandbox;
    // Reads the file through a separate UserDefaults object, so a value that exists only in memory
    // is not seen and gives -1.
    auto written = [](const char* key) {
        UserDefaults file(StandardUserDefaultsPath());
        UserDefaultsValue value;
        return file.ValueForKey(key, value) ? value.IntValue() : -1;
    };
    PrefsSetInt("progress", 1);
    EXPECT_EQ(written("progress"), -1);
    VorelPause(1);
    EXPECT_EQ(written("progress"), 1);
    // A new value, so finding 2 in the file proves that the resume wrote it and not the pause
    // before.
    PrefsSetInt("progress", 2);
    VorelPause(0);
    EXPECT_EQ(written("progress"), 2);
}

TEST_F(LifeCycleTest, PauseWithoutPreparationSendsTheMessageAtOnce)
{
    // Without the prepare calls there is no frame to wait for, so each call sends its own message
    // before it returns.
    VorelPause(1);
    VorelPause(0);
    EXPECT_EQ(Journal(), (Entries { "pause true outside frame", "pause false outside frame" }));
    EXPECT_EQ(s_PauseList, std::vector<bool>({ true, false }));
}

TEST_F(LifeCycleTest, FocusIsSentOnlyWhenItChangesStartingFromUnfocused)
{
    // Brings the last focus back to its initial false whatever ran before.
    NotifyApplicationFocus(0);
    Journal().clear();

    // Four calls give two messages: false repeats the starting state, the first true is a change,
    // the second true is not, and the last false is a change again.
    NotifyApplicationFocus(0);
    EXPECT_TRUE(Journal().empty());
    NotifyApplicationFocus(1);
    NotifyApplicationFocus(1);
    NotifyApplicationFocus(0);
    EXPECT_EQ(Journal(), (Entries { "focus true", "focus false" }));
}

TEST_F(LifeCycleTest, MemoryWarningRunsTheLowMemoryListThenTheManagedCallback)
{
    s_LowMemory.clear();
    GetGlobalCallbacks().lowMemory.Register(RecordLowMemoryList);
    HandleLowMemory();
    GetGlobalCallbacks().lowMemory.Unregister(RecordLowMemoryList);
    // "list " rather than "list-late " shows the native callback ran before the managed one, and a
    // single word shows that it ran once.
    EXPECT_EQ(s_LowMemory, "list ");
    EXPECT_EQ(GetManagedModuleFixtureCalls().callLowMemory, 1);
}

TEST_F(LifeCycleTest, QuitRefusedByScriptsWithoutForceLeavesTheEngineRunning)
{
    // An exception that leaves the managed quit question counts as a refusal here. That differs
    // from a throwing veto listener, which Application logs itself before asking the next one.
    const FixtureQuitAnswer answers[] = { kFixtureQuitNo, kFixtureQuitThrows };
    for (FixtureQuitAnswer answer : answers)
    {
        Journal().clear();
        GetManagedModuleFixtureCalls().quitAnswer = answer;
        EXPECT_FALSE(PlayerQuit(false)) << answer;
        EXPECT_EQ(GetPlayerPause(), kPlayerRunning) << answer;
        EXPECT_FALSE(GetInputManager()->ShouldQuit()) << answer;
        EXPECT_EQ(GetManagedModuleFixtureCalls().applicationQuit, 0) << answer;
        // The scripts receive their quit message even though the quit is then refused, while the
        // managed quitting call is not made.
        EXPECT_EQ(Journal(), (Entries { "quit" })) << answer;
    }
    EXPECT_TRUE(s_PauseList.empty());
}

// The host's first stage on a bundle whose Data folder has no global managers.
TEST(EngineEntryPoints, DISABLED_ChildPrepareEngineDataWithoutGlobalManagers)
{
    // Returns at once outside a child process, so running the disabled tests by hand does not end
    // the test binary.
    if (!IsChildTestProcess())
        return;
    // Expected not to return; reaching the next line is itself the failure.
    PrepareEngineData(GetCommandLineArgumentValue("test-bundle").c_str());
    ADD_FAILURE() << "the first stage went on without its global managers";
}

TEST(EngineEntryPoints, FirstStageWithoutGlobalManagersEndsTheProcessWithStatusOne)
{
    TemporaryFolder bundle;
    // The folder exists but stays empty, so the stage fails on the file and not on the folder.
    const std::string data = bundle.MakeFolder("Data");
    const ChildProcessResult child = RunTestInChildProcess("EngineEntryPoints.DISABLED_ChildPrepareEngineDataWithoutGlobalManagers",
        { "-runtime-only", "-test-bundle", bundle.Path().c_str() });
    EXPECT_EQ(child.exitCode, 1) << child.output;
    const std::string missing = "No GlobalGameManagers file was found at " + data + ", quitting player!\n";
    // Both messages have to be present, and the one naming the folder has to come before the
    // general one.
    const size_t missingAt = child.output.find(missing);
    const size_t failedAt = child.output.find("   engine intialization failed\n");
    ASSERT_NE(missingAt, std::string::npos) << child.output;
    ASSERT_NE(failedAt, std::string::npos) << child.output;
    EXPECT_LT(missingAt, failedAt);
}

TEST_F(LifeCycleTest, PauseOffTheMainThreadWarnsAndStillPauses)
{
    // Capturing starts before the thread does and ends after the join, so the warning cannot fall
    // outside it.
    testing::internal::CaptureStdout();
    std::thread worker([] { VorelPause(1); });
    worker.join();
    const std::string printed = testing::internal::GetCapturedStdout();
    // The whole output is compared, so the warning must appear exactly once and without a line
    // break.
    EXPECT_EQ(printed, "Warning: Calling VorelPause functions should be done on the main thread!");
    EXPECT_TRUE(IsEnginePaused());
    EXPECT_EQ(s_PauseList, std::vector<bool>({ true }));
}

TEST_F(LifeCycleTest, RenderingAPIsAreFilteredFromTheBuildSettingsList)
{
    struct Case
    {
        std::vector<int32_t> list;
        int32_t count;
        std::vector<int32_t> expected;
    };
    // The known entries translate as 16 to 4, 11 to 3 and 8 to 2, in list order. If none of the
    // entries looked at is known, a single 2 is written, unless the count is 0, when nothing is
    // written at all.
    const Case cases[] = {
        { { 16, 11 }, 3, { 4, 3 } },
        { { 11, 8, 16, 8 }, 3, { 3, 2, 4 } },  // the fourth entry is never looked at
        { {}, 3, { 2 } },
        { { 1, 99 }, 3, { 2 } },              // nothing known
        { { 7, 16 }, 1, { 2 } },              // only the first entry is looked at
        { { 16 }, 0, {} },
    };
    for (const Case& c : cases)
    {
        GetBuildSettings()->m_GraphicsAPIs.clear();
        for (int32_t api : c.list)
            GetBuildSettings()->m_GraphicsAPIs.push_back(api);
        int32_t apis[3] = { -1, -1, -1 };
        // The return value sets how much of the array is compared, so a wrong count fails as
        // surely as a wrong entry.
        const int32_t written = FilterRenderingAPIs(c.count, apis);
        EXPECT_EQ(std::vector<int32_t>(apis, apis + written), c.expected) << c.list.size() << " " << c.count;
    }
}

TEST_F(LifeCycleTest, TargetFrameRateFallsBackToThirty)
{
    const int32_t saved = GetTargetFrameRate();
    // The limit lies between 0 and 1: -1 and 0 give 30, while 1 and 60 are kept as they are.
    for (int32_t rate : { -1, 0, 1, 60 })
    {
        SetTargetFrameRate(rate);
        EXPECT_EQ(TargetFrameRate(), rate >= 1 ? rate : 30) << rate;
    }
    SetTargetFrameRate(saved);
}

// What managed code had heard of the displays when each pause message arrived.
TEST_F(LifeCycleTest, PlatformEventsDeliverTheDisplayListThenThePauseThenTheResume)
{
    // The managed display list the test replaces is put back for later tests (made first, as the
    // class's initialiser makes it, so that there is one to put back).
    OrvaneEnsureClassInitialized(OrvaneClassOf<VorelEngine::Display>());
    const ScopedKeptField<OrvaneArrayOf<VorelEngine::Display*>> displays(VorelEngine::Display::displays);
    const ScopedKeptField<VorelEngine::Display> mainDisplay(VorelEngine::Display::_mainDisplay);
    // Only the addresses matter; they stand in for the screen handles and are never read through.
    static int s_Screens[2];
    const void* const screens[] = { &s_Screens[0], &s_Screens[1] };
    ExpectedMainDisplay() = &s_Screens[0];
    UpdateDisplayListCache(screens, 2);
    // Both requests are made before anything is delivered, so one call has to keep them in order,
    // with the pause first, and drop neither.
    RequestPauseEvent();
    RequestResumeEvent();
    DeliverPlatformEvents();
    ASSERT_NE(VorelEngine::Display::displays, nullptr);
    ASSERT_EQ(VorelEngine::Display::displays->Length(), 2);
    EXPECT_EQ(VorelEngine::Display::displays->Elements()[1]->nativeDisplay, &s_Screens[1]);
    EXPECT_EQ(Journal(), (Entries { "pause true outside frame after the display list", "pause false outside frame after the display list" }));

    // Delivered once: a later frame hands nothing over again.
    static int s_Other;
    const void* const other[] = { &s_Other };
    // Replaces the managed list by hand with one null handle. If the next delivery handed over the
    // old cache again, the main display would carry the first screen's handle instead of null.
    VorelEngine::Display::RecreateDisplayList(OrvaneNewArrayOf<void*>(1));
    DeliverPlatformEvents();
    EXPECT_EQ(VorelEngine::Display::_mainDisplay->nativeDisplay, nullptr);
    // A changed cache is delivered again, so the once-only rule applies to each update and not to
    // the whole run.
    UpdateDisplayListCache(other, 1);
    DeliverPlatformEvents();
    EXPECT_EQ(VorelEngine::Display::_mainDisplay->nativeDisplay, &s_Other);
    // Cleared so that later tests do not get the suffix in their journal entries.
    ExpectedMainDisplay() = nullptr;
    ResetDisplayListCache();
}

TEST(DisplayListCache, EntriesKeepTheirIndexAndNewScreensTakeTheFirstFreeOne)
{
    // The cache is shared by the process, so it is emptied before the test and again at its end.
    ResetDisplayListCache();
    static int s_Screens[10];
    auto screensOf = [](std::initializer_list<int> indices) {
        std::vector<const void*> screens;
        for (int index : indices)
            screens.push_back(&s_Screens[index]);
        return screens;
    };
    // Shows a free entry as null, so gaps stay visible and the indices can be compared.
    auto cached = [] {
        std::vector<const void*> screens;
        for (int32_t index = 0; index < DisplayCacheCount(); ++index)
            screens.push_back(DisplayCacheEntryAt(index) != nullptr ? DisplayCacheEntryAt(index)->screen : nullptr);
        return screens;
    };
    std::vector<const void*> screens = screensOf({ 0, 1, 2 });
    UpdateDisplayListCache(screens.data(), 3);
    // Screen 1 disappears. Its entry becomes free, and screen 2 stays at index 2 instead of moving
    // down.
    screens = screensOf({ 0, 2 });
    UpdateDisplayListCache(screens.data(), 2);
    EXPECT_EQ(cached(), (std::vector<const void*> { &s_Screens[0], nullptr, &s_Screens[2] }));
    EXPECT_EQ(DisplayCacheEntryAt(1), nullptr);
    // Screen 3 takes the gap at index 1, and screen 4, finding no gap left, goes to the end at
    // index 3.
    screens = screensOf({ 0, 2, 3, 4 });
    UpdateDisplayListCache(screens.data(), 4);
    EXPECT_EQ(cached(), (std::vector<const void*> { &s_Screens[0], &s_Screens[3], &s_Screens[2], &s_Screens[4] }));
    // The first four entries are kept, and the new screens 1, 5, 6 and 7 fill indices 4 to 7.
    // Screens 8 and 9 find no room, because the cache holds eight.
    screens = screensOf({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    UpdateDisplayListCache(screens.data(), 10);
    EXPECT_EQ(DisplayCacheCount(), 8);
    EXPECT_EQ(cached()[7], &s_Screens[7]);
    EXPECT_EQ(DisplayCacheEntryAt(8), nullptr);
    EXPECT_EQ(DisplayCacheEntryAt(-1), nullptr);
    ResetDisplayListCache();
}

TEST_F(LifeCycleTest, FrameInputCommitsTheShellsTouchesOnlyWhileTheEngineRuns)
{
    InitNativeInput();
    // A record put straight into the published list, so it is clear when a frame replaces that
    // list. Its finger id 3 also differs from the id expected further down.
    TouchRecord published = {};
    published.fingerId = 3;
    CommitTouchRecords(&published, 1);
    PlatformTouch touch = {};
    touch.identity = 3;
    touch.phase = kTouchPhaseBegan;
    const uint64_t allTouches[] = { 3 };
    const TouchViewBounds view = { 375.0f, 667.0f };

    // Paused: nothing is read, not even the first frame's reset.
    SetPlayerPause(kPlayerPausedByApplication, false);
    // The published record is still there afterwards, which shows that a paused frame neither
    // reads nor clears touches.
    PollFrameInput();
    EXPECT_EQ(TouchRecordCount(), 1u);

    // The first running frame starts from no touches at all.
    ProcessTouches(&touch, 1, allTouches, 1, view);
    SetPlayerPause(kPlayerRunning, false);
    PollFrameInput();
    EXPECT_EQ(TouchRecordCount(), 0u);

    ProcessTouches(&touch, 1, allTouches, 1, view);
    PollFrameInput();
    ASSERT_EQ(TouchRecordCount(), 1u);
    TouchRecord read = {};
    ASSERT_TRUE(CopyTouchRecord(0, &read));
    // The id is 0 although the platform identity is 3: finger ids are handed out by the engine and
    // do not copy the identity.
    EXPECT_EQ(read.fingerId, 0);
    EXPECT_EQ(read.phase, kTouchPhaseBegan);

    touch.phase = kTouchPhaseEnded;
    ProcessTouches(&touch, 1, allTouches, 1, view);
    PollFrameInput();
    ASSERT_TRUE(CopyTouchRecord(0, &read));
    EXPECT_EQ(read.phase, kTouchPhaseEnded);
    // An ended touch is reported for exactly one frame, so that scripts can see the end, and is
    // gone at the next poll.
    PollFrameInput();
    EXPECT_EQ(TouchRecordCount(), 0u);
    ResetTouchesForFrame();
}

TEST_F(LifeCycleTest, FrameInputReadsTheAccelerometerOncePerFrameThenPollsTheControllers)
{
    static_cast<PlayerSettings*>(GetManagerFromContext(kPlayerSettingsSlot))->accelerometerFrequency = 60;
    InitNativeInput();
    // Motion and controller state outlives a test, so both are cleared here before anything is
    // scripted and again at the end.
    ResetMotionInput();
    ResetScriptedMotion();
    ResetScriptedControllers();
    ResetGameControllers();
    StartMotionSensors();
    SetPlayerPause(kPlayerRunning, false);
    GCController* controller = ConnectScriptedController();
    controller->hasExtendedGamepad = true;
    controller->extendedGamepad.buttonA = GCControllerButtonInput { 1.0f, true };

    for (int frame = 0; frame < 3; ++frame)
    {
        // Gives 0.25, 0.5 and 0.75, which a float holds exactly, so the check below can ask for
        // equality. The time stamp moves on by one with each frame.
        ScriptAccelerometerData(CMAccelerometerData { { 0.25 * (frame + 1), 0.0, 0.0 }, 5.0 + frame });
        PollFrameInput();
        // One event after each poll shows that the previous frame's event was dropped and not
        // added to.
        ASSERT_EQ(AccelerationEventCount(), 1u) << frame;
        AccelerationEvent event = {};
        ASSERT_TRUE(CopyAccelerationEvent(0, &event));
        EXPECT_EQ(event.x, 0.25f * static_cast<float>(frame + 1)) << frame;
    }
    // The pressed button A answers both under the first joystick and under the name that applies
    // to any joystick.
    EXPECT_TRUE(GetInputManager()->GetKey(KeyCodeFromName("joystick 1 button 14")));
    EXPECT_TRUE(GetInputManager()->GetKey(KeyCodeFromName("joystick button 14")));

    ResetMotionSensors();
    ResetScriptedMotion();
    ResetScriptedControllers();
    ResetGameControllers();
    ResetMotionInput();
    ResetTouchesForFrame();
}

// The graphics stage without a rendering API the shell could make.
TEST(EngineEntryPoints, DISABLED_ChildStartEngineGraphicsWithoutRenderingAPI)
{
    if (!IsChildTestProcess())
        return;
    // Value 0 leaves the graphics stage without an API to build a device from, so it must end the
    // process instead of returning.
    SetShellRenderingAPI(0);
    StartEngineGraphics();
    ADD_FAILURE() << "the graphics stage went on without a device";
}

TEST(EngineEntryPoints, GraphicsStageWithoutRenderingAPIEndsTheProcessWithStatusOne)
{
    const ChildProcessResult child = RunTestInChildProcess("EngineEntryPoints.DISABLED_ChildStartEngineGraphicsWithoutRenderingAPI", { "-runtime-only" });
    EXPECT_EQ(child.exitCode, 1) << child.output;
    // The status alone could come from another stage; the message ties it to the graphics device.
    EXPECT_NE(child.output.find("   gfx device intialization failed\n"), std::string::npos) << child.output;
}

// The engine quits inside a frame: both quit flags as a quit request sets them, or with
// "-test-second-flag" the second alone. Prints what the shell was called for, and when.
TEST(EngineEntryPoints, DISABLED_ChildQuitInsideAFrame)
{
    if (!IsChildTestProcess())
        return;
    // Static, so the lambdas below can use it without a capture and still convert to plain
    // function pointers.
    static std::string s_Calls;
    // A callback picks its word by whether the runtime is still initialised, so the printed line
    // shows both the order of the calls and the state at each one.
    SetShellCallbacks(ShellCallbacks {
        [] { s_Calls += IsEngineRuntimeInitialized() ? "quit-before-cleanup " : "quit "; },
        [] { s_Calls += IsEngineRuntimeInitialized() ? "link-before-cleanup " : "link "; },
        [] {
            s_Calls += IsGfxDevice() && IsEngineRuntimeInitialized() ? "surfaces " : "surfaces-after-the-device ";
        },
        nullptr, nullptr, nullptr });
    GetGlobalCallbacks().applicationQuit.Register([] { s_Calls += "player-quit "; });
    // A device's render thread may use the job queues until the device is gone.
    struct EndingDevice : GfxDeviceNull
    {
        EndingDevice() : GfxDeviceNull(false) {}
        ~EndingDevice() override { s_Calls += GetJobQueue() != nullptr && GetBackgroundJobQueue() != nullptr ? "device-with-jobs " : "device-without-jobs "; }
    };
    // The recording device is installed only if none exists yet.
    if (!IsGfxDevice())
        InitializeGfxDevice(NewObjectWithLabel<EndingDevice>(kMemGfxDevice));
    if (GetInputManager() == nullptr)
        SetManagerInContext(kInputManagerSlot, ProduceManager(kInputManagerSlot));
    InputManager* input = GetInputManager();
    ASSERT_NE(input, nullptr);
    // The two ways of quitting differ only in what the shell is asked for at the end: the first
    // gives "quit", the second flag alone gives "link".
    if (HasCommandLineArgument("test-second-flag"))
        input->SetQuitRequestNextFrame(true);
    else
        input->SetShouldQuit(true);
    // The shutdown happens inside this call, so the input manager fetched above must not be used
    // after it.
    RunPlayerLoopFrame();
    // A later frame of a shut-down engine does nothing.
    RunPlayerLoopFrame();
    std::printf("shell calls: %s\n", s_Calls.c_str());
    // Ending through _Exit does not flush the output streams, so the line has to be written out
    // here or the parent would not find it. The status is 3 if a graphics device survived the
    // shutdown and 0 otherwise.
    std::fflush(stdout);
    // The engine is gone; the test binary's own shutdown has nothing left to do.
    std::_Exit(IsGfxDevice() ? 3 : 0);
}

TEST(EngineEntryPoints, QuitInsideAFrameShutsDownThenQuitsOrStopsTheFrameClock)
{
    struct Case
    {
        bool secondFlagOnly;
        const char* calls;
    };
    // Players are told first, then the surfaces go while device and runtime still exist, then the
    // device goes while the job queues still exist, and the shell is called last. The line break
    // closes the text, so an extra call at the end would not match.
    const Case cases[] = {
        { false, "shell calls: player-quit surfaces device-with-jobs quit \n" },
        { true, "shell calls: player-quit surfaces device-with-jobs link \n" },
    };
    for (const Case& c : cases)
    {
        const ChildProcessResult child = c.secondFlagOnly
            ? RunTestInChildProcess("EngineEntryPoints.DISABLED_ChildQuitInsideAFrame", { "-test-second-flag" })
            : RunTestInChildProcess("EngineEntryPoints.DISABLED_ChildQuitInsideAFrame");
        EXPECT_EQ(child.exitCode, 0) << child.output;
        // Searched for rather than compared whole, because the child prints other output too.
        EXPECT_NE(child.output.find(c.calls), std::string::npos) << child.output;
    }
}

// The main screen of the default host: 326 dots per inch at native scale 2.
TEST(EngineEntryPoints, FixedDpiScaleHoldsDenserScreensToTheTargetDensity)
{
    ResetHostConfiguration();
    ScopedScreenManager screenManager(750, 1334);
    ASSERT_EQ(GetScreenManager()->GetDPI(), 326.0f);
    const UIScreen& screen = UIScreen::Main();
    // The result -1 means no fixed scale applies, and it is also what the function gives without
    // player settings.
    EXPECT_EQ(FixedDpiScreenScale(screen), -1.0f) << "without player settings";

    ScopedPlayerSettings settings;
    ScopedManager<QualitySettings, kQualitySettingsSlot> quality;
    // The target is density times factor. If the mode is 1 and the target is above 0 but below the
    // screen's 326, the scale is target / 326 * native scale. Density 400 with factor 0.5 gives
    // 200, so 200 / 326 * 2, about 1.23, while 800 with 0.5 gives 400 and no change.
    const struct
    {
        int32_t mode, density;
        float factor, nativeScale, scale;
    } cases[] = {
        { 1, 200, 1.0f, 2.0f, 200.0f / 326.0f * 2.0f },
        { 1, 200, 0.5f, 2.0f, 100.0f / 326.0f * 2.0f },
        { 1, 300, 1.0f, 3.0f, 300.0f / 326.0f * 3.0f },
        { 1, 400, 0.5f, 2.0f, 200.0f / 326.0f * 2.0f },
        { 1, 800, 0.5f, 2.0f, -1.0f },
        { 1, 326, 1.0f, 2.0f, -1.0f },  // a screen at the target keeps its scale
        { 1, 400, 1.0f, 2.0f, -1.0f },
        { 1, 0, 1.0f, 2.0f, -1.0f },
        { 0, 200, 1.0f, 2.0f, -1.0f },
        { 2, 200, 1.0f, 2.0f, -1.0f },
    };
    QualitySettings& levels = quality.Get();
    levels.Reset();
    for (const auto& c : cases)
    {
        settings.Get().resolutionScalingMode = c.mode;
        settings.Get().targetPixelDensity = c.density;
        // The factor belongs to a quality level, so it has to be written to the current one to
        // have any effect.
        levels.m_QualitySettings[levels.m_CurrentQuality].resolutionScalingFixedDPIFactor = c.factor;
        // Only the native scale changes here; the expected values go on dividing by 326 even at
        // scale 3.
        GetHostConfiguration().screenScale = c.nativeScale;
        EXPECT_FLOAT_EQ(FixedDpiScreenScale(screen), c.scale) << c.mode << " " << c.density << " " << c.factor;
    }
    // Takes back the last scale written above, which would otherwise stay in the shared host
    // configuration.
    ResetHostConfiguration();
}
