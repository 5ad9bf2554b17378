#include "Runtime/ParticleSystem/ParticleSystem.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord ParticleSystem::s_TypeRecord {};

void RegisterParticleSystemType()
{
    RegisterObjectClass<ParticleSystem>({ "ParticleSystem", "", "ParticleSystem", 198, kConcreteClass });
}
