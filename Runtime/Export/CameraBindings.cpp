#include "Runtime/Export/CameraBindings.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraScripting.h"
#include "Runtime/Scripting/InternalCallRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingMarshalling.h"

namespace
{
// Cameras render only to the main display here.
int32_t Camera_get_targetDisplay(ScriptingObjectPtr self)
{
    GetNativeSelfOrThrow<Camera>(self);
    return 0;
}

int32_t Camera_GetAllCamerasCount() { return CameraScripting::GetAllCamerasCount(); }

int32_t Camera_GetAllCamerasImpl(ScriptingArrayPtr cameras)
{
    if (cameras == nullptr)
        RaiseScriptingException(CreateArgumentNullException("cam"));
    ScriptingObjectArrayMarshaller marshalled(cameras);
    const int32_t count = CameraScripting::GetAllCameras(marshalled.Native());
    marshalled.WriteBack();
    return count;
}
}

void RegisterCameraBindings()
{
    RegisterInternalCall("VorelEngine.Camera::get_targetDisplay", reinterpret_cast<const void*>(&Camera_get_targetDisplay));
    RegisterInternalCall("VorelEngine.Camera::GetAllCamerasCount", reinterpret_cast<const void*>(&Camera_GetAllCamerasCount));
    RegisterInternalCall("VorelEngine.Camera::GetAllCamerasImpl", reinterpret_cast<const void*>(&Camera_GetAllCamerasImpl));
}
