// The director's per-frame step: the background checks, the press-and-hold walk to the ground
// under the finger, the closing of lines walked away from, the release's ray and its tap
// dispatch by the hit object's tag, and the idle gesture. A hold and a release each cast one ray
// of 100 units from the main camera; both are ignored while the menu is open, a scene change or
// a placement runs, or the touch began on the HUD or before the scene loaded. The dispatch rows
// each re-read the tag, so a handler that re-tags its object hands it on to a later row.
#include "managed/game/story-director/StoryDirector.h"

#include <initializer_list>

#include "Platform/ManagedRuntime/ClassLibrary/String.h"
#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/ai/NavMeshAgent.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/physics/Colliders.h"
#include "managed/engine-api/physics/Physics.h"
#include "managed/engine-api/physics/RaycastHit.h"
#include "managed/engine-api/services/display-and-input/Input.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StoryStage.h"
#include "managed/game/story-director/taps/StoryDirectorTaps.h"
#include "managed/game/story-world/camera-and-effects/CameraControllers.h"
#include "managed/ui-package/events/EventSystem.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/raycasters/UiGraphicRaycaster.h"

using namespace VorelEngine;
using Game::Need;
using Game::Seconds;

namespace
{
constexpr float kRayLength = 100.0f;
constexpr float kFocusRange = 20.0f;

// Touch 0 while exactly one touch is down, otherwise the mouse.
Vector3 ScreenPoint(int32_t touches)
{
    if (touches != 1)
        return Input::get_mousePosition();
    const Vector2 position = Input::GetTouch(0).get_position();
    return Vector3 { position.x, position.y, 0.0f };
}

bool TapsBlocked(const StoryDirector& director)
{
    return director.menuOpen || StoryGlobals::transitionFlag || StoryGlobals::placementFlag || director.touchOnHud || !director.touchBeganHere;
}

// Whether the primary event system's graphic raycasters find a live UI object under the screen
// point (a physics raycaster's hit is the world's, not the HUD's).
bool HudUnder(Vector3 screenPoint)
{
    UI::EventSystem* system = UI::EventSystem::GetPrimary();
    if (!Object::op_Implicit(system))
        return false;
    UI::UiPointerEventData* pointer = OrvaneNew<UI::UiPointerEventData>();
    pointer->ctor(system);
    pointer->SetScreenPosition(Vector2 { screenPoint.x, screenPoint.y });
    UI::EventSystem::ResultList* hits = UI::EventSystem::ResultList::New();
    system->RaycastEverything(pointer, hits);
    for (int32_t i = 0; i < hits->get_Count(); ++i)
    {
        const UI::RaycastResult hit = hits->get_Item(i);
        if (Object::op_Implicit(hit.GetGameObject()) && OrvaneAs<UI::UiGraphicRaycaster>(hit.raycaster) != nullptr)
            return true;
    }
    return false;
}

// A touch (or a mouse press) that begins on the HUD belongs to it until it ends: a slider
// dragged off its track still walks nobody. One whose start this director never saw, a finger
// held since before the scene loaded, belongs to the place it began in and steers nothing here.
void FollowTouchStart(StoryDirector& director, int32_t touches)
{
    const bool began = touches == 1 ? Input::GetTouch(0).get_phase() == TouchPhase_Began : touches == 0 && Input::GetMouseButtonDown(0);
    if (!began)
        return;
    director.touchOnHud = HudUnder(ScreenPoint(touches));
    director.touchBeganHere = true;
    director.walkAimed = false;
}

// The object under the screen point within reach of the main camera, on the default ray layers;
// null when the ray hits nothing.
GameObject* CastTapRay(Vector3 screenPoint, Vector3* hitPoint)
{
    RaycastHit hit;
    if (!Physics::Raycast(Need(Camera::get_main())->ScreenPointToRay(screenPoint), &hit, kRayLength))
        return nullptr;
    *hitPoint = hit.get_point();
    return Need(hit.get_collider())->get_gameObject();
}

// Shows the marker at the point, sends the agent there and starts the walk feedback. The first
// point a touch walks to is the walk's aim: a held finger's later points follow the view as it
// moves, and a walk aimed off an exit's plate crosses the plate without leaving by it.
void WalkToTappedPoint(StoryDirector& director, Vector3 point)
{
    if (!director.walkAimed)
    {
        director.walkAimed = true;
        director.walkAim = point;
    }
    GameObject* marker = Need(director.destinationMarker);
    marker->get_transform()->set_position(point);
    marker->SetActive(true);
    if (Need(director.agent)->get_isOnNavMesh())
        director.agent->set_destination(point);
    director.StartWalking();
}

// The shared start of a hold and a release: the idle count starts again, and unless taps are
// blocked the ray is cast. Null when blocked or nothing is hit.
GameObject* TouchedObject(StoryDirector& director, int32_t touches, Vector3* hitPoint)
{
    director.idleFrames = 0;
    const Vector3 screenPoint = ScreenPoint(touches);
    if (TapsBlocked(director))
        return nullptr;
    return CastTapRay(screenPoint, hitPoint);
}

void HandleHold(StoryDirector& director, int32_t touches)
{
    Vector3 point;
    GameObject* held = TouchedObject(director, touches, &point);
    if (held == nullptr)
        return;
    if (Game::HasTag(held, TagGround))
    {
        director.pendingTalk = 0;
        WalkToTappedPoint(director, point);
    }
    if (Game::HasTag(held, TagPropSurface))
        Need(director.animatedProp)->get_transform()->set_position(point);
}

// The handlers of the release, in the order the tag is tested; several rows may act on one tap
// when a handler re-tags the object.
void DispatchTap(StoryDirector& d, GameObject* tapped)
{
    using namespace StoryTaps;
    if (Game::HasTag(tapped, TagCharacterA))
        TalkToCharacter(d, 0);
    if (Game::HasTag(tapped, TagCharacterB))
        TalkToCharacter(d, 1);
    if (Game::HasTag(tapped, TagCharacterC))
        TalkToCharacter(d, 2);
    if (Game::HasTag(tapped, TagImpulse))
        TapImpulse(d, tapped);
    if (Game::HasTag(tapped, TagCaptionObject))
        TapCaptionObject(d, tapped);
    if (Game::HasAnyTag(tapped, { TagReaction01, TagReaction02, TagReaction03, TagReaction04, TagReaction05, TagReaction06, TagReaction07,
                           TagReaction08, TagReaction09, TagReaction10, TagReaction11, TagReaction12, TagReaction13 }))
        TapReaction(d, tapped);
    if (Game::HasTag(tapped, TagNavCharacter))
        TapNavCharacter(d, tapped);
    if (Game::HasTag(tapped, TagLauncher))
        TapLauncher(d, tapped);
    if (Game::HasTag(tapped, TagSpriteVariant))
        TapSpriteVariant(d, tapped);
    if (Game::HasTag(tapped, TagStandReach))
        TapStandPointObject(d, tapped, TagStandReach);
    else if (Game::HasTag(tapped, TagStandUse))
        TapStandPointObject(d, tapped, TagStandUse);
    if (Game::HasTag(tapped, TagChoice))
        TapChoice(d, tapped);
    if (Game::HasTag(tapped, TagScatter))
        TapScatter(d, tapped);
    if (Game::HasTag(tapped, TagFollowerStart))
        TapFollowerStart(d, tapped);
    if (Game::HasTag(tapped, TagTappableA))
        TapTappableA(d, tapped);
    if (Game::HasTag(tapped, TagTappableB))
        TapTappableB(d, tapped);
    if (Game::HasTag(tapped, TagTappableC))
        TapTappableC(d, tapped);
    if (Game::HasTag(tapped, TagTappableD))
        TapTappableD(d, tapped);
    if (Game::HasTag(tapped, TagTappableE))
        TapTappableE(d, tapped);
    if (Game::HasTag(tapped, TagPickup))
        TapPickup(d, tapped);
    if (Game::HasTag(tapped, TagTweenCollider))
        TapTweenCollider(d, tapped);
    if (Game::HasAnyTag(tapped, { TagStandPoint, TagCharacterA, TagCharacterB, TagCharacterC }))
        TapWalkToStandPoint(d, tapped);
}

void HandleRelease(StoryDirector& director, int32_t touches)
{
    Vector3 point;
    GameObject* tapped = TouchedObject(director, touches, &point);
    if (tapped == nullptr)
        return;
    director.pendingTalk = 0;
    if (!Game::HasAnyTag(tapped, { TagGround, TagCaptionObject, TagSpent }))
    {
        TargetFacer* facer = Need(director.GetComponent<TargetFacer>());
        facer->target = tapped;
        facer->range = kFocusRange;
        director.StartCoroutine(director.RestoreFacingRange());
    }
    DispatchTap(director, tapped);
    // A ground release is remembered until some handler has acted; until then every later release
    // walks the player back to it.
    if (Game::HasTag(tapped, TagGround) && !director.tapHandled)
    {
        director.groundTapPending = true;
        director.groundTapPoint = point;
    }
    if (director.groundTapPending && !director.tapHandled)
        WalkToTappedPoint(director, director.groundTapPoint);
}

OrvaneCoroutine RestoreRange(StoryDirector* self)
{
    co_yield Seconds(1.0f);
    Need(self->GetComponent<TargetFacer>())->range = self->stage == kStageWindmillHill ? 6.0f : 4.0f;
}
}

void StoryDirector::Tick()
{
    StoryTaps::CountIdleFrame(*this);
    StoryTaps::RespawnCrowdingWanderers(*this);
    StoryTaps::SwitchRegions(*this);
    StoryTaps::CheckArrival(*this);
    if (StoryGlobals::transitionFlag)
    {
        Need(menuPanel)->SetActive(false);
        Need(mixerPanel)->SetActive(false);
    }
    const int32_t touches = Input::get_touchCount();
    FollowTouchStart(*this, touches);
    if (touches == 1 || (touches == 0 && Input::GetMouseButton(0)))
        HandleHold(*this, touches);
    StoryTaps::CloseWalkedAwayLines(*this);
    StoryTaps::TalkOnArrival(*this);
    const bool released = touches == 1 ? Input::GetTouch(0).get_phase() == TouchPhase_Ended : touches == 0 && Input::GetMouseButtonUp(0);
    if (released)
        HandleRelease(*this, touches);
    StoryTaps::PlayIdleGesture(*this);
}

System::Collections::IEnumerator* StoryDirector::RestoreFacingRange() { return RestoreRange(this); }
