/*
 * Checks when the director's timed routines act and what they change, counting frames at 60 to the
 * second. A test builds its objects, starts a routine through the fixture, runs to just short of
 * the expected moment to see that nothing has happened yet, and then runs past it. The fixture's
 * frame loop takes captions out as they are posted and notes their frame. Sound clips and copied
 * objects are asked for through NewClips and NewCopies, which report what is new since the last
 * call, so the order of those checks matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/events/EventListener.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/steps/ActivationSwitches.h"
#include "managed/game/testing/StorySceneTest.h"
#include "managed/ui-package/widgets/Slider.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;
using Routine = System::Collections::IEnumerator*;

// The frame is the fixture's own count, so the gap between two entries divided by 60 gives
// seconds.
struct PostedCaption
{
    int frame;
    std::string text;
};

// Puts a disabled director on a walking player in a scene with globals and a flat mesh. The
// captions and the frame count build up through a test, so a test that measures again clears them
// itself.
class StoryDirectorRoutinesTest : public GameTesting::StorySceneTest
{
protected:
    void SetUp() override
    {
        StorySceneTest::SetUp();
        LoadFlatNavMesh();
        // These parameter names are added before a test builds its models, so that the animators
        // made later know them.
        FloatParameters().push_back(AnimParamGestureC);
        BoolParameters().push_back(AnimParamActionH);
        globals = MakeGlobals();
        player = MakeWalker(Lit(ObjectPlayer).c_str(), Vector3 { 2, 0, 2 });
        director = Add<StoryDirector>(player);
        director->set_enabled(false);   // only its routines run here, started by the tests
        // The cues and the mixer are reached through this object. Two tests set it to null to see
        // what a routine does without it.
        director->globalsObject = globals->get_gameObject();
    }

    // The routine runs up to its first wait inside this call, so effects placed before that wait
    // can be checked without running a frame.
    void Start(Routine routine) { director->StartCoroutine(routine); }
    // Frames, taking each caption as the running scene's fader would.
    void Run(int count)
    {
        for (int n = 0; n < count; ++n)
        {
            Frame();
            ++frame;
            // At most one caption is recorded per frame. Lowering the flag lets the next post be
            // seen as a new one, even when its text is the same.
            if (StoryGlobals::captionPending)
            {
                captions.push_back({ frame, Utf8(StoryGlobals::pendingCaption) });
                StoryGlobals::captionPending = false;
            }
        }
    }
    // Adding a half rounds to the nearest frame: 1.05 seconds gives 63 frames and 116 seconds
    // gives 6960.
    void RunSeconds(float seconds) { Run(static_cast<int>(seconds * 60.0f + 0.5f)); }
    // Drops the frame numbers, for tests that care about texts and their order alone.
    std::vector<std::string> CaptionTexts() const
    {
        std::vector<std::string> texts;
        for (const PostedCaption& caption : captions)
            texts.push_back(caption.text);
        return texts;
    }
    static std::string Tally(int value) { return std::to_string(value) + Lit(TextTallySuffix); }
    GameObject* At(const char* name, Vector3 position)
    {
        GameObject* object = MakeObject(name);
        object->get_transform()->set_position(position);
        return object;
    }
    GameObject* Hidden(const char* name)
    {
        GameObject* object = MakeObject(name);
        object->SetActive(false);
        return object;
    }
    // A model object with its animator and holder.
    GameObject* Model(const char* name, GameObject* parent = nullptr)
    {
        GameObject* model = MakeObject(name, parent);
        // Kept inactive while its components are added, so the holder wakes with the animator
        // already in place.
        model->SetActive(false);
        MakeAnimator(model);
        Add<AmbientAnimator>(model);
        model->SetActive(true);
        return model;
    }
    static VorelEngine::Animator* AnimatorOf(GameObject* model) { return model->GetComponent<AmbientAnimator>()->animator; }
    // A standing character on the mesh with waypoints 1 and 2 and a model.
    NavCharacter* Character(const char* name, Vector3 position)
    {
        NavCharacter* character = MakeNavCharacter(name, position);
        // The waypoints are separate objects 6 units off along x and z, so a walk to one can be
        // told from a walk to the other. From (5, 0, 5) they lie at (11, 0, 5) and (5, 0, 11).
        character->waypoint1 = At("Waypoint 1", position + Vector3 { 6, 0, 0 });
        character->waypoint2 = At("Waypoint 2", position + Vector3 { 0, 0, 6 });
        return character;
    }

    StoryGlobals* globals = nullptr;
    GameObject* player = nullptr;
    StoryDirector* director = nullptr;
    std::vector<PostedCaption> captions;
    int frame = 0;
};

TEST_F(StoryDirectorRoutinesTest, TheStartRoutineHandlerCountsTheTallyUpSixTimesAfterTwoSeconds)
{
    // Slot 9 is the tally the routines count in. It starts at 4 so that six steps must end at 10,
    // and the journal is cleared after this write to hold the routine's own writes alone.
    StoryGlobals::Slot(9) = 4;
    GameTesting::PrefsJournal().clear();
    // Goes through the director's event handler instead of Start, so the handler's choice of
    // routine and its count of six are tested too.
    director->OnStartRoutineEvent();
    // Stops at frame 134, one short of the first step at 2.25 seconds, which is frame 135.
    Run(2 * 60 + 14);
    EXPECT_TRUE(captions.empty());
    EXPECT_EQ(StoryGlobals::Slot(9), 4);
    // Ends at frame 224, past the sixth step at 135 + 5 * 15 = 210, with room left in which a
    // seventh caption would appear at 225 or just before.
    Run(90);
    ASSERT_EQ(CaptionTexts(), (std::vector<std::string> { Tally(5), Tally(6), Tally(7), Tally(8), Tally(9), Tally(10) }));
    EXPECT_NEAR(captions[0].frame, 135, 1);
    for (size_t n = 1; n < captions.size(); ++n)
        EXPECT_NEAR(captions[n].frame - captions[n - 1].frame, 15, 1) << n;
    EXPECT_EQ(StoryGlobals::Slot(9), 10);
    EXPECT_TRUE(GameTesting::PrefsJournal().empty()) << "the tally is saved with the bulk save only";
}

TEST_F(StoryDirectorRoutinesTest, TallyCountsDownToZeroShowThenDecrementAndEmptyCounts)
{
    // The routine is held as a function, so each coroutine is created when its case begins and not
    // when the table is built.
    struct Case
    {
        const char* name;
        int32_t start;
        std::function<Routine()> routine;
        std::vector<int> shown;
        int32_t end;
    };
    // Down 3 from 1 reaches 0, then twice falls to -1 and is clamped, giving three captions of 0.
    // The counts 0 and -1 never enter the loop and leave the tally at 2.
    const Case cases[] = {
        { "down 3 from 1", 1, [] { return StoryDirector::CountDownCaption(3); }, { 0, 0, 0 }, 0 },
        { "down 2 from 5", 5, [] { return StoryDirector::CountDownCaption(2); }, { 4, 3 }, 3 },
        { "show and decrement 0", 0, [] { return StoryDirector::ShowAndDecrementCounter(); }, { 0, -1 }, -1 },
        { "up 0", 2, [] { return StoryDirector::CountUpCaption(0); }, {}, 2 },
        { "down -1", 2, [] { return StoryDirector::CountDownCaption(-1); }, {}, 2 },
    };
    for (const Case& c : cases)
    {
        // Captions are shared by the cases, so they are emptied before each start.
        captions.clear();
        StoryGlobals::Slot(9) = c.start;
        Start(c.routine());
        // The longest routine here ends at 4 seconds, so 5 seconds finish each case before the
        // next one changes the tally.
        Run(5 * 60);
        std::vector<std::string> expected;
        for (int value : c.shown)
            expected.push_back(Tally(value));
        EXPECT_EQ(CaptionTexts(), expected) << c.name;
        EXPECT_EQ(StoryGlobals::Slot(9), c.end) << c.name;
    }
    // The show-and-decrement steps are two seconds apart.
    captions.clear();
    // Restarted so that the caption frames count from this start: 2 seconds is 120 and 4 seconds
    // is 240.
    frame = 0;
    StoryGlobals::Slot(9) = 0;
    Start(StoryDirector::ShowAndDecrementCounter());
    Run(5 * 60);
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_NEAR(captions[0].frame, 120, 1);
    EXPECT_NEAR(captions[1].frame, 240, 1);
}

TEST_F(StoryDirectorRoutinesTest, TheMixerSlidersTakeTheMixersValuesAfterTwoSecondsWithoutAPreview)
{
    auto slider = [&](const char* name, const char* handler) {
        GameObject* object = MakeObject(name, UiRoot());
        Add<VorelEngine::RectTransform>(object);
        auto* widget = Add<VorelEngine::UI::Slider>(object);
        // The range must contain the levels used below, -7, -9 and -3, since a slider keeps its
        // value within its limits.
        widget->SetRangeMin(-80.0f);
        widget->SetRangeMax(20.0f);
        // The handler is found by name with one argument and added after the range is set, so
        // setting up the range cannot call it.
        widget->GetValueChanged()->AddListener(OrvaneNewDelegate<VorelEngine::Events::EventListener<float>>(
            director, OrvaneFindMethod(OrvaneClassOf<StoryDirector>(), handler, 1)));
        return widget;
    };
    director->mixerSliderA = slider("Music", "OnMixerEvent");
    director->mixerSliderB = slider("Effects", "OnMixerRoutineEvent");
    director->mixerPanel = Hidden("Mixer panel");
    // The levels differ from each other and from the sliders' starting 0, so a swapped or missing
    // read would show.
    globals->mixer->SetFloat(GameText(TextMixerParamA), -7.0f);
    globals->mixer->SetFloat(GameText(TextMixerParamB), -9.0f);
    Start(director->MixerReadAndActivate());
    // Two seconds are 120 frames: at 118 the sliders are untouched and the panel hidden, and at
    // 121 both have changed.
    Run(118);
    EXPECT_EQ(director->mixerSliderA->get_value(), 0.0f);
    EXPECT_FALSE(director->mixerPanel->get_activeSelf());
    Run(3);
    EXPECT_EQ(director->mixerSliderA->get_value(), -7.0f);
    EXPECT_EQ(director->mixerSliderB->get_value(), -9.0f);
    EXPECT_EQ(GameTesting::GameAudioKit::MixerValue(Mixer(), GameText(TextMixerParamB)), -9.0f) << "through the handler";
    EXPECT_TRUE(director->mixerPanel->get_activeSelf());
    EXPECT_FALSE(director->mixerPreviewPending);
    // A preview comes one second after it is asked for, so two further seconds would reveal one
    // started by the first values.
    Run(120);
    EXPECT_TRUE(NewClips().empty()) << "no preview for the first values";

    // A player's move afterwards previews once.
    director->mixerSliderB->set_value(-3.0f);
    // One frame more than the one-second wait of the preview. The earlier check of NewClips has
    // already taken what came before, so the list holds this clip alone.
    Run(61);
    EXPECT_EQ(NewClips(), (std::vector<int> { 39 }));

    // Without the globals object the routine fails before the sliders.
    director->globalsObject = nullptr;
    // The first half left the panel shown, so it is hidden again; otherwise the last check could
    // not tell whether the failed routine reached it.
    director->mixerPanel->SetActive(false);
    ConsoleCapture console;
    Start(director->MixerReadAndActivate());
    Run(150);
    EXPECT_TRUE(console.Contains("NullReferenceException"));
    EXPECT_EQ(director->mixerSliderA->get_value(), -7.0f);
    EXPECT_FALSE(director->mixerPanel->get_activeSelf());
}

TEST_F(StoryDirectorRoutinesTest, PatrolTogglesSendEachCharacterToTheOtherWaypointAfterThreeSeconds)
{
    director->characterA = Character("A", Vector3 { 5, 0, 5 })->get_gameObject();
    director->characterB = Character("B", Vector3 { 15, 0, 5 })->get_gameObject();
    director->characterC = Character("C", Vector3 { 25, 0, 5 })->get_gameObject();
    // Gives the new characters one frame in the scene before a routine moves them.
    Run(1);
    // Pointers to members let one loop choose both the field and its routine, so a toggle that
    // moved the wrong character would fail.
    struct Case
    {
        GameObject* StoryDirector::*character;
        Routine (StoryDirector::*routine)();
        int32_t before, after;
    };
    // Starting indexes lie on both sides of the limit: 0 and 1 must become 2, while 2 and 9 must
    // become 1. Character A appears twice.
    const Case cases[] = {
        { &StoryDirector::characterA, &StoryDirector::PatrolToggleA, 9, 1 },
        { &StoryDirector::characterB, &StoryDirector::PatrolToggleB, 0, 2 },
        { &StoryDirector::characterC, &StoryDirector::PatrolToggleC, 1, 2 },
        { &StoryDirector::characterA, &StoryDirector::PatrolToggleA, 2, 1 },
    };
    for (const Case& c : cases)
    {
        NavCharacter* character = (director->*c.character)->GetComponent<NavCharacter>();
        character->waypointIndex = c.before;
        // The call's object is a plain local: g++ 12's undefined-behaviour checks of a base member
        // used there are set up only on the virtual-function path of the call and read unset on the other.
        StoryDirector* const target = director;
        Start((target->*c.routine)());
        // Stops at frame 170 of the 180 that make up the wait; the next 12 frames bring it to 182,
        // just past the toggle.
        Run(170);
        EXPECT_EQ(character->waypointIndex, c.before) << c.before;
        Run(12);
        EXPECT_EQ(character->waypointIndex, c.after) << c.before;
        EXPECT_TRUE(character->walking) << c.before;
        // Cuts the walk short at the waypoint, because character A is used again by the last case.
        character->WarpToWaypoint();
    }
    // A character object without a NavCharacter just ends the routine.
    director->characterB = MakeObject("Plain");
    ConsoleCapture console;
    Start(director->PatrolToggleB());
    // Runs beyond the 3-second wait, so the routine has reached its lookup of the missing
    // component.
    Run(200);
    EXPECT_FALSE(console.Contains("Exception"));
}

TEST_F(StoryDirectorRoutinesTest, ClearBusyAfterDelayWaitsTwoSecondsWhenStartedInStage11)
{
    director->stage = 11;
    director->busy = true;
    Start(director->ClearBusyAfterDelay());
    director->stage = 3;
    // At frame 90 a wait of 1 second would already be over and one of 2 seconds would not, so busy
    // still being set tells which was chosen.
    Run(90);
    EXPECT_TRUE(director->busy) << "the stage at the start chose the wait";
    Run(32);
    EXPECT_FALSE(director->busy);

    director->busy = true;
    Start(director->ClearBusyAfterDelay());
    // The reverse order: the stage becomes 11 after the start, and the wait must remain 1 second,
    // ending between frames 59 and 61.
    director->stage = 11;
    Run(59);
    EXPECT_TRUE(director->busy);
    Run(2);
    EXPECT_FALSE(director->busy);
}

TEST_F(StoryDirectorRoutinesTest, EachApplicationSwapsItsPairThenCopiesTheSpawnPrefabAndTheFourthSwapsNothing)
{
    director->characterA = At("Character A", Vector3 { 7, 0, 3 });
    director->spawnPrefab = MakeObject("Spawn prefab");
    director->stageProp1 = MakeObject("Prop 1");
    director->stageProp2 = MakeObject("Prop 2");
    director->spawnPoint3 = MakeObject("Spawn 3");
    director->revealObject1 = Hidden("Reveal 1");
    director->revealObject2 = Hidden("Reveal 2");
    director->revealObject3 = Hidden("Reveal 3");
    // These arrays pair the objects by application: index 0 belongs to count 1, index 1 to count 2
    // and index 2 to count 3.
    GameObject* hidden[] = { director->stageProp1, director->stageProp2, director->spawnPoint3 };
    GameObject* shown[] = { director->revealObject1, director->revealObject2, director->revealObject3 };
    // The swaps are not undone between rounds, so each round checks its own pair and that the
    // earlier pairs stay swapped.
    for (int32_t count = 1; count <= 4; ++count)
    {
        director->applyCount = count;
        Start(director->ApplyChoiceAndSpawn());
        // Read before a frame has run, because cue 32 plays ahead of the routine's first wait. The
        // call also takes the clip off the list, leaving cue 7 to be checked alone.
        EXPECT_EQ(NewClips(), (std::vector<int> { 43 })) << "cue 32 at once";
        Run(58);
        EXPECT_EQ(NewCopies(director->spawnPrefab), 0);
        Run(3);
        EXPECT_EQ(NewClips(), (std::vector<int> { 4 })) << "cue 7 after 1 s";
        EXPECT_EQ(NewCopies(director->spawnPrefab), 1) << count;
        for (int n = 0; n < 3; ++n)
        {
            // With count 2, indexes 0 and 1 are hidden and index 2 is still active, with the
            // reveals the other way round. With count 4 all three pairs stay swapped.
            EXPECT_EQ(hidden[n]->get_activeSelf(), n >= count) << count;
            EXPECT_EQ(shown[n]->get_activeSelf(), n < count) << count;
        }
    }
    director->applyCount = 4;
    Start(director->ApplyChoiceAndSpawn());
    Run(61);
    // Copies carry the prefab's name followed by "(Clone)", which is how the copy is found to read
    // its position.
    GameObject* copy = GameObject::Find(OrvaneNewString("Spawn prefab(Clone)"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Position(copy), (Vector3 { 7, 0, 3 })) << "at characterA's pose";
    EXPECT_EQ(NewCopies(director->spawnPrefab), 1);
}

TEST_F(StoryDirectorRoutinesTest, ReplaceWithSpawnAndChoiceNarrationCopyWithTheirCuesAndCaption)
{
    director->characterA = At("Character A", Vector3 { 7, 0, 3 });
    director->spawnPrefab = MakeObject("Spawn prefab");
    Start(director->ReplaceWithSpawn());
    // Passes the first wait, which hides the character and makes the copy. The 121 frames further
    // on pass the second wait, which brings the caption and cue 34.
    Run(61);
    EXPECT_FALSE(director->characterA->get_activeSelf());
    EXPECT_EQ(NewCopies(director->spawnPrefab), 1);
    EXPECT_EQ(NewClips(), (std::vector<int> { 4 }));
    Run(121);
    EXPECT_EQ(CaptionTexts(), (std::vector<std::string> { Lit(CaptionReplaceWithSpawn) }));
    EXPECT_EQ(NewClips(), (std::vector<int> { 13 })) << "cue 34";

    director->revealObject1 = MakeObject("Reveal 1");
    director->revealObject2 = MakeObject("Reveal 2");
    director->revealObject3 = MakeObject("Reveal 3");
    // The director sits on the player, so the copy must appear here. The place differs from
    // characterA's (7, 0, 3), which would show a copy made at the wrong object.
    player->get_transform()->set_position(Vector3 { 3, 0, 9 });
    // One valid choice and the two values just outside the range 1 to 3, which must play their
    // cues without making a copy.
    for (int32_t choice : { 2, 0, 4 })
    {
        director->narrationChoice = choice;
        Start(director->ChoiceNarration());
        // The wait is half a second, 30 frames: silence at 29, and both cues in order by 32.
        Run(29);
        EXPECT_TRUE(NewClips().empty());
        Run(3);
        EXPECT_EQ(NewClips(), (std::vector<int> { 20, 29 })) << "cues 15 and 24, choice " << choice;
    }
    EXPECT_EQ(NewCopies(director->revealObject1), 0);
    EXPECT_EQ(NewCopies(director->revealObject3), 0);
    GameObject* copy = GameObject::Find(OrvaneNewString("Reveal 2(Clone)"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Position(copy), (Vector3 { 3, 0, 9 }));
    // Counts over all three runs, so a copy made by choice 0 or 4 would raise it above 1.
    EXPECT_EQ(NewCopies(director->revealObject2), 1) << "choices 0 and 4 copy nothing";

    // Without the globals object the cues are skipped and the copy is still made.
    director->globalsObject = nullptr;
    director->narrationChoice = 1;
    Start(director->ChoiceNarration());
    Run(32);
    EXPECT_EQ(NewCopies(director->revealObject1), 1);
}

TEST_F(StoryDirectorRoutinesTest, CompanionFetchesSendTheirCharactersToAWandererWithACaption)
{
    NavCharacter* companionA = Character("A", Vector3 { 5, 0, 5 });
    NavCharacter* companionC = Character("C", Vector3 { 25, 0, 5 });
    director->characterA = companionA->get_gameObject();
    director->characterC = companionC->get_gameObject();
    director->wandererA = At("Wanderer A", Vector3 { 30, 0, 30 });
    director->wandererB = At("Wanderer B", Vector3 { 10, 0, 30 });
    Run(1);

    Start(director->CompanionFetchA());
    // Stops at frame 718, two short of the 12-second wait; three more frames pass it.
    Run(12 * 60 - 2);
    EXPECT_TRUE(captions.empty());
    EXPECT_FALSE(companionA->walking);
    Run(3);
    EXPECT_EQ(CaptionTexts(), (std::vector<std::string> { Lit(CaptionCompanionFetchA) }));
    EXPECT_EQ(companionA->waypoint1, director->wandererB);
    EXPECT_EQ(companionA->waypoint2, director->wandererB);
    EXPECT_EQ(companionA->lookTarget1, director->wandererB->get_transform());
    EXPECT_EQ(companionA->lookTarget2, director->wandererB->get_transform());
    EXPECT_EQ(companionA->waypointIndex, 2);
    EXPECT_TRUE(companionA->walking);

    // Outside stage 11 only the waypoint copy and the caption happen.
    captions.clear();
    // Kept from before the routine, since waypoint 1 must still be this object after the run that
    // ends early.
    GameObject* first = companionC->waypoint1;
    StoryGlobals::storyStage = 10;
    Start(director->CompanionFetchB());
    EXPECT_EQ(companionC->waypoint2, first) << "before any wait";
    // Two frames past the 4-second wait, by which time the caption is out and the stage has been
    // checked.
    Run(4 * 60 + 2);
    EXPECT_EQ(CaptionTexts(), (std::vector<std::string> { Lit(CaptionCompanionFetchB) }));
    EXPECT_EQ(companionC->waypoint1, first);
    EXPECT_FALSE(companionC->walking);

    // The same routine in the stage that allows the walk: both waypoints, just seen to hold the
    // old object, must now be the wanderer.
    StoryGlobals::storyStage = 11;
    Start(director->CompanionFetchB());
    Run(4 * 60 + 2);
    EXPECT_EQ(companionC->waypoint1, director->wandererA);
    EXPECT_EQ(companionC->waypoint2, director->wandererA);
    EXPECT_EQ(companionC->lookTarget2, director->wandererA->get_transform());
    EXPECT_EQ(companionC->waypointIndex, 2);
    EXPECT_TRUE(companionC->walking);
}

TEST_F(StoryDirectorRoutinesTest, DelayedHidesAndTheTimeoutThatEnablesTheRoutePropsCharacters)
{
    director->wandererA = MakeObject("Wanderer A");
    director->wandererC = MakeObject("Wanderer C");
    TargetFacer* facer = Add<TargetFacer>(player);
    facer->target = MakeObject("Target");
    facer->limitYaw = true;
    NavCharacter* targets[2] = {};
    director->routeProp = MakeObject("Route prop");
    // Inactive while the switch gets its objects, so that when the prop is activated below the
    // fields are already filled.
    director->routeProp->SetActive(false);
    ActivationEnableSwitch* enabler = Add<ActivationEnableSwitch>(director->routeProp);
    enabler->slot92Hide = MakeObject("92");
    enabler->slot9Hide = MakeObject("9");
    GameObject** fields[2] = { &enabler->characterA, &enabler->characterB };
    for (int n = 0; n < 2; ++n)
    {
        targets[n] = Character(n == 0 ? "Target A" : "Target B", Vector3 { 10.0f + 10.0f * static_cast<float>(n), 0, 20 });
        // Disabled first, so that finding them enabled at the end shows the work of the switch.
        targets[n]->set_enabled(false);
        *fields[n] = targets[n]->get_gameObject();
    }
    director->routeProp->SetActive(true);

    // All three start on the same frame and run side by side: two act after 3 seconds and the
    // third after 120.
    Start(director->DelayedDeactivate());
    Start(director->ClearFacingTarget());
    Start(director->EnableAfterTimeout());
    // Frame 178 is two short of the 3-second wait, and the next run ends at 181, one past it.
    Run(178);
    EXPECT_TRUE(director->wandererA->get_activeSelf());
    EXPECT_NE(facer->target, nullptr);
    Run(3);
    EXPECT_FALSE(director->wandererA->get_activeSelf());
    EXPECT_EQ(facer->target, nullptr);
    EXPECT_FALSE(facer->limitYaw);

    // 181 + 6960 frames make 7141, still before the timeout at 7200. The 63 frames of the next run
    // end at 7204.
    RunSeconds(116.0f);
    EXPECT_TRUE(director->wandererC->get_activeSelf());
    EXPECT_FALSE(targets[0]->get_enabled());
    RunSeconds(1.05f);
    EXPECT_FALSE(director->wandererC->get_activeSelf());
    EXPECT_TRUE(targets[0]->get_enabled());
    EXPECT_TRUE(targets[1]->get_enabled());
    EXPECT_TRUE(enabler->targetsEnabled);
}

TEST_F(StoryDirectorRoutinesTest, AnimatorRoutinesSetTheirParametersOnTime)
{
    director->walkerModelA = Model("Walker A");
    director->routeProp = Model("Route prop");
    director->animatedProp = Model("Animated prop");
    VorelEngine::Animator* walker = AnimatorOf(director->walkerModelA);
    // Starts at 1 so that the reset to 0 can be seen. No second walker model is assigned, which
    // checks that the director copes with just one.
    walker->SetFloat(GameText(AnimParamGestureB), 1.0f);
    ConsoleCapture console;
    Start(director->ResetAnimatorFloats());
    Start(director->DelayedAnimatorBoolA());
    Start(director->DelayedAnimatorBoolB());
    Start(director->AmbientAnimatorLoop());
    VorelEngine::Animator* prop = AnimatorOf(director->animatedProp);
    VorelEngine::Animator* route = AnimatorOf(director->routeProp);
    // The half-second reset falls at frame 30, between the checks at 28 and 31; the two bools fall
    // at 60, between 59 and 62.
    Run(28);
    EXPECT_EQ(AnimatorFloat(walker, AnimParamGestureB), 1.0f);
    Run(3);
    EXPECT_EQ(AnimatorFloat(walker, AnimParamGestureB), 0.0f);
    EXPECT_FALSE(console.Contains("Exception")) << "the missing second walker model is skipped";
    Run(28);
    EXPECT_FALSE(AnimatorBool(route, AnimParamActionH));
    Run(3);
    EXPECT_TRUE(AnimatorBool(route, AnimParamActionH));
    EXPECT_TRUE(AnimatorBool(route, AnimParamActionD));

    // The prop's gesture: 0 for 2 s, then 1 for 6 ... 12 whole seconds, and again.
    auto frameWhen = [&](float value) {
        // The limit of 2400 frames turns a value that never comes into a failed check instead of
        // an endless loop. The longest cycle needs about 120 + 720 + 120 = 960.
        while (AnimatorFloat(prop, AnimParamGestureC) != value && frame < 40 * 60)
            Run(1);
        return frame;
    };
    const int raised = frameWhen(1.0f);
    EXPECT_NEAR(raised, 120, 1);
    const int lowered = frameWhen(0.0f);
    EXPECT_GE(lowered - raised, 6 * 60 - 1);
    EXPECT_LE(lowered - raised, 12 * 60 + 1);
    // Adding 1 lets the length be one frame off either way: 359, 360 and 361 frames give
    // remainders 0, 1 and 2.
    const int remainder = (lowered - raised + 1) % 60;
    EXPECT_LE(remainder, 2) << "whole seconds";
    EXPECT_NEAR(frameWhen(1.0f) - lowered, 120, 1) << "and round again";
}

TEST_F(StoryDirectorRoutinesTest, FollowerDetourAndCompanionWalks)
{
    director->wandererB = At("Wanderer B", Vector3 { 0, 0, 0 });
    NamedTargetFollower* follower = Add<NamedTargetFollower>(director->wandererB);
    follower->restTarget = At("Rest", Vector3 { 1, 0, 0 });
    follower->destination = At("Destination", Vector3 { 0, 0, 1 });
    // The follower starts on its destination, where it also ends, so the check in between is the
    // one that proves the detour.
    follower->currentTarget = follower->destination;
    NavCharacter* companion = Character("B", Vector3 { 15, 0, 5 });
    director->characterB = companion->get_gameObject();
    NavCharacter* alternate = Character("Alt A", Vector3 { 25, 0, 5 });
    alternate->set_enabled(false);
    director->altCharacterAModel = alternate->get_gameObject();
    Run(1);

    Start(director->FollowerDetour());
    Start(director->RepeatCompanionWalk());
    Start(director->DelayedCompanionWalk());
    // One frame past the first wait. The next 180 frames reach 241, one past the return at 1 + 3
    // seconds.
    Run(61);
    EXPECT_EQ(follower->currentTarget, follower->restTarget);
    Run(180);
    EXPECT_EQ(follower->currentTarget, follower->destination);

    // Brings the total to frame 357, three short of the 6-second wait that both companion walks
    // share; five more frames pass it.
    Run(6 * 60 - 241 - 3);
    EXPECT_EQ(companion->waypointIndex, 0);
    EXPECT_FALSE(alternate->get_enabled());
    Run(5);
    EXPECT_EQ(companion->waypointIndex, 2);
    EXPECT_TRUE(alternate->get_enabled());
    EXPECT_EQ(alternate->waypointIndex, 2);
    for (int walk = 0; walk < 2; ++walk)
    {
        // Set back by hand, so that the 2 found later must come from a new walk. The next walks
        // fall at frames 840 and 1320; the checks come at 837 and 842, then at 1317 and 1322.
        companion->waypointIndex = 0;
        Run(8 * 60 - 5);
        EXPECT_EQ(companion->waypointIndex, 0) << walk;
        Run(5);
        EXPECT_EQ(companion->waypointIndex, 2) << "every 8 s, walk " << walk;
    }
}
}
