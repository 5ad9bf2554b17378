#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord Component::s_TypeRecord {};

void RegisterComponentType()
{
    RegisterObjectClass<Component>({ "Component", "Vorel", "Core", 2, kConcreteClass });
}
