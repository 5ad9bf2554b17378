#include "Runtime/BaseClasses/Behaviour.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord Behaviour::s_TypeRecord {};

void RegisterBehaviourType()
{
    RegisterObjectClass<Behaviour>({ "Behaviour", "", "Core", 8, kAbstractClass });
}
