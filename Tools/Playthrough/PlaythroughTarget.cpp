/*
 * Turns object names and world points into places on the screen, so that a scripted finger can be
 * put on them. A name is resolved to a transform, an aim point is taken from its rect, collider or
 * position, the tap camera projects it, and a physics ray through the same pixel tells what lies
 * in front. Cameras and overlay canvases count y from the bottom of the screen while tap points
 * count it from the top, so each crossing between them flips y by the screen height. Nothing is
 * cached here: every query looks up its objects, camera and screen manager again, so results hold
 * for the current frame's state.
 */
#include "Tools/Playthrough/PlaythroughTarget.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/iOS/Host/HostScript.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Dynamics/Queries/PhysicsQuery.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Geometry/Ray.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"

namespace
{
// The canvas nearest above the transform (its own included); null outside any canvas.
UI::Canvas* FindCanvas(Transform* transform)
{
    // Stops at the first canvas met, which may be a nested one; callers ask its root canvas for
    // the render mode.
    for (Transform* at = transform; at != nullptr; at = at->GetParent())
    {
        if (UI::Canvas* canvas = static_cast<UI::Canvas*>(at->GetGameObject().QueryComponentByType(&UI::Canvas::s_TypeRecord)))
            return canvas;
    }
    return nullptr;
}

// Depth first in child order: a child is compared before its own children are searched, and the
// first match wins when names repeat. The parent itself is not compared.
Transform* FindActiveDescendant(Transform& parent, const std::string& name)
{
    for (uint32_t index = 0; index < parent.GetChildCount(); ++index)
    {
        Transform& child = *parent.GetChild(static_cast<int32_t>(index));
        GameObject* gameObject = child.GetGameObjectPtr();
        // Skipping an inactive child skips its whole subtree, so nothing below it can be found.
        if (gameObject == nullptr || !gameObject->IsActive())
            continue;
        if (name == gameObject->GetName())
            return &child;
        if (Transform* found = FindActiveDescendant(child, name))
            return found;
    }
    return nullptr;
}

// The camera tagged as the main one, else the one on the object named "Main Camera".
Camera* FindTapCamera()
{
    if (Camera* camera = FindMainCamera())
        return camera;
    Transform* named = FindGameObjectByPath("Main Camera");
    Camera* camera = named != nullptr ? static_cast<Camera*>(named->GetGameObject().QueryComponentByType(&Camera::s_TypeRecord)) : nullptr;
    // The fallback is found by name alone, so it may have no Camera or a disabled one; both count
    // as no camera.
    return camera != nullptr && camera->GetEnabled() ? camera : nullptr;
}

// A transform counts as its own descendant, so equal pointers answer true. A null on either side
// answers false.
bool IsSelfOrDescendant(const Transform* candidate, const Transform* ancestor)
{
    for (const Transform* at = candidate; at != nullptr; at = at->GetParent())
    {
        if (at == ancestor)
            return true;
    }
    return false;
}

// The first collider along the camera's ray through the screen point must be the object's own,
// a child's or one of an object it lies under; a free point (an object without a collider, or a
// point offset from the object) must be nearer than whatever else the ray meets.
bool CheckNothingInFront(const Camera& camera, const Vector2f& screen, Transform& target, const char* name, const Vector3f& aim, bool freePoint,
    std::string& error)
{
    const Ray ray = camera.ScreenPointToRay(screen);
    RaycastHit hit;
    // The ray has no length limit; when it meets nothing, nothing can cover the point.
    if (!Physics::Raycast(ray, hit, ~0u, 0, std::numeric_limits<float>::infinity()))
        return true;
    // The hit carries an instance ID, not a pointer, so the lookup may find no collider; that
    // counts as nothing in front.
    const Collider* collider = static_cast<const Collider*>(Object::IDToPointer(hit.colliderInstanceID));
    if (collider == nullptr || collider->GetGameObjectPtr() == nullptr)
        return true;
    Transform* hitTransform = collider->GetGameObject().QueryTransform();
    // Tested both ways: the first accepts a collider on the target or below it, the second one on
    // an object above it, as when a bone lies inside its figure's shape. A sibling's collider
    // passes neither.
    if (IsSelfOrDescendant(hitTransform, &target) || IsSelfOrDescendant(&target, hitTransform))
        return true;
    // An object without a collider has nothing of its own for the ray to hit, so it is judged by
    // distance, like an offset point.
    freePoint = freePoint || target.GetGameObject().QueryComponentByType(&Collider::s_TypeRecord) == nullptr;
    // Both lengths run from the ray's origin, so they compare directly; the small tolerance lets a
    // point lying on the hit surface pass. With the camera at z -10 and a box at the origin, a
    // bare object at z -5 passes and one at z 8 is refused.
    if (freePoint && hit.distance >= Magnitude(aim - ray.origin) - 1e-3f)
        return true;
    error = std::string("'") + name + "' is behind another collider, '" + collider->GetGameObject().GetName() + "'";
    return false;
}
}

// Splits at the first separator, so the recursive call gets a name without one and goes straight
// to the path lookup. "Above > Label" splits at 5 into "Above" and, three characters on, "Label";
// whatever follows the first separator is compared as one whole name.
Transform* FindPlaythroughObject(const std::string& name)
{
    const size_t separator = name.find(" > ");
    if (separator == std::string::npos)
        return FindGameObjectByPath(name.c_str());
    Transform* parent = FindPlaythroughObject(name.substr(0, separator));
    return parent != nullptr ? FindActiveDescendant(*parent, name.substr(separator + 3)) : nullptr;
}

// Picks the aim point, projects it, checks it against the screen, then checks for colliders in
// front. The point is written only on success, and each refusal sets the error.
bool FindPlaythroughTapPoint(const std::string& objectName, float fx, float fy, PlaythroughTapPoint& point, std::string& error,
    const Vector3f* worldOffset)
{
    const char* name = objectName.c_str();
    Transform* transform = FindPlaythroughObject(objectName);
    ScreenManager* screenManager = GetScreenManager();
    if (transform == nullptr || screenManager == nullptr)
    {
        error = "no active object '" + objectName + "'";
        return false;
    }
    const float width = static_cast<float>(screenManager->GetWidth());
    const float height = static_cast<float>(screenManager->GetHeight());
    // May be null at this stage: an object on an overlay canvas needs no camera.
    Camera* camera = FindTapCamera();
    // A rect transform outside any canvas is handled as a world object, by collider or position,
    // and fx and fy are then ignored.
    UI::Canvas* canvas = transform->IsDerivedFrom(&UI::RectTransform::s_TypeRecord) ? FindCanvas(transform) : nullptr;

    Vector3f aim;
    bool onScreenSpace = false;
    if (canvas != nullptr && worldOffset != nullptr)
    {
        error = "'" + objectName + "' is a UI object: it takes FX FY, not a world offset";
        return false;
    }
    if (canvas != nullptr)
    {
        const Rectf rect = static_cast<UI::RectTransform*>(transform)->GetRect();
        // The rect is in the transform's local space: with x -50 and width 100, fx 0.5 gives local
        // x 0. The fractions are not clamped, so values outside 0 to 1 aim beside the rect.
        aim = transform->TransformPoint(Vector3f(rect.x + fx * rect.width, rect.y + fy * rect.height, 0.0f));
        // An overlay canvas lays its objects out in screen pixels.
        onScreenSpace = canvas->GetRootCanvas().GetEffectiveRenderMode() == UI::kRenderModeScreenSpaceOverlay;
    }
    else
    {
        Collider* collider = static_cast<Collider*>(transform->GetGameObject().QueryComponentByType(&Collider::s_TypeRecord));
        // A disabled collider is passed over in favour of the object's position. The bounds'
        // centre can lie away from that position, for instance at a figure's middle rather than
        // its feet.
        aim = collider != nullptr && collider->GetEnabled() ? collider->GetBounds().m_Center : transform->GetPosition();
        if (worldOffset != nullptr)
            aim += *worldOffset;
    }
    // Past this check the camera is null only for overlay UI, which is what lets the projection
    // and the collider check below dereference it.
    if (!onScreenSpace && camera == nullptr)
    {
        error = "no main camera to tap '" + objectName + "' through";
        return false;
    }
    Vector3f screen = aim;
    if (!onScreenSpace)
    {
        bool projected = false;
        screen = camera->WorldToScreenPoint(aim, &projected);
        // Depth is tested before x and y, because a point behind the camera can still project to
        // coordinates inside the screen.
        if (!projected || screen.z <= 0.0f)
        {
            error = "'" + objectName + "' is off screen (behind the camera)";
            return false;
        }
    }
    // The range is half open: on a screen 640 wide, x 0 is on screen and x 640 is off.
    if (screen.x < 0.0f || screen.y < 0.0f || screen.x >= width || screen.y >= height)
    {
        error = "'" + objectName + "' is off screen (at " + std::to_string(screen.x) + ", " + std::to_string(screen.y) + ")";
        return false;
    }
    // Objects on a canvas skip the collider check, whatever the canvas's render mode.
    if (canvas == nullptr && !CheckNothingInFront(*camera, Vector2f(screen.x, screen.y), *transform, name, aim, worldOffset != nullptr, error))
        return false;
    point.x = screen.x;
    // On a screen 960 high, a point projected 646 pixels from the bottom is tapped 314 pixels from
    // the top.
    point.y = height - screen.y;
    return true;
}

// Takes the first side that projects on screen and whose ray first meets a "Ground" collider; the
// point stays untouched when none does.
bool FindPlaythroughGroundPoint(const Vector3f& beside, PlaythroughTapPoint& point)
{
    Camera* camera = FindTapCamera();
    ScreenManager* screenManager = GetScreenManager();
    if (camera == nullptr || screenManager == nullptr)
        return false;
    const float height = static_cast<float>(screenManager->GetHeight());
    // Offsets along the world axes, not the player's or the camera's facing. Their order is the
    // preference: +z first, -z last.
    const Vector3f sides[] = { Vector3f(0.0f, 0.0f, 2.0f), Vector3f(2.0f, 0.0f, 0.0f), Vector3f(-2.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, -2.0f) };
    for (const Vector3f& side : sides)
    {
        PlaythroughTapPoint candidate;
        if (!FindPlaythroughScreenPoint(beside + side, candidate))
            continue;
        RaycastHit hit;
        // The candidate counts y from the top, so it is flipped back for the camera's ray; a wall
        // or figure met before the ground rules this side out.
        if (!Physics::Raycast(camera->ScreenPointToRay(Vector2f(candidate.x, height - candidate.y)), hit, ~0u, 0, std::numeric_limits<float>::infinity()))
            continue;
        const Collider* collider = static_cast<const Collider*>(Object::IDToPointer(hit.colliderInstanceID));
        // Only the tag of the first hit is checked, not its position: on uneven ground the tap may
        // land nearer or farther than two units.
        if (collider == nullptr || collider->GetGameObjectPtr() == nullptr || GetTagManager().TagToString(collider->GetGameObject().GetTag()) != "Ground")
            continue;
        point = candidate;
        return true;
    }
    return false;
}

// Projects like FindPlaythroughTapPoint but does not look for colliders in front and gives no
// cause.
bool FindPlaythroughScreenPoint(const Vector3f& world, PlaythroughTapPoint& point)
{
    Camera* camera = FindTapCamera();
    ScreenManager* screenManager = GetScreenManager();
    if (camera == nullptr || screenManager == nullptr)
        return false;
    const float width = static_cast<float>(screenManager->GetWidth());
    const float height = static_cast<float>(screenManager->GetHeight());
    bool projected = false;
    const Vector3f screen = camera->WorldToScreenPoint(world, &projected);
    if (!projected || screen.z <= 0.0f || screen.x < 0.0f || screen.y < 0.0f || screen.x >= width || screen.y >= height)
        return false;
    point.x = screen.x;
    point.y = height - screen.y;
    return true;
}

// Accepts a collider of any tag, unlike FindPlaythroughGroundPoint, and leaves ground untouched
// when the ray meets nothing.
bool FindPlaythroughGroundBelow(const Vector3f& from, Vector3f& ground)
{
    RaycastHit hit;
    if (!Physics::Raycast(Ray(from, Vector3f(0.0f, -1.0f, 0.0f)), hit, ~0u, 0, std::numeric_limits<float>::infinity()))
        return false;
    ground = hit.point;
    return true;
}

// Answers the upright box around the object's transformed corners. Its y counts from the bottom,
// unlike a tap point's, and it is not cut to the screen.
bool FindPlaythroughScreenRect(const std::string& objectName, Rectf& rect, std::string& error)
{
    Transform* transform = FindPlaythroughObject(objectName);
    UI::Canvas* canvas = transform != nullptr && transform->IsDerivedFrom(&UI::RectTransform::s_TypeRecord) ? FindCanvas(transform) : nullptr;
    if (canvas == nullptr || canvas->GetRootCanvas().GetEffectiveRenderMode() != UI::kRenderModeScreenSpaceOverlay)
    {
        error = "no active UI object '" + objectName + "' on an overlay canvas";
        return false;
    }
    // An overlay canvas lays its objects out in screen pixels.
    const Rectf local = static_cast<UI::RectTransform*>(transform)->GetRect();
    // Starting from an inverted, infinite box lets the first corner replace all four sides.
    float left = std::numeric_limits<float>::infinity();
    float bottom = left;
    float right = -left;
    float top = -left;
    // All four corners are needed because a rotated or mirrored object can have any of them
    // outermost: a 100 x 20 rect turned by 90 degrees covers 20 x 100.
    for (const Vector3f& corner : { Vector3f(local.x, local.y, 0.0f), Vector3f(local.x + local.width, local.y, 0.0f),
             Vector3f(local.x, local.y + local.height, 0.0f), Vector3f(local.x + local.width, local.y + local.height, 0.0f) })
    {
        const Vector3f screen = transform->TransformPoint(corner);
        left = std::min(left, screen.x);
        right = std::max(right, screen.x);
        bottom = std::min(bottom, screen.y);
        top = std::max(top, screen.y);
    }
    rect = Rectf(left, bottom, right - left, top - bottom);
    return true;
}

bool FindPlaythroughBackground(uint8_t rgb[3])
{
    const Camera* camera = FindTapCamera();
    if (camera == nullptr)
        return false;
    const ColorRGBAf& background = camera->GetBackgroundColor();
    const float channels[3] = { background.r, background.g, background.b };
    // Clamped first, since a channel above 1 would not fit in 8 bits, then rounded to nearest:
    // 0.192 * 255 is 48.96 and gives 49, where truncation would give 48.
    for (int channel = 0; channel < 3; ++channel)
        rgb[channel] = static_cast<uint8_t>(std::lround(Clamp01(channels[channel]) * 255.0f));
    return true;
}

float PlaythroughGroupAlpha(const std::string& objectName)
{
    Transform* transform = FindPlaythroughObject(objectName);
    // -1 lies outside the product's range, so a missing object is told apart from a fully
    // transparent one, which gives 0.
    return transform != nullptr ? UI::GroupAlphaProduct(*transform, nullptr, 1.0f) : -1.0f;
}

// Checks the centre first, then the corners of the bounds, stopping at the first corner that
// fails.
bool IsPlaythroughObjectInView(const std::string& objectName, std::string& error)
{
    PlaythroughTapPoint point;
    if (!FindPlaythroughTapPoint(objectName, 0.5f, 0.5f, point, error))
        return false;
    // Dereferenced without a check because the tap point found above proves that the object, and
    // the screen manager used below, exist.
    GameObject& gameObject = FindPlaythroughObject(objectName)->GetGameObject();
    Collider* collider = static_cast<Collider*>(gameObject.QueryComponentByType(&Collider::s_TypeRecord));
    Renderer* renderer = static_cast<Renderer*>(gameObject.QueryComponentByType(&Renderer::s_TypeRecord));
    Camera* camera = FindTapCamera();
    ScreenManager* screenManager = GetScreenManager();
    AABB bounds;
    // The collider's bounds go before the renderer's, and a disabled component counts as absent.
    // With neither, the tap point found above decides alone.
    if (collider != nullptr && collider->GetEnabled())
        bounds = collider->GetBounds();
    else if (renderer != nullptr && renderer->GetEnabled())
        renderer->GetWorldAABB(bounds);
    else
        return true;
    // Reached without a camera only by overlay UI, since any other object would have failed at its
    // tap point.
    if (camera == nullptr)
        return true;
    for (int corner = 0; corner < 8; ++corner)
    {
        // Each bit of the index picks the sign on one axis: corner 5 (binary 101) is +x, -y, +z.
        const Vector3f offset((corner & 1) ? bounds.m_Extent.x : -bounds.m_Extent.x, (corner & 2) ? bounds.m_Extent.y : -bounds.m_Extent.y,
            (corner & 4) ? bounds.m_Extent.z : -bounds.m_Extent.z);
        bool projected = false;
        const Vector3f screen = camera->WorldToScreenPoint(bounds.m_Center + offset, &projected);
        // These are the box's corners, not the shape's: a sphere near the edge can be refused
        // although its visible outline fits.
        if (!projected || screen.z <= 0.0f || screen.x < 0.0f || screen.y < 0.0f || screen.x >= static_cast<float>(screenManager->GetWidth()) ||
            screen.y >= static_cast<float>(screenManager->GetHeight()))
        {
            error = "'" + objectName + "' is partly off screen (a corner at " + std::to_string(screen.x) + ", " + std::to_string(screen.y) + ")";
            return false;
        }
    }
    return true;
}

// Raises a single phase, so a whole tap takes one call for the finger going down and another for
// it lifting.
void RaisePlaythroughTouch(int phase, const PlaythroughTapPoint& point, int tapCount)
{
    HostScriptEvent event {};
    event.verb = HostScriptEvent::kTouch;
    event.values[0] = 1;
    event.values[1] = phase;
    // Passed on without a flip, as the tap point already counts from the top left.
    event.values[2] = point.x;
    event.values[3] = point.y;
    event.values[4] = tapCount;
    RaiseHostScriptEvent(event);
}
