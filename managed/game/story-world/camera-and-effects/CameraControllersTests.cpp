/*
 * Drives the three components through simulated frames and checks the resulting view or heading.
 * The fixture supplies objects, cameras, touches and frame lengths; the tests set component fields
 * directly in place of story code or look input. StoryGlobals is shared with the components, so
 * the pinch tests read and write the stored view there.
 */
#include <gtest/gtest.h>

#include "Runtime/Testing/ConsoleCapture.h"

#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/engine-api/services/display-and-input/Input.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/game/story-world/characters/NavCharacter.h"
#include "managed/game/testing/StorySceneTest.h"

namespace
{
using GameTesting::GameTouch;
using VorelEngine::GameObject;
using VorelEngine::Quaternion;
using VorelEngine::Vector3;

class CameraControllersTest : public GameTesting::StorySceneTest
{
protected:
    // SetUp runs when the object is activated, so a test that has a stored view must make its main
    // camera first.
    PinchZoom* MakeZoom(float zoomSpeed)
    {
        GameObject* object = MakeObject("Zoom");
        object->SetActive(false);
        PinchZoom* zoom = Add<PinchZoom>(object);
        zoom->zoomSpeed = zoomSpeed;
        object->SetActive(true);
        return zoom;
    }
    // Two fingers down, then moved towards each other by `closer` points each.
    void Pinch(float closer)
    {
        // The first frame only puts the fingers down: position and previous position are equal, so
        // the distance change is 0. The second brings them 2 * closer nearer.
        TouchFrame({ { 1, 0, 100, 200, 100, 200 }, { 2, 0, 200, 200, 200, 200 } });
        TouchFrame({ { 1, 1, 100 + closer, 200, 100, 200 }, { 2, 1, 200 - closer, 200, 200, 200 } });
    }
    static float Heading(GameObject* object) { return object->get_transform()->get_eulerAngles().y; }
};

TEST_F(CameraControllersTest, APinchPastTheWidestViewStopsAt70AndTheNextSceneStartsThere)
{
    VorelEngine::Camera* camera = MakeMainCamera();
    MakeZoom(1000.0f);
    // The distance falls from 100 to 80, and 20 * 1000 degrees goes far past the upper limit.
    Pinch(10.0f);
    EXPECT_EQ(camera->get_fieldOfView(), 70.0f);
    EXPECT_EQ(StoryGlobals::cameraFieldOfView, 70.0f);

    // Spreading narrows the view, never below 50.
    TouchFrame({ { 1, 1, 50, 200, 110, 200 }, { 2, 1, 250, 200, 190, 200 } });
    // The fingers went from 80 to 200 apart, so the change is -120 * 1000 and the lower limit
    // catches it.
    EXPECT_EQ(camera->get_fieldOfView(), 50.0f);
    EXPECT_EQ(StoryGlobals::cameraFieldOfView, 50.0f);

    // Set by hand to a value other than the 60 a new camera starts with, so the last check can
    // only pass if SetUp applied it.
    StoryGlobals::cameraFieldOfView = 70.0f;
    // Switched off so that the main camera SetUp finds is the new one.
    camera->get_gameObject()->SetActive(false);
    VorelEngine::Camera* next = MakeMainCamera();
    MakeZoom(1.0f);
    EXPECT_EQ(next->get_fieldOfView(), 70.0f) << "kept across scenes";
}

TEST_F(CameraControllersTest, OneOrThreeFingersAndANeverStoredViewChangeNothing)
{
    VorelEngine::Camera* camera = MakeMainCamera();
    MakeZoom(1000.0f);
    EXPECT_EQ(camera->get_fieldOfView(), 60.0f) << "nothing stored yet";
    TouchFrame({ { 1, 0, 100, 200, 100, 200 } });
    TouchFrame({ { 1, 1, 150, 200, 100, 200 } });
    // Ends the first finger's touch, so that the next frame counts only the three new ones.
    TouchFrame({ { 1, 3, 150, 200, 150, 200 } });
    TouchFrame({ { 11, 0, 100, 200, 100, 200 }, { 12, 0, 200, 200, 200, 200 }, { 13, 0, 300, 200, 300, 200 } });
    EXPECT_EQ(VorelEngine::Input::get_touchCount(), 3);
    // The first two fingers close from 100 to 60 apart. Code that accepted more than two touches
    // would widen the view to 70 here.
    TouchFrame({ { 11, 1, 120, 200, 100, 200 }, { 12, 1, 180, 200, 200, 200 }, { 13, 1, 260, 200, 300, 200 } });
    EXPECT_EQ(VorelEngine::Input::get_touchCount(), 3);
    EXPECT_EQ(camera->get_fieldOfView(), 60.0f);
    // Still 0, so Tick returned before its store as well.
    EXPECT_EQ(StoryGlobals::cameraFieldOfView, 0.0f);
}

TEST_F(CameraControllersTest, TheFacerTurnsTowardsATargetInRangeWithinItsHeadingLimit)
{
    GameObject* facerObject = MakeObject("Facer");
    TargetFacer* facer = Add<TargetFacer>(facerObject);
    facer->turnSpeed = 60.0f;  // one frame turns all the way
    facer->range = 20.0f;
    GameObject* target = MakeObject("Target");
    facer->target = target;
    // The limited cases cover each way into the band. Heading 90 is positive and becomes -130,
    // reported as 230; -170 is raised to -140, reported as 220; -90 is lowered to -120, reported
    // as 240.
    const struct
    {
        Vector3 position;
        bool limit;
        float heading;  // as the transform reports it, 0 ... 360
    } cases[] = {
        { { 10, 0, 0 }, false, 90.0f },
        { { 0, 0, -10 }, false, 180.0f },
        { { 10, 0, 0 }, true, 230.0f },
        { { -1.7364818f, 0, -9.8480775f }, true, 220.0f },
        { { -10, 0, 0.0f }, true, 240.0f },
    };
    for (const auto& c : cases)
    {
        target->get_transform()->set_position(c.position);
        facer->limitYaw = c.limit;
        // The rotation is not reset between cases, so each one turns on from the heading the last
        // one left.
        Frame();
        EXPECT_NEAR(Heading(facerObject), c.heading, 0.05f) << c.position.x << " " << c.position.z;
    }

    // A target exactly at the range is not faced, nor one that is gone.
    facerObject->get_transform()->set_rotation(Quaternion::get_identity());
    // With the rotation back at identity and the limit off, a wrongly faced target at +x would
    // show as 90.
    facer->limitYaw = false;
    target->get_transform()->set_position(Vector3 { 20, 0, 0 });
    Frame();
    EXPECT_NEAR(Heading(facerObject), 0.0f, 1e-3f);
    facer->target = nullptr;
    Frame();
    EXPECT_NEAR(Heading(facerObject), 0.0f, 1e-3f);
}

TEST_F(CameraControllersTest, TheFacerHoldsWhileItsCharacterWalks)
{
    ConsoleCapture agentless;  // the character has no agent: its own steps report that
    GameObject* facerObject = MakeObject("Facer");
    // Kept inactive until both components are on it, so neither starts without the other.
    facerObject->SetActive(false);
    NavCharacter* character = Add<NavCharacter>(facerObject);
    TargetFacer* facer = Add<TargetFacer>(facerObject);
    facerObject->SetActive(true);
    facer->turnSpeed = 60.0f;
    facer->range = 20.0f;
    facer->target = MakeObject("Target");
    facer->target->get_transform()->set_position(Vector3 { 10, 0, 0 });
    character->walking = true;
    Frame();
    EXPECT_TRUE(facer->held);
    EXPECT_NEAR(Heading(facerObject), 0.0f, 1e-3f);
    // Nothing but walking changes, so this shows that held drops by itself and the turn happens in
    // the same frame.
    character->walking = false;
    Frame();
    EXPECT_FALSE(facer->held);
    EXPECT_NEAR(Heading(facerObject), 90.0f, 0.05f);
}

TEST_F(CameraControllersTest, FreeLookTurnsAsIfAtMostThreeHundredthsOfASecondPassed)
{
    GameObject* object = MakeObject("Fly");
    object->SetActive(false);
    FreeLookCamera* look = Add<FreeLookCamera>(object);
    // Checked while the object is still inactive, so the values come from the constructor and not
    // from SetUp.
    EXPECT_EQ(look->lookSensitivity, 4.0f);
    EXPECT_EQ(look->moveSpeed, 10.0f);
    EXPECT_EQ(look->smoothing, 10.0f);
    look->yaw = 90.0f;
    object->SetActive(true);
    const Quaternion target = Quaternion::AngleAxis(90.0f, Vector3::get_up());
    // The 0.2 s frame is cut to 0.03, and 0.03 * 10 gives the 0.3 used below, about 27 of the 90
    // degrees. Uncut, the factor would be 2 and the turn would finish at once.
    LongFrame(0.2);
    const Quaternion expected = Quaternion::Slerp(Quaternion::get_identity(), target, 0.3f);
    EXPECT_NEAR(Heading(object), expected.get_eulerAngles().y, 0.05f);
    EXPECT_EQ(Position(object), Vector3::get_zero()) << "no input moves nothing";

    // No look input arrives, so yaw changes only by the wrap, and whole degrees allow an exact
    // comparison.
    look->yaw = 400.0f;
    Frame();
    EXPECT_EQ(look->yaw, 40.0f) << "one wrap";
    look->yaw = -400.0f;
    Frame();
    EXPECT_EQ(look->yaw, -400.0f) << "negative headings stay";
}
}
