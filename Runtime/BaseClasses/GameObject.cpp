#include "Runtime/BaseClasses/GameObject.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord GameObject::s_TypeRecord {};

void RegisterGameObjectType()
{
    RegisterObjectClass<GameObject>({ "GameObject", "", "Core", 1, kConcreteClass });
}
