#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord Camera::s_TypeRecord {};

void RegisterCameraType()
{
    RegisterObjectClass<Camera>({ "Camera", "", "Core", 20, kConcreteClass });
}
