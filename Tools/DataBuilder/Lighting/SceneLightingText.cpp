#include "Tools/DataBuilder/Lighting/SceneLightingText.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Lighting/LightShaderSetup.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/SphericalHarmonics/SphericalHarmonicsL2.h"
#include "Runtime/Testing/Rendering/LightProbeTessellationFixtures.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Lighting/LightProbesWriter.h"
#include "Tools/DataBuilder/Lighting/ReflectionProbeWriter.h"

namespace
{
// The ambient colour of a level without render settings, as the engine resets them.
const ColorRGBAf kDefaultAmbient(0.212f, 0.227f, 0.259f, 1.0f);

// Where a transform of the description lies in the world, and how it is turned: its stored
// pose under its parents', scale leaving the rotation alone.
void WorldPose(const Transform& transform, Vector3f& position, Quaternionf& rotation)
{
    position = transform.m_LocalPosition;
    rotation = transform.m_LocalRotation;
    for (const Transform* parent = transform.m_Father; parent != nullptr; parent = parent->m_Father)
    {
        position = parent->m_LocalPosition + RotateVectorByQuat(parent->m_LocalRotation, Vector3f(position.x * parent->m_LocalScale.x, position.y * parent->m_LocalScale.y, position.z * parent->m_LocalScale.z));
        rotation = parent->m_LocalRotation * rotation;
    }
}

// The level's point and spot lights, their render-side records holding their world matrices as
// the engine gives them once they are live, and its ambient colour. Directional lights reach
// every renderer alike and light it directly: the probes leave them out.
void GatherLighting(const std::vector<DataFolderObject>& level, std::vector<Light*>& lights, ColorRGBAf& ambient)
{
    ambient = kDefaultAmbient;
    for (const DataFolderObject& entry : level)
    {
        if (entry.object->IsDerivedFrom(&RenderSettings::s_TypeRecord))
            ambient = static_cast<RenderSettings*>(entry.object)->GetAmbientSkyColor();
        if (!entry.object->IsDerivedFrom(&Light::s_TypeRecord))
            continue;
        Light* light = static_cast<Light*>(entry.object);
        if (light->GetLightData().type == kLightDirectional)
            continue;
        const Transform* transform = light->GetGameObjectPtr() != nullptr ? light->GetGameObject().QueryTransform() : nullptr;
        if (transform == nullptr)
            continue;
        Vector3f position;
        Quaternionf rotation;
        WorldPose(*transform, position, rotation);
        light->GetWritableLightData().localToWorld.SetRotationTranslation(position, rotation);
        light->Precalc();
        lights.push_back(light);
    }
}

bool ReadGridFloat(std::istringstream& words, float& value)
{
    return static_cast<bool>(words >> value);
}
}

bool SceneLightingText::Reads(const std::string& kind)
{
    return kind == "lightprobes" || kind == "reflectionprobe" || kind == "gi";
}

bool SceneLightingText::ReadLine(const std::string& kind, std::istringstream& words, int32_t line, std::string& cause)
{
    if (kind == "gi")
        return m_GI.ReadLine(words, line, cause);
    return kind == "lightprobes" ? ReadLightProbes(words, line, cause) : ReadReflectionProbe(words, cause);
}

// "lightprobes X Y Z SIDE SPACING": SIDE x SIDE x SIDE probes SPACING apart from the lowest one at
// X Y Z.
bool SceneLightingText::ReadLightProbes(std::istringstream& words, int32_t line, std::string& cause)
{
    float side = 0.0f;
    std::string rest;
    if (!ReadGridFloat(words, m_Corner.x) || !ReadGridFloat(words, m_Corner.y) || !ReadGridFloat(words, m_Corner.z) || !ReadGridFloat(words, side)
        || !ReadGridFloat(words, m_Spacing) || (words >> rest) || side != std::trunc(side))
        return (cause = "a lightprobes line takes X Y Z SIDE SPACING"), false;
    if (m_ProbesLine != 0)
        return (cause = "a scene has one light-probe group"), false;
    if (side * side * side < 4.0f)
        return (cause = "a light-probe group needs at least four probes: a side of 2 or more"), false;
    if (side > 16.0f || !(m_Spacing > 0.0f))
        return (cause = "a light-probe group's side is at most 16 and its spacing above 0"), false;
    // A whole number from 2 to 16 here, so the cast keeps it.
    m_Side = int32_t(side);
    m_ProbesLine = line;
    return true;
}

// "reflectionprobe [size X Y Z] [resolution N]": a real-time probe that renders a face a frame.
bool SceneLightingText::ReadReflectionProbe(std::istringstream& words, std::string& cause)
{
    GameObject* gameObject = m_Scene.current();
    if (gameObject == nullptr)
        return (cause = "reflectionprobe before any object"), false;
    ReflectionProbeSource source;
    source.mode = 1;
    source.refreshMode = 1;
    source.timeSlicing = 1;
    source.resolution = 64;
    std::string key;
    while (words >> key)
    {
        const bool read = key == "size" ? (words >> source.boxSize.x >> source.boxSize.y >> source.boxSize.z) && source.boxSize.x > 0.0f
                && source.boxSize.y > 0.0f && source.boxSize.z > 0.0f
            : key == "resolution" ? (words >> source.resolution) && source.resolution >= 16 && source.resolution <= 2048
                && (source.resolution & (source.resolution - 1)) == 0
            : false;
        if (!read)
            return (cause = "a reflectionprobe line takes size X Y Z and resolution N (a power of two, 16 to 2048)"), false;
    }
    if (m_Scene.produce([&](InstanceID id) { return AddReflectionProbe(*gameObject, source, id); }) == nullptr)
        return (cause = "cannot make the reflection probe"), false;
    return true;
}

// The grid's probes, each baked from the level's lights and ambient, tessellated as a baker
// would; null, with the cause, when the asset cannot be made.
LightProbes* SceneLightingText::BakeProbes(std::string& cause) const
{
    std::vector<Light*> lights;
    ColorRGBAf ambient;
    GatherLighting(*m_Scene.level, lights, ambient);
    // A GI probe set receives the environment from real-time GI: baked, it would count twice.
    if (m_GI.HasSystem())
        ambient = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    LightProbeData grid;
    BuildProbeGrid(grid, m_Side, m_Spacing);
    // The inner cells hold offsets alone; the outer cells are fitted to the probes where they lie.
    for (Vector3f& position : grid.m_Positions)
        position = m_Corner + position;
    CloseProbeHull(grid);
    LightProbesSource source;
    source.name = "Scene light probes";
    source.positions.assign(grid.m_Positions.begin(), grid.m_Positions.end());
    source.tetrahedra.assign(grid.m_Tetrahedralization.m_Tetrahedra.begin(), grid.m_Tetrahedralization.m_Tetrahedra.end());
    source.hullRays.assign(grid.m_Tetrahedralization.m_HullRays.begin(), grid.m_Tetrahedralization.m_HullRays.end());
    // With a GI system the probes are one GI probe set, known by its data hash.
    if (m_GI.HasSystem())
        source.probeSets.push_back(ProbeSetIndex { m_GI.GetProbeSetHash(m_Scene.giFolder), 0, int32_t(source.positions.size()) });
    for (const Vector3f& position : source.positions)
    {
        source.coefficients.emplace_back();
        BakeLightProbe(position, ambient, lights, source.coefficients.back());
    }
    return static_cast<LightProbes*>(m_Scene.produce([&](InstanceID id) { return CreateLightProbes(source, cause, id); }));
}

LightmapSettings* SceneLightingText::ProduceLightmapSettings() const
{
    return static_cast<LightmapSettings*>(m_Scene.produce([](InstanceID id) {
        Object* made = Object::Produce(&LightmapSettings::s_TypeRecord, &LightmapSettings::s_TypeRecord, id, kMemBaseObject, kCreateObjectDefault);
        if (made != nullptr)
            made->Reset();
        return made;
    }));
}

// The GI system's data files and its mapping in the settings, over the probes when there are any.
bool SceneLightingText::FinishGI(LightmapSettings& settings, const LightProbes* probes, std::string& error) const
{
    SceneGITextScene scene;
    scene.level = m_Scene.level;
    scene.giFolder = m_Scene.giFolder;
    scene.boxMesh = m_Scene.boxMesh;
    if (probes != nullptr)
        scene.probePositions.assign(probes->m_Data.m_Positions.begin(), probes->m_Data.m_Positions.end());
    std::string cause;
    if (m_GI.Finish(scene, m_Scene.produce, settings.GetEnlightenSceneMapping(), cause))
        return true;
    error = std::to_string(m_GI.GetLine()) + ": " + cause;
    return false;
}

// The level's lightmap settings refer to the baked probes and map the GI system.
bool SceneLightingText::Finish(std::string& error)
{
    if (m_ProbesLine == 0 && !m_GI.HasSystem())
        return true;
    std::string cause;
    LightProbes* probes = m_ProbesLine == 0 ? nullptr : BakeProbes(cause);
    LightmapSettings* settings = m_ProbesLine != 0 && probes == nullptr ? nullptr : ProduceLightmapSettings();
    if (settings == nullptr)
    {
        error = std::to_string(m_ProbesLine != 0 ? m_ProbesLine : m_GI.GetLine()) + ": " + (cause.empty() ? "cannot make the lightmap settings" : cause);
        return false;
    }
    if (probes != nullptr)
        settings->m_LightProbes = PPtr<LightProbes>(probes->GetInstanceID());
    return !m_GI.HasSystem() || FinishGI(*settings, probes, error);
}

void BakeLightProbe(const Vector3f& position, const ColorRGBAf& ambient, const std::vector<Light*>& lights, SphericalHarmonicsL2& sh)
{
    sh.SetZero();
    sh.AddAmbient(ambient);
    const AABB at(position, Vector3f(0.0f, 0.0f, 0.0f));
    for (Light* light : lights)
    {
        CulledLightRecord record;
        record.light = &light->GetWritableLightData();
        AddLightToSH(at, record, sh, 1.0f);
    }
}
