#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord Transform::s_TypeRecord {};

void RegisterTransformType()
{
    RegisterObjectClass<Transform>({ "Transform", "", "Core", 4, kConcreteClass });
}
