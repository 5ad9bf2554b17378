#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

TypeRecord ParticleSystemRenderer::s_TypeRecord {};

int32_t ParticleSystemRenderer::GetMeshCount() const
{
    int32_t count = 0;
    for (const PPtr<Mesh>& mesh : m_Meshes)
        count += static_cast<Mesh*>(mesh) != nullptr ? 1 : 0;
    return count;
}

void RegisterParticleSystemRendererType()
{
    RegisterObjectClass<ParticleSystemRenderer>({ "ParticleSystemRenderer", "", "ParticleSystem", 199, kConcreteClass });
}
