/*
 * Checks what a tap on a stage object does, by calling the director's tap handlers directly and
 * then reading the state they leave behind: captions, numbered slots, saved values, sound cues,
 * animator flags, object visibility and sent events. The fixture builds the scene with the
 * director switched off, so time passes only where a test runs frames. Captions and slots are
 * static state in StoryGlobals, while cues and saves collect in logs, so the tests drain or clear
 * these before the tap they want to judge. Many tests are tables of cases sharing one scene, and
 * their loops put back by hand what the previous case changed.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Modules/VorelAnalytics/VorelAnalyticsBindings.h"
#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "managed/engine-api/analytics/AnalyticsTestClient.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/audio/AudioSource.h"
#include "managed/game/story-director/taps/StoryDirectorTaps.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/movers/TimedComponents.h"
#include "managed/game/story-world/movers/WaypointMover.h"
#include "managed/game/story-world/overlays/NarrationOverlay.h"
#include "managed/game/story-world/steps/ActivationSwitches.h"
#include "managed/game/story-world/steps/ProximitySteps.h"
#include "managed/game/testing/StorySceneTest.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;
using Handler = void (*)(StoryDirector&, GameObject*);
// Sentinel for table rows that expect no caption. The tests compare against it before calling Lit,
// so it is never looked up as a text.
constexpr GameLiteral kNoCaption = kGameLiteralCount;

// A kit scene: the player at (2, 0, 2) on a flat mesh with its director, footsteps, marker and two
// animated models, the sound bank, and the director's objects that the stage taps show and hide.
class StoryStageTapsTest : public GameTesting::StorySceneTest
{
protected:
    // Members are constructed before this body runs, so the scoped analytics client and tag
    // manager already exist when the bindings are registered.
    StoryStageTapsTest() { RegisterVorelAnalyticsBindings(); }
    void SetUp() override
    {
        // The base scene has to exist first, since everything below adds objects to it or changes
        // its managers.
        StorySceneTest::SetUp();
        tags.Get().Reset();
        // Tags get consecutive ids from the first user tag upwards, in list order. They are
        // registered before any object is made, because the helpers and tests tag objects by these
        // names; a new tag used in a test must be added to this list.
        int32_t id = TagManager::kFirstUserTag;
        for (GameLiteral tag : { TagSpent, TagCharacterA, TagTappableA, TagTappableB, TagTappableC, TagTappableD, TagTappableE, TagPickup })
            tags.Get().RegisterDefaultTag(id++, core::string(Lit(tag).c_str()));
        // The animator flags that the tests read or clear. They are listed before Model builds the
        // first animator, so a flag used by a new test belongs here and not after the models.
        for (GameLiteral parameter : { AnimParamActionA, AnimParamActionB, AnimParamActionF, AnimParamActionG, AnimParamActionI,
                 AnimParamActionJ, AnimParamActionK })
            BoolParameters().push_back(parameter);
        LoadFlatNavMesh();
        StoryGlobals* globals = MakeGlobals();
        player = MakeWalker(Lit(ObjectPlayer).c_str(), Vector3 { 2, 0, 2 });
        director = Add<StoryDirector>(player);
        director->set_enabled(false);   // the tests call the handlers themselves; no Tick
        director->globalsObject = globals->get_gameObject();
        director->footstepSource = Add<VorelEngine::AudioSource>(player);
        director->destinationMarker = Hidden("Marker");
        director->walkerModelA = Model("Walker model A");
        director->walkerModelB = Model("Walker model B");
        // Pointers to members let one loop give each listed field its own inactive object.
        // Starting hidden matters: a later check that an object is active then proves that the tap
        // showed it.
        GameObject* StoryDirector::*const hidden[] = { &StoryDirector::spawnPoint2, &StoryDirector::spawnPoint3,
            &StoryDirector::spawnPoint4, &StoryDirector::stageProp1, &StoryDirector::stageProp2, &StoryDirector::stageProp3,
            &StoryDirector::stageProp4, &StoryDirector::stageProp6, &StoryDirector::revealObject1, &StoryDirector::revealObject2,
            &StoryDirector::revealObject3, &StoryDirector::wandererD };
        for (GameObject* StoryDirector::*field : hidden)
            director->*field = Hidden("Stage object");
        // Ten units from the player along x. The stage 16 test expects the destination marker here
        // rather than at the tapped object.
        director->animatedProp = At("Animated prop", Vector3 { 12, 0, 2 });
        director->spawnPrefab = At("Spawn prefab", Vector3 { 36, 0, 36 });
        // Lets the new scene run one frame, then throws away the clips played so far, so that a
        // test's first NewCues call reports only its own sounds.
        Frame();
        NewClips();
    }

    // The object is placed before its active state is set. Passing false gives callers time to add
    // components and fill in fields before they activate it.
    GameObject* At(const char* name, Vector3 position, bool shown = true)
    {
        GameObject* object = MakeObject(name);
        object->get_transform()->set_position(position);
        object->SetActive(shown);
        return object;
    }
    // Out of the player's reach unless placed, so that proximity steps stay quiet.
    GameObject* Hidden(const char* name, Vector3 position = Vector3 { 30, 0, 30 }) { return At(name, position, false); }
    // A model object with its animator and holder.
    GameObject* Model(const char* name)
    {
        // The animator and its holder are both added while the object is inactive, and it is
        // activated only once the pair is complete.
        GameObject* model = Hidden(name);
        MakeAnimator(model);
        Add<AmbientAnimator>(model);
        model->SetActive(true);
        return model;
    }
    // The default spot is two units from the player at (2, 0, 2). A new object is made on each
    // call, so a tag or visibility change made by one tap does not carry over to the next.
    GameObject* Tappable(GameLiteral tag, Vector3 position = Vector3 { 4, 0, 2 })
    {
        GameObject* object = At("Tapped", position);
        object->set_tag(GameText(tag));
        return object;
    }
    // A mover held until started, standing at its only stop.
    GameObject* Mover(const char* name, bool waiting, Vector3 position = Vector3 { 4, 0, 2 })
    {
        GameObject* object = Hidden(name, position);
        WaypointMover* mover = Add<WaypointMover>(object);
        // With waiting false the mover counts as already released, which is how the stage 11 test
        // builds a wanderer that no longer waits.
        mover->waitForStart = waiting;
        mover->advanceOnArrival = true;
        // The object is its own waypoint, so a started route has no distance to cover and the
        // tapped object stays where the test put it.
        mover->waypoint1 = object;
        object->SetActive(true);
        return object;
    }
    // The marker's kind selects the caption and effect, and its price is weighed against the tally
    // in slot 9. The default spot is three units from the player, near enough to be taken; the
    // first test passes x = 10 to be too far.
    GameObject* Pickup(int32_t kind, int32_t price, Vector3 position = Vector3 { 5, 0, 2 })
    {
        GameObject* pickup = Tappable(TagPickup, position);
        PickupMarker* marker = Add<PickupMarker>(pickup);
        marker->kind = kind;
        marker->price = price;
        return pickup;
    }

    // The handler runs as the release's dispatch runs it; it must raise nothing.
    void Tap(Handler handler, GameObject* tapped)
    {
        // DescribeRaised gives an empty string when nothing was raised. The check is non-fatal, so
        // a raised error is reported and the test goes on to show which state was left wrong.
        EXPECT_EQ(DescribeRaised([&] { handler(*director, tapped); }), "");
    }
    // The caption posted since the last call, taken as the scene's caption fader takes it; "" when
    // none.
    std::string TakeCaption()
    {
        if (!StoryGlobals::captionPending)
            return std::string();
        // Only the flag is cleared and the text stays in place, so a second call with nothing
        // newly posted returns an empty string.
        StoryGlobals::captionPending = false;
        return Utf8(StoryGlobals::pendingCaption);
    }
    // Frames, taking each caption posted during them.
    std::vector<std::string> Run(int frames)
    {
        std::vector<std::string> captions;
        for (int n = 0; n < frames; ++n)
        {
            // The caption is looked at after each frame, so two captions posted within one frame
            // would count as one, with the later text. A caption still pending before the call
            // would be reported with the first frame, which is why tests take the tap's own
            // caption before running frames.
            Frame();
            if (StoryGlobals::captionPending)
                captions.push_back(TakeCaption());
        }
        return captions;
    }
    // The sound cues played since the last call, from the clips of the cues these handlers use.
    std::vector<int> NewCues()
    {
        // Translates clip numbers into cue numbers. A clip missing from the map is returned
        // negated, for example clip 5 as -5, so an unexpected sound fails the comparison instead
        // of being dropped. A handler that plays a new cue needs an entry here.
        static const std::map<int, int> kCueOfClip = { { 4, 7 }, { 12, 9 }, { 13, 34 }, { 26, 21 }, { 33, 27 }, { 38, 30 }, { 43, 32 } };
        std::vector<int> cues;
        for (int clip : NewClips())
        {
            auto cue = kCueOfClip.find(clip);
            cues.push_back(cue != kCueOfClip.end() ? cue->second : -clip);
        }
        return cues;
    }
    // The expected journal for exactly one write. Comparing whole vectors means that an additional
    // save, or the same value saved twice, fails the test.
    std::vector<std::string> SaveOf(int32_t slot, int32_t value)
    {
        return { "set " + Utf8(StoryGlobals::PrefKey(slot)) + " " + std::to_string(value) };
    }
    // Reads the flag through the AmbientAnimator holder, so the object must have one with its
    // animator set, as those made by Model do.
    static bool ModelBool(GameObject* model, GameLiteral parameter)
    {
        return AnimatorBool(model->GetComponent<AmbientAnimator>()->animator, parameter);
    }
    // A flag stays set once a handler raises it. Loops clear it before the next tap so that a true
    // value can only come from that tap.
    static void ClearModelBool(GameObject* model, GameLiteral parameter)
    {
        model->GetComponent<AmbientAnimator>()->animator->SetBool(GameText(parameter), false);
    }
    static std::string TagOf(GameObject* object) { return Utf8(object->get_tag()); }
    static std::string Tally(int value) { return std::to_string(value) + Lit(TextTallySuffix); }

    // Google Test builds a new fixture for each test, so the scoped client, the tag manager and
    // the pointers below start afresh every time.
    ScopedAnalyticsClient analytics;
    ScopedManager<TagManager, kTagManagerSlot> tags;
    GameObject* player = nullptr;
    StoryDirector* director = nullptr;
};

TEST_F(StoryStageTapsTest, APickupFromEightAwayOnlyHoldsTapsForASecondOrTwoInStageEleven)
{
    const struct
    {
        int32_t stage;
        int busyFrames;
    } cases[] = { { 3, 60 }, { 11, 120 } };
    // Five covers the price of 1, so the pickup is left alone because of the distance, x = 10
    // against the player's x = 2, and not because it cannot be paid for.
    StoryGlobals::Slot(9) = 5;
    for (const auto& c : cases)
    {
        director->stage = c.stage;
        GameObject* pickup = Pickup(3, 1, Vector3 { 10, 0, 2 });
        Tap(StoryTaps::TapPickup, pickup);
        EXPECT_TRUE(director->busy) << c.stage;
        EXPECT_TRUE(pickup->get_activeSelf());
        EXPECT_EQ(TakeCaption(), "");
        EXPECT_EQ(StoryGlobals::Slot(9), 5);
        // Kind 3 adds one to slot 19 when it is taken, so a zero here shows that the effect did
        // not run.
        EXPECT_EQ(StoryGlobals::Slot(19), 0);
        EXPECT_FALSE(director->tapHandled);
        // Brackets the end of the hold without depending on the exact frame. In stage 3 the
        // director must still be busy after 58 frames and free after 62; in stage 11 the limits
        // are 118 and 122.
        EXPECT_TRUE(Run(c.busyFrames - 2).empty());
        EXPECT_TRUE(director->busy) << c.stage;
        Run(4);
        EXPECT_FALSE(director->busy) << c.stage;
        EXPECT_EQ(StoryGlobals::Slot(9), 5);
    }
}

TEST_F(StoryStageTapsTest, APickupPricedAtTheTallyIsPaidOffStepByStepAndOneShortIsRefused)
{
    StoryGlobals::Slot(9) = 3;
    // The price equals the tally of 3, the boundary case that must still be accepted.
    GameObject* pickup = Pickup(1, 3);
    Tap(StoryTaps::TapPickup, pickup);
    EXPECT_EQ(TakeCaption(), Lit(CaptionPickup01));
    EXPECT_FALSE(pickup->get_activeSelf());
    EXPECT_TRUE(director->busy);
    EXPECT_FALSE(director->tapHandled);
    EXPECT_EQ(StoryGlobals::Slot(9), 3) << "paid step by step, not at once";
    // The payment starts late: after 130 frames nothing has been deducted. The next 50 frames then
    // take one at a time, posting 2, 1 and 0, so the tally is paid off within 180 frames of the
    // tap.
    EXPECT_TRUE(Run(2 * 60 + 10).empty());
    EXPECT_EQ(StoryGlobals::Slot(9), 3);
    EXPECT_EQ(Run(50), (std::vector<std::string> { Tally(2), Tally(1), Tally(0) }));
    EXPECT_EQ(StoryGlobals::Slot(9), 0);

    // The tally is now 0, so a price of 1 is exactly one short.
    GameObject* pricier = Pickup(2, 1);
    Tap(StoryTaps::TapPickup, pricier);
    EXPECT_EQ(TakeCaption(), Lit(CaptionPickupShort));
    EXPECT_TRUE(pricier->get_activeSelf());
    EXPECT_TRUE(director->busy);
    // Runs as long as the whole paid case above took, so a delayed deduction from a refused pickup
    // would be noticed.
    EXPECT_TRUE(Run(3 * 60).empty());
    EXPECT_EQ(StoryGlobals::Slot(9), 0);
}

TEST_F(StoryStageTapsTest, EachPickupKindSetsItsCaptionAndEffectAndAnUnknownKindShowsTheLastTextAgain)
{
    // Stands for whatever caption was shown last. An unknown kind still raises the pending flag
    // but leaves the text alone, so this one comes back.
    const GameLiteral kLastText = CaptionStage7Object;
    const struct
    {
        int32_t kind;
        int32_t slot;
        int32_t before;
        int32_t after;
        bool saved;
        GameLiteral caption;
    } cases[] = {
        { 2, 19, 1, 1, false, CaptionPickup02 },
        { 3, 19, 1, 2, false, CaptionPickup03 },   // a coin for the stage 7 box, in memory only
        { 9, 19, 2, 3, false, CaptionPickup09 },
        { 6, 97, 0, 1, true, CaptionPickup06 },
        { 7, 66, 0, 1, true, CaptionPickup07 },
        { 7, 66, 2, 2, false, CaptionPickup07 },   // set only while still 0
        { 8, 68, 0, 1, true, CaptionPickup08 },
        { 11, 64, 0, 1, true, CaptionPickup11 },
        { 12, 19, 1, 1, false, kLastText },
        { 0, 19, 1, 1, false, kLastText },
    };
    for (const auto& c : cases)
    {
        // No frames run between cases, so the hold from the previous tap would not end by itself.
        director->busy = false;
        StoryGlobals::pendingCaption = GameText(kLastText);
        StoryGlobals::Slot(c.slot) = c.before;
        GameTesting::PrefsJournal().clear();
        // A price of 0 keeps the tally in slot 9 out of these cases.
        GameObject* pickup = Pickup(c.kind, 0);
        Tap(StoryTaps::TapPickup, pickup);
        EXPECT_EQ(TakeCaption(), Lit(c.caption)) << "kind " << c.kind;
        EXPECT_EQ(StoryGlobals::Slot(c.slot), c.after) << "kind " << c.kind;
        EXPECT_EQ(GameTesting::PrefsJournal(), c.saved ? SaveOf(c.slot, 1) : std::vector<std::string>()) << "kind " << c.kind;
        EXPECT_FALSE(pickup->get_activeSelf()) << "kind " << c.kind;
    }
}

TEST_F(StoryStageTapsTest, StageSevenTappableAPaysTheCoinsInAndASecondTapWithinTheBusyTimeDoesNothing)
{
    director->stage = 7;
    StoryGlobals::Slot(19) = 2;
    GameObject* box = Tappable(TagTappableA);
    Tap(StoryTaps::TapTappableA, box);
    EXPECT_EQ(TakeCaption(), Lit(CaptionStage7Paid));
    EXPECT_EQ(StoryGlobals::Slot(19), 0);
    EXPECT_TRUE(director->spawnPoint4->get_activeSelf());
    EXPECT_TRUE(director->busy);
    EXPECT_TRUE(director->tapHandled);
    EXPECT_TRUE(ModelBool(director->walkerModelA, AnimParamActionB));
    EXPECT_FALSE(ModelBool(director->walkerModelB, AnimParamActionB));

    // Undoes the first tap's visible results and puts two coins back, so that if the second tap
    // were acted on, the coins, the spawn point or the caption would give it away.
    director->spawnPoint4->SetActive(false);
    StoryGlobals::Slot(19) = 2;
    Run(30);
    Tap(StoryTaps::TapTappableA, box);
    EXPECT_EQ(TakeCaption(), "");
    EXPECT_EQ(StoryGlobals::Slot(19), 2);
    EXPECT_FALSE(director->spawnPoint4->get_activeSelf());

    // With the 30 frames before the ignored tap this makes 70, past the hold of about a second.
    // The ignored tap must not have extended it.
    Run(40);
    // Fatal on purpose: if the director were still busy the last tap would be ignored, and the
    // checks after it would say nothing about an empty purse.
    ASSERT_FALSE(director->busy);
    StoryGlobals::Slot(19) = 0;
    Tap(StoryTaps::TapTappableA, box);
    EXPECT_EQ(TakeCaption(), Lit(CaptionStage7Empty));
    EXPECT_FALSE(director->spawnPoint4->get_activeSelf());
    EXPECT_TRUE(director->busy);
}

TEST_F(StoryStageTapsTest, EveryApplicationFromTheFourthOnCompletesTheChoiceInStagesNineTwentyTwoAndTwentyThree)
{
    // Placed far from the player, so that the tap on the other object is what changes this
    // character.
    GameObject* characterA = At("Character A", Vector3 { 20, 0, 20 });
    characterA->set_tag(GameText(TagCharacterA));
    NarrationOverlay* overlay = Add<NarrationOverlay>(characterA);
    director->characterA = characterA;
    director->switchObject = Model("Switch");
    // Area 4 and tally 7 are distinct values that are searched for in the text of the sent event
    // further down.
    StoryGlobals::currentArea = 4;
    StoryGlobals::Slot(9) = 7;
    // Counts events over the whole test, because the pending list is not emptied between taps.
    // Applications 4 and 5 in each of three stages bring it to 6.
    size_t events = 0;
    for (int32_t stage : { 9, 22, 23 })
    {
        director->stage = stage;
        director->applyCount = 0;
        StoryGlobals::Slot(43) = 0;
        for (int32_t application = 1; application <= 5; ++application)
        {
            // A completing application marks the character as spent, hides it, shows wanderer D
            // and sets slot 43. All of that is put back here, so that the fifth application can
            // complete again just like the fourth.
            characterA->SetActive(true);
            characterA->set_tag(GameText(TagCharacterA));
            director->wandererD->SetActive(false);
            StoryGlobals::Slot(43) = 0;
            ClearModelBool(director->switchObject, AnimParamActionK);
            // Pretends that a narration line is open and finished, so that the tap has something
            // to dismiss.
            director->narrationOpenA = 1;
            overlay->done = true;
            GameTesting::PrefsJournal().clear();
            // Called only to discard earlier sounds, including those from the frames run after the
            // previous application.
            NewCues();
            Tap(StoryTaps::TapTappableD, Tappable(TagTappableD));
            // The threshold is on applyCount after the tap has raised it: 1 to 3 only apply, 4 and
            // 5 also complete the choice.
            const bool completes = application >= 4;
            SCOPED_TRACE("stage " + std::to_string(stage) + ", application " + std::to_string(application));
            EXPECT_TRUE(director->busy);
            EXPECT_EQ(director->applyCount, application);
            EXPECT_EQ(director->narrationOpenA, 0);
            EXPECT_FALSE(overlay->done) << "the open line is dismissed";
            EXPECT_TRUE(ModelBool(director->switchObject, AnimParamActionK));
            EXPECT_EQ(NewCues(), std::vector<int> { 32 }) << "the application routine's first cue";
            EXPECT_EQ(StoryGlobals::Slot(43), completes ? 1 : 0);
            EXPECT_EQ(GameTesting::PrefsJournal(), completes ? SaveOf(43, 1) : std::vector<std::string>());
            EXPECT_EQ(TagOf(characterA), Lit(completes ? TagSpent : TagCharacterA));
            EXPECT_EQ(director->wandererD->get_activeSelf(), completes);
            const std::vector<std::string> sent = ScopedAnalyticsClient::Pending();
            events += completes ? 1 : 0;
            // Fatal, because sent.back() below needs a non-empty list and must refer to this tap's
            // event.
            ASSERT_EQ(sent.size(), events);
            if (completes)
            {
                const std::string& text = sent.back();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
                EXPECT_NE(text.find("\"" + Lit(EventStory29) + "\""), std::string::npos) << text;
                const size_t area = text.find("\"" + Lit(EventKeyArea) + "\":4");
                const size_t tally = text.find("\"" + Lit(EventKeyTally) + "\":7");
#pragma GCC diagnostic pop
                // Both positions must be real before they are compared. npos is the largest
                // size_t, so a missing tally would otherwise pass the order check.
                ASSERT_NE(area, std::string::npos) << text;
                ASSERT_NE(tally, std::string::npos) << text;
                EXPECT_LT(area, tally) << "area, then tally";
            }

            // Seventy frames go just past the one-second mark, when the hold ends and the
            // character is replaced.
            Run(70);
            EXPECT_FALSE(director->busy);
            // Applications 1 to 3 make one copy of the prefab, while a completing one makes a
            // second for the replacement.
            EXPECT_EQ(NewCopies(director->spawnPrefab), completes ? 2 : 1) << "the application's copy, and the replacement's";
            EXPECT_EQ(characterA->get_activeSelf(), !completes) << "replaced after a second";
            GameObject* const reveals[] = { director->revealObject1, director->revealObject2, director->revealObject3 };
            // Applications 1, 2 and 3 show reveal objects 0, 1 and 2 of the array. The limit also
            // keeps the index in range for applications 4 and 5.
            if (application <= 3)
            {
                EXPECT_TRUE(reveals[application - 1]->get_activeSelf()) << "the application's swap";
            }
        }
        // Three more seconds pass before the counter is reset for the next stage, so routines
        // started by the last application get time to run out.
        Run(3 * 60);
    }
}

TEST_F(StoryStageTapsTest, StageSeventeenTappableCAlternatesTheTwoActionsOfTheAlternateCharacter)
{
    director->stage = 17;
    director->altCharacterCModel = Model("Alternate C model");
    GameObject* tapped = Tappable(TagTappableC);
    for (int tap = 0; tap < 4; ++tap)
    {
        // Both flags are cleared so that exactly the one raised by this tap is set. Taps 0 and 2
        // must give action I, taps 1 and 3 action J.
        ClearModelBool(director->altCharacterCModel, AnimParamActionI);
        ClearModelBool(director->altCharacterCModel, AnimParamActionJ);
        Tap(StoryTaps::TapTappableC, tapped);
        const bool second = tap % 2 == 1;
        EXPECT_EQ(ModelBool(director->altCharacterCModel, AnimParamActionI), !second) << tap;
        EXPECT_EQ(ModelBool(director->altCharacterCModel, AnimParamActionJ), second) << tap;
        // This flag changes along with the action: true after the first one, false after the
        // second. It holds the alternation between taps, so clearing it elsewhere would restart
        // the pair.
        EXPECT_EQ(director->inRegionA, !second) << tap;
        EXPECT_EQ(NewCues(), std::vector<int> { 32 });
        EXPECT_TRUE(director->tapHandled);
    }
}

TEST_F(StoryStageTapsTest, LockedSwitchesAndGatesOnlyCaptionAndOpenOnesSaveTheirSlotOnce)
{
    // The gate step's routine shows its object a second after it starts.
    GameObject* gateStep = Hidden("Gate step");
    // The step is set up while its object is inactive and activated once both routine objects are
    // assigned.
    ProximityTagStep* step = Add<ProximityTagStep>(gateStep);
    step->routine3Hide = MakeObject("Closed gate");
    step->routine3Show = Hidden("Open gate");
    gateStep->SetActive(true);
    // The handlers reach the gate's routine through switchObject, so the step has to be on that
    // object.
    director->switchObject = gateStep;

    // The slot value decides the outcome: 0 is locked and only captions, 1 opens and becomes 3,
    // and 3 stays silent, as does 2 for slot 103. With slot 59 at 1, the tap posts the opened
    // caption, plays cue 34 and saves 3 once.
    const struct
    {
        Handler handler;
        int32_t stage;
        int32_t slot;
        int32_t value;
        GameLiteral caption;      // kNoCaption: none
        int32_t savedValue;       // -1: nothing saved
        GameObject* shown;        // null: none
    } cases[] = {
        { StoryTaps::TapTappableA, 9, 103, 0, CaptionSwitchLocked, -1, nullptr },
        { StoryTaps::TapTappableA, 22, 103, 1, CaptionSwitchOpened, 3, director->stageProp6 },
        { StoryTaps::TapTappableA, 23, 103, 3, kNoCaption, -1, nullptr },
        { StoryTaps::TapTappableA, 9, 103, 2, kNoCaption, -1, nullptr },
        { StoryTaps::TapTappableD, 16, 59, 0, CaptionStage16Locked, -1, nullptr },
        { StoryTaps::TapTappableD, 16, 59, 1, CaptionStage16Opened, 3, step->routine3Show },
        { StoryTaps::TapTappableD, 16, 59, 3, kNoCaption, -1, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + ", slot " + std::to_string(c.slot) + " = " + std::to_string(c.value));
        director->stage = c.stage;
        StoryGlobals::Slot(c.slot) = c.value;
        GameTesting::PrefsJournal().clear();
        Tap(c.handler, Tappable(c.handler == StoryTaps::TapTappableA ? TagTappableA : TagTappableD));
        EXPECT_EQ(TakeCaption(), c.caption == kNoCaption ? std::string() : Lit(c.caption));
        const bool opens = c.savedValue >= 0;
        EXPECT_EQ(StoryGlobals::Slot(c.slot), opens ? c.savedValue : c.value);
        EXPECT_EQ(GameTesting::PrefsJournal(), opens ? SaveOf(c.slot, c.savedValue) : std::vector<std::string>());
        EXPECT_EQ(NewCues(), opens ? std::vector<int> { 34 } : std::vector<int>());
        EXPECT_TRUE(director->tapHandled);
        // Just over a second, enough for the gate routine's delayed swap to show its object.
        Run(65);
        if (c.shown != nullptr)
        {
            EXPECT_TRUE(c.shown->get_activeSelf());
        }
    }
}

TEST_F(StoryStageTapsTest, StageSixteenTappableCWalksToTheGateAndOpensItOnlyFromNearWhenItIsDue)
{
    GameObject* gateStep = Hidden("Gate step");
    ProximityTagStep* step = Add<ProximityTagStep>(gateStep);
    // Hidden at first; the gate routine shows it at once, so the test can detect the start of the
    // routine without running a frame.
    step->routine1Show = Hidden("Gate helper");
    gateStep->SetActive(true);
    director->switchObject = gateStep;
    director->stage = 16;

    // Rows two and three differ only in distance: 5.5 opens the gate and 6.0 does not, so the
    // limit lies between them. The player walks in both, and stays put only once slot 45 is 3.
    const struct
    {
        int32_t slot45;
        float distance;
        bool walks;
        GameLiteral caption;   // kNoCaption: none
        bool opens;
    } cases[] = {
        { 0, 3.0f, true, CaptionStage16Waiting, false },
        { 1, 6.0f, true, kNoCaption, false },
        { 1, 5.5f, true, kNoCaption, true },
        { 3, 3.0f, false, kNoCaption, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("slot 45 = " + std::to_string(c.slot45) + ", " + std::to_string(c.distance) + " away");
        // The previous tap may have started a walk. As no frames run in this loop the player is
        // still at x = 2, which keeps the distances below exact.
        director->StopWalking();
        director->tapHandled = false;
        step->routine1Show->SetActive(false);
        StoryGlobals::Slot(45) = c.slot45;
        GameTesting::PrefsJournal().clear();
        // The tapped object is placed along x from the player, so a distance of 5.5 puts it at x =
        // 7.5.
        Tap(StoryTaps::TapTappableC, Tappable(TagTappableC, Vector3 { 2.0f + c.distance, 0, 2 }));
        EXPECT_TRUE(director->tapHandled);
        EXPECT_EQ(director->walking, c.walks);
        EXPECT_EQ(director->destinationMarker->get_activeSelf(), c.walks);
        if (c.walks)
        {
            // The walk goes to the animated prop, not to the object that was tapped.
            EXPECT_EQ(Position(director->destinationMarker), Position(director->animatedProp));
        }
        EXPECT_EQ(TakeCaption(), c.caption == kNoCaption ? std::string() : Lit(c.caption));
        EXPECT_EQ(StoryGlobals::Slot(45), c.opens ? 3 : c.slot45);
        EXPECT_EQ(GameTesting::PrefsJournal(), c.opens ? SaveOf(45, 3) : std::vector<std::string>());
        EXPECT_EQ(NewCues(), c.opens ? std::vector<int> { 34 } : std::vector<int>());
        EXPECT_EQ(step->routine1Show->get_activeSelf(), c.opens) << "the gate routine starts";
    }
}

TEST_F(StoryStageTapsTest, StageElevenRoutesShowSpawnPointTwoOnceNeitherWandererWaits)
{
    director->stage = 11;
    // Wanderer C is released in all three cases, which leaves wanderer D alone to decide whether
    // the spawn point appears.
    director->wandererC = Mover("Wanderer C", false, Vector3 { 30, 0, 10 });
    const struct
    {
        Handler handler;
        GameLiteral tag;
        GameLiteral playerAction;
        bool wandererDWaits;
    } cases[] = {
        { StoryTaps::TapTappableC, TagTappableC, AnimParamActionB, false },
        { StoryTaps::TapTappableD, TagTappableD, AnimParamActionA, false },
        { StoryTaps::TapTappableD, TagTappableD, AnimParamActionA, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Lit(c.tag) + (c.wandererDWaits ? ", wanderer D waits" : ""));
        // Replaces the plain object from SetUp, which has no mover, with one whose waiting state
        // this case sets.
        director->wandererD = Mover("Wanderer D", c.wandererDWaits, Vector3 { 30, 0, 14 });
        director->spawnPoint2->SetActive(false);
        StoryGlobals::Slot(99) = 0;
        ClearModelBool(director->walkerModelA, c.playerAction);
        GameTesting::PrefsJournal().clear();
        // Made waiting, so that the cleared flag after the tap shows that the handler started the
        // route.
        GameObject* tapped = Mover("Tapped", true);
        tapped->set_tag(GameText(c.tag));
        Tap(c.handler, tapped);
        EXPECT_FALSE(tapped->GetComponent<WaypointMover>()->waitForStart) << "its route starts";
        EXPECT_EQ(TagOf(tapped), Lit(TagSpent));
        EXPECT_EQ(NewCues(), std::vector<int> { 30 });
        EXPECT_TRUE(ModelBool(director->walkerModelA, c.playerAction));
        // While wanderer D waits, the tapped object's route, cue and player action still happen,
        // but the spawn point stays hidden and slot 99 is neither changed nor saved.
        EXPECT_EQ(director->spawnPoint2->get_activeSelf(), !c.wandererDWaits);
        EXPECT_EQ(StoryGlobals::Slot(99), c.wandererDWaits ? 0 : 2);
        EXPECT_EQ(GameTesting::PrefsJournal(), c.wandererDWaits ? std::vector<std::string>() : SaveOf(99, 2));
        EXPECT_TRUE(director->tapHandled);
    }
}

TEST_F(StoryStageTapsTest, StageElevenTappableBSwapsThePropsAndSavesSlot78)
{
    director->stage = 11;
    // SetUp leaves both props hidden. Showing prop 4 first makes its half of the swap observable.
    director->stageProp4->SetActive(true);
    GameObject* tapped = Tappable(TagTappableB);
    Tap(StoryTaps::TapTappableB, tapped);
    EXPECT_FALSE(tapped->get_activeSelf());
    EXPECT_FALSE(director->stageProp4->get_activeSelf());
    EXPECT_TRUE(director->stageProp3->get_activeSelf());
    EXPECT_EQ(StoryGlobals::Slot(78), 1);
    EXPECT_EQ(GameTesting::PrefsJournal(), SaveOf(78, 1));
    EXPECT_EQ(NewCues(), std::vector<int> { 7 });
    EXPECT_TRUE(ModelBool(director->walkerModelA, AnimParamActionB));
    EXPECT_TRUE(director->tapHandled);
}

TEST_F(StoryStageTapsTest, StageEightTappableEStartsTheSwitchMoverOnce)
{
    director->stage = 8;
    GameObject* switchObject = Hidden("Switch");
    ActivationSwitchB* activation = Add<ActivationSwitchB>(switchObject);
    // Stands over the mover until the switch is used; the step that starts the mover hides it.
    activation->moverHide = MakeObject("Mover cover");
    activation->mover = Mover("Switch mover", true, Vector3 { 30, 0, 30 });
    switchObject->SetActive(true);
    director->switchObject = switchObject;
    GameObject* tapped = Tappable(TagTappableE);
    for (int tap = 0; tap < 2; ++tap)
    {
        // The cover is shown again before each tap. The first tap must hide it and save slot 70,
        // while the second must leave it visible and save nothing, which proves that the switch
        // acts once.
        activation->moverHide->SetActive(true);
        GameTesting::PrefsJournal().clear();
        Tap(StoryTaps::TapTappableE, tapped);
        EXPECT_EQ(GameTesting::PrefsJournal(), tap == 0 ? SaveOf(70, 1) : std::vector<std::string>()) << tap;
        EXPECT_EQ(activation->moverHide->get_activeSelf(), tap != 0) << tap;
        // The mover stays released after the second tap; a repeat must not put it back on hold.
        EXPECT_FALSE(activation->mover->GetComponent<WaypointMover>()->waitForStart);
        EXPECT_TRUE(ModelBool(director->walkerModelA, AnimParamActionA));
        EXPECT_TRUE(director->tapHandled);
    }
}
}
