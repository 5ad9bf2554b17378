/*
 * Checks a started player end to end by running it in a separate process. The second test prepares
 * a data folder, launches the disabled first test as a child and judges it by exit code and
 * output. The child starts the player, counts before-render callbacks over three frames, quits and
 * reads a saved preference back.
 */
#include "Runtime/Misc/PlayerTestSupport.h"

#include "managed/engine-api/services/application/BeforeRenderHelper.h"

namespace
{
int32_t s_BeforeRenderCalls = 0;
void CountBeforeRender() { ++s_BeforeRenderCalls; }
}

// A started player with scripting: the frames reach the engine API's before-render registry, and
// the quit writes the preferences out.
TEST(PlayerFrames, DISABLED_ChildFramesReachTheApplicationServicesAndTheQuitSavesPreferences)
{
    // Running disabled tests directly also reaches this body, so outside a child process it
    // returns before touching any player state.
    if (!IsChildTestProcess())
        return;
    const std::string folder = DataFolderArgument();
    SetSandboxRoot(folder + "/sandbox");
    ResetStandardUserDefaults();
    StartPlayerWithScripting(folder);
    // A fatal assertion inside a helper only returns from that helper, so the test has to stop
    // itself here.
    ASSERT_FALSE(HasFatalFailure());

    VorelEngine::BeforeRenderHelper::RegisterCallback(0, OrvaneNewDelegate<System::Action>(nullptr, &CountBeforeRender));
    for (int frame = 0; frame < 3; ++frame)
        PlayerLoop();
    EXPECT_EQ(s_BeforeRenderCalls, 3);

    PrefsSetInt("quit-check", 5);
    EXPECT_TRUE(PlayerQuit(true));
    // A fresh UserDefaults reads the file by path, so finding 5 shows that the quit wrote it out
    // and not merely that memory held it.
    UserDefaults written(StandardUserDefaultsPath());
    UserDefaultsValue value;
    ASSERT_TRUE(written.ValueForKey("quit-check", value));
    EXPECT_EQ(value.IntValue(), 5);
    DestroyGfxDevice();
    CleanupEngineRuntime();
}

TEST(PlayerFrames, EngineCalledApplicationDisplayAndSceneMembersAreFound)
{
    TemporaryFolder folder;
    WriteStartupDataFolder(folder, true);
    // The name must match the first test exactly, DISABLED_ prefix included.
    const ChildProcessResult child = RunTestInChildProcess("PlayerFrames.DISABLED_ChildFramesReachTheApplicationServicesAndTheQuitSavesPreferences",
        { "-runtime-only", "-test-data-folder", folder.Path().c_str() });
    EXPECT_EQ(child.exitCode, 0) << child.output;
    // An exit code of 0 can also come from a filter that matches no test, so the summary line must
    // show one passing.
    EXPECT_NE(child.output.find("[  PASSED  ] 1 test"), std::string::npos) << child.output;
    for (const char* owner : { "VorelEngine.Application", "VorelEngine.Display", "VorelEngine.SceneManagement.SceneManager",
             "VorelEngine.U2D.SpriteAtlasManager", "VorelEngine.CullingGroup", "VorelEngine.ReflectionProbe", "VorelEngine.Playables.PlayableAsset" })
        EXPECT_EQ(child.output.find(std::string("]") + owner), std::string::npos) << owner << " reported missing\n" << child.output;
}
