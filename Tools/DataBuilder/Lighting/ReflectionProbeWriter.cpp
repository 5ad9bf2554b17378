/*
 * Makes a reflection probe component, fills it from plain settings and attaches it to a game
 * object that has not been awakened.
 */
#include "Tools/DataBuilder/Lighting/ReflectionProbeWriter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"

ReflectionProbe* AddReflectionProbe(GameObject& gameObject, const ReflectionProbeSource& source, InstanceID id)
{
    ReflectionProbe* probe =
        static_cast<ReflectionProbe*>(Object::Produce(&ReflectionProbe::s_TypeRecord, &ReflectionProbe::s_TypeRecord, id, kMemBaseObject, kCreateObjectDefault));
    if (probe == nullptr)
        return nullptr;
    // Comes before the copies, since it would otherwise overwrite them; fields the source does not
    // carry keep what it sets.
    probe->Reset();
    probe->m_Mode = source.mode;
    probe->m_RefreshMode = source.refreshMode;
    probe->m_TimeSlicingMode = source.timeSlicing;
    probe->m_Resolution = source.resolution;
    probe->m_BoxSize = source.boxSize;
    probe->m_BoxOffset = source.boxOffset;
    probe->m_NearClip = source.nearClip;
    probe->m_FarClip = source.farClip;
    probe->m_IntensityMultiplier = source.intensity;
    probe->m_Importance = source.importance;
    probe->m_BoxProjection = source.boxProjection;
    probe->m_HDR = source.hdr;
    probe->m_CullingMask = source.cullingMask;
    // The textures are held by instance id, so they need not be loaded here; 0 stands for no
    // texture.
    probe->m_BakedTexture = PPtr<Texture>(source.bakedTexture);
    probe->m_CustomBakedTexture = PPtr<Texture>(source.customTexture);
    gameObject.AddComponentPairNoAwake(probe);
    return probe;
}
