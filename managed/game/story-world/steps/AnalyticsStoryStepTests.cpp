/*
 * Runs a collectible step through frames and checks what one pick-up leaves behind: story slots,
 * saved preference lines, analytics events, clips, the caption and the item's visibility. The
 * fixture makes a mover and an animated object that the items share; a typical test sets slots,
 * makes an item, moves the player within reach and runs a frame. The slots, the preference journal
 * and the pending events outlast a single pick-up, so tests clear them or compare with an earlier
 * reading. Slots that an item restores itself from must be set before MakeItem, because set-up
 * reads them there.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Modules/VorelAnalytics/VorelAnalyticsBindings.h"
#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "managed/engine-api/analytics/AnalyticsTestClient.h"
#include "managed/game/story-world/steps/AnalyticsStoryStep.h"
#include "managed/game/story-world/steps/StepSceneTest.h"
#include "managed/game/story-world/steps/TaggingSteps.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;

// Items stand at x = 10; the player at the origin is out of reach until it steps to x = 9.
class AnalyticsStoryStepTest : public GameTesting::StepSceneTest
{
protected:
    // The members below are already constructed when this body runs and SetUp comes after it, so
    // the bindings are registered before a test makes its first step.
    AnalyticsStoryStepTest() { RegisterVorelAnalyticsBindings(); }
    void SetUp() override
    {
        StepSceneTest::SetUp();
        // The reset comes before the registration, so the tag is known when a reached milestone
        // puts it on openable.
        tags.Get().Reset();
        tags.Get().RegisterDefaultTag(TagManager::kFirstUserTag, core::string(Lit(TagTweenCollider).c_str()));
        openable = MakeObject("Openable");
        // A mover that stands still towards a far target: the test reads only whether it was started.
        mover = Make<TaggingMoverStep>("Mover", Vector3 { 0, 0, 30 }, [&](TaggingMoverStep* m) {
            m->firstTarget = MakeAt("Far", Vector3 { 0, 0, 90 });
            m->tagTarget = openable;
        });
        animated = MakeActor("Animated");
    }
    // The fields are assigned in the callback because the item's set-up has run by the time this
    // returns: the restore test reads the item's visibility without a frame in between. The mover
    // and the animated object come from SetUp and are shared by the items of a test.
    AnalyticsStoryStep* MakeItem(int32_t itemType, int32_t kind, int32_t marker = 0, Vector3 at = Vector3 { 10, 0, 0 })
    {
        return Make<AnalyticsStoryStep>("Item", at, [&](AnalyticsStoryStep* s) {
            s->itemType = itemType;
            s->kind = kind;
            s->moverObject = mover->get_gameObject();
            s->animatedObject = animated;
            s->marker = marker;
        });
    }
    void PlayerNear() { player->get_transform()->set_position(Vector3 { 9, 0, 0 }); }
    void PlayerAway() { player->get_transform()->set_position(Vector3 {}); }
    // Counts journal lines that match as a whole, so the same slot saved with another value does
    // not count. The key is the slot number as text: Saves("47", 1) looks for the slot prefix
    // followed by "47 1".
    static int Saves(const std::string& key, int value)
    {
        const std::string line = "set " + Lit(PrefKeySlot) + key + " " + std::to_string(value);
        return static_cast<int>(std::count(GameTesting::PrefsJournal().begin(), GameTesting::PrefsJournal().end(), line));
    }
    // The cue a one-shot's clip belongs to: 0 (clips 39, 40), 2 (21 ... 24), 8 (11), else -1.
    static int CueOf(int clip)
    {
        if (clip == 39 || clip == 40)
            return 0;
        if (clip >= 21 && clip <= 24)
            return 2;
        return clip == 11 ? 8 : -1;
    }
    // Cues are compared instead of clips because one cue can play one of several clips: 21 and 24
    // both read as cue 2. The order of play is kept, and the clips are used up, so a second call
    // sees only later ones.
    std::vector<int> NewCues()
    {
        std::vector<int> cues;
        for (int clip : NewClips())
            cues.push_back(CueOf(clip));
        return cues;
    }
    static std::string Tally(int value) { return std::to_string(value) + Lit(TextTallySuffix); }
    // Reading does not remove the events: the first test finds its one event again after a second
    // pick-up.
    static std::vector<std::string> Events() { return ScopedAnalyticsClient::Pending(); }

    ScopedAnalyticsClient analytics;
    ScopedManager<TagManager, kTagManagerSlot> tags;
    GameObject* openable = nullptr;
    TaggingMoverStep* mover = nullptr;
    GameObject* animated = nullptr;
};

TEST_F(AnalyticsStoryStepTest, AFirstMilestoneSavesAndReportsOnceThenAReachedOneIsOnlyCounted)
{
    StoryGlobals::currentArea = 2;
    // Both values travel in the event. The 4 is sent as it stands before this item counts, while
    // the slot and the caption show 5 afterwards.
    StoryGlobals::Slot(9) = 4;
    AnalyticsStoryStep* item = MakeItem(3, 3);
    GameTesting::PrefsJournal().clear();
    // Drops the clips played so far, so the list read after the pick-up starts empty.
    NewClips();
    Frame();
    EXPECT_TRUE(Shown(item->get_gameObject())) << "out of reach";
    EXPECT_EQ(item->playerDistance, 10.0f);
    PlayerNear();
    Frame();
    // Slot 47 is the milestone of kind 3. Kinds 1, 2, 3 and 6 have slots 45, 46, 47 and 50 in
    // these tests, the kind plus 44, while kinds 13 and 14 have 103 and 104.
    EXPECT_EQ(StoryGlobals::Slot(47), 1);
    EXPECT_EQ(Saves("47", 1), 1);
    EXPECT_TRUE(item->progressSaved);
    const std::vector<std::string> events = Events();
    ASSERT_EQ(events.size(), 1u);
    const std::string& text = events[0];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
    // The quotes are part of the search, so a longer name that merely contains this one does not
    // match.
    EXPECT_NE(text.find("\"" + Lit(EventCollectKind03) + "\""), std::string::npos) << text;
    const size_t area = text.find("\"" + Lit(EventKeyArea) + "\":2");
    const size_t tally = text.find("\"" + Lit(EventKeyTally) + "\":4");
#pragma GCC diagnostic pop
    ASSERT_NE(area, std::string::npos) << text;
    ASSERT_NE(tally, std::string::npos) << "the tally before this item counts: " << text;
    EXPECT_LT(area, tally) << "area, then tally";
    EXPECT_TRUE(mover->moving);
    EXPECT_TRUE(AnimatorBool(actorAnimator, AnimParamActionA));
    // Cue 8 comes from the milestone and cue 2 from item type 3. The second item below, whose
    // milestone already stands, plays cue 2 alone.
    EXPECT_EQ(NewCues(), (std::vector<int> { 8, 2 }));
    EXPECT_EQ(StoryGlobals::Slot(9), 5);
    EXPECT_EQ(Caption(), Tally(5));
    EXPECT_FALSE(Shown(item->get_gameObject()));
    EXPECT_TRUE(item->collected);

    // A second item of the kind: the milestone stands, so nothing is saved, sent or started.
    mover->moving = false;
    // Lowered by hand, together with the mover's flag above, so that what is raised after the next
    // frame comes from the second item.
    StoryGlobals::captionPending = false;
    GameTesting::PrefsJournal().clear();
    AnalyticsStoryStep* again = MakeItem(3, 3);
    Frame();
    EXPECT_EQ(Saves("47", 1), 0);
    // Still the event of the first item; a second send would make it two.
    EXPECT_EQ(Events().size(), 1u);
    EXPECT_FALSE(again->progressSaved);
    EXPECT_FALSE(mover->moving);
    EXPECT_EQ(NewCues(), std::vector<int> { 2 }) << "no cue 8";
    EXPECT_EQ(StoryGlobals::Slot(9), 6);
    EXPECT_EQ(Caption(), Tally(6));
    EXPECT_FALSE(Shown(again->get_gameObject()));
}

TEST_F(AnalyticsStoryStepTest, TheKindsWithoutAnEventAndOutsideTheTableSaveWhatTheirRowSays)
{
    const struct
    {
        int32_t kind;
        int32_t slot;   // 0: none
    } cases[] = { { 1, 45 }, { 13, 103 }, { 14, 104 }, { 0, 0 }, { 15, 0 } };
    PlayerNear();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        GameTesting::PrefsJournal().clear();
        // Type 13 has a caption but no tally, so a slot saved here can only be the one of the
        // kind.
        AnalyticsStoryStep* item = MakeItem(13, c.kind);
        Frame();
        EXPECT_EQ(item->progressSaved, c.slot != 0);
        if (c.slot != 0)
        {
            EXPECT_EQ(StoryGlobals::Slot(c.slot), 1);
            EXPECT_EQ(Saves(std::to_string(c.slot), 1), 1);
        }
        // Pending events add up over the loop, so an event sent for one kind would also fail the
        // kinds after it.
        EXPECT_TRUE(Events().empty());
        EXPECT_EQ(Caption(), Lit(CaptionCollectType13));
    }
}

TEST_F(AnalyticsStoryStepTest, ALockedKindTwoCaptionsItselfStaysAndTriggersAgainASecondLater)
{
    PlayerNear();
    // Type 0 brings no caption of its own, which leaves the locked caption in place to be read.
    AnalyticsStoryStep* item = MakeItem(0, 2);
    NewClips();
    Frame();
    const float first = Time();
    EXPECT_EQ(Caption(), Lit(CaptionCollectLocked));
    EXPECT_TRUE(Shown(item->get_gameObject()));
    EXPECT_FALSE(item->progressSaved);
    EXPECT_EQ(StoryGlobals::Slot(46), 0);
    EXPECT_TRUE(NewClips().empty()) << "an inert item plays nothing";
    // The player stays near, so the flag can only rise again if the item triggers anew. The
    // readings at 0.95 s and 1.05 s enclose the moment at 1 s.
    StoryGlobals::captionPending = false;
    RunUntil(first, 0.95f);
    EXPECT_FALSE(StoryGlobals::captionPending);
    RunUntil(first, 1.05f);
    EXPECT_EQ(Caption(), Lit(CaptionCollectLocked)) << "collected again after 1 s, while the player stays near";

    // With an item type, its caption replaces the locked one in the same frame and it is taken.
    AnalyticsStoryStep* typed = MakeItem(2, 2);
    Frame();
    EXPECT_EQ(Caption(), Lit(CaptionCollectType02));
    // The locked milestone does not hold back the item type: type 2 still counts in slot 13.
    EXPECT_EQ(StoryGlobals::Slot(13), 1);
    EXPECT_FALSE(Shown(typed->get_gameObject()));

    // Slot 72 unlocks the milestone.
    StoryGlobals::Slot(72) = 1;
    GameTesting::PrefsJournal().clear();
    NewClips();
    AnalyticsStoryStep* unlocked = MakeItem(1, 2);
    Frame();
    EXPECT_EQ(Saves("46", 1), 1);
    EXPECT_TRUE(unlocked->progressSaved);
    EXPECT_TRUE(mover->moving);
    // The milestone's cue comes first, then the one of the type: type 1 plays cue 0 where type 3
    // plays cue 2.
    EXPECT_EQ(NewCues(), (std::vector<int> { 8, 0 }));
    EXPECT_EQ(Caption(), Lit(CaptionCollectType01));
}

// Each item type counts in its tally and requests its caption; the marker slot is set in memory.
TEST_F(AnalyticsStoryStepTest, EachItemTypeCountsInItsTallyWithItsCaption)
{
    const struct
    {
        int32_t itemType;
        // Tells the two rows of type 8 apart: in stage 11 it counts in slot 27 and saves it, in
        // stage 3 it counts in slot 26 in memory only.
        int32_t stage;
        int32_t tally;         // 0: none
        GameLiteral caption;   // ObjectPlayer stands for the tally caption
        bool savedTally;
    } cases[] = {
        { 1, 0, 12, CaptionCollectType01, false }, { 2, 0, 13, CaptionCollectType02, false }, { 3, 0, 9, ObjectPlayer, false },
        { 4, 0, 10, CaptionCollectType04, false }, { 5, 0, 15, CaptionCollectType05, false }, { 6, 0, 14, CaptionCollectType06, false },
        { 7, 0, 11, CaptionCollectType07, false }, { 8, 11, 27, CaptionCollectType08Stage11, true },
        { 8, 3, 26, CaptionCollectType08, false }, { 9, 0, 16, CaptionCollectType09, false },
        { 10, 0, 17, CaptionCollectType10, false }, { 11, 0, 9, ObjectPlayer, false }, { 13, 0, 0, CaptionCollectType13, false },
        { 14, 0, 18, CaptionCollectType14, false }, { 15, 0, 0, CaptionCollectType15, false },
    };
    PlayerNear();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.itemType);
        StoryGlobals::storyStage = c.stage;
        // The row of type 11 hides the mover, and the rows after it expect to find it shown.
        mover->get_gameObject()->SetActive(true);
        // Tallies are compared with their value before the row, because two rows can share one:
        // type 11 goes on in slot 9 where type 3 left it.
        const int32_t before = c.tally != 0 ? StoryGlobals::Slot(c.tally) : 0;
        // Marker 3 belongs to slot 22, as marker 1 does to slot 20. Left at 1 by the row before,
        // it would mark the new item as taken at set-up and let the check below pass without a
        // pick-up.
        StoryGlobals::Slot(22) = 0;
        GameTesting::PrefsJournal().clear();
        AnalyticsStoryStep* item = MakeItem(c.itemType, 0, 3);
        // The item may be hidden at set-up by the draw of type 9.
        item->get_gameObject()->SetActive(true);
        Frame();
        if (c.tally != 0)
        {
            EXPECT_EQ(StoryGlobals::Slot(c.tally), before + 1);
        }
        // The tally caption is built from slot 9 after the count, so it shows the new number.
        // ObjectPlayer is only compared here, never shown as a caption.
        EXPECT_EQ(Caption(), c.caption == ObjectPlayer ? Tally(StoryGlobals::Slot(9)) : Lit(c.caption));
        EXPECT_EQ(Saves(std::to_string(c.tally), before + 1), c.savedTally ? 1 : 0);
        EXPECT_FALSE(Shown(item->get_gameObject()));
        EXPECT_EQ(StoryGlobals::Slot(22), 1) << "marker 3";
        EXPECT_EQ(Shown(mover->get_gameObject()), c.itemType != 11) << "type 11 hides the mover";
        EXPECT_FALSE(item->progressSaved);
        StoryGlobals::captionPending = false;
    }
    EXPECT_EQ(StoryGlobals::Slot(26), 1) << "only the type 8 outside stage 11";
}

TEST_F(AnalyticsStoryStepTest, TypeTwelveStartsTheTallyCountOnThePlayersDirector)
{
    StoryGlobals::Slot(9) = 0;
    PlayerNear();
    MakeItem(12, 0);
    Frame();
    const float taken = Time();
    EXPECT_EQ(Caption(), Lit(CaptionCollectType12));
    // The first step falls at 2.25 s, so 2.2 s must still read 0 and 2.3 s must read 1.
    RunUntil(taken, 2.2f);
    EXPECT_EQ(StoryGlobals::Slot(9), 0);
    RunUntil(taken, 2.3f);
    EXPECT_EQ(StoryGlobals::Slot(9), 1) << "the count-up's first step, 2 + 0.25 s after the pick-up";
    EXPECT_EQ(Caption(), Tally(1));
    // Deactivating an object ends the coroutines of its behaviours. The 1.7 s up to 4.0 s give a
    // count that was still running time to show itself.
    player->SetActive(false);
    RunUntil(taken, 4.0f);
    EXPECT_EQ(StoryGlobals::Slot(9), 1) << "it runs on the director, and stops with the player";
}

TEST_F(AnalyticsStoryStepTest, SetUpRestoresTakenItemsAndReachedMilestones)
{
    StoryGlobals::Slot(20) = 1;    // marker 1 taken
    StoryGlobals::Slot(50) = 1;    // kind 6 reached
    // Kind 0 reaches no milestone, so this item must leave openable untagged. It has to come
    // before the kind 6 item, whose tag stays on the object.
    AnalyticsStoryStep* taken = MakeItem(1, 0, 1);
    EXPECT_FALSE(Shown(taken->get_gameObject()));
    EXPECT_NE(Utf8(openable->get_tag()), Lit(TagTweenCollider));
    AnalyticsStoryStep* reached = MakeItem(1, 6, 2);
    EXPECT_TRUE(Shown(reached->get_gameObject()));
    // The item holds no reference to openable; the tag gets there through the mover, whose
    // tagTarget it is.
    EXPECT_EQ(Utf8(openable->get_tag()), Lit(TagTweenCollider));

    // Type 9 hides itself at one draw in four.
    int hidden = 0;
    // No frame runs inside the loop and neither marker nor kind is set, so the draw at set-up is
    // what decides whether an item is shown.
    for (int load = 0; load < 80; ++load)
        hidden += Shown(MakeItem(9, 0, 0, Vector3 { 50, 0, 50 })->get_gameObject()) ? 0 : 1;
    // Of 80 draws at one in four, 20 are hidden on average, with a standard deviation of about
    // 3.9. The limits let 9 to 31 pass, about three deviations to either side.
    EXPECT_GT(hidden, 8);
    EXPECT_LT(hidden, 32);
}

TEST_F(AnalyticsStoryStepTest, AFallenItemIsHiddenUncountedAlsoWithoutAPlayer)
{
    StoryGlobals::Slot(12) = 0;
    AnalyticsStoryStep* item = MakeItem(1, 1, 0, Vector3 { 10, -99, 0 });
    Frame();
    EXPECT_TRUE(Shown(item->get_gameObject()));
    // The item was still shown at -99 and is hidden at -100.5, so the limit lies between these two
    // heights.
    item->get_transform()->set_position(Vector3 { 10, -100.5f, 0 });
    VorelEngine::Object::Destroy(player);
    Frame();
    EXPECT_FALSE(Shown(item->get_gameObject()));
    EXPECT_EQ(StoryGlobals::Slot(12), 0);
    EXPECT_EQ(StoryGlobals::Slot(45), 0);
    // A pick-up hides the item as well; this flag and the untouched slots 12 (type 1) and 45 (kind
    // 1) tell the fall apart from it.
    EXPECT_FALSE(item->collected);
}

TEST_F(AnalyticsStoryStepTest, WithoutAnAnalyticsServiceThePickUpSendsNothingRaisesNothingAndGoesOn)
{
    VorelEngine::Analytics::DestroyVorelAnalytics();
    // Made after the service is gone, so the capture covers the pick-up itself.
    ConsoleCapture console;
    PlayerNear();
    NewClips();
    AnalyticsStoryStep* item = MakeItem(3, 3);
    Frame();
    EXPECT_FALSE(console.Contains("Exception")) << console.Text();
    EXPECT_EQ(StoryGlobals::Slot(47), 1);
    EXPECT_TRUE(mover->moving);
    EXPECT_EQ(NewCues(), (std::vector<int> { 8, 2 }));
    EXPECT_FALSE(Shown(item->get_gameObject()));
    // The service has to exist again before the events are read and before the fixture's client,
    // which outlives the test body, is destroyed. The new one holds nothing, so the event was not
    // kept for later either.
    VorelEngine::Analytics::CreateVorelAnalytics();
    EXPECT_TRUE(Events().empty());
}
}
