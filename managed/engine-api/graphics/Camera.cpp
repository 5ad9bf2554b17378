/*
 * Camera members here forward to engine functions through named internal calls. An instance member
 * hands its static slot and the binding's name to OrvaneInternalCall, then invokes what comes back
 * with this as the first argument; the static bindings pass no camera. Structs cross by pointer,
 * so public methods that take or return them wrap an _Injected twin with locals. Camera events
 * take another path: a FireOn method receives a camera and runs the delegate held in the matching
 * static field. The registrations at the end describe the delegate type, the callback fields and
 * the static entry points to the managed runtime.
 */
#include "managed/engine-api/graphics/Camera.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

namespace
{
using VorelEngine::Camera;
using VorelEngine::GameObject;
using VorelEngine::Ray;

// A slot's type has to agree with the signature text given at its call site, because the compiler
// cannot check the pointer against the string. Instance bindings take the camera as an explicit
// first parameter.
float (*s_GetNearClipPlane)(Camera*) = nullptr;
float (*s_GetFarClipPlane)(Camera*) = nullptr;
float (*s_GetFieldOfView)(Camera*) = nullptr;
void (*s_SetFieldOfView)(Camera*, float) = nullptr;
float (*s_GetDepth)(Camera*) = nullptr;
VorelEngine::DepthTextureMode (*s_GetDepthTextureMode)(Camera*) = nullptr;
void (*s_SetDepthTextureMode)(Camera*, VorelEngine::DepthTextureMode) = nullptr;
// The last pointer receives the result, which is why this slot returns void.
void (*s_WorldToScreenPoint)(Camera*, VorelEngine::Vector3*, Camera::MonoOrStereoscopicEye, VorelEngine::Vector3*) = nullptr;
void (*s_ScreenToViewportPoint)(Camera*, VorelEngine::Vector3*, VorelEngine::Vector3*) = nullptr;
Camera* (*s_GetMain)() = nullptr;
int32_t (*s_GetCullingMask)(Camera*) = nullptr;
int32_t (*s_GetEventMask)(Camera*) = nullptr;
int32_t (*s_GetClearFlags)(Camera*) = nullptr;
int32_t (*s_GetTargetDisplay)(Camera*) = nullptr;
VorelEngine::Object* (*s_GetTargetTexture)(Camera*) = nullptr;
void (*s_GetPixelRect)(Camera*, VorelEngine::Rect*) = nullptr;
void (*s_ScreenPointToRay)(Camera*, VorelEngine::Vector2*, Camera::MonoOrStereoscopicEye, Ray*) = nullptr;
GameObject* (*s_RaycastTry)(Camera*, Ray*, float, int32_t) = nullptr;
GameObject* (*s_RaycastTry2D)(Camera*, Ray*, float, int32_t) = nullptr;
int32_t (*s_GetAllCamerasCount)() = nullptr;
int32_t (*s_GetAllCamerasImpl)(OrvaneArrayOf<Camera*>*) = nullptr;

// The field's pointer arrives by value, so the delegate tested for null is the one invoked, even
// if the field changes meanwhile. Without a subscriber the event does nothing.
void Fire(Camera::CameraEventCallback* callback, Camera* camera)
{
    if (callback != nullptr)
        callback->Invoke(camera);
}
}

namespace VorelEngine
{
Camera::CameraEventCallback* Camera::preCullCallback = nullptr;
Camera::CameraEventCallback* Camera::preRenderCallback = nullptr;
Camera::CameraEventCallback* Camera::postRenderCallback = nullptr;

void Camera::CameraEventCallback::Invoke(Camera* camera) { OrvaneDelegateInvoke<void>(this, camera); }

float Camera::get_nearClipPlane() { return OrvaneInternalCall(s_GetNearClipPlane, "VorelEngine.Camera::get_nearClipPlane()")(this); }
float Camera::get_farClipPlane() { return OrvaneInternalCall(s_GetFarClipPlane, "VorelEngine.Camera::get_farClipPlane()")(this); }
float Camera::get_fieldOfView() { return OrvaneInternalCall(s_GetFieldOfView, "VorelEngine.Camera::get_fieldOfView()")(this); }
void Camera::set_fieldOfView(float value) { OrvaneInternalCall(s_SetFieldOfView, "VorelEngine.Camera::set_fieldOfView(System.Single)")(this, value); }
float Camera::get_depth() { return OrvaneInternalCall(s_GetDepth, "VorelEngine.Camera::get_depth()")(this); }

DepthTextureMode Camera::get_depthTextureMode()
{
    return OrvaneInternalCall(s_GetDepthTextureMode, "VorelEngine.Camera::get_depthTextureMode()")(this);
}

void Camera::set_depthTextureMode(DepthTextureMode value)
{
    OrvaneInternalCall(s_SetDepthTextureMode, "VorelEngine.Camera::set_depthTextureMode(VorelEngine.DepthTextureMode)")(this, value);
}

void Camera::WorldToScreenPoint_Injected(Vector3* position, MonoOrStereoscopicEye eye, Vector3* result)
{
    // In the name, an ampersand marks a by-reference parameter, matching a pointer in the slot,
    // and the slash marks a nested type.
    OrvaneInternalCall(s_WorldToScreenPoint,
        "VorelEngine.Camera::WorldToScreenPoint_Injected(VorelEngine.Vector3&,VorelEngine.Camera/MonoOrStereoscopicEye,VorelEngine.Vector3&)")(
        this, position, eye, result);
}

Vector3 Camera::WorldToScreenPoint(Vector3 position, MonoOrStereoscopicEye eye)
{
    // position is this method's own copy, so the binding never sees the caller's vector; result
    // starts zeroed and is filled through its address.
    Vector3 result {};
    WorldToScreenPoint_Injected(&position, eye, &result);
    return result;
}

void Camera::ScreenToViewportPoint_Injected(Vector3* position, Vector3* result)
{
    OrvaneInternalCall(s_ScreenToViewportPoint, "VorelEngine.Camera::ScreenToViewportPoint_Injected(VorelEngine.Vector3&,VorelEngine.Vector3&)")(
        this, position, result);
}

Vector3 Camera::ScreenToViewportPoint(Vector3 position)
{
    Vector3 result {};
    ScreenToViewportPoint_Injected(&position, &result);
    return result;
}

Camera* Camera::get_main() { return OrvaneInternalCall(s_GetMain, "VorelEngine.Camera::get_main()")(); }

int32_t Camera::get_cullingMask() { return OrvaneInternalCall(s_GetCullingMask, "VorelEngine.Camera::get_cullingMask()")(this); }
int32_t Camera::get_eventMask() { return OrvaneInternalCall(s_GetEventMask, "VorelEngine.Camera::get_eventMask()")(this); }
int32_t Camera::get_clearFlags() { return OrvaneInternalCall(s_GetClearFlags, "VorelEngine.Camera::get_clearFlags()")(this); }
int32_t Camera::get_targetDisplay() { return OrvaneInternalCall(s_GetTargetDisplay, "VorelEngine.Camera::get_targetDisplay()")(this); }
Object* Camera::get_targetTexture() { return OrvaneInternalCall(s_GetTargetTexture, "VorelEngine.Camera::get_targetTexture()")(this); }

void Camera::get_pixelRect_Injected(Rect* result)
{
    OrvaneInternalCall(s_GetPixelRect, "VorelEngine.Camera::get_pixelRect_Injected(VorelEngine.Rect&)")(this, result);
}

Rect Camera::get_pixelRect()
{
    // The rect lives on this frame, so the pointer handed to the binding is good only for the
    // length of the call.
    Rect rect {};
    get_pixelRect_Injected(&rect);
    return rect;
}

void Camera::ScreenPointToRay_Injected(Vector2* position, MonoOrStereoscopicEye eye, Ray* result)
{
    OrvaneInternalCall(s_ScreenPointToRay,
        "VorelEngine.Camera::ScreenPointToRay_Injected(VorelEngine.Vector2&,VorelEngine.Camera/MonoOrStereoscopicEye,VorelEngine.Ray&)")(
        this, position, eye, result);
}

// The Vector3 overloads end here after dropping z, so (10, 20, 123) and (10, 20, 0) both send (10,
// 20).
Ray Camera::ScreenPointToRay(Vector2 position, MonoOrStereoscopicEye eye)
{
    Ray ray {};
    ScreenPointToRay_Injected(&position, eye, &ray);
    return ray;
}

GameObject* Camera::RaycastTry_Injected(Ray* ray, float distance, int32_t layerMask)
{
    return OrvaneInternalCall(s_RaycastTry, "VorelEngine.Camera::RaycastTry_Injected(VorelEngine.Ray&,System.Single,System.Int32)")(
        this, ray, distance, layerMask);
}

// The 2D and 3D slots have the same type, so the compiler would not notice if they were swapped;
// slot and name must be kept paired by hand.
GameObject* Camera::RaycastTry2D_Injected(Ray* ray, float distance, int32_t layerMask)
{
    return OrvaneInternalCall(s_RaycastTry2D, "VorelEngine.Camera::RaycastTry2D_Injected(VorelEngine.Ray&,System.Single,System.Int32)")(
        this, ray, distance, layerMask);
}

int32_t Camera::GetAllCamerasCount() { return OrvaneInternalCall(s_GetAllCamerasCount, "VorelEngine.Camera::GetAllCamerasCount()")(); }

int32_t Camera::GetAllCamerasImpl(OrvaneArrayOf<Camera*>* cameras)
{
    return OrvaneInternalCall(s_GetAllCamerasImpl, "VorelEngine.Camera::GetAllCamerasImpl(VorelEngine.Camera[])")(cameras);
}

int32_t Camera::GetAllCameras(OrvaneArrayOf<Camera*>* cameras)
{
    // The null test comes first because Length() needs an array to read.
    if (cameras == nullptr)
        OrvaneRaiseNullReference();
    // With three cameras a length of 2 raises, while 3 or 4 passes, since only a shorter array is
    // refused. Raising before the fill leaves the array untouched, where the bare binding would
    // store as many as fit.
    if (GetAllCamerasCount() > cameras->Length())
        System::RaiseNew<System::ArgumentException>("Passed in array to fill with cameras is to small to hold the number of cameras. Use Camera.allCamerasCount to get the needed size.");
    // The result is the number of cameras written; a longer array keeps its old entries from that
    // index on.
    return GetAllCamerasImpl(cameras);
}

void Camera::FireOnPreCull(Camera* camera) { Fire(preCullCallback, camera); }
void Camera::FireOnPreRender(Camera* camera) { Fire(preRenderCallback, camera); }
void Camera::FireOnPostRender(Camera* camera) { Fire(postRenderCallback, camera); }
}

// The namespace is empty because a nested type is found through its enclosing type, which
// ORVANE_NESTED_IN names.
ORVANE_CLASS(VorelEngine::Camera::CameraEventCallback, "", "CameraEventCallback", kCoreModule, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(VorelEngine::Camera);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &VorelEngine::Camera::CameraEventCallback::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(VorelEngine::Camera, "VorelEngine", "Camera", kCoreModule, VorelEngine::Behaviour)
{
    // These are the same statics the FireOn methods read, so a delegate stored in one runs at the
    // next matching call.
    ORVANE_STATIC_FIELD(preCullCallback, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(preRenderCallback, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(postRenderCallback, kOrvaneFieldPublic);
    ORVANE_METHOD("get_main", &VorelEngine::Camera::get_main, kOrvaneStatic, kOrvaneNotVirtual);
    // This one is an inline forwarder in the header; the internal call itself sits in
    // GetAllCamerasCount.
    ORVANE_METHOD("get_allCamerasCount", &VorelEngine::Camera::get_allCamerasCount, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("GetAllCameras", &VorelEngine::Camera::GetAllCameras, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("FireOnPreCull", &VorelEngine::Camera::FireOnPreCull, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("FireOnPreRender", &VorelEngine::Camera::FireOnPreRender, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("FireOnPostRender", &VorelEngine::Camera::FireOnPostRender, kOrvaneStatic, kOrvaneNotVirtual);
}
