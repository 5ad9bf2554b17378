/*
 * Drives the mouse dispatcher frame by frame against faked camera answers and checks which
 * messages reach which object, and in what order. A test sets hits, masks and flags in s_Engine,
 * changes the input, and calls Frame; the dispatcher then queries the fakes, and the Receiver
 * scripts write what they get into the shared Journal, which Take reads and empties. The
 * dispatcher keeps its hit records between frames and tests, so the fixture runs extra frames
 * around each test to flush them. A few further tests cover the camera list, camera callbacks, the
 * display list and approximate float comparison.
 */
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/iOS/UIKit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/Display/DisplayListCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/Managed/InternalCallFake.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Managers/ScopedInputManager.h"
#include "managed/engine-api/core/mouse-events/SendMouseEvents.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/graphics/GUILayer.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/services/display-and-input/Display.h"

namespace MouseScripts
{
typedef std::vector<std::string> Entries;

// One journal is shared by the receivers and the tests; as a function static it is created on
// first use, and the reference lets callers append to it or clear it.
Entries& Journal()
{
    static Entries journal;
    return journal;
}

// Notes "<game object>:<message>" for every pointer message it gets.
struct Receiver : VorelEngine::MonoBehaviour
{
    // Reaches the game object through the native behaviour behind m_CachedPtr, so an entry carries
    // the object's own name: a press on the object named A is noted as "A:down".
    void Note(const char* message) { Journal().push_back(std::string(static_cast<::MonoBehaviour*>(m_CachedPtr)->GetGameObject().GetName()) + ":" + message); }
    void OnMouseDown() { Note("down"); }
    void OnMouseUpAsButton() { Note("click"); }
    void OnMouseUp() { Note("up"); }
    void OnMouseDrag() { Note("drag"); }
    void OnMouseEnter() { Note("enter"); }
    void OnMouseOver() { Note("over"); }
    void OnMouseExit() { Note("exit"); }
};
}

// The dispatcher finds these handlers by name, so the strings must match the message names it
// sends. It does not require a receiver, so a misspelt name would show up as a missing journal
// entry and not as an error.
ORVANE_CLASS(MouseScripts::Receiver, "MouseScripts", "Receiver", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("OnMouseDown", &MouseScripts::Receiver::OnMouseDown, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnMouseUpAsButton", &MouseScripts::Receiver::OnMouseUpAsButton, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnMouseUp", &MouseScripts::Receiver::OnMouseUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnMouseDrag", &MouseScripts::Receiver::OnMouseDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnMouseEnter", &MouseScripts::Receiver::OnMouseEnter, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnMouseOver", &MouseScripts::Receiver::OnMouseOver, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("OnMouseExit", &MouseScripts::Receiver::OnMouseExit, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
using MouseScripts::Entries;
using MouseScripts::Journal;
using VorelEngine::Ray;
using VorelEngine::Rect;
using VorelEngine::Vector2;
using VorelEngine::Vector3;

// The camera state and queries the native camera does not hold, as the engine would report them
// for one camera; objects are native, wrapped on every answer.
struct FakeCamera
{
    ::Camera* camera = nullptr;
    // With this default area a pointer at (0, 0) is inside the camera, so tests that don't move
    // the mouse can still get hits.
    Rect pixelRect { 0.0f, 0.0f, 100.0f, 100.0f };
    // All bits set, so neither mask filters out a layer unless a test narrows it.
    int32_t eventMask = -1;
    int32_t cullingMask = -1;
    // One of the two values for which a miss erases the hit of an earlier camera; tests with
    // several cameras have to take this default into account.
    int32_t clearFlags = 1;
    ::Object* targetTexture = nullptr;
    ::GameObject* hit3D = nullptr;
    ::GameObject* hit2D = nullptr;
    ::GameObject* guiElement = nullptr;  // its first behaviour is the element found
    // Straight along the view, which makes the ray distance equal to the gap between the clip
    // planes.
    float rayDirectionZ = 1.0f;
    // Written by RaycastTry, so a test can read what the dispatcher asked for in the 3D query; the
    // 2D fake records nothing.
    float lastDistance = 0.0f;
    int32_t lastMask = 0;
};

// The per-camera state of the cameras the test made; they are found in the engine's camera list.
struct FakeEngine
{
    std::vector<FakeCamera> cameras;
} s_Engine;

// Finds the fake state by comparing native pointers, since the managed wrapper is all that a faked
// call receives. The result is a reference, so RaycastTry can record its arguments in it.
FakeCamera& CameraOf(OrvaneObject* managed)
{
    for (FakeCamera& fake : s_Engine.cameras)
    {
        if (fake.camera == reinterpret_cast<VorelEngine::Camera*>(managed)->m_CachedPtr)
            return fake;
    }
    // A camera some other test left behind takes no events.
    static FakeCamera none;
    // A mask of 0 makes the dispatcher leave such a camera before it casts a ray, so the camera
    // can neither add a 3D or 2D hit nor erase one found by the test's own cameras.
    none.eventMask = 0;
    none.clearFlags = 3;
    return none;
}

template<class T>
T* Wrap(::Object* object)
{
    return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(object));
}

int32_t GetEventMask(OrvaneObject* camera) { return CameraOf(camera).eventMask; }
int32_t GetCullingMask(OrvaneObject* camera) { return CameraOf(camera).cullingMask; }
int32_t GetClearFlags(OrvaneObject* camera) { return CameraOf(camera).clearFlags; }
// Together with the far plane at 20.5 this gives a depth range of 20, the number behind the
// expected ray distances.
float GetNearClipPlane(OrvaneObject*) { return 0.5f; }
float GetFarClipPlane(OrvaneObject*) { return 20.5f; }
OrvaneObject* GetTargetTexture(OrvaneObject* camera) { return Wrap<OrvaneObject>(CameraOf(camera).targetTexture); }
void GetPixelRect(OrvaneObject* camera, Rect* rect) { *rect = CameraOf(camera).pixelRect; }

void ScreenPointToRay(OrvaneObject* camera, Vector2* position, int32_t, Ray* ray)
{
    // The y part takes up what z leaves, so the direction keeps length 1: with z at 0.5, y is the
    // square root of 0.75, about 0.866.
    const float z = CameraOf(camera).rayDirectionZ;
    *ray = Ray { Vector3 { position->x, position->y, 0.0f }, Vector3 { 0.0f, std::sqrt(1.0f - z * z), z } };
}

OrvaneObject* RaycastTry(OrvaneObject* camera, Ray*, float distance, int32_t mask)
{
    FakeCamera& fake = CameraOf(camera);
    fake.lastDistance = distance;
    fake.lastMask = mask;
    return Wrap<OrvaneObject>(fake.hit3D);
}

OrvaneObject* RaycastTry2D(OrvaneObject* camera, Ray*, float, int32_t) { return Wrap<OrvaneObject>(CameraOf(camera).hit2D); }

// The call receives the layer and not the camera, so the fake finds the camera through the game
// object both components sit on. The answer has to be a behaviour, hence the first MonoBehaviour
// of guiElement, which for a test object is its Receiver.
OrvaneObject* GUILayerHitTest(OrvaneObject* layer, Vector2*)
{
    ::GameObject& owner = static_cast<::GUILayer*>(reinterpret_cast<VorelEngine::Object*>(layer)->m_CachedPtr)->GetGameObject();
    for (FakeCamera& fake : s_Engine.cameras)
    {
        if (&fake.camera->GetGameObject() == &owner && fake.guiElement != nullptr)
            return Wrap<OrvaneObject>(fake.guiElement->QueryComponentByType(&MonoBehaviour::s_TypeRecord));
    }
    return nullptr;
}

// Stand-ins for the camera and GUI-layer calls, in front of the engine's bindings while a test
// of this file runs.
using EventMaskCall = InternalCallFake<"VorelEngine.Camera::get_eventMask()", int32_t (*)(OrvaneObject*)>;
using CullingMaskCall = InternalCallFake<"VorelEngine.Camera::get_cullingMask()", int32_t (*)(OrvaneObject*)>;
using ClearFlagsCall = InternalCallFake<"VorelEngine.Camera::get_clearFlags()", int32_t (*)(OrvaneObject*)>;
using NearClipPlaneCall = InternalCallFake<"VorelEngine.Camera::get_nearClipPlane()", float (*)(OrvaneObject*)>;
using FarClipPlaneCall = InternalCallFake<"VorelEngine.Camera::get_farClipPlane()", float (*)(OrvaneObject*)>;
using TargetTextureCall = InternalCallFake<"VorelEngine.Camera::get_targetTexture()", OrvaneObject* (*)(OrvaneObject*)>;
using PixelRectCall = InternalCallFake<"VorelEngine.Camera::get_pixelRect_Injected(VorelEngine.Rect&)", void (*)(OrvaneObject*, Rect*)>;
using ScreenPointToRayCall = InternalCallFake<"VorelEngine.Camera::ScreenPointToRay_Injected(VorelEngine.Vector2&,VorelEngine.Camera/MonoOrStereoscopicEye,"
                                              "VorelEngine.Ray&)",
    void (*)(OrvaneObject*, Vector2*, int32_t, Ray*)>;
using RaycastTryCall = InternalCallFake<"VorelEngine.Camera::RaycastTry_Injected(VorelEngine.Ray&,System.Single,System.Int32)",
    OrvaneObject* (*)(OrvaneObject*, Ray*, float, int32_t)>;
using RaycastTry2DCall = InternalCallFake<"VorelEngine.Camera::RaycastTry2D_Injected(VorelEngine.Ray&,System.Single,System.Int32)",
    OrvaneObject* (*)(OrvaneObject*, Ray*, float, int32_t)>;
using HitTestCall = InternalCallFake<"VorelEngine.GUILayer::HitTest_Injected(VorelEngine.Vector2&)", OrvaneObject* (*)(OrvaneObject*, Vector2*)>;
// These objects live for the whole program, unlike the Scope members of FakeEngineCalls, which
// last as long as one fixture object.
const EventMaskCall kEventMaskCall;
const CullingMaskCall kCullingMaskCall;
const ClearFlagsCall kClearFlagsCall;
const NearClipPlaneCall kNearClipPlaneCall;
const FarClipPlaneCall kFarClipPlaneCall;
const TargetTextureCall kTargetTextureCall;
const PixelRectCall kPixelRectCall;
const ScreenPointToRayCall kScreenPointToRayCall;
const RaycastTryCall kRaycastTryCall;
const RaycastTry2DCall kRaycastTry2DCall;
const HitTestCall kHitTestCall;

// Holds one Scope for each faked call, so the fakes are put in place and removed as a group with
// the lifetime of this object.
struct FakeEngineCalls
{
    EventMaskCall::Scope eventMask { &GetEventMask };
    CullingMaskCall::Scope cullingMask { &GetCullingMask };
    ClearFlagsCall::Scope clearFlags { &GetClearFlags };
    NearClipPlaneCall::Scope nearClipPlane { &GetNearClipPlane };
    FarClipPlaneCall::Scope farClipPlane { &GetFarClipPlane };
    TargetTextureCall::Scope targetTexture { &GetTargetTexture };
    PixelRectCall::Scope pixelRect { &GetPixelRect };
    ScreenPointToRayCall::Scope screenPointToRay { &ScreenPointToRay };
    RaycastTryCall::Scope raycastTry { &RaycastTry };
    RaycastTry2DCall::Scope raycastTry2D { &RaycastTry2D };
    HitTestCall::Scope hitTest { &GUILayerHitTest };
};

// Two receivers A and B, a camera, and the engine's input; frames are dispatched by hand.
class MouseEventDispatchTest : public ::testing::Test
{
protected:
    // The state is replaced before anything is added to it, and the journal is cleared last
    // because the flushing frame may itself send messages.
    void SetUp() override
    {
        s_Engine = FakeEngine {};
        m_A = MakeReceiver("A");
        m_B = MakeReceiver("B");
        AddCamera();
        Frame();  // forget what earlier tests left in the dispatcher
        Journal().clear();
    }

    void TearDown() override
    {
        // With no fake cameras left, each listed camera gets the event mask 0 and no GUI element.
        // The following frame therefore finds nothing and empties the previous-hit records while
        // the receivers still exist; destroying them first would leave records of dead objects
        // behind.
        s_Engine = FakeEngine {};
        Frame();
        for (::GameObject* made : m_Made)
            DestroyObjectImmediate(made);
    }

    ::GameObject* MakeReceiver(const char* name)
    {
        // Built through the managed API so that the managed Receiver script can be added as a
        // component. The native object is what gets stored, because the fakes wrap native objects
        // and TearDown destroys them.
        auto* managed = OrvaneNew<VorelEngine::GameObject>();
        managed->ctor(OrvaneNewString(name));
        managed->AddComponent<MouseScripts::Receiver>();
        m_Made.push_back(static_cast<::GameObject*>(managed->m_CachedPtr));
        return m_Made.back();
    }

    // The returned reference points into a vector that may move its elements when it grows, so it
    // must not be used after the next AddCamera call.
    FakeCamera& AddCamera(bool withGUILayer = false)
    {
        ::GameObject* owner = withGUILayer ? CreateGameObject("Camera", "Transform", "Camera", "GUILayer", nullptr)
                                           : CreateGameObject("Camera", "Transform", "Camera", nullptr);
        m_Made.push_back(owner);
        FakeCamera fake;
        fake.camera = static_cast<::Camera*>(owner->QueryComponentByType(&::Camera::s_TypeRecord));
        s_Engine.cameras.push_back(fake);
        return s_Engine.cameras.back();
    }

    // Runs one dispatch and then ends the input frame. That order matters: the dispatch must see a
    // new press as "went down this frame", and EndFrame turns it into "held", so a second Frame
    // after Press yields a drag and not another press.
    void Frame()
    {
        ScriptingExceptionPtr exception = nullptr;
        // The argument 1 asks the dispatcher to skip cameras that render into a texture, which the
        // "render texture" case relies on.
        InvokeSendMouseEvents(1, &exception);
        EXPECT_EQ(exception, nullptr);
        m_Input.Get().EndFrame();
    }

    // Press, Release and MoveMouse just change the input state; messages follow at the next Frame.
    void Press() { m_Input.Get().SetKeyState(kMouseButtonKeyCode, true); }
    void Release() { m_Input.Get().SetKeyState(kMouseButtonKeyCode, false); }
    void MoveMouse(float x, float y) { m_Input.Get().SetMousePosition(Vector2f(x, y)); }

    // Copies the journal and then empties it, so each expectation sees just the messages sent
    // since the previous Take or clear.
    static Entries Take()
    {
        Entries taken = Journal();
        Journal().clear();
        return taken;
    }

    // Declared first, so the fakes are in place before the managers below are built and stay until
    // those are gone. TearDown runs before any member is destroyed, so its frame still meets the
    // fakes.
    FakeEngineCalls m_FakeEngine;
    ScopedFixtureMonoManager m_Manager;
    ScopedInputManager m_Input;
    std::vector<::GameObject*> m_Made;
    ::GameObject* m_A = nullptr;
    ::GameObject* m_B = nullptr;
};

TEST_F(MouseEventDispatchTest, PressAndReleaseOverOneObjectClicksIt)
{
    s_Engine.cameras[0].hit3D = m_A;
    Frame();
    EXPECT_EQ(Take(), (Entries { "A:enter", "A:over" }));

    Press();
    Frame();
    // Press messages come before hover messages within a frame, and the frame of the press itself
    // sends no drag.
    EXPECT_EQ(Take(), (Entries { "A:down", "A:over" }));
    Frame();
    EXPECT_EQ(Take(), (Entries { "A:drag", "A:over" }));
    Release();
    Frame();
    EXPECT_EQ(Take(), (Entries { "A:click", "A:up", "A:over" }));
    Frame();
    EXPECT_EQ(Take(), (Entries { "A:over" })) << "the press is forgotten after its release";
}

TEST_F(MouseEventDispatchTest, ReleaseOverAnotherObjectOnlyReleasesThePressedOne)
{
    s_Engine.cameras[0].hit3D = m_A;
    Press();
    Frame();
    s_Engine.cameras[0].hit3D = m_B;
    Release();
    Frame();
    // The first three entries belong to the press frame. In the second frame A gets "up" without
    // "click", because the hit is now B, and the release is handled before the exit and enter
    // messages.
    EXPECT_EQ(Take(), (Entries { "A:down", "A:enter", "A:over", "A:up", "A:exit", "B:enter", "B:over" }));
}

TEST_F(MouseEventDispatchTest, MovingBetweenObjectsSendsExitThenEnterAndOver)
{
    s_Engine.cameras[0].hit3D = m_A;
    Frame();
    Take();
    s_Engine.cameras[0].hit3D = m_B;
    Frame();
    EXPECT_EQ(Take(), (Entries { "A:exit", "B:enter", "B:over" }));
    Frame();
    EXPECT_EQ(Take(), (Entries { "B:over" }));
    s_Engine.cameras[0].hit3D = nullptr;
    Frame();
    EXPECT_EQ(Take(), (Entries { "B:exit" }));
}

TEST_F(MouseEventDispatchTest, AFrameWhoseInputTheGUIUsedHasNoHits)
{
    s_Engine.cameras[0].hit3D = m_A;
    Press();
    Frame();
    Take();
    VorelEngine::SendMouseEvents::SetMouseMoved();
    Frame();
    // The press record survives the skipped frame, so the held button still drags A, while the
    // empty hit makes A look left behind and sends its exit.
    EXPECT_EQ(Take(), (Entries { "A:drag", "A:exit" }));
    Frame();
    EXPECT_EQ(Take(), (Entries { "A:drag", "A:enter", "A:over" })) << "only one frame is skipped";
}

TEST_F(MouseEventDispatchTest, LaterCamerasOverrideEarlierHitsOnlyWhenTheyHitOrClear)
{
    struct Case
    {
        int32_t laterClearFlags;
        bool laterHitsB;
        Entries expected;
    };
    // A miss by the later camera keeps A for flags 3 and 4 and erases it for 1 and 2, while a hit
    // on B wins even when the camera does not clear. The expected entries hold only if the engine
    // lists cameras[1] after cameras[0].
    const Case kCases[] = {
        { 3, false, { "A:enter", "A:over" } },
        { 4, false, { "A:enter", "A:over" } },
        { 1, false, {} },
        { 2, false, {} },
        { 3, true, { "B:enter", "B:over" } },
    };
    AddCamera();
    for (const Case& test : kCases)
    {
        s_Engine.cameras[0].hit3D = m_A;
        s_Engine.cameras[1].clearFlags = test.laterClearFlags;
        s_Engine.cameras[1].hit3D = test.laterHitsB ? m_B : nullptr;
        Frame();
        EXPECT_EQ(Take(), test.expected) << test.laterClearFlags << " " << test.laterHitsB;
        // A frame without hits sends the pending exit, and Take drops it, so the next case starts
        // with an enter again.
        s_Engine.cameras[0].hit3D = nullptr;
        s_Engine.cameras[1].hit3D = nullptr;
        Frame();
        Take();
    }
}

TEST_F(MouseEventDispatchTest, EachLayerKeepsItsOwnHitsAndSendsInLayerOrder)
{
    // The GUI element is still found although this camera's event mask becomes 0 below, because
    // the GUI layer is tested before the mask. The mask also keeps this camera's 2D miss from
    // erasing A, which its default clear flags would otherwise do.
    AddCamera(true).guiElement = m_B;
    s_Engine.cameras[0].hit2D = m_A;
    s_Engine.cameras[1].eventMask = 0;
    s_Engine.cameras[1].hit3D = m_B;  // never asked: its event mask is 0
    Frame();
    EXPECT_EQ(Take(), (Entries { "B:enter", "B:over", "A:enter", "A:over" })) << "GUI layer first, then 2D";
}

TEST_F(MouseEventDispatchTest, CamerasThatTheEventCannotReachAreSkipped)
{
    struct Case
    {
        const char* what;
        float x, y;
        bool rendersToTexture;
        bool hits;
    };
    // The engine reports no relative mouse positions, so the camera's pixel area decides.
    const Case kCases[] = {
        { "inside", 10, 10, false, true },
        { "left edge inside", 0, 0, false, true },
        { "right edge outside", 100, 10, false, false },
        { "top edge outside", 10, 100, false, false },
        { "far beyond the area", 500, 500, false, false },
        { "render texture", 10, 10, true, false },
    };
    for (const Case& test : kCases)
    {
        MoveMouse(test.x, test.y);
        // Any live engine object will do as the texture here, since the dispatcher merely compares
        // it with null.
        s_Engine.cameras[0].targetTexture = test.rendersToTexture ? m_B : nullptr;
        s_Engine.cameras[0].hit3D = m_A;
        Frame();
        EXPECT_EQ(Take(), test.hits ? (Entries { "A:enter", "A:over" }) : Entries {}) << test.what;
        s_Engine.cameras[0].hit3D = nullptr;
        Frame();
        Take();
    }
}

TEST_F(MouseEventDispatchTest, GetAllCamerasNeedsRoomForEveryCamera)
{
    const int32_t count = VorelEngine::Camera::GetAllCamerasCount();
    // Ensures that count - 1 below is not a negative array length.
    ASSERT_GE(count, 1);
    // Looking for the text with rfind from position 0 tests whether the description starts with
    // the exception's name, whatever message follows it.
    EXPECT_EQ(DescribeRaised([count] { VorelEngine::Camera::GetAllCameras(OrvaneNewArrayOf<VorelEngine::Camera*>(count - 1)); }).rfind("System.ArgumentException", 0), 0u);
    EXPECT_EQ(VorelEngine::Camera::GetAllCameras(OrvaneNewArrayOf<VorelEngine::Camera*>(count)), count);
}

TEST_F(MouseEventDispatchTest, RayDistanceSpansTheClipPlanesAlongTheViewAndMasksCombine)
{
    FakeCamera& camera = s_Engine.cameras[0];
    camera.cullingMask = 0x0F;
    camera.eventMask = 0x3C;
    camera.rayDirectionZ = 0.5f;
    Frame();
    EXPECT_FLOAT_EQ(camera.lastDistance, 40.0f) << "(20.5 - 0.5) / 0.5";
    // Layers must be in both masks: 0x0F and 0x3C share bits 2 and 3, which gives 0x0C.
    EXPECT_EQ(camera.lastMask, 0x0C);
    // A ray at right angles to the view never reaches the far plane, so the distance must become
    // infinite instead of coming from a division by zero.
    camera.rayDirectionZ = 0.0f;
    Frame();
    EXPECT_TRUE(std::isinf(camera.lastDistance));
}

TEST_F(MouseEventDispatchTest, ADestroyedPressedObjectGetsNoRelease)
{
    s_Engine.cameras[0].hit3D = m_A;
    Press();
    Frame();
    Take();
    // The fake must stop answering with A before A is destroyed, or the next frame would wrap a
    // dead object.
    s_Engine.cameras[0].hit3D = nullptr;
    DestroyObjectImmediate(m_A);
    // TearDown destroys whatever is still in m_Made, so A has to leave the list to avoid being
    // destroyed twice.
    m_Made.erase(std::find(m_Made.begin(), m_Made.end(), m_A));
    Release();
    Frame();
    // Neither "up" nor "exit" may arrive: the press record and the previous hit both still name A,
    // but a hit with a destroyed target counts as empty.
    EXPECT_EQ(Take(), Entries {});
}

std::vector<std::string> s_Fired;
// The first parameter is the delegate's target, null for these free functions. A lost camera
// argument would show up as "first:null".
void NoteFirst(OrvaneObject*, VorelEngine::Camera* camera) { s_Fired.push_back(camera != nullptr ? "first" : "first:null"); }
void NoteSecond(OrvaneObject*, VorelEngine::Camera* camera) { s_Fired.push_back(camera != nullptr ? "second" : "second:null"); }

TEST_F(MouseEventDispatchTest, CameraCallbacksRunEverySubscriberInOrder)
{
    using Callback = VorelEngine::Camera::CameraEventCallback;
    auto* camera = Wrap<VorelEngine::Camera>(s_Engine.cameras[0].camera);
    s_Fired.clear();
    // Firing a callback without subscribers must do nothing; the same goes for the post-render
    // call further down.
    VorelEngine::Camera::FireOnPreCull(camera);
    EXPECT_TRUE(s_Fired.empty());
    VorelEngine::Camera::preRenderCallback = static_cast<Callback*>(
        OrvaneDelegateCombine(OrvaneNewDelegate<Callback>(nullptr, &NoteFirst), OrvaneNewDelegate<Callback>(nullptr, &NoteSecond)));
    VorelEngine::Camera::FireOnPreRender(camera);
    VorelEngine::Camera::FireOnPostRender(camera);
    // The callback is static and would otherwise keep both subscribers for later tests.
    VorelEngine::Camera::preRenderCallback = nullptr;
    EXPECT_EQ(s_Fired, (std::vector<std::string> { "first", "second" }));
}

TEST_F(MouseEventDispatchTest, DisplayListKeepsAtLeastOneDisplay)
{
    const void* const screens[] = { &UIScreen::Main() };
    UpdateDisplayListCache(screens, 1);
    int32_t unlisted = 0;
    OrvaneArrayOf<void*>* handles = OrvaneNewArrayOf<void*>(2);
    handles->Elements()[0] = const_cast<UIScreen*>(&UIScreen::Main());
    // The address of a local stands for a handle that matches no screen in the cache, which holds
    // just the main one.
    handles->Elements()[1] = &unlisted;
    VorelEngine::Display::RecreateDisplayList(handles);
    // An empty array must leave the existing list alone, which is why two displays are still
    // expected afterwards.
    VorelEngine::Display::RecreateDisplayList(OrvaneNewArrayOf<void*>(0));
    ASSERT_EQ(VorelEngine::Display::displays->Length(), 2);
    EXPECT_EQ(VorelEngine::Display::_mainDisplay, VorelEngine::Display::displays->Elements()[0]);
    EXPECT_EQ(VorelEngine::Display::_mainDisplay->get_systemWidth(), UIScreen::Main().PixelWidth());
    EXPECT_EQ(VorelEngine::Display::displays->Elements()[1]->get_systemHeight(), 0) << "not a screen the shell reported";
    EXPECT_EQ(DescribeRaised([] { VorelEngine::Display::RecreateDisplayList(nullptr); }).rfind("System.NullReferenceException", 0), 0u);
    // Replaces the two-entry list, whose second entry came from the address of a local variable;
    // an empty array would not have replaced it.
    VorelEngine::Display::RecreateDisplayList(OrvaneNewArrayOf<void*>(1));
    ResetDisplayListCache();
}

TEST(MathfTest, ApproximatelyIsRelativeAwayFromZeroAndExactNearIt)
{
    struct Case
    {
        float a, b;
        bool equal;
    };
    // The tolerance grows with the values: near 1 a gap of 0.0000009 passes and 0.000002 fails,
    // while near a million 0.5 passes and 2 fails. NaN does not match even itself.
    const Case kCases[] = {
        { 1.0f, 1.0000009f, true }, { 1.0f, 1.000002f, false }, { 0.0f, 1e-30f, false }, { 0.0f, 0.0f, true },
        { -0.0f, 0.0f, true }, { 1e6f, 1e6f + 0.5f, true }, { 1e6f, 1e6f + 2.0f, false }, { NAN, NAN, false },
    };
    for (const Case& test : kCases)
        EXPECT_EQ(VorelEngine::Mathf::Approximately(test.a, test.b), test.equal) << test.a << " " << test.b;
}
}
