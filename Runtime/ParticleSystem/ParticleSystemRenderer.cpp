#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

TypeRecord ParticleSystemRenderer::s_TypeRecord {};

void RegisterParticleSystemRendererType()
{
    RegisterObjectClass<ParticleSystemRenderer>({ "ParticleSystemRenderer", "", "ParticleSystem", 199, kConcreteClass });
}
