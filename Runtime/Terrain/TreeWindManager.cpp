/*
 * Feeds the wind of the active zones to the listed tree winds once per player-loop step. Start-up
 * registration creates the block pool and the manager and puts UpdateStep into the step table;
 * shutdown takes them away again. Each update turns the zone sum into a target and an advance for
 * the entries flagged as changed, while the others merely have their clock moved on. The lists
 * hold plain pointers, so an owner must remove its entry before its wind goes away.
 */
#include "Runtime/Terrain/TreeWindManager.h"

#include "Modules/Wind/WindZones.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/TerrainStatics.h"
#include "Runtime/Terrain/TreeWind.h"
#include "Runtime/Utilities/FixedBlockPool.h"

namespace
{
// Twenty blocks to a chunk: 20 * 1904 = 38080.
constexpr uint32_t kTreeWindChunkSize = 38080;
constexpr float kCalmMagnitude = 1e-6f;

TreeWindManager* s_Manager = nullptr;
FixedBlockPool* s_Pool = nullptr;

// The box has no extent, so the zones are asked at a single point. Mode 0 serves the global sum
// and mode 1 the spherical zones.
Vector3f WindOfMode(const Vector3f& position, int32_t mode)
{
    return ComputeWindAtPosition(GetActiveWindZones(), AABB(position, Vector3f(0.0f, 0.0f, 0.0f)), mode);
}

void UpdateStep()
{
    TimeManager* time = GetTimeManager();
    if (s_Manager != nullptr && time != nullptr)
        s_Manager->Update(static_cast<float>(time->GetTime()));
}

void CreateFromRegistry(void*)
{
    TreeWindManager::Create();
}

void DestroyFromRegistry(void*)
{
    TreeWindManager::Destroy();
}

StaticInitRegistration s_Registration(CreateFromRegistry, DestroyFromRegistry, 0);
}

TreeWindManager::TreeWindManager()
    : winds(kMemTerrain)
    , localWinds(kMemTerrain)
{
}

Vector3f TreeWindManager::GetGlobalWind(float time)
{
    // The cached sum is reused for an exactly equal time, so a zone changed between two calls with
    // the same time shows only once the time differs.
    if (time != m_GlobalWindTime)
    {
        m_GlobalWind = WindOfMode(Vector3f(0.0f, 0.0f, 0.0f), 0);
        m_GlobalWindTime = time;
    }
    return m_GlobalWind;
}

void ApplyWindToTree(TreeWind& wind, const Vector3f& windVector, float time)
{
    const float magnitude = Magnitude(windVector);
    // The comparison includes zero, which keeps the division below away from a zero magnitude.
    if (magnitude <= kCalmMagnitude)
        wind.SetDirectionAndStrength(wind.GetTargetDirection(), 0.0f);
    else
        wind.SetDirectionAndStrength(windVector * (1.0f / magnitude), magnitude);
    // The targets come first because their transitions start at the last update time, which
    // Advance moves on.
    wind.Advance(true, time);
}

void TreeWindManager::Update(float time)
{
    const Vector3f global = GetGlobalWind(time);
    for (WindEntry& entry : winds)
    {
        if (!entry.changed)
        {
            // Keeping the clock current means that a wind flagged again later steps over one
            // frame, not over its whole rest.
            entry.wind->SetTime(time);
            continue;
        }
        ApplyWindToTree(*entry.wind, global, time);
        // The flag lasts for one update; an owner that wants the wind to keep moving sets it again
        // each time.
        entry.changed = false;
    }
    for (LocalWindEntry& entry : localWinds)
    {
        if (!entry.changed)
        {
            entry.wind->SetTime(time);
            continue;
        }
        ApplyWindToTree(*entry.wind, global + WindOfMode(entry.position, 1), time);
        entry.changed = false;
    }
    m_LastUpdateTime = time;
}

void TreeWindManager::BuildPropertyLayouts()
{
    // The values are all zero because only the layout hashes are kept, not the sheet.
    const FastPropertyName* names = GetTreeWindPropertyNames();
    const float zero[4] = {};
    ShaderPropertySheet sheet(kMemTerrain);
    sheet.SetFloat(names[kTreeWindEnabledName].index, 0.0f, 0);
    for (int32_t vector = 0; vector < TreeWind::kOutputCount; ++vector)
        sheet.SetVector(names[TreeWindVectorName(vector)].index, zero, 0);
    sheet.ComputeHash();
    m_FullLayoutHash = sheet.GetLayoutHash();

    sheet.Clear(true);
    sheet.SetFloat(names[kTreeWindEnabledName].index, 0.0f, 0);
    for (int32_t vector : { TreeWind::kWindVector, TreeWind::kWindGlobal, TreeWind::kWindBranchAdherences })
        sheet.SetVector(names[TreeWindVectorName(vector)].index, zero, 0);
    sheet.ComputeHash();
    m_LightLayoutHash = sheet.GetLayoutHash();
}

void TreeWindManager::Create()
{
    if (s_Manager != nullptr)
        return;
    InternTreeWindPropertyNames();
    s_Pool = NewObjectWithLabel<FixedBlockPool>(kMemTerrain, kMemTerrain, kTreeWindBlockSize, kTreeWindChunkSize, 16);
    s_Manager = NewObjectWithLabel<TreeWindManager>(kMemTerrain);
    // This reads the property names, so they are interned before it.
    s_Manager->BuildPropertyLayouts();
    GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepWindUpdate] = UpdateStep;
}

void TreeWindManager::Destroy()
{
    // The slot is emptied only if it still holds this step, so a step installed by other code
    // stays.
    if (GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepWindUpdate] == UpdateStep)
        GetPlayerLoopStepTable().nativeSteps[kPlayerLoopStepWindUpdate] = nullptr;
    DeleteObjectWithLabel(s_Manager, kMemTerrain);
    s_Manager = nullptr;
    DeleteObjectWithLabel(s_Pool, kMemTerrain);
    s_Pool = nullptr;
}

TreeWindManager* GetTreeWindManager()
{
    return s_Manager;
}

FixedBlockPool* GetTreeWindPool()
{
    return s_Pool;
}
