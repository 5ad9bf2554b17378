/*
 * Runs the object tap handlers one at a time on a small scene and checks what each did to the
 * director, the player's models, the slots and the tapped object. The director is disabled, so no
 * Tick interferes: a test builds an object, passes it to a handler through Tap, and reads the
 * result at once or after RunSeconds where a routine or timer has to finish. NewCues empties its
 * list on each read, so a cue left unread turns up in the next check. Many tests put cases on both
 * sides of a distance limit, and loops must undo walking, busy and animator flags between cases.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Modules/VorelAnalytics/VorelAnalyticsBindings.h"
#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/engine-api/analytics/AnalyticsTestClient.h"
#include "managed/engine-api/animation/Animator.h"
#include "managed/engine-api/audio/AudioSource.h"
#include "managed/engine-api/graphics/Mesh.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/story-director/taps/StoryDirectorTaps.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/camera-and-effects/MaterialEffects.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/movers/Followers.h"
#include "managed/game/story-world/movers/RandomMovers.h"
#include "managed/game/story-world/movers/TimedComponents.h"
#include "managed/game/story-world/steps/ProximityTriggers.h"
#include "managed/game/testing/StorySceneTest.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Vector3;
using Handler = void (*)(StoryDirector&, GameObject*);

// The distances in the tests are offsets from this point, so they hold only while the player
// stands here.
constexpr Vector3 kPlayerAt { 2, 0, 2 };

// The player's rig on a flat navigation mesh: the director with its agent, footsteps and facer,
// two models that each carry an animator holder and a material swapper, the marker and the
// manager object. The handlers are called as the release's dispatch calls them, inside the
// engine's catch.
class StoryObjectTapsTest : public GameTesting::StorySceneTest
{
protected:
    StoryObjectTapsTest() { RegisterVorelAnalyticsBindings(); }
    void SetUp() override
    {
        StorySceneTest::SetUp();
        tags.Get().Reset();
        // The handlers and the tests put these tags on objects, so the tag manager has to know
        // them first. Each takes its own place after the first user tag.
        tags.Get().RegisterDefaultTag(TagManager::kFirstUserTag, core::string(Lit(TagReaction01).c_str()));
        tags.Get().RegisterDefaultTag(TagManager::kFirstUserTag + 1, core::string(Lit(TagSpent).c_str()));
        tags.Get().RegisterDefaultTag(TagManager::kFirstUserTag + 2, core::string(Lit(TagNavCharacter).c_str()));
        // Comes before PlayerModel makes the animators, which need both parameters for the flags
        // that the handlers set.
        BoolParameters().push_back(AnimParamActionA);
        BoolParameters().push_back(AnimParamActionB);
        // The mesh is loaded before the walker is made, so that its agent has a mesh to stand on.
        LoadFlatNavMesh();
        globals = MakeGlobals();
        player = MakeWalker(Lit(ObjectPlayer).c_str(), kPlayerAt);
        director = Add<StoryDirector>(player);
        director->set_enabled(false);   // the tests call the handlers themselves; no Tick
        facer = Add<TargetFacer>(player);
        director->footstepSource = Add<VorelEngine::AudioSource>(player);
        director->globalsObject = globals->get_gameObject();
        director->destinationMarker = MakeObject("Marker");
        director->destinationMarker->SetActive(false);
        director->walkerModelA = PlayerModel("Model A");
        director->walkerModelB = PlayerModel("Model B");
        // One frame lets the new components start. Clips and saves caused by the setup are then
        // thrown away, so a test sees only what its own taps cause.
        Frame();
        NewClips();
        GameTesting::PrefsJournal().clear();
    }

    GameObject* PlayerModel(const char* name)
    {
        GameObject* model = MakeObject(name);
        // Inactive while it is put together, so the swapper first becomes active with all its
        // parts in place.
        model->SetActive(false);
        MakeAnimator(model);
        Add<AmbientAnimator>(model);
        MaterialSwapper* swapper = Add<MaterialSwapper>(model);
        swapper->keepMaterials = true;
        // Each part is an object of its own, so a test can tell by comparing pointers which
        // variant a swap chose.
        for (GameObject** part : { &swapper->variantA, &swapper->variantASecond, &swapper->variantB, &swapper->variantC,
                 &swapper->variantD, &swapper->base })
        {
            *part = MakeObject("Part", model);
            Add<VorelEngine::MeshRenderer>(*part);
        }
        for (GameObject** shown : PairsAndExtras(swapper))
            *shown = MakeObject("Shown", model);
        model->SetActive(true);
        return model;
    }
    static std::vector<GameObject**> PairsAndExtras(MaterialSwapper* s)
    {
        // The order matters: ShownPair reads the first six entries as pairA0 to pairA5 and returns
        // the position as the pair's number. New entries belong behind those six.
        return { &s->pairA0, &s->pairA1, &s->pairA2, &s->pairA3, &s->pairA4, &s->pairA5, &s->extra0, &s->extra1, &s->extra2,
            &s->pairB0, &s->pairB1, &s->pairB2, &s->pairB3, &s->pairB4, &s->pairB5 };
    }
    static MaterialSwapper* Swapper(GameObject* model) { return model->GetComponent<MaterialSwapper>(); }
    // Shows every pair again, so that the next swap shows.
    static void Unswap(GameObject* model)
    {
        // A swap hides the pairs it did not choose. With all of them shown again, a model that the
        // next tap leaves alone is seen as not swapped, even if an earlier tap had swapped it.
        for (GameObject** shown : PairsAndExtras(Swapper(model)))
            (*shown)->SetActive(true);
    }
    // The one first-of-pair object a swap left shown; -1 while several are shown (no swap).
    static int ShownPair(GameObject* model)
    {
        std::vector<GameObject**> all = PairsAndExtras(Swapper(model));
        // Stays -1 when none of the six is shown. With only pairA2 shown the result is 2; as soon
        // as a second one is found the answer is -1 again.
        int shown = -1;
        for (int k = 0; k < 6; ++k)
        {
            if (!(*all[k])->get_activeSelf())
                continue;
            if (shown >= 0)
                return -1;
            shown = k;
        }
        return shown;
    }
    static VorelEngine::Animator* AnimatorOf(GameObject* model) { return model->GetComponent<AmbientAnimator>()->animator; }
    bool ModelBool(GameObject* model, GameLiteral parameter) { return AnimatorBool(AnimatorOf(model), parameter); }

    GameObject* At(const char* name, Vector3 position)
    {
        GameObject* object = MakeObject(name);
        object->get_transform()->set_position(position);
        return object;
    }
    // A tapped object with a stand point the given distance from the player along x.
    StandPointMarker* StandPointObject(const char* name, float standPointAway)
    {
        // The object lies 3 further along z than its stand point. With a stand point 1.4 away the
        // object itself is about 3.3 away, so a handler that measured to the object instead of the
        // stand point would fail these tests.
        GameObject* object = At(name, kPlayerAt + Vector3 { standPointAway, 0, 3 });
        StandPointMarker* marker = Add<StandPointMarker>(object);
        marker->standPoint = At("Stand point", kPlayerAt + Vector3 { standPointAway, 0, 0 });
        marker->lookTarget = MakeObject("Look target");
        return marker;
    }

    // A release resets the idle count before its handler runs.
    template<class Body>
    void Tap(Body&& body)
    {
        director->idleFrames = 0;
        // What a handler throws inside the engine's catch would only be logged. The empty console
        // is therefore the proof that the handler ran to its end.
        ConsoleCapture console;
        Game::RunLogged(director, body);
        EXPECT_TRUE(console.Text().empty()) << console.Text();
    }
    void Tap(Handler handler, GameObject* tapped)
    {
        Tap([&] { handler(*director, tapped); });
    }
    // Turns seconds into frames at 60 a second, rounded to the nearest: 1.05 gives 63 frames and
    // 0.25 gives 15.
    void RunSeconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
    // The cues of the one-shots played since the last call, by their clips.
    std::vector<int> NewCues()
    {
        // Four clips stand for cue 2, so a test need not know which of them was played. A clip not
        // listed here comes back as its negative number, so an unexpected sound makes the
        // comparison fail and the message shows which clip it was.
        static const std::map<int, int> kCueOfClip = { { 41, 3 }, { 4, 7 }, { 12, 9 }, { 14, 10 }, { 17, 12 }, { 18, 13 },
            { 20, 15 }, { 21, 2 }, { 22, 2 }, { 23, 2 }, { 24, 2 }, { 29, 24 }, { 27, 22 }, { 38, 30 } };
        std::vector<int> cues;
        for (int clip : NewClips())
            cues.push_back(kCueOfClip.count(clip) != 0 ? kCueOfClip.at(clip) : -clip);
        return cues;
    }
    // The player back at its start, standing.
    void ResetPlayer()
    {
        // Stopped before it is moved, so that the player does not set off again from the start
        // point towards its old destination.
        director->StopWalking();
        director->agent->Warp(kPlayerAt);
    }
    void ClearModelBools()
    {
        for (GameObject* model : { director->walkerModelA, director->walkerModelB })
        {
            // The flags stay set until something clears them, so a test that reads them in a loop
            // calls this between cases; otherwise one case's action would count for the next.
            for (GameLiteral parameter : { AnimParamActionA, AnimParamActionB, AnimParamActionC })
                AnimatorOf(model)->SetBool(GameText(parameter), false);
        }
    }
    void StartWalkingTowards(Vector3 point)
    {
        // The same two calls, in the same order, that the handlers make to send the player to a
        // stand point.
        director->StartWalking();
        director->MarkAndWalkTo(point);
    }
    void ExpectWalkingTo(GameObject* standPoint, const std::string& context)
    {
        EXPECT_TRUE(director->walking) << context;
        EXPECT_TRUE(director->destinationMarker->get_activeSelf()) << context;
        EXPECT_EQ(Position(director->destinationMarker), Position(standPoint)) << context;
    }

    ScopedAnalyticsClient analytics;
    ScopedManager<TagManager, kTagManagerSlot> tags;
    StoryGlobals* globals = nullptr;
    GameObject* player = nullptr;
    StoryDirector* director = nullptr;
    TargetFacer* facer = nullptr;
};

TEST_F(StoryObjectTapsTest, OutOfReachOrDuringAReactionOnlyTheChoiceHolderActs)
{
    struct Case
    {
        const char* name;
        float away;
        bool reactionActive;
    };
    // Each case fails one of the two conditions for a reaction: 8.0 is not less than the reach of
    // 8.0, and 2.0 is near enough but another reaction is running. The grants have to come through
    // in both.
    const Case cases[] = {
        { "from 8.0", 8.0f, false },
        { "near, while a reaction runs", 2.0f, true },
    };
    GameObject* characterB = MakeObject("CharacterB");
    TargetFacer* characterBFacer = Add<TargetFacer>(characterB);
    director->characterB = characterB;
    for (const Case& c : cases)
    {
        StoryGlobals::Slot(39) = 0;
        StoryGlobals::Slot(42) = 0;
        characterBFacer->target = nullptr;
        GameObject* prop = At("Reaction prop", kPlayerAt + Vector3 { c.away, 0, 0 });
        prop->set_tag(GameText(TagReaction01));
        TapChoiceMarker* choice = Add<TapChoiceMarker>(prop);
        choice->grantsSlot39 = true;
        choice->grantsSlot42 = true;
        director->reactionActive = c.reactionActive;
        director->reactionTarget = nullptr;
        director->tapHandled = false;
        ResetPlayer();
        // The player is already walking, so that a handler that wrongly stopped it would be
        // noticed.
        StartWalkingTowards(Vector3 { 10, 0, 10 });
        GameTesting::PrefsJournal().clear();
        // Events of the earlier case are still pending, so the test compares the count before and
        // after and looks at the last one.
        const size_t eventsBefore = ScopedAnalyticsClient::Pending().size();

        Tap(StoryTaps::TapReaction, prop);
        // The list is compared in order: slot 42 is saved before slot 39, and nothing else may be
        // saved.
        EXPECT_EQ(GameTesting::PrefsJournal(), (std::vector<std::string> { "set " + Utf8(StoryGlobals::PrefKey(42)) + " 1",
                                                   "set " + Utf8(StoryGlobals::PrefKey(39)) + " 1" }))
            << c.name;
        const std::vector<std::string> events = ScopedAnalyticsClient::Pending();
        ASSERT_EQ(events.size(), eventsBefore + 1) << c.name;
        EXPECT_NE(events.back().find("\"" + Lit(EventStory28) + "\""), std::string::npos) << events.back();
        EXPECT_EQ(NewCues(), std::vector<int> { 7 }) << c.name;
        EXPECT_EQ(characterBFacer->target, player) << c.name;
        EXPECT_TRUE(director->tapHandled) << c.name;
        EXPECT_TRUE(director->walking) << "the player is not stopped: " << c.name;
        EXPECT_FALSE(ModelBool(director->walkerModelA, AnimParamActionB)) << c.name;
        EXPECT_EQ(director->reactionTarget, nullptr) << c.name;
        // Longer than the 1.05 seconds after which a reaction routine has sounded cue 3 and hidden
        // its object, so a routine started by mistake would show here.
        RunSeconds(1.5f);
        EXPECT_TRUE(NewCues().empty()) << "no reaction routine: " << c.name;
        EXPECT_TRUE(prop->get_activeSelf()) << c.name;
        EXPECT_EQ(director->reactionActive, c.reactionActive) << c.name;
    }
}

TEST_F(StoryObjectTapsTest, ANearReactionStopsThePlayerAndRunsTheReactionRoutine)
{
    director->revealObject2 = MakeObject("Reveal 2");
    // 7.9 is just inside the reach of 8.0.
    GameObject* prop = At("Reaction prop", kPlayerAt + Vector3 { 7.9f, 0, 0 });
    prop->set_tag(GameText(TagReaction01));
    StartWalkingTowards(Vector3 { 10, 0, 10 });

    Tap(StoryTaps::TapReaction, prop);
    EXPECT_TRUE(director->reactionActive);
    EXPECT_FALSE(director->walking);
    EXPECT_FALSE(director->destinationMarker->get_activeSelf());
    EXPECT_TRUE(ModelBool(director->walkerModelA, AnimParamActionB));
    EXPECT_TRUE(ModelBool(director->walkerModelB, AnimParamActionB));
    EXPECT_EQ(director->reactionTarget, prop);
    EXPECT_TRUE(director->tapHandled);
    EXPECT_TRUE(NewCues().empty()) << "a marker-less object grants nothing";

    // By now the routine has sounded its cue, made a copy of revealObject2 and hidden the prop.
    // reactionActive is checked only a quarter of a second later, since the routine holds it a
    // little beyond that.
    RunSeconds(1.05f);
    EXPECT_EQ(NewCues(), std::vector<int> { 3 });
    EXPECT_EQ(NewCopies(director->revealObject2), 1);
    EXPECT_FALSE(prop->get_activeSelf());
    RunSeconds(0.25f);
    EXPECT_FALSE(director->reactionActive);
}

TEST_F(StoryObjectTapsTest, LauncherKindsAtTheStandPointCycleTheirSlotAndSwapTheModels)
{
    struct Case
    {
        int32_t kind;
        int32_t slot;
        std::vector<int32_t> values;
        bool cue12;
        bool swapsB;
    };
    // The values expected after each tap, starting from 0. Kind 3 has last value 3, so four taps
    // give 1, 2, 3 and then 0. Each row ends at 0, so the next kind starts with the other looks
    // back at their first value.
    const Case cases[] = {
        { 3, 107, { 1, 2, 3, 0 }, true, true },
        { 4, 108, { 1, 2, 3, 4, 5, 6, 0 }, false, true },
        { 2, 109, { 1, 2, 0 }, false, true },
        { 8, 110, { 1, 2, 3, 4, 5, 0 }, false, false },
    };
    // In the order of the values of slot 107: after the tap that brings it to 2, the chosen
    // variant must be variantC.
    GameObject* const variants[] = { Swapper(director->walkerModelA)->variantA, Swapper(director->walkerModelA)->variantB,
        Swapper(director->walkerModelA)->variantC, Swapper(director->walkerModelA)->variantD };
    for (int32_t slot : { 107, 108, 109, 110 })
        StoryGlobals::Slot(slot) = 0;
    for (const Case& c : cases)
    {
        // 1.4 is inside the reach of 1.5, so the launcher acts at once. busy is not cleared
        // between the taps, because this branch does not ask for it.
        StandPointMarker* marker = StandPointObject("Launcher", 1.4f);
        Add<FollowerLauncher>(marker->get_gameObject())->kind = c.kind;
        for (int32_t expected : c.values)
        {
            const std::string context = "kind " + std::to_string(c.kind) + " to " + std::to_string(expected);
            // Without this, model B would still show a single pair from the earlier kinds, and the
            // expected -1 for kind 8, which swaps model A only, could not be told from a swap.
            Unswap(director->walkerModelA);
            Unswap(director->walkerModelB);
            facer->target = nullptr;
            Tap(StoryTaps::TapLauncher, marker->get_gameObject());
            EXPECT_EQ(StoryGlobals::Slot(c.slot), expected) << context;
            EXPECT_EQ(NewCues(), c.cue12 ? std::vector<int> { 12 } : std::vector<int> {}) << context;
            // The pair shown follows slot 110 whichever look is cycled. It stays 0 for kinds 3, 4
            // and 2, and moves with the taps only for kind 8.
            EXPECT_EQ(ShownPair(director->walkerModelA), StoryGlobals::Slot(110)) << context;
            EXPECT_EQ(ShownPair(director->walkerModelB), c.swapsB ? StoryGlobals::Slot(110) : -1) << context;
            if (c.kind == 3)
            {
                EXPECT_EQ(Swapper(director->walkerModelA)->chosen, variants[expected]) << context;
            }
            EXPECT_EQ(facer->target, marker->lookTarget) << context;
            EXPECT_FALSE(director->walking) << context;
            EXPECT_TRUE(director->tapHandled);
        }
    }
    EXPECT_TRUE(GameTesting::PrefsJournal().empty()) << "the look counters are not saved";
}

TEST_F(StoryObjectTapsTest, AFarLauncherWalksThePlayerToItsStandPointAndLaunchesNothing)
{
    // Exactly 1.5 is already too far, as the reach is compared with less than.
    StandPointMarker* marker = StandPointObject("Launcher", 1.5f);
    Add<FollowerLauncher>(marker->get_gameObject())->kind = 3;
    StoryGlobals::Slot(107) = 1;
    Tap(StoryTaps::TapLauncher, marker->get_gameObject());
    ExpectWalkingTo(marker->standPoint, "far launcher");
    EXPECT_EQ(facer->target, marker->lookTarget);
    EXPECT_EQ(StoryGlobals::Slot(107), 1);
    EXPECT_TRUE(NewCues().empty());
    EXPECT_TRUE(director->tapHandled);
    // The player starts 1.5 away, so a distance below 1.2 after half a second shows that the agent
    // really moves and not only that the destination was set.
    RunSeconds(0.5f);
    EXPECT_LT(Vector3::Distance(Position(player), Position(marker->standPoint)), 1.2f) << "the agent walks there";
}

TEST_F(StoryObjectTapsTest, ALauncherWithoutAStandPointLaunchesOnceUntilBusyClears)
{
    // 30 away and still launched: without a stand point the handler does not look at the distance.
    GameObject* launcherObject = At("Launcher", kPlayerAt + Vector3 { 30, 0, 0 });
    // The components are added and filled while the object is inactive, so they first become
    // active with their targets set.
    launcherObject->SetActive(false);
    NamedTargetFollower* follower = Add<NamedTargetFollower>(launcherObject);
    follower->restTarget = launcherObject;
    follower->destination = At("Destination", Vector3 { 30, 0, 30 });
    Add<FollowerLauncher>(launcherObject);
    launcherObject->SetActive(true);
    Frame();
    // Put back to rest after the first frame, so that a change to the destination can only come
    // from the tap. The same is done before the second tap, which must leave it at rest.
    follower->currentTarget = follower->restTarget;
    NewClips();

    Tap(StoryTaps::TapLauncher, launcherObject);
    EXPECT_EQ(follower->currentTarget, follower->destination);
    EXPECT_TRUE(director->busy);
    EXPECT_EQ(NewCues(), std::vector<int> { 30 }) << "kind 0";
    EXPECT_TRUE(ModelBool(director->walkerModelA, AnimParamActionA));
    EXPECT_TRUE(ModelBool(director->walkerModelB, AnimParamActionA));

    follower->currentTarget = follower->restTarget;
    Tap(StoryTaps::TapLauncher, launcherObject);
    EXPECT_EQ(follower->currentTarget, follower->restTarget) << "busy";
    EXPECT_TRUE(NewCues().empty());
    // The busy step has run out after these 63 frames, so the third tap launches again.
    RunSeconds(1.05f);
    EXPECT_FALSE(director->busy);
    Tap(StoryTaps::TapLauncher, launcherObject);
    EXPECT_EQ(follower->currentTarget, follower->destination);
}

TEST_F(StoryObjectTapsTest, StandUseKindsFiveToSevenFlipTheDialPositionOnEachUse)
{
    for (int32_t kind : { 5, 6, 7 })
    {
        StandPointMarker* marker = StandPointObject("Dial", 1.0f);
        GameObject* dialObject = marker->get_gameObject();
        FollowerLauncher* dial = Add<FollowerLauncher>(dialObject);
        dial->kind = kind;
        SlerpRotatorB* rotator = Add<SlerpRotatorB>(dialObject);
        rotator->target = MakeObject("Swung");
        rotator->fromPose = rotator->target->get_transform();
        // Both poses are the same transform, so the rotator swings its target nowhere and only its
        // phase matters here.
        rotator->toPose = rotator->target->get_transform();
        Frame();
        NewClips();
        // Starts with the position before any use, so three uses give four entries: 0, 1, 0, 1.
        std::vector<int32_t> positions { dial->position };
        for (int use = 0; use < 3; ++use)
        {
            // Set to another phase and cleared look target before each use, so that each use has
            // to write both again.
            rotator->phase = 2;
            facer->target = nullptr;
            Tap([&] { StoryTaps::TapStandPointObject(*director, dialObject, TagStandUse); });
            positions.push_back(dial->position);
            // One cue 13 comes from using the stand point and the second from the dial's kind. No
            // stage act adds a sound in this stage.
            EXPECT_EQ(NewCues(), (std::vector<int> { 13, 13 })) << "kind " << kind;
            EXPECT_EQ(rotator->phase, 0) << "kind " << kind;
            EXPECT_EQ(facer->target, marker->lookTarget) << "kind " << kind;
            EXPECT_TRUE(director->busy);
            RunSeconds(1.05f);
            EXPECT_FALSE(director->busy);
            // Drops whatever sounded while the busy step ran out, so the next use is compared with
            // its own cues only.
            NewClips();
        }
        EXPECT_EQ(positions, (std::vector<int32_t> { 0, 1, 0, 1 })) << "kind " << kind;
        EXPECT_TRUE(ModelBool(director->walkerModelA, AnimParamActionA));
        EXPECT_FALSE(ModelBool(director->walkerModelB, AnimParamActionA)) << "walkerModelA only";
    }
}

TEST_F(StoryObjectTapsTest, StandPointTapsWhileBusyDoNothingThereButWalkThePlayerThereFromFarther)
{
    struct Case
    {
        GameLiteral tag;
        bool busy;
        float standPointAway;
        bool walks;
        bool acts;
    };
    // The first two are busy at the stand point and do nothing. At 1.5 and 3.0 a busy player still
    // walks there. The only acting case comes last, because its animator flag is not cleared
    // inside this loop.
    const Case cases[] = {
        { TagStandReach, true, 1.4f, false, false },
        { TagStandUse, true, 1.4f, false, false },
        { TagStandReach, true, 1.5f, true, false },
        { TagStandUse, true, 3.0f, true, false },
        { TagStandReach, false, 1.4f, false, true },
    };
    for (const Case& c : cases)
    {
        const std::string context = Lit(c.tag) + (c.busy ? " busy" : " free") + " at " + std::to_string(c.standPointAway);
        StandPointMarker* marker = StandPointObject("Stand object", c.standPointAway);
        Add<FollowerLauncher>(marker->get_gameObject())->kind = 5;
        // Set directly and not by a busy step, so no routine clears it and it is still true when
        // it is checked.
        director->busy = c.busy;
        director->tapHandled = false;
        facer->target = nullptr;
        Tap([&] { StoryTaps::TapStandPointObject(*director, marker->get_gameObject(), c.tag); });
        EXPECT_TRUE(director->tapHandled) << context;
        EXPECT_TRUE(NewCues().empty()) << context;
        // The position stays 0 even in the case that acts: the reach tag does not turn a dial, the
        // use tag does.
        EXPECT_EQ(marker->GetComponent<FollowerLauncher>()->position, 0) << context;
        EXPECT_EQ(facer->target, c.walks ? marker->lookTarget : nullptr) << context;
        EXPECT_EQ(ModelBool(director->walkerModelA, AnimParamActionC), c.acts) << context;
        EXPECT_EQ(director->busy, c.busy || c.acts) << context;
        if (c.walks)
            ExpectWalkingTo(marker->standPoint, context);
        else
            EXPECT_FALSE(director->walking) << context;
        director->StopWalking();
        RunSeconds(1.05f);
    }
}

TEST_F(StoryObjectTapsTest, AStageEightChoiceUsedSixTimesShowsItsCompanionsForSixSecondsAndRestartsTheCount)
{
    director->stage = 8;
    // The narration routine makes a copy of one of these, by the choice made. With choice 2 it is
    // revealObject2, which the test counts after each use.
    for (GameObject* StoryDirector::*reveal : { &StoryDirector::revealObject1, &StoryDirector::revealObject2, &StoryDirector::revealObject3 })
        director->*reveal = MakeObject("Reveal");
    director->altCharacterB = At("Companion place", Vector3 { 12, 0, 4 });
    GameObject* StoryDirector::*const companions[] = { &StoryDirector::wandererC, &StoryDirector::altCharacterA, &StoryDirector::wandererB };
    for (GameObject* StoryDirector::*companion : companions)
    {
        GameObject* object = MakeObject("Companion");
        object->SetActive(false);
        Add<TimedDestroyer>(object);
        director->*companion = object;
    }
    StandPointMarker* marker = StandPointObject("Choice", 1.0f);
    TapChoiceMarker* choice = Add<TapChoiceMarker>(marker->get_gameObject());
    // With both flags set the later one decides the narration, which is 2, while on the sixth use
    // both companions appear: wandererC for choice1 and altCharacterA for choice2. wandererB
    // belongs to choice3 and must stay hidden.
    choice->choice1 = true;
    choice->choice2 = true;
    StoryGlobals::Slot(17) = 4;

    float shownAt = 0.0f;
    for (int use = 1; use <= 7; ++use)
    {
        Tap(StoryTaps::TapChoice, marker->get_gameObject());
        EXPECT_EQ(director->narrationChoice, 2) << "use " << use;
        // The count runs 1 to 5, is back at 0 after the sixth use and 1 after the seventh.
        EXPECT_EQ(choice->useCount, use == 6 ? 0 : use % 6) << "use " << use;
        const bool appears = use == 6;
        EXPECT_EQ(director->wandererC->get_activeSelf(), appears) << "use " << use;
        EXPECT_EQ(director->altCharacterA->get_activeSelf(), appears) << "use " << use;
        EXPECT_FALSE(director->wandererB->get_activeSelf()) << "use " << use;
        // The sixth use sets the flag and nothing clears it, so it is still set after the seventh.
        EXPECT_EQ(ModelBool(director->walkerModelA, AnimParamActionA), use >= 6) << "use " << use;
        if (appears)
        {
            shownAt = Time();
            // Raised once, from 4 to 5, because choice1 does not count towards slot 17. The check
            // after the loop shows that the seventh use adds nothing.
            EXPECT_EQ(StoryGlobals::Slot(17), 5);
            for (GameObject* companion : { director->wandererC, director->altCharacterA })
            {
                TimedDestroyer* timer = companion->GetComponent<TimedDestroyer>();
                EXPECT_EQ(timer->delay, 6.0f);
                EXPECT_NEAR(timer->deadline, shownAt + 6.0f, 1e-4f);
                EXPECT_FALSE(timer->expired);
                EXPECT_EQ(Position(companion), Position(director->altCharacterB));
            }
            // Still shown at 5.9 seconds and gone at 6.1, which puts the end at the six seconds
            // set as the delay.
            RunSeconds(5.9f);
            EXPECT_TRUE(director->wandererC->get_activeSelf());
            RunSeconds(0.2f);
            EXPECT_FALSE(director->wandererC->get_activeSelf()) << "gone after 6 s";
            EXPECT_FALSE(director->altCharacterA->get_activeSelf());
        }
        else
            RunSeconds(1.05f);
        EXPECT_EQ(NewCopies(director->revealObject2), 1) << "the narration of choice 2, use " << use;
    }
    EXPECT_EQ(StoryGlobals::Slot(17), 5);
}

TEST_F(StoryObjectTapsTest, ACaptionObjectPostsAndHidesThroughItsFollowerOrFiresItsTimerOnTheNextFrame)
{
    struct Case
    {
        const char* name;
        bool follower;
        bool timer;
        bool hiddenAtOnce;
        bool hiddenNextFrame;
    };
    // In the third case both components are there and only the follower may act. In the last one
    // the tap is handled but nothing is hidden and no caption is posted.
    const Case cases[] = {
        { "range follower", true, false, true, true },
        { "timed destroyer", false, true, false, true },
        { "both: the follower acts", true, true, true, true },
        { "neither", false, false, false, false },
    };
    for (const Case& c : cases)
    {
        GameObject* object = At("Caption object", Vector3 { 20, 0, 20 });
        object->SetActive(false);
        if (c.follower)
        {
            RangeFollower* follower = Add<RangeFollower>(object);
            follower->target = object;
            follower->caption = GameText(CaptionStage7Paid);
        }
        TimedDestroyer* timer = c.timer ? Add<TimedDestroyer>(object) : nullptr;
        if (timer != nullptr)
        {
            timer->delay = 5.0f;
            timer->caption = GameText(CaptionReplaceWithSpawn);
        }
        object->SetActive(true);
        Frame();
        // Cleared after the object's first frame, so only a caption posted by the tap or by the
        // frame after it is counted.
        StoryGlobals::captionPending = false;
        director->tapHandled = false;

        Tap(StoryTaps::TapCaptionObject, object);
        EXPECT_TRUE(director->tapHandled) << c.name;
        EXPECT_EQ(!object->get_activeSelf(), c.hiddenAtOnce) << c.name;
        if (timer != nullptr)
        {
            // The handler sets the delay to 0 only when there is no follower; with both, the 5.0
            // stays.
            EXPECT_EQ(timer->delay, c.follower ? 5.0f : 0.0f) << c.name;
        }
        // The follower has hidden the object during the tap already. The timer needs this frame,
        // as the handler only sets it to run out at once.
        Frame();
        EXPECT_EQ(!object->get_activeSelf(), c.hiddenNextFrame) << c.name;
        const std::string caption = StoryGlobals::captionPending ? Utf8(StoryGlobals::pendingCaption) : "";
        EXPECT_EQ(caption, c.follower ? Lit(CaptionStage7Paid) : c.timer ? Lit(CaptionReplaceWithSpawn) : "") << c.name;
    }
}

TEST_F(StoryObjectTapsTest, ANearNavigationCharacterPausesAndAFarOneIsWalkedToItsLookTarget)
{
    struct Case
    {
        const char* name;
        int32_t stage;
        float away;
        bool near;
        bool spent;
    };
    // Stages 3 and 4 differ in the tag: the hub, stage 3, marks the character as spent, elsewhere
    // it keeps its tag. 8.0 is just out of reach.
    const Case cases[] = {
        { "near, stage 3", 3, 7.9f, true, true },
        { "near, stage 4", 4, 3.0f, true, false },
        { "far", 3, 8.0f, false, false },
    };
    for (const Case& c : cases)
    {
        director->stage = c.stage;
        NavCharacter* character = MakeNavCharacter("Walker", kPlayerAt + Vector3 { c.away, 0, 0 });
        character->get_gameObject()->set_tag(GameText(TagNavCharacter));
        character->currentLookTarget = At("Look target", Vector3 { 2, 0, 8 })->get_transform();
        Frame();
        // Walking somewhere else beforehand makes both results visible: a near tap has to stop the
        // player, a far one has to send it to a new place.
        StartWalkingTowards(Vector3 { 20, 0, 20 });
        director->tapHandled = false;

        Tap(StoryTaps::TapNavCharacter, character->get_gameObject());
        EXPECT_TRUE(director->tapHandled) << c.name;
        EXPECT_EQ(director->walking, !c.near) << c.name;
        // Expected hidden in each case, for different reasons: the near tap stops the walk, and
        // the far one hides the marker that the walk just started had shown.
        EXPECT_FALSE(director->destinationMarker->get_activeSelf()) << c.name;
        EXPECT_EQ(ModelBool(director->walkerModelB, AnimParamActionB), c.near) << c.name;
        EXPECT_EQ(Lit(c.spent ? TagSpent : TagNavCharacter), Utf8(character->get_gameObject()->get_tag())) << c.name;
        RunSeconds(1.05f);
        EXPECT_EQ(AnimatorFloat(AnimatorOf(character->model), AnimParamGestureB), c.near ? 1.0f : 0.0f)
            << "the character pauses: " << c.name;
        if (!c.near)
        {
            // The look target is 6 from the player's start, so less than 5 after about a second
            // means that the player is coming closer.
            EXPECT_LT(Vector3::Distance(Position(player), Vector3 { 2, 0, 8 }), 5.0f) << "walking to the look target";
        }
        // The next case needs the player back at its start with its flags cleared, and this
        // character out of the scene.
        ResetPlayer();
        ClearModelBools();
        character->get_gameObject()->SetActive(false);
    }
}

TEST_F(StoryObjectTapsTest, AStandPointOrCharacterFromOneAwayWalksThePlayerToItsStandPoint)
{
    struct Case
    {
        const char* name;
        float away;
        bool marker;
        bool walks;
    };
    // Here the limit counts the other way: exactly 1.0 away already walks, and only nearer than
    // that does the tap stay unhandled.
    const Case cases[] = {
        { "0.9 away", 0.9f, true, false },
        { "1.0 away", 1.0f, true, true },
        { "without a stand point", 5.0f, false, false },
    };
    for (const Case& c : cases)
    {
        // The stand point is in the same place for all cases while the tapped object moves, so it
        // is the distance to the object that decides. No frame runs in this loop, so the player is
        // still at its start for each case.
        GameObject* tapped = At("Tapped", kPlayerAt + Vector3 { 0, 0, c.away });
        GameObject* standPoint = At("Stand point", Vector3 { 6, 0, 6 });
        if (c.marker)
        {
            StandPointMarker* marker = Add<StandPointMarker>(tapped);
            marker->standPoint = standPoint;
            marker->lookTarget = tapped;
        }
        director->tapHandled = false;
        facer->target = nullptr;
        Tap(StoryTaps::TapWalkToStandPoint, tapped);
        EXPECT_EQ(director->tapHandled, c.walks) << c.name;
        EXPECT_EQ(facer->target, c.walks ? tapped : nullptr) << c.name;
        if (c.walks)
            ExpectWalkingTo(standPoint, c.name);
        else
            EXPECT_FALSE(director->walking) << c.name;
        director->StopWalking();
    }
}

TEST_F(StoryObjectTapsTest, AHandlerWhoseComponentIsMissingSkipsOnlyThatComponentsSteps)
{
    // What is left of each handler on an object with none of the components: whether the tap
    // counts as handled, the cues, and which model gets the first action flag.
    struct Case
    {
        const char* name;
        Handler handler;
        bool handles;
        std::vector<int> cues;
        bool walkerAActs;
        bool walkerBActs;
    };
    // Three handlers still animate: the launcher sets both models, as it takes the way without a
    // stand point, while scatter and follower start set model A only. Stand use needs the small
    // function because its handler takes a tag as well.
    const Case cases[] = {
        { "impulse", StoryTaps::TapImpulse, false, {}, false, false },
        { "caption object", StoryTaps::TapCaptionObject, true, {}, false, false },
        { "reaction", StoryTaps::TapReaction, true, {}, false, false },
        { "launcher", StoryTaps::TapLauncher, true, {}, true, true },
        { "sprite variant", StoryTaps::TapSpriteVariant, true, {}, false, false },
        { "stand use", [](StoryDirector& d, GameObject* t) { StoryTaps::TapStandPointObject(d, t, TagStandUse); }, true, {}, false, false },
        { "choice", StoryTaps::TapChoice, true, {}, false, false },
        { "scatter", StoryTaps::TapScatter, true, {}, true, false },
        { "follower start", StoryTaps::TapFollowerStart, true, {}, true, false },
        { "tween collider", StoryTaps::TapTweenCollider, true, { 10 }, false, false },
        { "walk to a stand point", StoryTaps::TapWalkToStandPoint, false, {}, false, false },
    };
    // 9 away, beyond the reach of 8.0, so the reaction handler starts nothing.
    GameObject* bare = At("Bare object", kPlayerAt + Vector3 { 9, 0, 0 });
    for (const Case& c : cases)
    {
        director->tapHandled = false;
        // The launcher case leaves the director busy, so this is put back before each handler.
        director->busy = false;
        ClearModelBools();
        Tap(c.handler, bare);
        EXPECT_EQ(director->tapHandled, c.handles) << c.name;
        EXPECT_EQ(NewCues(), c.cues) << c.name;
        EXPECT_EQ(ModelBool(director->walkerModelA, AnimParamActionA), c.walkerAActs) << c.name;
        EXPECT_EQ(ModelBool(director->walkerModelB, AnimParamActionA), c.walkerBActs) << c.name;
        EXPECT_FALSE(director->walking) << c.name;
        EXPECT_TRUE(bare->get_activeSelf()) << c.name;
    }
}

TEST_F(StoryObjectTapsTest, AFollowerStartActsByStage)
{
    struct Case
    {
        const char* name;
        int32_t stage;
        float height;
        bool busy;
        std::vector<int> cues;
        bool revealed;
    };
    // 5.5 and 5.0 lie on both sides of the height limit in stage 16, and 5.0 itself counts as low.
    // Stage 5 has no part in the switch, so there the follower starts without a sound.
    const Case cases[] = {
        { "stage 28", 28, 0.0f, false, { 2 }, false },
        { "stage 16, high", 16, 5.5f, false, { 22 }, true },
        { "stage 16, at 5.0", 16, 5.0f, false, { 2 }, false },
        { "stage 14", 14, 0.0f, false, { 22 }, true },
        { "stage 20", 20, 0.0f, false, { 2 }, false },
        { "stage 24, busy", 24, 0.0f, true, {}, false },
        { "stage 5", 5, 0.0f, false, {}, false },
    };
    director->revealObject2 = MakeObject("Reveal 2");
    for (const Case& c : cases)
    {
        director->stage = c.stage;
        director->busy = c.busy;
        GameObject* tapped = At("Follower", Vector3 { 6, c.height, 6 });
        tapped->SetActive(false);
        NamedTargetFollower* follower = Add<NamedTargetFollower>(tapped);
        follower->restTarget = tapped;
        follower->destination = MakeObject("Destination");
        ProximityLookAt* look = Add<ProximityLookAt>(tapped);
        look->waitForApproach = true;
        look->lookTarget = MakeObject("Looked at");
        tapped->SetActive(true);
        ClearModelBools();

        Tap(StoryTaps::TapFollowerStart, tapped);
        // The follower has to start in each case, the busy one included, since it begins before
        // the stage is looked at.
        EXPECT_EQ(follower->currentTarget, follower->destination) << c.name;
        EXPECT_TRUE(ModelBool(director->walkerModelA, AnimParamActionA)) << c.name;
        EXPECT_EQ(NewCues(), c.cues) << c.name;
        EXPECT_EQ(NewCopies(director->revealObject2), c.revealed ? 1 : 0) << c.name;
        // Stage 16 hides the object when it is high. Stage 14 also makes a copy of revealObject2
        // but leaves the object shown.
        EXPECT_EQ(tapped->get_activeSelf(), c.stage != 16 || !c.revealed) << c.name;
        // Only stage 14 changes the look component: it sets this distance and hides the object
        // looked at.
        EXPECT_EQ(look->approachDistance, c.stage == 14 ? -5.1f : 0.0f) << c.name;
        EXPECT_EQ(look->lookTarget->get_activeSelf(), c.stage != 14) << c.name;
        EXPECT_EQ(director->busy, c.busy || c.stage == 20) << "the busy step of stages 2, 20 and 24: " << c.name;
        EXPECT_TRUE(director->tapHandled);
        RunSeconds(1.05f);
    }
}

TEST_F(StoryObjectTapsTest, ASpriteVariantActsFromNearerThanTenAndOtherwiseWalksToItsStandPoint)
{
    // 9.9 is inside the reach of 10.0, and 10.0 itself is not.
    for (float away : { 9.9f, 10.0f })
    {
        StandPointMarker* marker = StandPointObject("Sprite variant", away);
        ClearModelBools();
        facer->target = nullptr;
        Tap(StoryTaps::TapSpriteVariant, marker->get_gameObject());
        const bool acts = away < 10.0f;
        EXPECT_EQ(ModelBool(director->walkerModelA, AnimParamActionB), acts) << away;
        EXPECT_FALSE(ModelBool(director->walkerModelB, AnimParamActionB)) << away;
        EXPECT_EQ(director->walking, !acts) << away;
        // Acting from near does not turn the player; only the walk to the stand point sets the
        // look target.
        EXPECT_EQ(facer->target, acts ? nullptr : marker->lookTarget) << away;
        if (!acts)
            ExpectWalkingTo(marker->standPoint, "from 10.0");
        EXPECT_TRUE(director->tapHandled);
        ResetPlayer();
    }
}

TEST_F(StoryObjectTapsTest, StandUseInStagesThreeAndElevenActsOnTheWandererAndTheSpinner)
{
    director->wandererA = MakeObject("Wanderer A");
    director->wandererA->SetActive(false);
    director->spawnPoint6 = MakeObject("Spinner");
    RandomAxisSpinner* spinner = Add<RandomAxisSpinner>(director->spawnPoint6);
    // Exactly 1.0 is not above 1.0, so the first use gives 222. That is above 1.0, so the second
    // gives -222, and the third 222 again.
    spinner->degreesPerSecond = 1.0f;
    StandPointMarker* marker = StandPointObject("Dial", 1.0f);
    Add<FollowerLauncher>(marker->get_gameObject())->kind = 5;
    auto use = [&] { Tap([&] { StoryTaps::TapStandPointObject(*director, marker->get_gameObject(), TagStandUse); }); };

    director->stage = 3;
    use();
    // The stand point's cue, the dial's cue and then the cue of the hub, in this order.
    EXPECT_EQ(NewCues(), (std::vector<int> { 13, 13, 9 }));
    EXPECT_TRUE(director->wandererA->get_activeSelf());
    // wandererA is still shown at 2.9 seconds and hidden at 3.1. The wait also lets the busy step
    // run out before the uses in stage 11.
    RunSeconds(2.9f);
    EXPECT_TRUE(director->wandererA->get_activeSelf());
    RunSeconds(0.2f);
    EXPECT_FALSE(director->wandererA->get_activeSelf()) << "hidden again 3 s later";

    director->stage = 11;
    for (float expected : { 222.0f, -222.0f, 222.0f })
    {
        use();
        EXPECT_EQ(spinner->degreesPerSecond, expected);
        EXPECT_EQ(NewCues(), (std::vector<int> { 13, 13 }));
        // In stage 11 the player is still busy at 1.95 seconds and free at 2.05, so each further
        // use has to wait for both steps; a use made earlier would do nothing.
        RunSeconds(1.95f);
        EXPECT_TRUE(director->busy) << "stage 11 waits 2 s";
        RunSeconds(0.1f);
        EXPECT_FALSE(director->busy);
    }
}
}
