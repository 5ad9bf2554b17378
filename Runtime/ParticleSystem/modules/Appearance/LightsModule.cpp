/*
 * Gives some of a system's particles a realtime light of their own, modelled on one template
 * Light. AcquireTemplateLight takes a reference to the template's shared data, SelectParticles
 * marks the particles to be lit, and Update fills a reference-counted node for each marked one.
 * During camera culling AddParticleSystemLights waits for a system's pending update job, and
 * AddVisibleLights turns nodes into culled light records. A node is reused once the module holds
 * its last reference. The number of modules with a template decides whether the culling callback
 * is registered.
 */
#include "Runtime/ParticleSystem/modules/Appearance/LightsModule.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/Camera/Culling/CullingGeometry.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleRecord.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemManager.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Threads/ThreadUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Two salts give one particle seed separate draws for range and intensity. Both depend on the seed
// alone, so a light keeps its random values from step to step instead of flickering.
constexpr uint32_t kRangeSalt = 2862651434u;
constexpr uint32_t kIntensitySalt = 1532700938u;
constexpr float kSmallestLightValue = 0.000001f;

// Starts at 1, so 0 is not handed out as an id.
std::atomic<uint64_t> s_NextLightId { 1 };
std::atomic<uint64_t> s_CreatedNodes { 0 };
// Modules holding a template: while there are any, the particle systems take part in every
// camera's light culling.
std::atomic<int32_t> s_TemplateHolders { 0 };

// Main thread only; elsewhere the next main-thread call catches up.
void UpdateLightCullingRegistration()
{
    if (!IsMainThread())
        return;
    LightCullingCallbacks& callbacks = GetLightCullingCallbacks();
    // The wish is compared with the actual registration, so repeated calls in the same state
    // neither register twice nor remove a callback that is not there.
    const bool wanted = s_TemplateHolders.load(std::memory_order_relaxed) > 0;
    const bool registered = callbacks.IsRegistered(AddParticleSystemLights);
    if (wanted && !registered)
        callbacks.Register(AddParticleSystemLights);
    else if (!wanted && registered)
        callbacks.Unregister(AddParticleSystemLights);
}

// The last column is the index that SwitchOfRow, CurveOfRow and the two property accessors decode:
// 1 is the ratio, 6 and 7 the range curve, 8 and 9 the intensity curve, even for scalar and odd
// for minScalar. Renumbering a row means changing those functions too.
const ModulePropertyRow kLightsRows[] = {
    { "LightsModule.enabled", &PlainTypes::Bool, 0 },
    { "LightsModule.ratio", &PlainTypes::Float, 1 },
    { "LightsModule.randomDistribution", &PlainTypes::Bool, 2 },
    { "LightsModule.useParticleColor", &PlainTypes::Bool, 3 },
    { "LightsModule.sizeAffectsRange", &PlainTypes::Bool, 4 },
    { "LightsModule.alphaAffectsIntensity", &PlainTypes::Bool, 5 },
    { "LightsModule.rangeCurve.scalar", &PlainTypes::Float, 6 },
    { "LightsModule.rangeCurve.minScalar", &PlainTypes::Float, 7 },
    { "LightsModule.intensityCurve.scalar", &PlainTypes::Float, 8 },
    { "LightsModule.intensityCurve.minScalar", &PlainTypes::Float, 9 },
};
constexpr int32_t kLightsRowCount = int32_t(sizeof(kLightsRows) / sizeof(kLightsRows[0]));

// Null says that the row is not a bool, and the accessors then go on to the float rows.
bool* SwitchOfRow(LightsModule& module, int32_t index)
{
    switch (index)
    {
        case 0: return &module.enabled;
        case 2: return &module.randomDistribution;
        case 3: return &module.useParticleColor;
        case 4: return &module.sizeAffectsRange;
        case 5: return &module.alphaAffectsIntensity;
        default: return nullptr;
    }
}

// Meaningful for rows 6 to 9 only; the accessors deal with the bools and the ratio first.
MinMaxCurve& CurveOfRow(LightsModule& module, int32_t index)
{
    return index < 8 ? module.rangeCurve : module.intensityCurve;
}

// Area lights keep their reach in a field of their own, so code that needs the reach asks here
// instead of reading range.
float LightReach(const SharedLightData& data)
{
    return data.type == kLightArea ? data.areaRange : data.range;
}

// The particle's size as the light's range grows with it.
float LightSize(const ParticleArrays& particles, size_t index, bool meshSizes)
{
    const ParticleFloats (&sizes)[3] = particles.usesAnimatedSize ? particles.animatedSize : particles.startSize;
    const float x = sizes[0][index];
    if (!particles.usesSize3D)
        return x;
    // A mean stands in for the single size: sides of 4 and 9 give sqrt(36) = 6, so a long thin
    // particle does not light as far as its longest side.
    const float y = sizes[1][index];
    return meshSizes ? std::cbrt(x * y * sizes[2][index]) : std::sqrt(x * y);
}

// What a node keeps of the template whatever the particle: type, masks, spot, cookie, shadows
// and colour temperature.
void CopyTemplateSettings(const SharedLightData& source, SharedLightData& node)
{
    // Copied on every update and not just at creation, because a reused node may have been filled
    // before the template's settings changed. Colour, intensity and range are left to Update,
    // which works them out per particle.
    node.type = source.type;
    node.cullingMask = source.cullingMask;
    node.spotAngle = source.spotAngle;
    node.cookie = source.cookie;
    node.hasCookie = source.hasCookie;
    node.drawHalo = source.drawHalo;
    node.cookieBinding = source.cookieBinding;
    node.shadows = source.shadows;
    node.colorTemperature = source.colorTemperature;
    node.useColorTemperature = source.useColorTemperature;
}
}

// The id belongs to the node and not to a particle: a node taken from the free list keeps it while
// lighting another particle.
ParticleLightNode::ParticleLightNode(const SharedLightData& source)
    : SharedLightData(kMemParticles, source), lightId(s_NextLightId.fetch_add(1, std::memory_order_relaxed))
{
    s_CreatedNodes.fetch_add(1, std::memory_order_relaxed);
}

uint64_t LightsModule::GetCreatedNodeCount()
{
    return s_CreatedNodes.load(std::memory_order_relaxed);
}

LightsModule::LightsModule(MemLabelId label) : m_Active(label), m_Free(label)
{
    InitCurve(rangeCurve, label);
    InitCurve(intensityCurve, label);
    // A fixed starting state for draws made before SeedRandom; Reset does not restore it.
    m_Random.x = 0;
    m_Random.y = 1;
    m_Random.z = 0x6C078966u;
    m_Random.w = 0x714ACB3Fu;
    Reset();
}

// The registration is updated last, after this module has left the count of template holders;
// otherwise the callback could stay registered with no holder left.
LightsModule::~LightsModule()
{
    ReleaseTemplate();
    ReleaseNodes();
    UpdateLightCullingRegistration();
}

void LightsModule::Reset()
{
    enabled = false;
    ratio = 0.0f;
    randomDistribution = true;
    useParticleColor = true;
    sizeAffectsRange = true;
    alphaAffectsIntensity = true;
    rangeCurve.Reset(kMinMaxCurveScalar, 1.0f);
    intensityCurve.Reset(kMinMaxCurveScalar, 1.0f);
    maxLights = 20;
    m_RatioAccumulator = 0.0f;
    ReleaseTemplate();
    m_TemplateId = 0;
    ReleaseNodes();
    UpdateLightCullingRegistration();
}

// Drops the lights but keeps the settings, unlike Reset.
void LightsModule::ReleaseLights()
{
    ReleaseTemplate();
    ReleaseNodes();
    UpdateLightCullingRegistration();
}

// The null check makes repeated calls harmless and keeps the global count at one per held
// template. Callers update the culling registration afterwards.
void LightsModule::ReleaseTemplate()
{
    if (m_Template == nullptr)
        return;
    m_Template->Release();
    m_Template = nullptr;
    s_TemplateHolders.fetch_sub(1, std::memory_order_relaxed);
}

void LightsModule::ReleaseNodes()
{
    // A node a camera still holds lives until the renderer lets it go.
    for (dynamic_array<ParticleLightNode*>* list : { &m_Active, &m_Free })
    {
        // A node is in one of the two lists at a time, so the module's single reference to it is
        // given up exactly once.
        for (ParticleLightNode* node : *list)
            node->Release();
        list->clear();
    }
}

// Runs after each transfer, so loaded data meets the same limits as values set through the
// properties: a ratio of 1.5 becomes 1, and negative curve scalars become 0.
void LightsModule::ClampToRanges()
{
    ratio = ClampToRange(ratio, kClampUnit);
    for (MinMaxCurve* curve : { &rangeCurve, &intensityCurve })
        ClampCurveScalarsBounded(*curve, 0.0f, kUnboundedCurveValue);
    maxLights = ClampToRange(maxLights, kClampNonNegativeIndex);
}

template<class TransferFunction>
void LightsModule::Transfer(TransferFunction& transfer)
{
    // The stored names \"color\", \"range\" and \"intensity\" differ from the members they fill;
    // changing a name or the order would break the reading of existing data.
    TransferEnabled(transfer);
    transfer.Transfer(ratio, "ratio");
    transfer.Transfer(light, "light");
    TransferBool(transfer, randomDistribution, "randomDistribution");
    TransferBool(transfer, useParticleColor, "color");
    TransferBool(transfer, sizeAffectsRange, "range");
    TransferBool(transfer, alphaAffectsIntensity, "intensity");
    // Pads after the four bools so that the curves start on an aligned offset.
    transfer.Align();
    TransferMinMaxCurveField(transfer, rangeCurve, "rangeCurve");
    TransferMinMaxCurveField(transfer, intensityCurve, "intensityCurve");
    transfer.Transfer(maxLights, "maxLights");
    ClampToRanges();
}

VOREL_INSTANTIATE_TRANSFERS(LightsModule);

// The accumulator is cleared along with the seed, so the same seed picks the same particles again
// in either distribution mode.
void LightsModule::SeedRandom(uint32_t seed)
{
    m_Random.SetSeed(seed);
    m_RatioAccumulator = 0.0f;
}

void LightsModule::AcquireTemplateLight()
{
    // The old reference goes first, so a module whose light has been removed ends up without a
    // template and the count drops accordingly.
    ReleaseTemplate();
    Light* source = light;
    if (source == nullptr)
    {
        UpdateLightCullingRegistration();
        return;
    }
    const GameObject* owner = source->GetGameObjectPtr();
    // The transform is written into the light's data before the pointer is taken below, so the
    // reference is to data already brought up to date. A light without an owner or transform skips
    // this.
    if (const Transform* transform = owner != nullptr ? owner->QueryTransform() : nullptr)
        source->GetWritableLightData().UpdateTransform(*transform);
    m_Template = source->GetLightDataPtr();
    m_Template->Retain();
    s_TemplateHolders.fetch_add(1, std::memory_order_relaxed);
    UpdateLightCullingRegistration();
    // Nodes are built from a template, so they are dropped when a different light takes over.
    // Acquiring the same light again keeps them for reuse.
    if (source->GetInstanceID() != m_TemplateId)
    {
        ReleaseNodes();
        m_TemplateId = source->GetInstanceID();
    }
}

// Decides for particles from first to the end of the arrays whether they carry a light,
// overwriting each one's bit. Even spacing lights particles only among the first count of them.
void LightsModule::SelectParticles(ParticleArrays& particles, size_t first, size_t count)
{
    if (!particles.usesLightBits)
        return;
    const size_t end = particles.Count();
    size_t remaining = count;
    for (size_t index = first; index < end; ++index)
    {
        bool lit = false;
        if (randomDistribution)
        {
            // At ratio 0 nothing is drawn; without the test a draw of exactly 0 would pass the
            // comparison and light a particle.
            if (ratio != 0.0f)
                lit = ratio >= RandomBitsToUnitFloat(m_Random.Get());
        }
        else if (remaining > 0)
        {
            // Spaces the lights evenly: at ratio 0.25 the sum reaches 1 at every fourth particle,
            // which is lit and takes 1 off. The remainder carries over to the next call, so small
            // batches of new particles still add up to the ratio.
            m_RatioAccumulator += ratio;
            if (m_RatioAccumulator >= 1.0f)
            {
                lit = true;
                m_RatioAccumulator -= 1.0f;
            }
            // Counts particles looked at, lit or not.
            --remaining;
        }
        particles.lightBits.Set(index, lit);
    }
}

// Fills the lights anew from the marked particles. Nodes that a camera still refers to are not
// rewritten; free or new ones are used instead, so a step does not change a light under a camera
// that is reading it.
void LightsModule::Update(const ParticleSystemUpdateJobData& job, ParticleArrays& particles, ParticleSystemModules& modules)
{
    // Nodes no camera holds any more are free again.
    size_t kept = 0;
    // A count of 1 means that only the module is left. The list is packed in place, which works
    // because kept never overtakes the read position: with counts 1, 2, 1 the middle node moves to
    // the front and the other two go to the free list.
    for (ParticleLightNode* node : m_Active)
    {
        if (node->GetRefCount() == 1)
            m_Free.push_back(node);
        else
            m_Active[kept++] = node;
    }
    m_Active.resize_uninitialized(kept);
    // The sorting of nodes above comes before this exit, so nodes are reclaimed even when there is
    // no template.
    if (m_Template == nullptr || !particles.usesLightBits)
        return;

    const SharedLightData& source = *m_Template;
    const bool worldSpace = job.mainSettings->moveWithTransform == kSimulationSpaceWorld;
    // World-space particles need no conversion; otherwise the emitter's matrix takes positions and
    // directions to world space.
    const Matrix4x4f matrix = worldSpace ? Matrix4x4f::identity : job.state->m_EmitterMatrix;
    const Vector3f scale = job.state->m_EmitterScale;
    // One factor for an uneven scale: (1, 1, 8) gives the cube root of 8, which is 2. The absolute
    // value handles mirrored axes, and the lower bound keeps a flattened emitter's factor above
    // zero.
    const float scaleFactor = std::max(0.00001f, std::cbrt(std::fabs(scale.x * scale.y * scale.z)));
    const bool meshSizes = false;  // mesh particles are not drawn by this renderer
    const size_t count = particles.Count();
    for (size_t index = 0; index < count; ++index)
    {
        if (!particles.lightBits.Get(index))
            continue;
        ParticleLightNode* node;
        // Reuse comes first; a node is allocated only when the free list is empty.
        if (!m_Free.empty())
        {
            node = m_Free.back();
            m_Free.pop_back();
        }
        else
        {
            node = NewObjectWithLabel<ParticleLightNode>(kMemParticles, source);
        }
        m_Active.push_back(node);

        const ParticleRecord record = CopyParticleRecord(particles, index);
        const Vector3f position = MultiplyPoint3(matrix, record.position);
        if (source.type == kLightPoint)
        {
            node->localToWorld.SetTranslate(position);
        }
        else
        {
            // Lights other than point lights face along the particle's motion. One that hardly
            // moves has no usable direction, and dividing by its length would blow up, so it gets
            // the x axis.
            Vector3f direction = record.velocity + record.animatedVelocity;
            const float length = Magnitude(direction);
            direction = length > 0.00001f ? direction / length : Vector3f(1.0f, 0.0f, 0.0f);
            direction = MultiplyVector3(matrix, direction);
            Quaternionf rotation;
            // If no rotation can be built with y as up, x is tried, and after that the light stays
            // unrotated.
            if (!LookRotationToQuaternion(direction, Vector3f(0.0f, 1.0f, 0.0f), &rotation) && !LookRotationToQuaternion(direction, Vector3f(1.0f, 0.0f, 0.0f), &rotation))
                rotation = Quaternionf::identity;
            node->localToWorld.SetRotationTranslation(position, rotation);
        }
        // Comes after the placement above, since the inverse must belong to the new matrix.
        node->localToWorld.InvertAffine(&node->worldToLight);

        // Fraction of life used up: a start of 4 with 1 remaining gives 0.75. A zero or infinite
        // lifetime would make the division useless, so the curves are then read at 0.
        const float age = record.startLifetime > 0.0f && std::isfinite(record.startLifetime)
            ? (record.startLifetime - record.remainingLifetime) / record.startLifetime
            : 0.0f;
        const float rangeValue = EvaluateMinMaxCurve(rangeCurve, age, ParticleSeedRandom(record.seed, kRangeSalt));
        const float intensityValue = EvaluateMinMaxCurve(intensityCurve, age, ParticleSeedRandom(record.seed, kIntensitySalt));
        // The current colour is evaluated only if its colour or its alpha is used; in the other
        // case the value is not read below.
        const uint32_t color = useParticleColor || alphaAffectsIntensity ? EvaluateCurrentColor(modules, record) : record.color;
        // The packed word holds red in its lowest byte and alpha in its highest.
        node->color = useParticleColor
            ? ColorRGBAf(float(color & 0xFF) / 255.0f, float((color >> 8) & 0xFF) / 255.0f, float((color >> 16) & 0xFF) / 255.0f, float(color >> 24) / 255.0f)
            : source.color;
        node->intensity = intensityValue * source.intensity * (alphaAffectsIntensity ? float(color >> 24) / 255.0f : 1.0f);
        float reach = LightReach(source);
        if (sizeAffectsRange)
            reach *= LightSize(particles, index, meshSizes);
        // With an emitter factor of 2, a curve value of 0.5, a template reach of 10 and a particle
        // size of 3 the range is 2 * 0.5 * 30 = 30.
        node->range = scaleFactor * rangeValue * reach;
        CopyTemplateSettings(source, *node);
    }
}

void LightsModule::AddVisibleLights(const LightCullingViewParams& view, const LightCullingCameraParams& camera, dynamic_array<CulledLightRecord>& lights,
    int32_t& added, int32_t type)
{
    // Culling asks for one light type at a time, so a module answers only the call for its
    // template's type. The template also stands for its nodes in the camera mask test.
    if (m_Template == nullptr || m_Template->type != type || !IsLightRealtimeVisible(*m_Template, camera.cullingMask))
        return;
    // The limit counts nodes examined, not lights added: with maxLights 20 and 35 active nodes the
    // first 20 are looked at, and any that are culled are not replaced. A negative limit is raised
    // to 0 before the cast, which would otherwise make it huge.
    const size_t examined = std::min(m_Active.size(), size_t(std::max(maxLights, 0)));
    for (size_t position = 0; position < examined; ++position)
    {
        ParticleLightNode& node = GetActiveNode(position);
        // Lights too short or too dim to show are dropped before the costlier culling work.
        if (LightReach(node) < kSmallestLightValue || node.intensity < kSmallestLightValue)
            continue;
        node.Precalc();
        const Vector3f centre = GetMatrixColumn(node.localToWorld, 3);
        const float radius = LightReach(node);
        // Written as a negated comparison so that a distance that is not a number also skips the
        // light.
        if (!(MinOutsideDistanceToPlanes(centre, camera.cullingPlanes, camera.cullingPlaneCount) < radius))
            continue;
        float rects[2][4];
        const uint8_t eyes = ComputeLightScissorRects(node, camera, rects);
        lights.push_back(CulledLightRecord());
        // Valid until the next push_back, which may move the array, so it is used only within this
        // pass of the loop.
        CulledLightRecord& record = lights.back();
        // Takes the record's reference: the node stays active until the renderer drops it.
        SetupLocalCulledLight(camera, view, Vector4f(centre.x, centre.y, centre.z, radius), rects, camera.stereo != 0, eyes != 0, node, record, 1.0f);
        ++added;
    }
}

// The callback registered with light culling, shared by all systems: it visits the active ones and
// hands each module the same output list and counter.
void AddParticleSystemLights(const LightCullingViewParams& view, const LightCullingCameraParams& camera, dynamic_array<CulledLightRecord>& lights,
    int32_t& added, int32_t type)
{
    ParticleSystemManager* manager = GetParticleSystemManagerPtr();
    if (manager == nullptr)
        return;
    for (ParticleSystem* system : manager->m_ActiveSystems)
    {
        LightsModule& module = system->GetModules().lights;
        // Tested before the fence, so a disabled or culled system costs no wait for its job.
        if (!module.enabled || system->GetState().m_Culled)
            continue;
        // The nodes are written by the update job: read them only once it is done.
        if (system->m_UpdateJobPending)
            CompleteJobFence(system->m_UpdateJobFence);
        module.AddVisibleLights(view, camera, lights, added, type);
    }
}

namespace
{
float GetLightsProperty(ParticleSystem&, LightsModule& module, int32_t index)
{
    if (bool* value = SwitchOfRow(module, index))
        return PropertyBoolToValue(*value);
    // Must come before the parity test below, which would otherwise take row 1 for a curve's
    // minScalar.
    if (index == 1)
        return module.ratio;
    return index % 2 == 0 ? CurveOfRow(module, index).scalar : CurveOfRow(module, index).minScalar;
}

// Decodes rows in the same order as the getter. The ratio is held to 0-1 and the curve scalars to
// at least 0, so animated values obey the limits that ClampToRanges applies to stored ones.
void SetLightsProperty(ParticleSystem&, LightsModule& module, int32_t index, float value)
{
    if (bool* flag = SwitchOfRow(module, index))
        *flag = PropertyValueToBool(value);
    else if (index == 1)
        module.ratio = ClampToRange(value, kClampUnit);
    else if (index % 2 == 0)
        SetCurveScalarProperty(CurveOfRow(module, index), value, 0.0f, kUnboundedCurveValue);
    else
        SetCurveMinScalarProperty(CurveOfRow(module, index), value, 0.0f, kUnboundedCurveValue);
}
}

// Ties the rows to the lights member of ParticleSystemModules and to the accessor pair above.
const ModulePropertyTable<LightsModule> kLightsProperties = {
    &ParticleSystemModules::lights, kLightsRows, kLightsRowCount, 0, GetLightsProperty, SetLightsProperty,
};
