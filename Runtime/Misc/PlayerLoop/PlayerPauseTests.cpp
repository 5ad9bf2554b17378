/*
 * Tests how the pause state changes and when a quit goes ahead. The pause tests share a fixture
 * that puts a fresh BuildSettings in its manager slot and registers a recorder on the pauseChanged
 * list, so a test can compare both the resulting state and the sequence of values sent to the
 * list. The quit tests swap entries of the process-wide manager table. The forced quit with a
 * scene still loading is a disabled test, which its enabled partner starts by name in a child
 * process.
 */
#include "Runtime/Misc/PlayerLoop/PlayerPause.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/Settings/BuildSettings.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Testing/ChildProcess.h"

namespace
{
// Global because the recorder is a plain function with no user data; SetUp clears it so that no
// calls carry over between tests.
std::vector<bool> s_PauseCalls;

void RecordPause(bool paused)
{
    s_PauseCalls.push_back(paused);
}

template<class T>
T* Produce()
{
    // The cast holds because the type record passed in is T's own.
    return static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

// Pause changes take effect only once the build settings are loaded; the fixture provides them.
class PlayerPauseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GetManagerFromContext(kBuildSettingsSlot);
        m_Build = Produce<BuildSettings>();
        SetManagerInContext(kBuildSettingsSlot, m_Build);
        s_PauseCalls.clear();
        GetGlobalCallbacks().pauseChanged.Register(RecordPause);
    }

    // The order matters. The recorder goes first, so the reset is not recorded; the state is reset
    // while the build settings are still in their slot, since no change is accepted without them;
    // the slot is restored before m_Build is destroyed, so the table never points to a dead
    // object.
    void TearDown() override
    {
        GetGlobalCallbacks().pauseChanged.Unregister(RecordPause);
        SetPlayerPause(kPlayerRunning, false);
        SetManagerInContext(kBuildSettingsSlot, m_Previous);
        Object::DestroySingleObject(m_Build);
    }

    Object* m_Previous = nullptr;
    BuildSettings* m_Build = nullptr;
};
}

TEST_F(PlayerPauseTest, PausingTwiceChangesNothingAndResumingInvokesTheListOnceWithFalse)
{
    SetPlayerPause(kPlayerPausedByApplication, true);
    SetPlayerPause(kPlayerPausedByApplication, true);
    EXPECT_EQ(GetPlayerPause(), kPlayerPausedByApplication);
    EXPECT_EQ(s_PauseCalls, std::vector<bool>({ true }));

    SetPlayerPause(kPlayerRunning, true);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_EQ(s_PauseCalls, std::vector<bool>({ true, false }));
}

TEST_F(PlayerPauseTest, PlainPauseInvokesNothingAndCannotReplaceAnApplicationPause)
{
    SetPlayerPause(kPlayerPaused, true);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    EXPECT_TRUE(s_PauseCalls.empty());

    // 1 -> 2 is accepted, silently because the callbacks are off; the following 2 -> 1 is refused,
    // so the state stays 2.
    SetPlayerPause(kPlayerPausedByApplication, false);
    SetPlayerPause(kPlayerPaused, true);
    EXPECT_EQ(GetPlayerPause(), kPlayerPausedByApplication);
    EXPECT_TRUE(s_PauseCalls.empty());
}

TEST_F(PlayerPauseTest, NothingChangesBeforeTheBuildSettingsAreLoaded)
{
    // Only the slot is emptied; m_Build still holds the object, which TearDown destroys.
    SetManagerInContext(kBuildSettingsSlot, nullptr);
    SetPlayerPause(kPlayerPausedByApplication, true);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_TRUE(s_PauseCalls.empty());
}

TEST(PlayerQuit, QuitWithoutPlayerSettingsGoesAhead)
{
    Object* settings = GetManagerFromContext(kPlayerSettingsSlot);
    SetManagerInContext(kPlayerSettingsSlot, nullptr);
    EXPECT_TRUE(RequestApplicationQuit(false));
    SetManagerInContext(kPlayerSettingsSlot, settings);
}

// A quit that goes ahead changes the cursor, the input and the preload state of the whole process,
// so it runs in a child of its own.
TEST(PlayerQuit, DISABLED_ChildQuitReleasesTheScenesStillLoading)
{
    if (!IsChildTestProcess())
        return;
    if (!HasManagerInContext(kPlayerSettingsSlot))
        SetManagerInContext(kPlayerSettingsSlot, Produce<PlayerSettings>());
    RuntimeSceneManager& scenes = GetSceneManager();
    SceneFilePaths paths;
    paths.path = "Assets/Pending.scene";
    paths.filePath = "level9";
    LoadSceneOperation* operation = scenes.LoadSceneAsync(paths, GUID {}, kLoadSceneAdditive, false);
    ASSERT_NE(operation, nullptr);
    VorelScene& scene = operation->GetScene();
    // The test's own reference keeps the scene readable after the quit has dropped the others.
    scene.Retain();
    const int32_t handle = scene.handle;
    // The load stays pending without the caller's reference, as the count of 1 shows.
    operation->Release();
    ASSERT_EQ(scenes.GetLoadingSceneCount(), 1u);

    EXPECT_TRUE(RequestApplicationQuit(true));
    EXPECT_EQ(scenes.GetLoadingSceneCount(), 0u);
    EXPECT_EQ(scenes.GetSceneByHandle(handle), nullptr);
    EXPECT_EQ(scene.loadState, kSceneUnloaded);
    // The scene list, the loading list and the dropped operation held the others.
    EXPECT_EQ(scene.GetRefCount(), 1);
    scene.Release();
}

TEST(PlayerQuit, QuitReleasesTheScenesStillLoading)
{
    const ChildProcessResult child = RunTestInChildProcess("PlayerQuit.DISABLED_ChildQuitReleasesTheScenesStillLoading");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    // The exit code alone is not enough: a filter that matches no test can also end with 0.
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
}
