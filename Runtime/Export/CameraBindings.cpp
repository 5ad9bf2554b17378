/*
 * Gives scripts access to the native camera's properties, coordinate conversions, picking rays and
 * camera lists. Instance calls first resolve the script object to its Camera, which raises for a
 * null or destroyed one, then forward to the camera or to CameraScripting. Small values are
 * returned directly, structs are written through a result pointer, and engine objects go back as
 * script wrappers. The static calls, for the main camera and the list of all cameras, need no
 * self.
 */
#include "Runtime/Export/CameraBindings.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraScripting.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/Marshalling/ScriptingMarshalling.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"

namespace
{
// Cameras render only to the main display here.
int32_t Camera_get_targetDisplay(ScriptingObjectPtr self)
{
    // The pointer is not used: the call is made for its check, so a dead camera raises here as in
    // the other getters instead of answering 0.
    GetNativeSelfOrThrow<Camera>(self);
    return 0;
}

// The members the mouse-event dispatch reads of every camera; a null or destroyed camera raises.
int32_t Camera_get_eventMask(ScriptingObjectPtr self) { return static_cast<int32_t>(GetNativeSelfOrThrow<Camera>(self)->GetEventMask()); }
// The mask's 32 bits are kept but read as signed: a mask with all layers set, 0xFFFFFFFF, arrives
// in the script as -1.
int32_t Camera_get_cullingMask(ScriptingObjectPtr self) { return static_cast<int32_t>(GetNativeSelfOrThrow<Camera>(self)->GetCullingMask()); }
// The enum crosses as its number, so the native and managed values must stay equal.
int32_t Camera_get_clearFlags(ScriptingObjectPtr self) { return static_cast<int32_t>(GetNativeSelfOrThrow<Camera>(self)->GetClearFlags()); }
float Camera_get_nearClipPlane(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<Camera>(self)->GetNear(); }
float Camera_get_farClipPlane(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<Camera>(self)->GetFar(); }

// Gives the script the wrapper of the texture object, not a copy of the texture.
ScriptingObjectPtr Camera_get_targetTexture(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(GetNativeSelfOrThrow<Camera>(self)->GetTargetTexture());
}

// The camera is resolved before the assignment, so when it raises, the caller's rectangle is left
// as it was. The same holds for the other functions that write through result.
void Camera_get_pixelRect_Injected(ScriptingObjectPtr self, Rectf* result) { *result = GetNativeSelfOrThrow<Camera>(self)->GetScreenViewportRect(); }

// Stereo eyes are not rendered here: every eye gets the mono ray.
void Camera_ScreenPointToRay_Injected(ScriptingObjectPtr self, const Vector2f* position, int32_t, Ray* result)
{
    *result = GetNativeSelfOrThrow<Camera>(self)->ScreenPointToRay(*position);
}

// The camera's own culling and event masks choose the layers.
ScriptingObjectPtr Camera_RaycastTry_Injected(ScriptingObjectPtr self, const Ray* ray, float distance, int32_t)
{
    // The unnamed last integer is accepted to match the managed signature and then ignored, so a
    // script cannot narrow the layers with it.
    return GetOrCreateScriptingWrapper(CameraScripting::RaycastTry(*GetNativeSelfOrThrow<Camera>(self), *ray, distance));
}

// Same contract as the call above, with the 2D query behind it; the last integer is ignored here
// too.
ScriptingObjectPtr Camera_RaycastTry2D_Injected(ScriptingObjectPtr self, const Ray* ray, float distance, int32_t)
{
    return GetOrCreateScriptingWrapper(CameraScripting::RaycastTry2D(*GetNativeSelfOrThrow<Camera>(self), *ray, distance));
}

float Camera_get_fieldOfView(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<Camera>(self)->GetFov(); }
// The value is passed on as given; any limit on the angle is up to SetFov.
void Camera_set_fieldOfView(ScriptingObjectPtr self, float value) { GetNativeSelfOrThrow<Camera>(self)->SetFov(value); }
float Camera_get_depth(ScriptingObjectPtr self) { return GetNativeSelfOrThrow<Camera>(self)->GetDepth(); }
// A set of bits carried as a signed integer; the setter below makes the opposite cast, so a mode
// read and written back is unchanged.
int32_t Camera_get_depthTextureMode(ScriptingObjectPtr self) { return static_cast<int32_t>(GetNativeSelfOrThrow<Camera>(self)->GetDepthTextureMode()); }

void Camera_set_depthTextureMode(ScriptingObjectPtr self, int32_t mode)
{
    // The cast keeps the bits, so a negative number from the script becomes a large unsigned one:
    // -1 turns into 4294967295.
    GetNativeSelfOrThrow<Camera>(self)->SetDepthTextureMode(static_cast<uint32_t>(mode));
}

// Stereo eyes are not rendered here: every eye gets the mono conversion.
void Camera_WorldToScreenPoint_Injected(ScriptingObjectPtr self, const Vector3f* position, int32_t, Vector3f* result)
{
    *result = GetNativeSelfOrThrow<Camera>(self)->WorldToScreenPoint(*position);
}

// Takes no eye argument, unlike the two conversions above that accept one and ignore it.
void Camera_ScreenToViewportPoint_Injected(ScriptingObjectPtr self, const Vector3f* position, Vector3f* result)
{
    *result = GetNativeSelfOrThrow<Camera>(self)->ScreenToViewportPoint(*position);
}

// The first enabled camera on an active object tagged "MainCamera", or null.
ScriptingObjectPtr Camera_get_main()
{
    // Looked up anew on every call, with no result kept here, so a change of tag or active state
    // shows at the next call.
    Camera* camera = FindMainCamera();
    return camera != nullptr ? GetOrCreateScriptingWrapper(camera) : nullptr;
}

// Lets a script size its array before it calls Camera_GetAllCamerasImpl. The two are separate
// calls, so the count holds just as long as no camera is added or removed in between.
int32_t Camera_GetAllCamerasCount() { return CameraScripting::GetAllCamerasCount(); }

int32_t Camera_GetAllCamerasImpl(ScriptingArrayPtr cameras)
{
    // Checked before the marshaller is built on the array. "cam" is the parameter name the script
    // sees in the exception.
    if (cameras == nullptr)
        RaiseScriptingException(CreateArgumentNullException("cam"));
    // The cameras are first collected in the marshaller's native array and then put into the
    // managed one.
    ScriptingObjectArrayMarshaller marshalled(cameras);
    const int32_t count = CameraScripting::GetAllCameras(marshalled.Native());
    // Must follow GetAllCameras: written back earlier, the script's array would not show the
    // cameras found.
    marshalled.WriteBack();
    // The number comes from GetAllCameras and not from the array's length, so the script can tell
    // how many entries were filled.
    return count;
}
}

// Pairs each managed name with its function. The names ending in _Injected belong to calls that
// pass structs by pointer, and a function's parameters must keep the managed order, because the
// casts hide any difference from the compiler.
void RegisterCameraBindings()
{
    RegisterInternalCall("VorelEngine.Camera::get_targetDisplay", reinterpret_cast<const void*>(&Camera_get_targetDisplay));
    RegisterInternalCall("VorelEngine.Camera::get_eventMask", reinterpret_cast<const void*>(&Camera_get_eventMask));
    RegisterInternalCall("VorelEngine.Camera::get_cullingMask", reinterpret_cast<const void*>(&Camera_get_cullingMask));
    RegisterInternalCall("VorelEngine.Camera::get_clearFlags", reinterpret_cast<const void*>(&Camera_get_clearFlags));
    RegisterInternalCall("VorelEngine.Camera::get_nearClipPlane", reinterpret_cast<const void*>(&Camera_get_nearClipPlane));
    RegisterInternalCall("VorelEngine.Camera::get_farClipPlane", reinterpret_cast<const void*>(&Camera_get_farClipPlane));
    RegisterInternalCall("VorelEngine.Camera::get_targetTexture", reinterpret_cast<const void*>(&Camera_get_targetTexture));
    RegisterInternalCall("VorelEngine.Camera::get_pixelRect_Injected", reinterpret_cast<const void*>(&Camera_get_pixelRect_Injected));
    RegisterInternalCall("VorelEngine.Camera::ScreenPointToRay_Injected", reinterpret_cast<const void*>(&Camera_ScreenPointToRay_Injected));
    RegisterInternalCall("VorelEngine.Camera::RaycastTry_Injected", reinterpret_cast<const void*>(&Camera_RaycastTry_Injected));
    RegisterInternalCall("VorelEngine.Camera::RaycastTry2D_Injected", reinterpret_cast<const void*>(&Camera_RaycastTry2D_Injected));
    // The static calls are registered like the instance calls; their functions simply have no self
    // parameter.
    RegisterInternalCall("VorelEngine.Camera::GetAllCamerasCount", reinterpret_cast<const void*>(&Camera_GetAllCamerasCount));
    RegisterInternalCall("VorelEngine.Camera::GetAllCamerasImpl", reinterpret_cast<const void*>(&Camera_GetAllCamerasImpl));
    RegisterInternalCall("VorelEngine.Camera::get_fieldOfView", reinterpret_cast<const void*>(&Camera_get_fieldOfView));
    RegisterInternalCall("VorelEngine.Camera::set_fieldOfView", reinterpret_cast<const void*>(&Camera_set_fieldOfView));
    RegisterInternalCall("VorelEngine.Camera::get_depth", reinterpret_cast<const void*>(&Camera_get_depth));
    RegisterInternalCall("VorelEngine.Camera::get_depthTextureMode", reinterpret_cast<const void*>(&Camera_get_depthTextureMode));
    RegisterInternalCall("VorelEngine.Camera::set_depthTextureMode", reinterpret_cast<const void*>(&Camera_set_depthTextureMode));
    RegisterInternalCall("VorelEngine.Camera::WorldToScreenPoint_Injected", reinterpret_cast<const void*>(&Camera_WorldToScreenPoint_Injected));
    RegisterInternalCall("VorelEngine.Camera::ScreenToViewportPoint_Injected", reinterpret_cast<const void*>(&Camera_ScreenToViewportPoint_Injected));
    RegisterInternalCall("VorelEngine.Camera::get_main", reinterpret_cast<const void*>(&Camera_get_main));
}
