/*
 * Picks the lights that take part in real-time GI, derives a key from each light's inputs, and
 * fills the solver's record for its kind. The key follows from content, so a changed light appears
 * under a new key and identical lights share one. HashLightInput syncs the transform before it
 * reads the shared data; QueueLightUpdate does no sync and uses the data as it stands, so the key
 * should be computed first. Point and spot records refer to a falloff table that each manager
 * builds once.
 */
#include "Runtime/GI/Enlighten/Update/GILightInputs.h"

#include <cmath>
#include <cstring>

#include "Platform/GIKit/GIKitTypes.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightShaderSetup.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIWorkerCommands.h"
#include "Runtime/GI/Enlighten/Update/GIInputHashes.h"
#include "Runtime/GI/Enlighten/Update/LightSet.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Matrix4x4f.h"

namespace
{
template<class Type>
Type* FindExactById(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    // The index check is what makes the static_cast below valid, as an id can belong to an object
    // of another type.
    if (object == nullptr || object->GetRuntimeTypeIndex() != Type::s_TypeRecord.runtimeTypeIndex)
        return nullptr;
    return static_cast<Type*>(object);
}

bool IsRealtimeGILight(const Light& light)
{
    const GameObject* gameObject = light.GetGameObjectPtr();
    if (light.IsPersistent() || !light.GetEnabled() || gameObject == nullptr || !gameObject->IsActive())
        return false;
    const SharedLightData& data = light.GetLightData();
    int32_t bakeType = 0;
    int32_t mixedMode = 0;
    // The effective bake type decides, not the one stored on the light. The mixed mode comes with
    // the same call and is not used here.
    data.GetEffectiveBakeType(bakeType, mixedMode);
    return data.intensity > 0.0f && bakeType == kLightBakeRealtime;
}

// Callers pass w as 1 for a position and 0 for a direction.
void CopyVector(const Vector3f& source, float w, float destination[4])
{
    destination[0] = source.x;
    destination[1] = source.y;
    destination[2] = source.z;
    destination[3] = w;
}

void CopyColour(const ColorRGBAf& colour, float destination[4])
{
    destination[0] = colour.r;
    destination[1] = colour.g;
    destination[2] = colour.b;
    destination[3] = colour.a;
}

Vector3f LightDirection(const SharedLightData& light)
{
    // Column 2 is the forward axis and carries the transform's scale, hence the division by its
    // length. A zero column has no direction and becomes +Z.
    const Vector3f forward = GetMatrixColumn(light.localToWorld, 2);
    const float length = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
    return length > 0.0f ? Vector3f(forward.x / length, forward.y / length, forward.z / length) : Vector3f(0.0f, 0.0f, 1.0f);
}

// The light's own table comes first, then the running manager's. The record stores this pointer
// without copying the samples, so the table must outlive the record's use.
const float* FalloffValues(const SharedLightData& light)
{
    if (light.falloffTable != nullptr)
        return light.falloffTable->values;
    const VorelInputLightFalloffTable* table = GetGILightFalloffTable();
    return table != nullptr ? table->values : nullptr;
}

const GraphicsSettings* CurrentGraphicsSettings()
{
    return GetGraphicsSettings();
}
}

Light* FindLightById(int32_t instanceID)
{
    return FindExactById<Light>(instanceID);
}

MeshRenderer* FindMeshRendererById(int32_t instanceID)
{
    return FindExactById<MeshRenderer>(instanceID);
}

int32_t CollectRealtimeGILights(dynamic_array<Light*>& lights)
{
    LightManager& manager = GetLightManager();
    int32_t count = 0;
    // Starts at the head's successor. The lights are appended to what the array already holds, and
    // the count covers just those added here.
    for (Light* light = manager.GetNext(manager.GetHead()); light != nullptr; light = manager.GetNext(*light))
    {
        if (!IsRealtimeGILight(*light))
            continue;
        lights.push_back(light);
        ++count;
    }
    return count;
}

Hash128 HashLightInput(Light& light)
{
    // Has to run before the matrix is read, or the hash would describe the light as it was before
    // its latest move.
    light.SyncTransformChanges();
    const SharedLightData& data = light.GetLightData();
    Hash128 hash = ZeroHash128();
    FeedHashValue(hash, data.type);
    Matrix4x4f world = data.localToWorld;
    // Clears the translation in a copy, so moving a directional light keeps its key while turning
    // it does not.
    if (data.type == kLightDirectional)
    {
        world.Get(0, 3) = 0.0f;
        world.Get(1, 3) = 0.0f;
        world.Get(2, 3) = 0.0f;
        world.Get(3, 3) = 1.0f;
    }
    // Feeds the hash of the quantised matrix, so a move that stays within the same thousandth
    // leaves the key alone. The values below are fed unrounded.
    FeedHashValue(hash, HashQuantizedMatrix(world));
    FeedHashValue(hash, data.type == kLightArea ? data.areaRange : data.range);
    FeedHashValue(hash, data.spotAngle);
    FeedHashValue(hash, data.color);
    FeedHashValue(hash, data.intensity);
    FeedHashValue(hash, data.bounceIntensity);
    FeedHashValue(hash, data.shadows.type);
    FeedHashValue(hash, data.colorTemperature);
    const GraphicsSettings* settings = CurrentGraphicsSettings();
    // Without graphics settings both flags count as off, as ComputeGILightColor assumes for the
    // linear rule too. They are fed as two single bytes; one feed of both would give another hash.
    const uint8_t flags[2] = { uint8_t(settings != nullptr && settings->GetLightsUseLinearIntensity()),
        uint8_t(settings != nullptr && settings->GetLightsUseColorTemperature()) };
    FeedHash128(hash, &flags[0], 1);
    FeedHash128(hash, &flags[1], 1);
    // The sixteen zero bytes are part of the chain in steps of 4, 4 and 8; joining or dropping
    // them would change every light's key.
    const uint8_t zeros[8] = {};
    FeedHash128(hash, zeros, 4);
    FeedHash128(hash, zeros, 4);
    FeedHash128(hash, zeros, 8);
    return hash;
}

Hash128 ComputeGILightKey(Light& light)
{
    // Comes first because it syncs the light, so the bake type below is read from up-to-date data.
    const Hash128 input = HashLightInput(light);
    int32_t bakeType = 0;
    int32_t mixedMode = 0;
    light.GetLightData().GetEffectiveBakeType(bakeType, mixedMode);
    Hash128 bake = ZeroHash128();
    FeedHashValue(bake, bakeType);
    FeedHashValue(bake, mixedMode);
    // The input hash is the seed and the bake hash the fed bytes, so a change of bake type or
    // mixed mode alone gives a new key.
    Hash128 key = input;
    FeedHash128(key, bake.hashData.bytes, 16);
    return key;
}

ColorRGBAf ComputeGILightColor(const SharedLightData& light)
{
    const GraphicsSettings* settings = CurrentGraphicsSettings();
    const float bounce = light.bounceIntensity;
    // The linear rule takes the final colour and does not multiply by the intensity; the gamma
    // rule below starts from the plain colour and does.
    if (settings != nullptr && settings->GetLightsUseLinearIntensity())
        return ColorRGBAf(light.finalColor.r * bounce, light.finalColor.g * bounce, light.finalColor.b * bounce, light.finalColor.a * bounce);
    // Applied before the conversion, so it acts in gamma space: a component of 2 at scale 1
    // becomes about 4.595.
    const float scale = light.intensity * bounce;
    return ColorRGBAf(GammaToLinearSpace(light.color.r * scale), GammaToLinearSpace(light.color.g * scale), GammaToLinearSpace(light.color.b * scale),
        light.color.a * scale);
}

float ComputeSpotInnerAngle(const SharedLightData& light)
{
    if (light.type != kLightSpot)
        return 0.0f;
    // Half the cone in radians: 90 degrees gives 0.125 x 2 pi = pi / 4, whose tangent is 1, so the
    // result is 2 atan(0.71875), about 1.2464.
    const float half = (light.spotAngle * 0.5f / 360.0f) * 2.0f * kPi;
    const float inner = static_cast<float>(std::atan(0.71875 * std::tan(static_cast<double>(half))));
    return 2.0f * inner;
}

int32_t QueueLightUpdate(const LightSetEntry& entry, const SharedLightData& light, HLRTManager* manager)
{
    // A return of 0 means nothing was queued; a light without bounce is kept out of the solver
    // this way even though it has an entry.
    if (manager == nullptr || light.bounceIntensity == 0.0f)
        return 0;
    // The entry's key is the light's id in the solver, so a later removal must name this same key.
    const Geo::GeoGuid guid { entry.key.hashData.u64[0], entry.key.hashData.u64[1] };
    const ColorRGBAf colour = ComputeGILightColor(light);
    const Vector3f position = GetMatrixColumn(light.localToWorld, 3);
    if (light.type == kLightDirectional)
    {
        Enlighten::DirectionalLight record;
        CopyVector(LightDirection(light), 0.0f, record.direction);
        CopyColour(colour, record.colour);
        QueueLightCommand(manager, record, guid);
        return 1;
    }
    if (light.type == kLightPoint)
    {
        Enlighten::PointLight record;
        CopyVector(position, 1.0f, record.position);
        CopyColour(colour, record.colour);
        record.range = light.range;
        record.falloffTable = FalloffValues(light);
        QueueLightCommand(manager, record, guid);
        return 1;
    }
    if (light.type != kLightSpot)
        return 0;
    Enlighten::Spotlight record;
    CopyVector(position, 1.0f, record.position);
    CopyVector(LightDirection(light), 0.0f, record.direction);
    CopyColour(colour, record.colour);
    record.range = light.range;
    // The full cone in radians, not the half: 90 degrees gives pi / 2.
    record.coneAngle = light.spotAngle / 360.0f * 2.0f * kPi;
    record.innerConeAngle = ComputeSpotInnerAngle(light);
    record.falloffTable = FalloffValues(light);
    QueueLightCommand(manager, record, guid);
    return 1;
}

VorelInputLightFalloffTable* GetFalloffTable(EnlightenRuntimeManager& manager)
{
    // A reference to the manager's slot, so the assignment below stores the new table in the
    // manager and later calls return it.
    VorelInputLightFalloffTable*& table = manager.GetFalloffTableSlot();
    if (table != nullptr)
        return table;
    Enlighten::LightFalloffTable values;
    Enlighten::FillDefaultLightFalloffTable(values);
    float engine[16];
    FillLightFalloffTable(engine);
    // Replaces the first 15 samples with the engine's curve; the last one keeps the kit's default.
    std::memcpy(values.samples, engine, 15 * sizeof(float));
    table = NewObjectWithLabel<VorelInputLightFalloffTable>(kMemGI);
    if (table == nullptr)
        return nullptr;
    table->values = static_cast<float*>(AllocateWithLabel(sizeof(values.samples), 16, kMemGI, 0, __FILE__, __LINE__));
    if (table->values != nullptr)
        std::memcpy(table->values, values.samples, sizeof(values.samples));
    return table;
}

VorelInputLightFalloffTable* GetGILightFalloffTable()
{
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    return manager != nullptr ? GetFalloffTable(*manager) : nullptr;
}
