/*
 * Tests the pause state machine and a quit without player settings. Each pause test starts with a
 * fresh BuildSettings in the manager table and an empty record of pauseChanged calls. It then
 * checks the state and the recorded calls together, since a change may be refused, or accepted
 * without invoking the list.
 */
#include "Runtime/Misc/PlayerPause.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GlobalCallbacks.h"

namespace
{
std::vector<bool> s_PauseCalls;

void RecordPause(bool paused)
{
    // One entry per invocation, so a list invoked twice shows up as an extra element.
    s_PauseCalls.push_back(paused);
}

template<class T>
T* Produce()
{
    return static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

// Pause changes take effect only once the build settings are loaded; the fixture provides them.
class PlayerPauseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the slot is overwritten, so that TearDown can put it back.
        m_Previous = GetManagerFromContext(kBuildSettingsSlot);
        m_Build = Produce<BuildSettings>();
        SetManagerInContext(kBuildSettingsSlot, m_Build);
        s_PauseCalls.clear();
        GetGlobalCallbacks().pauseChanged.Register(RecordPause);
    }

    void TearDown() override
    {
        GetGlobalCallbacks().pauseChanged.Unregister(RecordPause);
        // Done after unregistering and before the slot is restored: the reset goes unrecorded and
        // still finds build settings loaded.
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

    // Resuming sends false, so the record grows from { true } to { true, false }.
    SetPlayerPause(kPlayerRunning, true);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_EQ(s_PauseCalls, std::vector<bool>({ true, false }));
}

TEST_F(PlayerPauseTest, PlainPauseInvokesNothingAndCannotReplaceAnApplicationPause)
{
    SetPlayerPause(kPlayerPaused, true);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    EXPECT_TRUE(s_PauseCalls.empty());

    SetPlayerPause(kPlayerPausedByApplication, false);
    // Refused although callbacks are requested: the state stays 2 and the record stays empty.
    SetPlayerPause(kPlayerPaused, true);
    EXPECT_EQ(GetPlayerPause(), kPlayerPausedByApplication);
    EXPECT_TRUE(s_PauseCalls.empty());
}

TEST_F(PlayerPauseTest, NothingChangesBeforeTheBuildSettingsAreLoaded)
{
    SetManagerInContext(kBuildSettingsSlot, nullptr);
    SetPlayerPause(kPlayerPausedByApplication, true);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    EXPECT_TRUE(s_PauseCalls.empty());
}

TEST(PlayerQuit, QuitWithoutPlayerSettingsGoesAhead)
{
    // Put back at the end, because the manager table outlives this test.
    Object* settings = GetManagerFromContext(kPlayerSettingsSlot);
    SetManagerInContext(kPlayerSettingsSlot, nullptr);
    EXPECT_TRUE(RequestApplicationQuit(false));
    SetManagerInContext(kPlayerSettingsSlot, settings);
}
