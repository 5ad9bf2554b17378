#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord InputManager::s_TypeRecord {};

void RegisterInputManagerType()
{
    RegisterObjectClass<InputManager>({ "InputManager", "", "Core", 13, kConcreteClass });
}
