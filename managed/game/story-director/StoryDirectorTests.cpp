/*
 * Checks the director against a small scene: one walker on a flat mesh with seven spawn points.
 * The tests write the global spawn index or a slot, call a handler directly, and read back the
 * player's position and heading, the panel, the mixer or the sounds played. Two of them also run
 * frames, one to time a delayed sound and one to count managed allocations. Global words are set
 * before the call that reads them, since placement takes its index from there.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/ui/CanvasGroup.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/story-world/movers/AmbientAnimator.h"
#include "managed/game/story-world/overlays/CaptionFader.h"
#include "managed/game/story-world/overlays/NarrationOverlay.h"
#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/game/story-director/StoryDirector.h"
#include "managed/game/testing/StorySceneTest.h"
#include "managed/ui-package/widgets/Slider.h"

namespace
{
using VorelEngine::GameObject;
using VorelEngine::Quaternion;
using VorelEngine::Vector3;

class StoryDirectorTest : public GameTesting::StorySceneTest
{
protected:
    void SetUp() override
    {
        // The base scene comes first, then the mesh, so that there is ground for the walker's
        // agent when it is made.
        StorySceneTest::SetUp();
        LoadFlatNavMesh();
        player = MakeWalker(Lit(ObjectPlayer).c_str(), Vector3 { 2, 0, 2 });
        director = Add<StoryDirector>(player);
        GameObject** points[] = { &director->spawnPoint1, &director->spawnPoint2, &director->spawnPoint3, &director->spawnPoint4,
            &director->spawnPoint5, &director->spawnPoint6, &director->spawnPoint7 };
        // Position and heading both differ from point to point, so either one identifies the point
        // used. For n = 2, spawnPoint3 stands at (15, 0, 10) with heading 30; for n = 5,
        // spawnPoint6 stands at (30, 0, 10) with heading 60.
        for (int n = 0; n < 7; ++n)
            *points[n] = Point(Vector3 { 5.0f * static_cast<float>(n + 1), 0, 10 }, 10.0f * static_cast<float>(n + 1));
    }
    GameObject* Point(Vector3 position, float heading)
    {
        GameObject* point = MakeObject("Spawn");
        point->get_transform()->set_position(position);
        point->get_transform()->set_rotation(Quaternion::Euler(0, heading, 0));
        return point;
    }
    float Heading() const { return player->get_transform()->get_eulerAngles().y; }

    GameObject* player = nullptr;
    StoryDirector* director = nullptr;
};

TEST_F(StoryDirectorTest, TheSpawnIndexPicksThePointAnOverrideWinsAndABadIndexPlacesNothing)
{
    // The test never assigns the agent: the director already holds the walker's own one once it
    // has been added.
    EXPECT_EQ(director->agent, player->GetComponent<VorelEngine::AI::NavMeshAgent>());
    // Index 0 counts as 1, and the corrected value is written back to the global word.
    StoryGlobals::spawnIndex = 0;
    director->PlacePlayerAtSpawn();
    EXPECT_EQ(StoryGlobals::spawnIndex, 1) << "the global itself is set";
    EXPECT_EQ(director->currentSpawnPoint, director->spawnPoint1);
    EXPECT_EQ(Position(player), Position(director->spawnPoint1));
    EXPECT_NEAR(Heading(), 10.0f, 1e-3f);

    StoryGlobals::spawnIndex = 6;
    director->PlacePlayerAtSpawn();
    EXPECT_EQ(Position(player), Position(director->spawnPoint6));

    // The index is still 6 here, so only the override can explain the new place and heading.
    director->spawnPointOverride = Point(Vector3 { 20, 0, 30 }, 90.0f);
    director->PlacePlayerAtSpawn();
    EXPECT_EQ(director->currentSpawnPoint, director->spawnPointOverride);
    EXPECT_EQ(Position(player), (Vector3 { 20, 0, 30 }));
    EXPECT_NEAR(Heading(), 90.0f, 1e-3f);
}

TEST_F(StoryDirectorTest, IndexEightInANewSceneNeitherMovesNorTurnsThePlayer)
{
    // One past the seven points. Unlike 0 it is not corrected: the word stays 8, no point is
    // chosen, and the player keeps the position from SetUp.
    StoryGlobals::spawnIndex = 8;
    director->PlacePlayerAtSpawn();
    EXPECT_EQ(director->currentSpawnPoint, nullptr);
    EXPECT_EQ(StoryGlobals::spawnIndex, 8);
    EXPECT_EQ(Position(player), (Vector3 { 2, 0, 2 }));
    EXPECT_NEAR(Heading(), 0.0f, 1e-3f);
}

TEST_F(StoryDirectorTest, OffTheMeshThePlayerIsOnlyTurnedAndTheCompanionFollowsOnSlot105)
{
    director->agent->Warp(Vector3 { 500, 0, 500 });
    // The rest of the test means nothing if the agent is still on the mesh, so a failure here ends
    // it.
    ASSERT_FALSE(director->agent->get_isOnNavMesh());
    director->spawnCompanion = MakeObject("Companion");
    director->spawnCompanion->SetActive(false);
    StoryGlobals::Slot(105) = 1;
    StoryGlobals::spawnIndex = 3;
    director->PlacePlayerAtSpawn();
    EXPECT_EQ(Position(player), (Vector3 { 500, 0, 500 }));
    // The heading of spawnPoint3, 10 * 3, is applied although the position was not.
    EXPECT_NEAR(Heading(), 30.0f, 1e-3f);
    EXPECT_TRUE(director->spawnCompanion->get_activeSelf());
    // The companion was inactive and is now switched on at the spawn point itself, not beside the
    // player left at (500, 0, 500).
    EXPECT_EQ(Position(director->spawnCompanion), Position(director->spawnPoint3));

    director->agent = nullptr;
    // rfind with start 0 matches only at the beginning, so this checks the exception type and
    // ignores the message after it.
    EXPECT_EQ(DescribeRaised([&] { director->PlacePlayerAtSpawn(); }).rfind("System.NullReferenceException", 0), 0u);
}

TEST_F(StoryDirectorTest, TheMenuHandlerOpensThenClosesThePanel)
{
    director->menuPanel = MakeObject("Menu");
    director->menuPanel->SetActive(false);
    // One handler does both jobs; the flag and the panel's active state must change together on
    // each call.
    director->OnActivateEvent();
    EXPECT_TRUE(director->menuOpen);
    EXPECT_TRUE(director->menuPanel->get_activeSelf());
    director->OnActivateEvent();
    EXPECT_FALSE(director->menuOpen);
    EXPECT_FALSE(director->menuPanel->get_activeSelf());
}

TEST_F(StoryDirectorTest, TheMixerHandlersSetTheirParametersAndPreviewOneCueASecond)
{
    StoryGlobals* globals = MakeGlobals();
    // The manager exists by now, but the director's globalsObject is not yet set, and the handler
    // raises instead of ignoring the move.
    EXPECT_EQ(DescribeRaised([&] { director->OnMixerEvent(-3.0f); }).rfind("System.NullReferenceException", 0), 0u)
        << "no manager found yet";
    director->globalsObject = globals->get_gameObject();
    director->OnMixerEvent(-3.0f);
    director->OnMixerRoutineEvent(-4.0f);
    director->OnMixerRoutineEvent(-5.0f);
    EXPECT_EQ(GameTesting::GameAudioKit::MixerValue(Mixer(), GameText(TextMixerParamA)), -3.0f);
    // The later of the two values, -4 and then -5, is the one that stays.
    EXPECT_EQ(GameTesting::GameAudioKit::MixerValue(Mixer(), GameText(TextMixerParamB)), -5.0f);
    EXPECT_TRUE(director->mixerPreviewPending);
    // The preview waits: nothing sounds for 59 frames, and two more bring it, which leaves a frame
    // of tolerance around 60.
    Frames(59);
    EXPECT_TRUE(Audio().OneShots(globals->audioSource).empty());
    Frames(2);
    const auto shots = Audio().OneShots(globals->audioSource);
    ASSERT_EQ(shots.size(), 1u) << "one preview for both moves";
    // Clip 39 is the first clip of cue 0, whose toggle is still false in a new manager.
    EXPECT_EQ(shots[0].clip, 39);
    EXPECT_FALSE(director->mixerPreviewPending);
}

TEST_F(StoryDirectorTest, IdleFramesOfTheDirectorAndThreeCharactersAllocateNothing)
{
    MakeGlobals();
    Add<TargetFacer>(player);
    // What the director's restore shows two seconds in: the mixer's sliders and panel.
    for (VorelEngine::UI::Slider** slider : { &director->mixerSliderA, &director->mixerSliderB })
    {
        GameObject* object = MakeObject("Slider", UiRoot());
        Add<VorelEngine::RectTransform>(object);
        *slider = Add<VorelEngine::UI::Slider>(object);
    }
    director->mixerPanel = MakeObject("Mixer panel");
    GameObject* caption = MakeObject("Caption", UiRoot());
    Add<VorelEngine::CanvasGroup>(caption);
    Add<CaptionFader>(caption)->captionLabel = MakeLabel("Caption label", caption);
    for (int n = 0; n < 3; ++n)
    {
        GameObject* object = MakeWalker("Character", Vector3 { 10.0f + 5.0f * static_cast<float>(n), 0, 20 });
        // The object stays inactive while its components and fields are put in place, so they
        // start with model and startPoint already set.
        object->SetActive(false);
        GameObject* model = MakeObject("Model", object);
        MakeAnimator(model);
        Add<AmbientAnimator>(model);
        NavCharacter* character = Add<NavCharacter>(object);
        character->model = model;
        character->startPoint = object->get_transform();
        Add<NarrationOverlay>(object);
        Add<TargetFacer>(object);
        object->SetActive(true);
    }
    // The first frames may allocate while components start up; the count is taken after them, and
    // the next 120 frames must leave it unchanged.
    Frames(30);
    const uint64_t before = OrvaneThreadAllocationCount();
    Frames(120);
    EXPECT_EQ(OrvaneThreadAllocationCount(), before);
}
}
