#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord MonoBehaviour::s_TypeRecord {};

void RegisterMonoBehaviourType()
{
    RegisterObjectClass<MonoBehaviour>({ "MonoBehaviour", "", "Core", 114, kConcreteClass });
}
