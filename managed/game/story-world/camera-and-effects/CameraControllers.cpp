/*
 * Turns touches, target positions and look input into camera and object poses, a step per frame.
 * The registrations at the end tie SetUp to Awake and Tick to Update. PinchZoom instances share
 * StoryGlobals::cameraFieldOfView: Tick writes it and a later SetUp reads it back. TargetFacer
 * yields to the NavCharacter on its own object, while FreeLookCamera accumulates goal angles that
 * its rotation then eases towards.
 */
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"

#include <cmath>

#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/engine-api/math/Vector2.h"
#include "managed/engine-api/math/Vector3.h"
#include "managed/engine-api/services/Time.h"
#include "managed/engine-api/services/display-and-input/Cursor.h"
#include "managed/engine-api/services/display-and-input/Input.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-world/characters/NavCharacter.h"

using namespace VorelEngine;
using Game::Need;

void PinchZoom::SetUp()
{
    // Zero stands for no stored view: the camera keeps its own, and no main camera is needed here.
    if (StoryGlobals::cameraFieldOfView > 0.0f)
        Need(Camera::get_main())->set_fieldOfView(StoryGlobals::cameraFieldOfView);
}

void PinchZoom::Tick()
{
    if (Input::get_touchCount() != 2)
        return;
    const Touch first = Input::GetTouch(0);
    const Touch second = Input::GetTouch(1);
    const Vector2 firstPosition = first.get_position();
    const Vector2 secondPosition = second.get_position();
    // Position minus delta is where a finger was before. Fingers moving from 100 apart to 80 give
    // 20, which at a zoomSpeed of 0.1 widens the view by 2 degrees.
    const float previous = ((firstPosition - first.get_deltaPosition()) - (secondPosition - second.get_deltaPosition())).get_magnitude();
    const float current = (firstPosition - secondPosition).get_magnitude();
    Camera* camera = Need(Camera::get_main());
    camera->set_fieldOfView(camera->get_fieldOfView() + (previous - current) * zoomSpeed);
    camera->set_fieldOfView(Mathf::Clamp(camera->get_fieldOfView(), 50.0f, 70.0f));
    // Read back after the clamp, so the stored view is the one the camera really has.
    StoryGlobals::cameraFieldOfView = camera->get_fieldOfView();
}

void TargetFacer::Tick()
{
    // Worked out before the target check, so held is current even without a target.
    held = false;
    NavCharacter* character = GetComponent<NavCharacter>();
    if (Game::Alive(character) && character->walking)
        held = true;
    if (!Game::Alive(target) || held)
        return;
    Transform* own = get_transform();
    const Vector3 ownPosition = own->get_position();
    const Vector3 targetPosition = target->get_transform()->get_position();
    if (!(Vector3::Distance(targetPosition, ownPosition) < range))
        return;
    // With x first, heading 0 points along +z and 90 along +x; 57.29578 converts radians to
    // degrees. Height is left out here but does count in the range test above.
    float heading = std::atan2(targetPosition.x - ownPosition.x, targetPosition.z - ownPosition.z) * 57.29578f;
    if (limitYaw)
    {
        // Clamping alone would send positive headings to -120, even 170, which lies nearer to
        // -140. They take the middle of the band instead.
        if (heading > 0.0f)
            heading = -130.0f;
        heading = Mathf::Clamp(heading, -140.0f, -120.0f);
    }
    // At a turnSpeed of 3 a 0.02 s frame closes 6% of the remaining angle, so the turn slows as it
    // nears the target. Pitch and roll ease to 0 along with it.
    own->set_rotation(Quaternion::Slerp(own->get_rotation(), Quaternion::Euler(0.0f, heading, 0.0f), Time::get_deltaTime() * turnSpeed));
}

void FreeLookCamera::ctor()
{
    lookSensitivity = 4.0f;
    moveSpeed = 10.0f;
    smoothing = 10.0f;
}

void FreeLookCamera::SetUp()
{
    if (!lockCursor)
        return;
    Cursor::set_lockState(CursorLockMode_Locked);
    Cursor::set_visible(false);
}

void FreeLookCamera::Tick()
{
    // A long frame counts as 0.03 s at most, so a hitch moves the camera 0.3 units at the default
    // speed, or 1.2 with Shift.
    const float dt = Mathf::Clamp(Time::get_deltaTime(), 0.0f, 0.03f);
    yaw += Input::GetAxis(GameText(TextAxisLookX)) * lookSensitivity;
    pitch += Input::GetAxis(GameText(TextAxisLookY)) * lookSensitivity;
    pitch = Mathf::Clamp(pitch, -90.0f, 90.0f);
    // Wraps once and only downwards: 400 becomes 40, while negative yaw keeps accumulating.
    if (yaw > 360.0f)
        yaw -= 360.0f;
    const Quaternion turn = Quaternion::op_Multiply(Quaternion::AngleAxis(yaw, Vector3::get_up()), Quaternion::AngleAxis(pitch, Vector3::get_left()));
    Transform* own = get_transform();
    own->set_localRotation(Quaternion::Slerp(own->get_localRotation(), turn, dt * smoothing));
    float step = dt * moveSpeed;
    if (Input::GetKey(KeyCode_LeftShift) || Input::GetKey(KeyCode_RightShift))
        step *= 4.0f;
    // Taken after the new rotation is set, so this frame's movement follows the eased view and not
    // the goal angles. Space and E move along the world's vertical instead.
    const Vector3 forward = own->get_forward();
    const Vector3 right = own->get_right();
    if (Input::GetKey(KeyCode_Space))
        own->set_position(own->get_position() + Vector3::get_up() * step);
    if (Input::GetKey(KeyCode_E))
        own->set_position(own->get_position() - Vector3::get_up() * step);
    own->set_position(own->get_position() + forward * (step * Input::GetAxis(GameText(TextAxisVertical))));
    own->set_position(own->get_position() + right * (step * Input::GetAxis(GameText(TextAxisHorizontal))));
}

// The strings are the names the runtime knows these members by, so a C++ method can be renamed but
// its string must stay.
ORVANE_CLASS(PinchZoom, "", "PinchZoom", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(zoomSpeed, kOrvaneFieldPublic);
    ORVANE_METHOD("Awake", &PinchZoom::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &PinchZoom::Tick, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(TargetFacer, "", "TargetFacer", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(target, kOrvaneFieldPublic);
    ORVANE_FIELD(range, kOrvaneFieldPublic);
    ORVANE_FIELD(turnSpeed, kOrvaneFieldPublic);
    ORVANE_FIELD(limitYaw, kOrvaneFieldPublic);
    ORVANE_FIELD(held, kOrvaneFieldPublic);
    ORVANE_METHOD("Update", &TargetFacer::Tick, kOrvaneInstance, kOrvaneNotVirtual);
}
// Registers a constructor because the speeds start at nonzero defaults.
ORVANE_CLASS(FreeLookCamera, "", "FreeLookCamera", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(lockCursor, kOrvaneFieldPublic);
    ORVANE_FIELD(lookSensitivity, kOrvaneFieldPublic);
    ORVANE_FIELD(moveSpeed, kOrvaneFieldPublic);
    ORVANE_FIELD(smoothing, kOrvaneFieldPublic);
    ORVANE_FIELD(yaw, kOrvaneFieldPublic);
    ORVANE_FIELD(pitch, kOrvaneFieldPublic);
    ORVANE_METHOD(".ctor", &FreeLookCamera::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Awake", &FreeLookCamera::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &FreeLookCamera::Tick, kOrvaneInstance, kOrvaneNotVirtual);
}
