/*
 * Checks the story's saved progress and its sound through the static slots of StoryGlobals and a
 * manager object. The progress tests set slots or preference keys, call the save or the load, and
 * compare the preferences journal line by line, so order, repeated reads and the flush all count.
 * The sound tests build a manager first, play cues or change the stage, then read back what the
 * audio kit received or advance its mixer by hand. The journal keeps growing within a test, so the
 * load test clears it between its own set-up writes and the call it measures.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Transform/Transform.h"
#include "managed/engine-api/scenes/SceneManager.h"
#include "managed/engine-api/services/application/PlayerPrefs.h"
#include "managed/game/testing/StorySceneTest.h"

namespace
{
using GameTesting::PrefsJournal;
using Lines = std::vector<std::string>;

class StoryGlobalsTest : public GameTesting::StorySceneTest
{
protected:
    // Converted to UTF-8 so that the key can be joined into the plain strings the journal is
    // compared with.
    static std::string Key(int n) { return Utf8(StoryGlobals::PrefKey(n)); }
    static std::string SetLine(const std::string& key, int value) { return "set " + key + " " + std::to_string(value); }
    // The journal lines of the load after the saved-game test.
    static Lines Reads(std::initializer_list<int> slots)
    {
        Lines reads;
        for (int n : slots)
            reads.push_back("get " + Key(n));
        return reads;
    }
};

TEST_F(StoryGlobalsTest, AFreshRunHasSlot107AtThreeAndEveryOtherWordAtZero)
{
    // Slot 2 is left out because asking for it raises, which is checked further down.
    for (int n : { 0, 1, 3, 119, 120, 121 })
        EXPECT_EQ(StoryGlobals::Slot(n), 0) << n;
    for (int n = StoryGlobals::kFirstProgressSlot; n <= StoryGlobals::kLastProgressSlot; ++n)
        EXPECT_EQ(StoryGlobals::Slot(n), n == 107 ? 3 : 0) << n;
    EXPECT_FALSE(StoryGlobals::transitionFlag || StoryGlobals::placementFlag || StoryGlobals::triggerLatch || StoryGlobals::captionPending);
    EXPECT_EQ(StoryGlobals::cameraFieldOfView, 0.0f);
    // Thirty counters make 0 to 29 the valid stage indexes.
    EXPECT_EQ(StoryGlobals::stageVisitCounts->Length(), 30);
    EXPECT_EQ(StoryGlobals::narrationLines->Length(), 220);
    EXPECT_EQ(StoryGlobals::narrationLines->Elements()[1], nullptr) << "filled by the set-up only";
    EXPECT_NE(DescribeRaised([] { StoryGlobals::Slot(2); }), "");
    EXPECT_EQ(Key(107), Lit(PrefKeySlot) + "107");
}

TEST_F(StoryGlobalsTest, SetUpFillsTheNarrationTableAndKeepsTheManagerAcrossSceneLoads)
{
    StoryGlobals* globals = MakeGlobals();
    OrvaneString** lines = StoryGlobals::narrationLines->Elements();
    EXPECT_EQ(Utf8(lines[0]), "");
    for (int line = 1; line <= 206; ++line)
        ASSERT_EQ(Utf8(lines[line]), Lit(Entry(LineNarration1, line - 1))) << line;
    for (int entry = 207; entry <= 210; ++entry)
        EXPECT_EQ(Utf8(lines[entry]), "") << entry;
    // The set-up stops at 210: entries 207 to 210 are empty strings, while 211 to 219 stay null.
    for (int entry = 211; entry < 220; ++entry)
        EXPECT_EQ(lines[entry], nullptr) << entry;
    EXPECT_NE(globals->audioSource, nullptr);
    // The scene is asked of the native object, reached through the pointer cached in the managed
    // one.
    auto* native = static_cast<::GameObject*>(globals->get_gameObject()->m_CachedPtr);
    EXPECT_EQ(native->QueryTransform()->GetScene(), &GetSceneManager().GetDontDestroyOnLoadScene());
    EXPECT_EQ(StoryGlobals::FindObject(), globals->get_gameObject());

    ConsoleCapture console;
    VorelEngine::SceneManagement::SceneManager::LoadScene(OrvaneNewString("Nowhere"));
    Frame();
    EXPECT_EQ(GameTesting::SceneLoads(), (Lines { "Nowhere" }));
    EXPECT_TRUE(Game::Alive(globals));
}

TEST_F(StoryGlobalsTest, ASecondManagerRemovesItsOwnObjectAndTheFirstStays)
{
    StoryGlobals* first = MakeGlobals();
    VorelEngine::GameObject* second = MakeObject("Title again");
    Add<StoryGlobals>(second);
    // The removal is checked after a frame has run, so that it has had time to take effect.
    Frame();
    EXPECT_FALSE(Game::Alive(second));
    EXPECT_TRUE(Game::Alive(first));
    EXPECT_EQ(StoryGlobals::persistent, first);
}

TEST_F(StoryGlobalsTest, TheBulkSaveWritesNothingInTheFirstAreaThenItsKeysInOrderAndFlushesOnce)
{
    StoryGlobals::SaveProgress(5);
    EXPECT_TRUE(PrefsJournal().empty()) << "area 0: a fresh game saves nothing";

    StoryGlobals::currentArea = 2;
    StoryGlobals::spawnIndex = 4;
    // Each slot gets a value of its own, so a value saved under the wrong key shows up. Slots that
    // are not saved are filled too, and would add a line if the save wrote them.
    for (int n = 8; n <= 110; ++n)
        StoryGlobals::Slot(n) = n + 1000;
    StoryGlobals::SaveProgress(5);
    Lines expected = { SetLine(Key(0), 2), SetLine(Key(1), 4), SetLine(Lit(PrefKeyStage), 5) };
    // The order is the save's own, with 19 straight after 9. With the three lines above and the
    // flush below, the journal must hold 23 lines.
    for (int n : { 9, 19, 11, 14, 15, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 107, 108, 109, 110 })
        expected.push_back(SetLine(Key(n), n + 1000));
    expected.push_back("save");
    EXPECT_EQ(PrefsJournal(), expected);
}

TEST_F(StoryGlobalsTest, TheLoadReadsEverySavedSlotInOrderAndSkipsTheUnsavedOnes)
{
    EXPECT_EQ(StoryGlobals::LoadProgress(), 0);
    StoryGlobals::LoadLateProgress();
    EXPECT_EQ(PrefsJournal(), (Lines { "has " + Key(0), "has " + Key(0) })) << "no saved game: nothing read";
    EXPECT_EQ(StoryGlobals::Slot(107), 3);

    // Every key from 0 to 110 gets a value, including those the load must ignore, so a slot still
    // at 0 afterwards proves that its key was not read.
    for (int n = 0; n <= 110; ++n)
        VorelEngine::PlayerPrefs::SetInt(StoryGlobals::PrefKey(n), n + 500);
    VorelEngine::PlayerPrefs::SetInt(GameText(PrefKeyStage), 12);
    // Drops the lines of the writes above, leaving the journal to the load alone.
    PrefsJournal().clear();
    EXPECT_EQ(StoryGlobals::LoadProgress(), 12);
    Lines expected = { "has " + Key(0) };
    // Slot 89 is read here and again in the run from 28 to 106, so its key is expected twice.
    Lines first = Reads({ 0, 1, 9, 19, 11, 14, 15, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27, 89 });
    expected.insert(expected.end(), first.begin(), first.end());
    for (int n = 28; n <= 106; ++n)
        expected.push_back("get " + Key(n));
    expected.push_back("get " + Lit(PrefKeyStage));
    EXPECT_EQ(PrefsJournal(), expected);
    for (int n : { 8, 10, 12, 13, 16 })
        EXPECT_EQ(StoryGlobals::Slot(n), 0) << "slot " << n << " lives in memory only";
    EXPECT_EQ(StoryGlobals::Slot(89), 589);
    EXPECT_EQ(StoryGlobals::Slot(107), 3) << "read a moment later by the title";

    PrefsJournal().clear();
    StoryGlobals::LoadLateProgress();
    Lines late = { "has " + Key(0) };
    // Slot 78 was already read by the first load and is read again here, last.
    Lines reads = Reads({ 107, 108, 109, 110, 78 });
    late.insert(late.end(), reads.begin(), reads.end());
    EXPECT_EQ(PrefsJournal(), late);
    EXPECT_EQ(StoryGlobals::Slot(107), 607);
}

TEST_F(StoryGlobalsTest, StoringASlotWritesItsKeyAtOnceWithoutAFlush)
{
    StoryGlobals::StoreSlot(40, 3);
    EXPECT_EQ(StoryGlobals::Slot(40), 3);
    // The exact comparison also proves that no "save" line follows the write.
    EXPECT_EQ(PrefsJournal(), (Lines { SetLine(Key(40), 3) }));
}

class StorySoundTest : public GameTesting::StorySceneTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the manager is built in the scene it prepares.
        StorySceneTest::SetUp();
        globals = MakeGlobals();
    }
    // The clip and volume of each cue played in turn, as the kit received them.
    std::vector<GameTesting::PlayedOneShot> Play(std::initializer_list<int> cues)
    {
        // The kit's list grows over the whole test, so the earlier length marks where the shots of
        // this call begin.
        const size_t before = Audio().OneShots(globals->audioSource).size();
        for (int cue : cues)
            globals->PlaySoundCue(cue);
        std::vector<GameTesting::PlayedOneShot> shots = Audio().OneShots(globals->audioSource);
        return std::vector<GameTesting::PlayedOneShot>(shots.begin() + static_cast<std::ptrdiff_t>(before), shots.end());
    }

    StoryGlobals* globals = nullptr;
};

TEST_F(StorySoundTest, AlternatingCuesKeepTheirOwnToggles)
{
    const auto shots = Play({ 0, 26, 0, 26, 0 });
    ASSERT_EQ(shots.size(), 5u);
    // Cue 0 switches between clips 39 and 40, cue 26 between 31 and 32. With one shared toggle,
    // the first cue 26 would already play 32.
    const int clips[] = { 39, 31, 40, 32, 39 };
    for (size_t i = 0; i < shots.size(); ++i)
    {
        EXPECT_EQ(shots[i].clip, clips[i]) << i;
        EXPECT_EQ(shots[i].volume, 1.0f) << i;
    }
}

TEST_F(StorySoundTest, CuesPlayTheirClipsAtTheirVolumes)
{
    const struct
    {
        int cue;
        std::vector<int> clips;
        float low;
        float high;
    } cases[] = {
        { 1, { 5, 6, 7, 8 }, 1.0f, 1.0f },
        { 2, { 21, 22, 23, 24 }, 0.25f, 0.25f },
        { 3, { 41 }, 0.5f, 0.5f },
        { 7, { 4 }, 0.4f, 1.0f },
        { 16, { 21 }, 1.0f, 1.0f },
        { 29, { 35, 36, 37 }, 1.0f, 1.0f },
        { 33, { 16 }, 0.75f, 0.75f },
        { 36, { 20 }, 0.1f, 0.4f },
        { 37, { 29 }, 0.1f, 0.4f },
    };
    for (const auto& c : cases)
    {
        // Several rounds are played because a cue may pick among clips or volumes. A round checks
        // that the pick is allowed, not that each clip gets its turn.
        for (int round = 0; round < 6; ++round)
        {
            const auto shots = Play({ c.cue });
            ASSERT_EQ(shots.size(), 1u) << "cue " << c.cue;
            EXPECT_NE(std::find(c.clips.begin(), c.clips.end(), shots[0].clip), c.clips.end()) << "cue " << c.cue << " clip " << shots[0].clip;
            EXPECT_GE(shots[0].volume, c.low) << "cue " << c.cue;
            EXPECT_LE(shots[0].volume, c.high) << "cue " << c.cue;
        }
    }
}

TEST_F(StorySoundTest, CuesOutsideTheTableAndAMissingManagerAreSilent)
{
    // The table ends at cue 37, so 38 is the first number past it.
    EXPECT_TRUE(Play({ -1, 38, 1000 }).empty());
    ConsoleCapture console;
    PlayStoryCue(nullptr, 0);
    EXPECT_TRUE(console.Text().empty()) << console.Text();
    EXPECT_TRUE(Play({}).empty());
    PlayStoryCue(globals->get_gameObject(), 5);
    // This counts from the start of the test, so a single shot also proves that the calls above
    // played nothing.
    const auto shots = Audio().OneShots(globals->audioSource);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].clip, 1);
}

TEST_F(StorySoundTest, EachStageMovesTheMixerToItsSnapshotOverFourSeconds)
{
    const struct
    {
        int stage;
        int snapshot;  // the kit's snapshot, 0 for no transition
    } cases[] = {
        { 3, 1 }, { 27, 1 }, { 7, 2 }, { 28, 2 }, { 2, 3 }, { 24, 3 }, { 18, 4 }, { 19, 4 },
        { 1, 0 }, { 5, 0 }, { 10, 0 }, { 13, 0 }, { 15, 0 }, { 20, 0 }, { 21, 0 },
    };
    OrvaneString* param = GameText(TextMixerParamA);
    for (const auto& c : cases)
    {
        // Brings the mixer back to 0 at once, so that a case doesn't start from the previous one's
        // snapshot.
        Mixer().snapshots[0]->TransitionTo(0.0f);
        GameTesting::GameAudioKit::UpdateMixer(Mixer(), 0.1f);
        ASSERT_EQ(GameTesting::GameAudioKit::MixerValue(Mixer(), param), 0.0f);
        StoryGlobals::storyStage = c.stage;
        globals->TransitionToSnapshot();
        GameTesting::GameAudioKit::UpdateMixer(Mixer(), 2.0f);
        const float halfway = GameTesting::GameAudioKit::MixerValue(Mixer(), param);
        GameTesting::GameAudioKit::UpdateMixer(Mixer(), 2.0f);
        // Snapshot n sets the parameter to -10 times n: stage 18 uses snapshot 4 and must end at
        // -40, with a value between 0 and -40 after two seconds. Snapshot 0 expects the value to
        // stay at 0.
        const float target = -10.0f * static_cast<float>(c.snapshot);
        EXPECT_FLOAT_EQ(GameTesting::GameAudioKit::MixerValue(Mixer(), param), target) << "stage " << c.stage;
        if (c.snapshot != 0)
        {
            EXPECT_TRUE(halfway < 0.0f && halfway > target) << "stage " << c.stage << " halfway " << halfway;
        }
    }
    globals->SetMixerFloatB(-7.0f);
    EXPECT_EQ(GameTesting::GameAudioKit::MixerValue(Mixer(), GameText(TextMixerParamB)), -7.0f);
}

TEST_F(StorySoundTest, AMissingSourceOrSnapshotIsTheNullReferenceOfTheCall)
{
    globals->snapshotD = nullptr;
    // Stage 19 is one of the two stages tested above that move to the fourth snapshot.
    StoryGlobals::storyStage = 19;
    // Finding the text at position 0 is a starts-with test, so the rest of the message may vary.
    EXPECT_EQ(DescribeRaised([&] { globals->TransitionToSnapshot(); }).rfind("System.NullReferenceException", 0), 0u);
    globals->audioSource = nullptr;
    EXPECT_EQ(DescribeRaised([&] { globals->PlaySoundCue(5); }).rfind("System.NullReferenceException", 0), 0u);
}
}
