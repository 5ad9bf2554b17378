#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Lighting/LightCulling.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurve.h"
#include "Runtime/ParticleSystem/modules/ModulePropertyBindings.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModule.h"

class Light;
class ParticleArrays;
struct ParticleSystemModules;
struct ParticleSystemUpdateJobData;

// A render-side light made from the template for one lit particle. Counted: the module holds one
// reference, each camera's culled-light record another until the renderer drops it.
class ParticleLightNode : public SharedLightData
{
public:
    explicit ParticleLightNode(const SharedLightData& source);

    uint64_t lightId;  // unique among every node ever made
};

// Real-time lights on a share of the particles: copies of a template light placed at them and
// tinted, scaled and dimmed by them, offered to the cameras' light culling.
class LightsModule : public ParticleSystemModule
{
public:
    explicit LightsModule(MemLabelId label);
    ~LightsModule() override;
    LightsModule(const LightsModule&) = delete;
    LightsModule& operator=(const LightsModule&) = delete;

    // Every setting to its default, the template and every node released; the light kept.
    void Reset();
    // A stopped system lets its lights go: the template and every node released.
    void ReleaseLights();

    static const char* GetTypeString() { return "LightsModule"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void ClampToRanges();

    // The selection generator from the system's seed; the even spread starts over.
    void SeedRandom(uint32_t seed);
    // Main thread, before a step: the template's current render data referenced; a different
    // template light than before releases every node.
    void AcquireTemplateLight();
    // The has-light bits of the particles from `first`, `count` of them new.
    void SelectParticles(ParticleArrays& particles, size_t first, size_t count);
    // After a step: idle nodes recycled, then one node per lit particle, placed and valued.
    void Update(const ParticleSystemUpdateJobData& job, ParticleArrays& particles, ParticleSystemModules& modules);
    // At most maxLights nodes of `type` that the camera sees, appended to `lights`; `added`
    // counts them.
    void AddVisibleLights(const LightCullingViewParams& view, const LightCullingCameraParams& camera, dynamic_array<CulledLightRecord>& lights,
        int32_t& added, int32_t type);

    size_t GetActiveNodeCount() const { return m_Active.size(); }
    size_t GetFreeNodeCount() const { return m_Free.size(); }
    // Newest first: the node of the highest lit particle index of the last step at 0.
    ParticleLightNode& GetActiveNode(size_t index) const { return *m_Active[m_Active.size() - 1 - index]; }
    const SharedLightData* GetTemplate() const { return m_Template; }
    // Every node ever made by any module; for the pool's tests.
    static uint64_t GetCreatedNodeCount();

    PPtr<Light> light;
    float ratio = 0.0f;  // 0-1
    bool randomDistribution = true;
    bool useParticleColor = true;
    bool sizeAffectsRange = true;
    bool alphaAffectsIntensity = true;
    MinMaxCurve rangeCurve;
    MinMaxCurve intensityCurve;
    int32_t maxLights = 20;

private:
    void ReleaseNodes();
    void ReleaseTemplate();

    RandomState m_Random;
    float m_RatioAccumulator = 0.0f;
    // The back is the front: the newest node last.
    dynamic_array<ParticleLightNode*> m_Active;
    dynamic_array<ParticleLightNode*> m_Free;
    SharedLightData* m_Template = nullptr;  // counted reference
    InstanceID m_TemplateId = 0;
};

// The light-culling callback of the particle systems: every playing, unculled system with the
// lights module on offers its nodes of `type`, once its update job for the frame is complete.
void AddParticleSystemLights(const LightCullingViewParams& view, const LightCullingCameraParams& camera, dynamic_array<CulledLightRecord>& lights,
    int32_t& added, int32_t type);

// "enabled", ratio, the four switches and the two curves' scalars.
extern const ModulePropertyTable<LightsModule> kLightsProperties;
using LightsModulePropertyBindings = ModulePropertyBindings<LightsModule, kLightsProperties>;
