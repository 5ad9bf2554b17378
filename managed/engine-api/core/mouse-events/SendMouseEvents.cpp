/*
 * Finds what the pointer is over and turns changes between frames into messages. DoSendMouseEvents
 * lists the cameras and lets each one update s_CurrentHits, which has one record each for GUI
 * elements, 3D and 2D physics; later cameras may replace or erase what earlier ones found.
 * DispatchSlotEvents then compares each record with that layer's press and previous hits and sends
 * the messages. Those two arrays carry over from frame to frame, so dispatch has to run even in a
 * frame without hits, or exits and releases would be lost.
 */
#include "managed/engine-api/core/mouse-events/SendMouseEvents.h"

#include <cmath>
#include <limits>

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/graphics/GUILayer.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/services/display-and-input/Display.h"
#include "managed/engine-api/services/display-and-input/Input.h"
#include "managed/engine-api/services/display-and-input/Screen.h"

namespace
{
using VorelEngine::Camera;
using VorelEngine::Object;
using MouseHit = VorelEngine::SendMouseEvents::MouseHit;

// The values index the hit arrays and set the order of dispatch, GUI elements first. kLayerCount
// sizes the arrays, so it has to stay last.
enum HitLayer
{
    kLayerGUIElements,
    kLayer3D,
    kLayer2D,
    kLayerCount,
};

// Clear flags whose camera covers what earlier cameras drew, so its miss clears their hit.
constexpr int32_t kClearSkybox = 1;
constexpr int32_t kClearSolidColor = 2;

// Managed references the collector finds in the program's data.
bool s_GuiConsumedMouse = false;
MouseHit s_PreviousHits[kLayerCount] = {};
// What the button went down on, kept until the button is up so that drag and release reach that
// object wherever the pointer has gone.
MouseHit s_PressHits[kLayerCount] = {};
MouseHit s_CurrentHits[kLayerCount] = {};
// Reused from frame to frame and replaced when the number of cameras changes.
OrvaneArrayOf<Camera*>* s_Cameras = nullptr;

struct MessageNames
{
    OrvaneString* press;
    OrvaneString* click;
    OrvaneString* release;
    OrvaneString* drag;
    OrvaneString* over;
    OrvaneString* exit;
    OrvaneString* enter;
} s_Messages = {};

void SendMouseEvents_cctor()
{
    // The values are assigned by position, so their order must follow the fields of MessageNames.
    s_Messages = { OrvaneNewString("OnMouseDown"), OrvaneNewString("OnMouseUpAsButton"), OrvaneNewString("OnMouseUp"),
        OrvaneNewString("OnMouseDrag"), OrvaneNewString("OnMouseOver"), OrvaneNewString("OnMouseExit"), OrvaneNewString("OnMouseEnter") };
}

// Until the static constructor has run, the message names are null. Both DoSendMouseEvents and
// DispatchSlotEvents call this, since each is registered as an entry point of its own.
void EnsureStatics() { OrvaneEnsureClassInitialized(OrvaneClassOf<VorelEngine::SendMouseEvents>()); }

bool IsInUnitRange(float value) { return value >= 0.0f && value <= 1.0f; }

// Where the pointer falls for this camera, or false when it is not over the camera's area.
bool EventPositionFor(Camera* camera, VorelEngine::Vector3 mousePosition, VorelEngine::Vector3& eventPosition)
{
    const int32_t display = camera->get_targetDisplay();
    const VorelEngine::Vector3 relative = VorelEngine::Display::RelativeMouseAt(mousePosition);
    // An all-zero answer counts as "no relative position" and leads to the pixel-area test below.
    // Otherwise z is compared with the camera's target display as its index.
    if (relative.x != 0.0f || relative.y != 0.0f || relative.z != 0.0f)
    {
        if (display != static_cast<int32_t>(relative.z))
            return false;
        float width = static_cast<float>(VorelEngine::Screen::get_width());
        float height = static_cast<float>(VorelEngine::Screen::get_height());
        OrvaneEnsureClassInitialized(OrvaneClassOf<VorelEngine::Display>());
        OrvaneArrayOf<VorelEngine::Display*>* displays = VorelEngine::Display::displays;
        // Display 0 and indexes beyond the list keep the screen size from above; other displays
        // are measured by their own system size.
        if (display > 0 && display < displays->Length())
        {
            VorelEngine::Display* target = displays->Elements()[display];
            width = static_cast<float>(target->get_systemWidth());
            height = static_cast<float>(target->get_systemHeight());
        }
        // Both ends count as inside: on a width of 1920, x = 1920 gives 1.0 and passes, while x =
        // -1 fails.
        if (!IsInUnitRange(relative.x / width) || !IsInUnitRange(relative.y / height))
            return false;
        eventPosition = relative;
        return true;
    }
    const VorelEngine::Rect area = camera->get_pixelRect();
    // The left and bottom edges are inside, the right and top edges outside, so two cameras side
    // by side don't both claim the shared edge.
    if (mousePosition.x < area.m_XMin || mousePosition.x >= area.m_XMin + area.m_Width)
        return false;
    if (mousePosition.y < area.m_YMin || mousePosition.y >= area.m_YMin + area.m_Height)
        return false;
    eventPosition = mousePosition;
    return true;
}

// A hit replaces the layer's record; a miss clears it only for a camera that clears the screen.
void TakeRaycastResult(VorelEngine::GameObject* target, Camera* camera, int32_t clearFlags, MouseHit& record)
{
    if (target != nullptr)
        record = MouseHit { target, camera };
    else if (clearFlags == kClearSkybox || clearFlags == kClearSolidColor)
        record = MouseHit {};
}

void HitTestCamera(Camera* camera, VorelEngine::Vector3 eventPosition)
{
    // Runs before the event mask is read, so a camera with mask 0 can still hit GUI elements. The
    // early return after it leaves the physics hits of earlier cameras untouched.
    VorelEngine::SendMouseEvents::HitTestGUILayer(camera, eventPosition, &s_CurrentHits[kLayerGUIElements]);
    const int32_t eventMask = camera->get_eventMask();
    if (eventMask == 0)
        return;
    const VorelEngine::Ray ray = camera->ScreenPointToRay(eventPosition, Camera::MonoOrStereoscopicEye_Mono);
    const float directionZ = ray.get_direction().z;
    // Stretches the depth between the clip planes along a slanted ray: planes at 1 and 101 with a
    // z of 0.8 give 100 / 0.8 = 125. A z near 0 would divide by almost nothing, so it gets
    // infinity; fabs covers rays with negative z.
    const float distance = VorelEngine::Mathf::Approximately(0.0f, directionZ)
        ? std::numeric_limits<float>::infinity()
        : std::fabs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / directionZ);
    const int32_t mask = camera->get_cullingMask() & eventMask;
    const int32_t clearFlags = camera->get_clearFlags();
    TakeRaycastResult(camera->RaycastTry(ray, distance, mask), camera, clearFlags, s_CurrentHits[kLayer3D]);
    TakeRaycastResult(camera->RaycastTry2D(ray, distance, mask), camera, clearFlags, s_CurrentHits[kLayer2D]);
}
}

namespace VorelEngine
{
bool SendMouseEvents::MouseHit::op_Implicit(MouseHit hit)
{
    return Object::op_Inequality(hit.m_Target, nullptr) && Object::op_Inequality(hit.m_Camera, nullptr);
}

bool SendMouseEvents::MouseHit::op_Equality(MouseHit a, MouseHit b)
{
    // Two empty hits are equal, so callers must also test op_Implicit before sending. The same
    // object seen by another camera is a different hit.
    return Object::op_Equality(a.m_Target, b.m_Target) && Object::op_Equality(a.m_Camera, b.m_Camera);
}

void SendMouseEvents::MouseHit::SendMessage(OrvaneString* name)
{
    // Uses m_Target directly, so the hit must have a live target. Objects without a handler for
    // the message are accepted.
    m_Target->SendMessage(name, nullptr, SendMessageOptions_DontRequireReceiver);
}

void SendMouseEvents::SetMouseMoved() { s_GuiConsumedMouse = true; }

void SendMouseEvents::HitTestGUILayer(Camera* camera, Vector3 mousePosition, MouseHit* hit)
{
    GUILayer* layer = camera->GetComponent<GUILayer>();
    // Without a GUI layer the record keeps an earlier camera's element; with one, a miss erases it
    // whatever the clear flags are.
    if (!Object::op_Implicit(layer))
        return;
    Behaviour* element = layer->HitTest(mousePosition);
    if (Object::op_Implicit(element))
        *hit = MouseHit { element->get_gameObject(), camera };
    else
        *hit = MouseHit {};
}

void SendMouseEvents::DoSendMouseEvents(int32_t skipRTCameras)
{
    EnsureStatics();
    const Vector3 mousePosition = Input::get_mousePosition();
    const int32_t count = Camera::GetAllCamerasCount();
    // The length must match exactly: GetAllCameras rejects an array that is too short, and the
    // loop below walks the whole array, so a longer one could offer stale cameras.
    if (s_Cameras == nullptr || s_Cameras->Length() != count)
        s_Cameras = OrvaneNewArrayOf<Camera*>(count);
    Camera::GetAllCameras(s_Cameras);
    for (MouseHit& hit : s_CurrentHits)
        hit = MouseHit {};

    if (!s_GuiConsumedMouse)
    {
        for (int64_t index = 0; index < s_Cameras->Length(); ++index)
        {
            Camera* camera = s_Cameras->Elements()[index];
            if (Object::op_Equality(camera, nullptr))
                continue;
            if (skipRTCameras != 0 && Object::op_Inequality(camera->get_targetTexture(), nullptr))
                continue;
            Vector3 eventPosition {};
            if (EventPositionFor(camera, mousePosition, eventPosition))
                HitTestCamera(camera, eventPosition);
        }
    }
    // Dispatch waits until all cameras have been asked, because a later one can still change a
    // record.
    for (int32_t slot = 0; slot < kLayerCount; ++slot)
        DispatchSlotEvents(slot, s_CurrentHits[slot]);
    // Reset after use, so one SetMouseMoved call suppresses the hits of a single dispatch.
    s_GuiConsumedMouse = false;
}

void SendMouseEvents::DispatchSlotEvents(int32_t slot, MouseHit hit)
{
    EnsureStatics();
    MouseHit& pressed = s_PressHits[slot];
    MouseHit& previous = s_PreviousHits[slot];
    if (Input::GetMouseButtonDown(0))
    {
        if (MouseHit::op_Implicit(hit))
        {
            pressed = hit;
            pressed.SendMessage(s_Messages.press);
        }
    }
    else if (!Input::GetMouseButton(0))
    {
        if (MouseHit::op_Implicit(pressed))
        {
            // A click needs the release over the same target through the same camera as the press,
            // and it is sent before the release message.
            if (MouseHit::op_Equality(hit, pressed))
                pressed.SendMessage(s_Messages.click);
            pressed.SendMessage(s_Messages.release);
            pressed = MouseHit {};
        }
    }
    else if (MouseHit::op_Implicit(pressed))
        pressed.SendMessage(s_Messages.drag);

    // Equal hits, including two empty ones, mean nothing was entered or left; otherwise the old
    // object gets its exit before the new one gets enter and over.
    if (MouseHit::op_Equality(hit, previous))
    {
        if (MouseHit::op_Implicit(hit))
            hit.SendMessage(s_Messages.over);
    }
    else
    {
        if (MouseHit::op_Implicit(previous))
            previous.SendMessage(s_Messages.exit);
        if (MouseHit::op_Implicit(hit))
        {
            hit.SendMessage(s_Messages.enter);
            hit.SendMessage(s_Messages.over);
        }
    }
    // Has to come last, since the comparisons above need the hit of the preceding frame.
    previous = hit;
}
}

ORVANE_CLASS(VorelEngine::SendMouseEvents::MouseHit, "", "MouseHit", kCoreModule, System::ValueType)
{
    ORVANE_NESTED_IN(VorelEngine::SendMouseEvents);
    ORVANE_FIELD(m_Target, kOrvaneFieldPublic);
    ORVANE_FIELD(m_Camera, kOrvaneFieldPublic);
}
ORVANE_CLASS(VorelEngine::SendMouseEvents, "VorelEngine", "SendMouseEvents", kCoreModule, System::Object)
{
    // This is the function that EnsureStatics causes to run, filling the message names before the
    // first dispatch.
    ORVANE_STATIC_CONSTRUCTOR(&SendMouseEvents_cctor);
    ORVANE_METHOD("DoSendMouseEvents", &VorelEngine::SendMouseEvents::DoSendMouseEvents, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SetMouseMoved", &VorelEngine::SendMouseEvents::SetMouseMoved, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("HitTestGUILayer", &VorelEngine::SendMouseEvents::HitTestGUILayer, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("DispatchSlotEvents", &VorelEngine::SendMouseEvents::DispatchSlotEvents, kOrvaneStatic, kOrvaneNotVirtual);
}
