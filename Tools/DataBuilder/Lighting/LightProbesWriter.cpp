/*
 * Turns a light-probe source into an asset in two stages. The positions, cells and hull rays are
 * first gathered in a temporary LightProbeData and checked together with the coefficient count and
 * the occlusion records. Only a source that passes gets an object, so a refusal leaves nothing to
 * destroy.
 */
#include "Tools/DataBuilder/Lighting/LightProbesWriter.h"

LightProbes* CreateLightProbes(const LightProbesSource& source, std::string& error, InstanceID id)
{
    LightProbeData data;
    for (const Vector3f& position : source.positions)
        data.m_Positions.push_back(position);
    for (const Tetrahedron& cell : source.tetrahedra)
        data.m_Tetrahedralization.m_Tetrahedra.push_back(cell);
    for (const Vector3f& ray : source.hullRays)
        data.m_Tetrahedralization.m_HullRays.push_back(ray);
    dynamic_array<LightProbeOcclusion> occlusion(kMemTempAlloc);
    for (const LightProbeOcclusion& record : source.occlusion)
        occlusion.push_back(record);
    // Without occlusion, each probe gets a default record, so the check and the asset still see
    // one per probe.
    if (source.occlusion.empty())
        occlusion.resize_initialized(source.positions.size());
    if (const char* fault = FindLightProbeDataFault(data, source.coefficients.size(), occlusion))
    {
        error = std::string("light probes '") + source.name + "': " + fault;
        return nullptr;
    }

    LightProbes* probes = static_cast<LightProbes*>(Object::Produce(&LightProbes::s_TypeRecord, &LightProbes::s_TypeRecord, id, kMemBaseObject, kCreateObjectDefault));
    if (probes == nullptr)
    {
        error = "the light-probe class is not registered";
        return nullptr;
    }
    probes->SetName(source.name.c_str());
    probes->m_Data.m_Positions = data.m_Positions;
    probes->m_Data.m_Tetrahedralization.m_Tetrahedra = data.m_Tetrahedralization.m_Tetrahedra;
    probes->m_Data.m_Tetrahedralization.m_HullRays = data.m_Tetrahedralization.m_HullRays;
    for (const SphericalHarmonicsL2& sh : source.coefficients)
        probes->m_BakedCoefficients.push_back(sh);
    probes->m_BakedLightOcclusion = occlusion;
    for (const ProbeSetIndex& set : source.probeSets)
        probes->m_Data.m_ProbeSets.push_back(set);
    // The default set has a zero hash and covers every probe from index 0: 27 probes give a size
    // of 27. An empty cloud gets no set.
    if (source.probeSets.empty() && !source.positions.empty())
        probes->m_Data.m_ProbeSets.push_back(ProbeSetIndex { Hash128 {}, 0, static_cast<int32_t>(source.positions.size()) });
    for (const ProbeSetHashAndIndex& pair : source.untessellatedSets)
        probes->m_Data.m_NonTetrahedralizedProbeSetIndexMap.push_back(pair);
    return probes;
}
