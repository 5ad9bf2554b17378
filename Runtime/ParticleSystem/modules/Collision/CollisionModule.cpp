#include "Runtime/ParticleSystem/modules/Collision/CollisionModule.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Core/SpatialHashCache.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/ParticleSystem/Parameters/ClampedFieldTransfer.h"
#include "Runtime/ParticleSystem/Parameters/MinMaxCurveEvaluation.h"
#include "Runtime/ParticleSystem/ParticleSubEmitterEmission.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleSimulationStep.h"
#include "Runtime/ParticleSystem/Update/ParticleSystemUpdateJobData.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr float kPlaneEpsilon = 0.00001f;
// The response's value buffers stay on the stack up to this size.
constexpr size_t kStackValueBytes = 1984;

const ModulePropertyRow kCollisionRows[] = {
    { "CollisionModule.enabled", &PlainTypes::Bool, 0 },
    { "CollisionModule.m_Dampen.scalar", &PlainTypes::Float, 1 },
    { "CollisionModule.m_Dampen.minScalar", &PlainTypes::Float, 2 },
    { "CollisionModule.m_Bounce.scalar", &PlainTypes::Float, 3 },
    { "CollisionModule.m_Bounce.minScalar", &PlainTypes::Float, 4 },
    { "CollisionModule.m_EnergyLossOnCollision.scalar", &PlainTypes::Float, 5 },
    { "CollisionModule.m_EnergyLossOnCollision.minScalar", &PlainTypes::Float, 6 },
    { "CollisionModule.minKillSpeed", &PlainTypes::Float, 7 },
    { "CollisionModule.maxKillSpeed", &PlainTypes::Float, 8 },
    // Stored as a bool but bound as a float.
    { "CollisionModule.collidesWithDynamic", &PlainTypes::Float, 9 },
    { "CollisionModule.radiusScale", &PlainTypes::Float, 10 },
    { "CollisionModule.colliderForce", &PlainTypes::Float, 11 },
};
constexpr int32_t kCollisionRowCount = int32_t(sizeof(kCollisionRows) / sizeof(kCollisionRows[0]));

// Rows 1-6: the curve and its upper bound.
struct CurveRow
{
    MinMaxCurve* curve;
    float high;
};

CurveRow CurveOfRow(CollisionModule& module, int32_t index)
{
    switch ((index - 1) / 2)
    {
        case 0: return { &module.m_Dampen, 1.0f };
        case 1: return { &module.m_Bounce, 2.0f };
        default: return { &module.m_EnergyLossOnCollision, 1.0f };
    }
}

// The plane normalised: a unit normal and its distance scaled alike; a vanishing normal becomes
// (0, 1, 0) with distance 0.
void NormalizePlane(CollisionPlane& plane)
{
    float reciprocal = 0.0f;
    plane.normal = NormalizeSafely(plane.normal, kPlaneEpsilon, &reciprocal);
    plane.distance *= reciprocal;
}

Vector3f ParticleVector(const ParticleFloats (&values)[3], size_t index)
{
    return Vector3f(values[0][index], values[1][index], values[2][index]);
}

// Velocity plus animated velocity, times the speed modifier when the particles keep one.
Vector3f ParticleMotion(const ParticleArrays& particles, size_t index)
{
    Vector3f motion = ParticleVector(particles.velocity, index) + ParticleVector(particles.animatedVelocity, index);
    if (particles.usesSpeedModifier)
        motion = motion * particles.speedModifier[index];
    return motion;
}

// A curve at time 0 as the response uses it: every mode is then low + r x (high - low).
struct ContactCurveValue
{
    explicit ContactCurveValue(MinMaxCurve& curve)
        : low(EvaluateMinMaxCurve(curve, 0.0f, 0.0f)), span(EvaluateMinMaxCurve(curve, 0.0f, 1.0f) - low)
    {
    }
    float low;
    float span;
};

// Four contacts' values, one random draw of the module's generator per curve.
void EvaluateContactGroup(const ContactCurveValue& curve, Rand4& random, float* out)
{
    uint32_t draws[4];
    const UInt4 drawn = DrawRand4(random);
    __builtin_memcpy(draws, &drawn, sizeof(draws));
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = curve.low + RandomBitsToUnitFloat(draws[lane]) * curve.span;
}
}

CollisionModule::CollisionModule(MemLabelId label)
{
    InitCurve(m_Dampen, label);
    InitCurve(m_Bounce, label);
    InitCurve(m_EnergyLossOnCollision, label);
    // Every lane starts in the state of seed 0 until the system's seed is applied.
    for (int lane = 0; lane < 4; ++lane)
    {
        random.x[lane] = 0;
        random.y[lane] = 1;
        random.z[lane] = 0x6C078966u;
        random.w[lane] = 0x714ACB3Fu;
    }
    Reset();
}

CollisionModule::~CollisionModule()
{
    DeleteObjectWithLabel(m_QueryCache, kMemParticles);
}

void CollisionModule::Reset()
{
    enabled = false;
    type = kCollisionTypePlanes;
    collisionMode = kCollisionMode3D;
    colliderForce = 0.0f;
    multiplyColliderForceByCollisionAngle = true;
    multiplyColliderForceByParticleSpeed = false;
    multiplyColliderForceByParticleSize = false;
    m_Dampen.Reset(kMinMaxCurveScalar, 0.0f);
    m_Bounce.Reset(kMinMaxCurveScalar, 1.0f);
    m_EnergyLossOnCollision.Reset(kMinMaxCurveScalar, 0.0f);
    minKillSpeed = 0.0f;
    maxKillSpeed = 10000.0f;
    radiusScale = 1.0f;
    collidesWithDynamic = true;
    maxCollisionShapes = 256;
    interiorCollisions = false;
    collidesWith.m_Bits = 0xFFFFFFFFu;
    quality = 0;
    voxelSize = 0.5f;
    collisionMessages = false;
}

void CollisionModule::ClampToRanges()
{
    type = std::clamp(type, 0, 1);
    collisionMode = std::clamp(collisionMode, 0, 1);
    colliderForce = ClampToRange(colliderForce, kClampNonNegative);
    minKillSpeed = ClampToRange(minKillSpeed, kClampNonNegative);
    maxKillSpeed = ClampToRange(maxKillSpeed, kClampNonNegative);
    radiusScale = ClampToRange(radiusScale, kClampMinimum);
    voxelSize = ClampToRange(voxelSize, kClampMinimum);
    maxCollisionShapes = ClampToRange(maxCollisionShapes, kClampNonNegativeIndex);
    quality = std::clamp(quality, 0, 2);
    ClampCurveScalarsBounded(m_Dampen, 0.0f, 1.0f);
    ClampCurveScalarsBounded(m_Bounce, 0.0f, 2.0f);
    ClampCurveScalarsBounded(m_EnergyLossOnCollision, 0.0f, 1.0f);
}

template<class TransferFunction>
void CollisionModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    TransferEnabled(transfer);
    transfer.Transfer(type, "type");
    transfer.Transfer(collisionMode, "collisionMode");
    transfer.Transfer(colliderForce, "colliderForce");
    TransferBool(transfer, multiplyColliderForceByParticleSize, "multiplyColliderForceByParticleSize");
    TransferBool(transfer, multiplyColliderForceByParticleSpeed, "multiplyColliderForceByParticleSpeed");
    TransferBool(transfer, multiplyColliderForceByCollisionAngle, "multiplyColliderForceByCollisionAngle");
    transfer.Align();
    static const char* const kPlaneNames[kCollisionPlaneCount] = { "plane0", "plane1", "plane2", "plane3", "plane4", "plane5" };
    for (int index = 0; index < kCollisionPlaneCount; ++index)
        transfer.Transfer(planes[index], kPlaneNames[index]);
    TransferMinMaxCurveField(transfer, m_Dampen, "m_Dampen");
    TransferMinMaxCurveField(transfer, m_Bounce, "m_Bounce");
    TransferMinMaxCurveField(transfer, m_EnergyLossOnCollision, "m_EnergyLossOnCollision");
    transfer.Transfer(minKillSpeed, "minKillSpeed");
    transfer.Transfer(maxKillSpeed, "maxKillSpeed");
    transfer.Transfer(radiusScale, "radiusScale");
    transfer.Transfer(collidesWith, "collidesWith");
    transfer.Transfer(maxCollisionShapes, "maxCollisionShapes");
    transfer.Transfer(quality, "quality");
    transfer.Transfer(voxelSize, "voxelSize");
    TransferBool(transfer, collisionMessages, "collisionMessages");
    TransferBool(transfer, collidesWithDynamic, "collidesWithDynamic");
    TransferBool(transfer, interiorCollisions, "interiorCollisions");
    transfer.Align();
    ClampToRanges();
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.IsStoredVersionAtMost(1))
        {
            // The plain values of the oldest form, kept as stored until the next transfer.
            MinMaxCurve* const curves[] = { &m_Dampen, &m_Bounce, &m_EnergyLossOnCollision };
            const char* const names[] = { "dampen", "bounce", "energyLossOnCollision" };
            for (int index = 0; index < 3; ++index)
            {
                float value = curves[index]->scalar;
                transfer.Transfer(value, names[index]);
                curves[index]->scalar = value;
                curves[index]->SetOptimized(curves[index]->BuildCurves());
            }
        }
        if (transfer.IsStoredVersionAtMost(2) && type == kCollisionTypeWorld && collisionMode == kCollisionMode3D)
            radiusScale = 0.01f;
    }
}

VOREL_INSTANTIATE_TRANSFERS(CollisionModule);

void CollisionModule::PreparePlanes(dynamic_array<CollisionPlane>& out)
{
    out.clear();
    if (m_QueryCache == nullptr && type == kCollisionTypeWorld && quality > 0)
        m_QueryCache = NewObjectWithLabel<SpatialHashCache>(kMemParticles);
    if (type != kCollisionTypePlanes)
        return;
    for (const PPtr<Transform>& reference : planes)
    {
        const Transform* transform = reference;
        if (transform == nullptr)
            continue;
        CollisionPlane plane;
        plane.normal = RotateVectorByQuat(transform->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f));
        plane.distance = -Dot(plane.normal, transform->GetPosition());
        plane.transformId = int32_t(transform->GetInstanceID());
        NormalizePlane(plane);
        out.push_back(plane);
    }
}

void CollisionModule::TransformPlanesToSimulationSpace(CollisionPlane* list, size_t count, const Matrix4x4f& worldToSimulation)
{
    for (size_t index = 0; index < count; ++index)
    {
        CollisionPlane& plane = list[index];
        const Vector3f point = MultiplyPoint3(worldToSimulation, plane.normal * -plane.distance);
        Vector3f normal = MultiplyVector3(worldToSimulation, plane.normal);
        const float length = Magnitude(normal);
        normal = length > kPlaneEpsilon ? normal / length : Vector3f(0.0f, 0.0f, 1.0f);
        plane.normal = normal;
        plane.distance = -Dot(normal, point);
        NormalizePlane(plane);
    }
}

CollisionStepParams CollisionModule::MakeStepParams()
{
    CollisionStepParams params;
    params.bounce = &m_Bounce;
    params.lifetimeLoss = &m_EnergyLossOnCollision;
    params.dampen = &m_Dampen;
    params.minKillSpeedSquared = minKillSpeed * minKillSpeed;
    params.maxKillSpeedSquared = maxKillSpeed * maxKillSpeed;
    params.radiusFactor = SplatFloat4(radiusScale * 0.5f);
    params.world = type != kCollisionTypePlanes;
    params.cache = params.world && quality > 0 ? m_QueryCache : nullptr;
    params.raycast = params.world && collisionMode == kCollisionMode3D ? GetIRaycast() : nullptr;
    params.queryBudget = 0;
    params.windowStart = 0;
    params.voxelSize = voxelSize;
    params.query.collidesWith = collidesWith.m_Bits;
    params.query.maxCollisionShapes = maxCollisionShapes;
    params.query.colliderForce = colliderForce;
    params.query.collidesWithDynamic = quality == 0 && collidesWithDynamic;
    params.query.multiplyColliderForceByParticleSize = multiplyColliderForceByParticleSize;
    params.query.multiplyColliderForceByParticleSpeed = multiplyColliderForceByParticleSpeed;
    params.query.multiplyColliderForceByCollisionAngle = multiplyColliderForceByCollisionAngle;
    return params;
}

void CollisionModule::Update(const ParticleSystemUpdateJobData& job, ParticleArrays& particles, size_t first, Float4 deltaTime)
{
    const size_t count = particles.Count();
    if (first >= count)
        return;
    particles.SetCollectsCollisionEvents(collisionMessages);
    CollisionStepParams params = MakeStepParams();
    float step[4];
    StoreFloat4(step, deltaTime);
    dynamic_array<ParticleContact> contacts(kMemTempAlloc);
    contacts.reserve(std::min<size_t>(count, 32));
    if (params.world && params.raycast != nullptr)
    {
        const uint64_t cursor = job.state->queryCursor;
        params.windowStart = cursor >= first && cursor < count ? size_t(cursor) : first;
        params.queryBudget = job.state->raycastBudget;
        QueryWorldContacts(contacts, job, particles, params, first, step[0]);
    }
    if (type == kCollisionTypePlanes && !job.collisionPlanes.empty())
    {
        CollisionPlane local[kCollisionPlaneCount];
        const size_t planeCount = std::min<size_t>(job.collisionPlanes.size(), kCollisionPlaneCount);
        std::copy_n(job.collisionPlanes.begin(), planeCount, local);
        if (job.mainSettings->moveWithTransform != kSimulationSpaceWorld)
            TransformPlanesToSimulationSpace(local, planeCount, job.state->m_WorldToSimulation);
        DetectPlaneContacts(contacts, local, planeCount, particles, params, first);
    }
    if (contacts.empty())
        return;
    RespondToContacts(contacts, &job, particles, params, step[0]);
    if (particles.usesCollisionEvents)
    {
        dynamic_array<ParticleCollisionEvent>& events = particles.collisionEvents;
        std::sort(events.begin(), events.end(), [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) { return a.receiverId < b.receiverId; });
    }
}

void CollisionModule::DetectPlaneContacts(dynamic_array<ParticleContact>& contacts, const CollisionPlane* list, size_t planeCount,
    const ParticleArrays& particles, const CollisionStepParams& params, size_t first)
{
    float radiusFactor[4];
    StoreFloat4(radiusFactor, params.radiusFactor);
    const size_t count = particles.Count();
    for (size_t index = first; index < count; ++index)
    {
        const Vector3f v = ParticleMotion(particles, index);
        const Vector3f position = ParticleVector(particles.position, index);
        const float radius = ParticleCollisionSize(particles, index) * radiusFactor[0];
        for (size_t p = 0; p < planeCount; ++p)
        {
            const CollisionPlane& plane = list[p];
            const float dist = Dot(plane.normal, position) + plane.distance;
            if (dist > radius)
                continue;
            const float vn = Dot(v, plane.normal);
            if (vn == 0.0f)
                continue;
            contacts.push_back({ uint32_t(index), position, v, plane.normal, position + v * ((radius - dist) / vn), plane.transformId, plane.transformId });
            break;
        }
    }
}

namespace
{
// The previous and current place of a particle, in world space.
struct ParticlePath
{
    Vector3f start;
    Vector3f end;
};

ParticlePath WorldPathOf(const ParticleArrays& particles, size_t index, float deltaTime, const Matrix4x4f* toWorld)
{
    const Vector3f position = ParticleVector(particles.position, index);
    ParticlePath path { position - ParticleMotion(particles, index) * deltaTime, position };
    if (toWorld != nullptr)
    {
        path.start = MultiplyPoint3(*toWorld, path.start);
        path.end = MultiplyPoint3(*toWorld, path.end);
    }
    return path;
}
}

void CollisionModule::QueryWorldContacts(dynamic_array<ParticleContact>& contacts, const ParticleSystemUpdateJobData& job, const ParticleArrays& particles,
    CollisionStepParams& params, size_t first, float deltaTime)
{
    const size_t count = particles.Count();
    ParticleSystemState& state = *job.state;
    size_t start = first;
    size_t end = count;
    if (params.cache != nullptr)
    {
        start = params.windowStart;
        end = size_t(std::min<uint64_t>(count, params.windowStart + params.queryBudget));
    }
    // The window walks on; budget it did not use, rounded up to a multiple of 4, stays for the
    // next step of this update.
    state.queryCursor = params.windowStart + params.queryBudget;
    const uint64_t used = end - start;
    params.queryBudget = params.queryBudget > used ? (params.queryBudget - used + 3) / 4 * 4 : 0;
    state.raycastBudget = params.queryBudget;

    const bool worldSpace = job.mainSettings->moveWithTransform == kSimulationSpaceWorld;
    const Matrix4x4f* toWorld = worldSpace ? nullptr : &state.m_EmitterMatrix;
    if (start < end)
    {
        float radiusFactor[4];
        StoreFloat4(radiusFactor, params.radiusFactor);
        const float reach = 4.0f * params.voxelSize;
        const size_t blockCount = (end - start + 3) / 4;
        dynamic_array<ParticlePacket, 16> blocks(kMemTempAlloc);
        blocks.resize_uninitialized(blockCount);
        for (size_t b = 0; b < blockCount; ++b)
        {
            ParticlePacket& block = blocks[b];
            for (int lane = 0; lane < 4; ++lane)
            {
                const size_t wanted = start + b * 4 + size_t(lane);
                const bool padding = wanted >= end;
                const size_t index = padding ? start + b * 4 : wanted;
                block.index[lane] = int32_t(padding ? end : wanted);
                const Vector3f position = ParticleVector(particles.position, index);
                const Vector3f from = position - ParticleMotion(particles, index) * deltaTime;
                Vector3f to = position;
                if (params.cache != nullptr)
                {
                    const Vector3f travel = position - from;
                    const float lengthSquared = SqrMagnitude(travel);
                    to = lengthSquared <= 1e-30f ? from : from + travel * (reach / std::sqrt(lengthSquared));
                }
                const Vector3f worldFrom = toWorld != nullptr ? MultiplyPoint3(*toWorld, from) : from;
                const Vector3f worldTo = toWorld != nullptr ? MultiplyPoint3(*toWorld, to) : to;
                block.startX[lane] = worldFrom.x;
                block.startY[lane] = worldFrom.y;
                block.startZ[lane] = worldFrom.z;
                block.endX[lane] = worldTo.x;
                block.endY[lane] = worldTo.y;
                block.endZ[lane] = worldTo.z;
                block.radius[lane] = ParticleCollisionSize(particles, index) * radiusFactor[0];
            }
        }
        dynamic_array<::ParticleCollision> hits(kMemTempAlloc);
        hits.reserve(std::min<size_t>(end - start, 32));
        params.raycast->ParticleCollision(deltaTime, blocks.data(), uint32_t(blockCount), uint32_t(end), params.query, hits, state.m_ColliderForces);
        const Matrix4x4f& toLocal = state.m_WorldToSimulation;
        for (const ::ParticleCollision& hit : hits)
        {
            ParticleContact contact { uint32_t(hit.particleIndex), hit.start, hit.direction, hit.normal, hit.position, hit.colliderInstanceID, hit.rigidbodyInstanceID };
            if (!worldSpace)
            {
                contact.contactPoint = MultiplyPoint3(toLocal, contact.contactPoint);
                const Vector3f normal = MultiplyVector3(toLocal, contact.normal);
                const float lengthSquared = SqrMagnitude(normal);
                contact.normal = lengthSquared > 1e-30f ? normal / std::sqrt(lengthSquared) : Vector3f(0.0f, 0.0f, 1.0f);
            }
            if (params.cache != nullptr)
                params.cache->Store(contact.queryStart, contact.queryDirection, contact.normal, contact.contactPoint, contact.colliderId, contact.receiverId,
                    params.voxelSize);
            contacts.push_back(contact);
        }
    }
    if (params.cache == nullptr)
        return;
    if (start > first)
        LookUpCachedContacts(contacts, job, particles, params, first, start, deltaTime);
    if (end < count)
        LookUpCachedContacts(contacts, job, particles, params, end, count, deltaTime);
}

void CollisionModule::LookUpCachedContacts(dynamic_array<ParticleContact>& contacts, const ParticleSystemUpdateJobData& job, const ParticleArrays& particles,
    const CollisionStepParams& params, size_t begin, size_t end, float deltaTime)
{
    const Matrix4x4f* toWorld = job.mainSettings->moveWithTransform == kSimulationSpaceWorld ? nullptr : &job.state->m_EmitterMatrix;
    for (size_t index = begin; index < end; ++index)
    {
        const ParticlePath path = WorldPathOf(particles, index, deltaTime, toWorld);
        const Vector3f direction = path.end - path.start;
        ParticleContact contact { uint32_t(index), path.start, direction, {}, {}, 0, 0 };
        if (params.cache->Lookup(path.start, direction, contact.normal, contact.contactPoint, contact.colliderId, contact.receiverId, params.voxelSize))
            contacts.push_back(contact);
    }
}

void CollisionModule::RespondToContacts(const dynamic_array<ParticleContact>& contacts, const ParticleSystemUpdateJobData* job, ParticleArrays& particles,
    const CollisionStepParams& params, float deltaTime)
{
    const size_t count = contacts.size();
    const size_t padded = (count + 3) / 4 * 4;
    float stackValues[kStackValueBytes / sizeof(float)];
    dynamic_array<float> heapValues(kMemTempAlloc);
    float* values = stackValues;
    if (padded * 3 * sizeof(float) > kStackValueBytes)
    {
        heapValues.resize_uninitialized(padded * 3);
        values = heapValues.data();
    }
    float* keep = values;
    float* loss = values + padded;
    float* damp = values + padded * 2;
    const ContactCurveValue bounce(*params.bounce);
    const ContactCurveValue lifetimeLoss(*params.lifetimeLoss);
    const ContactCurveValue dampen(*params.dampen);
    for (size_t group = 0; group < padded; group += 4)
    {
        EvaluateContactGroup(bounce, random, keep + group);
        EvaluateContactGroup(lifetimeLoss, random, loss + group);
        EvaluateContactGroup(dampen, random, damp + group);
        for (size_t lane = group; lane < group + 4; ++lane)
        {
            keep[lane] = 1.0f - keep[lane];
            damp[lane] = 1.0f - damp[lane];
        }
    }

    const bool worldSpace = job == nullptr || job->mainSettings->moveWithTransform == kSimulationSpaceWorld;
    const size_t collisionEmitters = job != nullptr ? job->subEmittersByType[kSubEmitterCollision].size() : 0;
    for (size_t j = count; j-- > 0;)
    {
        const ParticleContact& contact = contacts[j];
        const size_t i = contact.particleIndex;
        const Vector3f n = contact.normal;
        Vector3f c = contact.contactPoint;
        Vector3f p = ParticleVector(particles.position, i);
        const Vector3f v = ParticleMotion(particles, i);
        if (params.cache != nullptr)  // the contact was not found along this path
        {
            const Vector3f d = v * deltaTime;
            const Vector3f s = p - d;
            const float dn = Dot(n, d);
            if (dn >= 0.0f || std::fabs(dn) < 1.1920929e-7f)
                continue;
            const float t = Dot(n, c - s) / dn;
            if (t < 0.0f || t > 1.0f)
                continue;
            c = s + d * t;
        }

        const float old = particles.agePercent[i];
        float age = old + loss[j] * 100.0f;
        const float speedSquared = SqrMagnitude(v);
        if (age > 100.0f || speedSquared < params.minKillSpeedSquared || speedSquared > params.maxKillSpeedSquared)
            age = kParticleMaxAgePercent;
        particles.agePercent[i] = age;

        Vector3f r = (p - c) - 2.0f * Dot(n, p - c) * n;
        r = damp[j] * r;
        p = c + r - keep[j] * Dot(n, r) * n;
        Vector3f w = damp[j] * (v - 2.0f * Dot(n, v) * n);
        w = w - keep[j] * Dot(n, w) * n;
        if (particles.usesSpeedModifier)
            w = w / particles.speedModifier[i];
        const Vector3f animated = ParticleVector(particles.animatedVelocity, i);
        for (int axis = 0; axis < 3; ++axis)
        {
            particles.position[axis][i] = p[axis];
            particles.velocity[axis][i] = w[axis] - animated[axis];
        }

        if (!(old <= 100.0f))
            continue;
        if (collisionEmitters > 0)
        {
            const float normalizedAge = std::clamp(age * 0.01f, 0.0f, 1.0f);
            const float ageSeconds = normalizedAge / particles.invStartLifetime[i];
            EmitEventSubEmitters(*job, particles, kSubEmitterCollision, i, ageSeconds, normalizedAge);
        }
        if (particles.usesCollisionEvents && contact.colliderId != 0)
        {
            ParticleCollisionEvent event { c, n, v, contact.colliderId, contact.receiverId };
            if (!worldSpace)
            {
                const Matrix4x4f& toWorld = job->state->m_EmitterMatrix;
                event.point = MultiplyPoint3(toWorld, event.point);
                event.normal = MultiplyVector3(toWorld, event.normal);
                event.velocity = MultiplyVector3(toWorld, event.velocity);
            }
            particles.collisionEvents.push_back(event);
        }
    }
}

float ParticleCollisionSize(const ParticleArrays& particles, size_t index)
{
    const ParticleFloats (&sizes)[3] = particles.usesAnimatedSize ? particles.animatedSize : particles.startSize;
    float size = sizes[0][index];
    if (particles.usesSize3D)
        size = std::max({ size, sizes[1][index], sizes[2][index] });
    return size;
}

namespace
{
float GetCollisionProperty(ParticleSystem&, CollisionModule& module, int32_t index)
{
    switch (index)
    {
        case 0: return PropertyBoolToValue(module.enabled);
        case 1: case 3: case 5: return CurveOfRow(module, index).curve->scalar;
        case 2: case 4: case 6: return CurveOfRow(module, index).curve->minScalar;
        case 7: return module.minKillSpeed;
        case 8: return module.maxKillSpeed;
        case 9: return PropertyBoolToValue(module.collidesWithDynamic);
        case 10: return module.radiusScale;
        case 11: return module.colliderForce;
        default: return 0.0f;
    }
}

void SetCollisionProperty(ParticleSystem&, CollisionModule& module, int32_t index, float value)
{
    switch (index)
    {
        case 0: module.enabled = PropertyValueToBool(value); break;
        case 1: case 3: case 5:
        {
            const CurveRow row = CurveOfRow(module, index);
            SetCurveScalarProperty(*row.curve, value, 0.0f, row.high);
            break;
        }
        case 2: case 4: case 6:
        {
            const CurveRow row = CurveOfRow(module, index);
            row.curve->minScalar = value;
            row.curve->SetOptimized(row.curve->BuildCurves());
            ClampCurveScalarsBounded(*row.curve, 0.0f, row.high);
            break;
        }
        case 7: module.minKillSpeed = ClampToRange(value, kClampNonNegative); break;
        case 8: module.maxKillSpeed = ClampToRange(value, kClampNonNegative); break;
        case 9: module.collidesWithDynamic = PropertyValueToBool(value); break;
        case 10: module.radiusScale = ClampToRange(value, kClampMinimum); break;
        default: module.colliderForce = ClampToRange(value, kClampNonNegative); break;
    }
}
}

const ModulePropertyTable<CollisionModule> kCollisionProperties = {
    &ParticleSystemModules::collision, kCollisionRows, kCollisionRowCount, 0, GetCollisionProperty, SetCollisionProperty,
};
