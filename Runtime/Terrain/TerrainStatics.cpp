/*
 * Sets up shared state of the terrain and tree renderer at start-up and takes its pools down at
 * shutdown. Two registrations hand the work to the start-up registry: one interns shader property
 * names from fixed text tables, the other creates two block pools and sixteen small records. The
 * pool accessors only hand out pointers, which are null before creation and after shutdown. The
 * pool for pool allocations may be requested before start-up reaches it, and is then kept instead
 * of being made twice.
 */
#include "Runtime/Terrain/TerrainStatics.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Callbacks/StaticInitRegistry.h"
#include "Runtime/Utilities/FixedBlockPool.h"

namespace
{
// Both block sizes are multiples of the 16-byte alignment (288 = 18 * 16, 64 = 4 * 16), so blocks
// laid end to end from an aligned start stay aligned.
constexpr uint32_t kQuadTreeNodeBlockSize = 288;
constexpr uint32_t kQuadTreeNodeChunkSize = 3600;
constexpr uint32_t kPoolAllocBlockSize = 64;
constexpr uint32_t kPoolAllocChunkSize = 32768;
constexpr int32_t kPoolAlignment = 16;
constexpr int32_t kSmallRecordCount = 16;

// The position is the key: text i goes into slot i. Repeated names such as _MainTex at 0 and 2
// hold their places, and removing one would shift the later slots.
const char* const kDetailNames[] = {
    "_MainTex", "_Cutoff", "_MainTex", "_maxDistanceSqr", "_CameraPosition", "_WaveAndDistance", "_WavingTint", "_CameraRight", "_CameraUp", "_Cutoff",
};
// The order must follow TreeWindPropertyName, with the wind vectors at 0 to 14. The fixed bound
// rejects a surplus text at compile time, but a shortfall would compile and leave null pointers.
const char* const kTreeWindNames[kTreeWindPropertyNameCount] = {
    "_ST_WindVector", "_ST_WindGlobal", "_ST_WindBranch", "_ST_WindBranchTwitch", "_ST_WindBranchWhip", "_ST_WindBranchAnchor",
    "_ST_WindBranchAdherences", "_ST_WindTurbulences", "_ST_WindLeaf1Ripple", "_ST_WindLeaf1Tumble", "_ST_WindLeaf1Twitch",
    "_ST_WindLeaf2Ripple", "_ST_WindLeaf2Tumble", "_ST_WindLeaf2Twitch", "_ST_WindFrondRipple", "_ST_WindAnimation", "_WindEnabled",
};
const char* const kSplatNames[] = {
    "_Control", "_SpecColor", "_Shininess", "_SpecularTex", "_MetallicTex",
    "_Splat0", "_Splat1", "_Splat2", "_Splat3", "_Normal0", "_Normal1", "_Normal2", "_Normal3",
    "_Specular0", "_Specular1", "_Specular2", "_Specular3", "_Metallic0", "_Metallic1", "_Metallic2", "_Metallic3",
    "_Smoothness0", "_Smoothness1", "_Smoothness2", "_Smoothness3", "_MainTex",
};
const char* const kTreeNames[] = {
    "_Wind", "_WindQuality", "_WindEnabled", "_WindQuality", "_TerrainTreeLightDirections", "_TerrainTreeLightColors",
    "_TreeBillboardCameraRight", "_TreeBillboardCameraUp", "_TreeBillboardCameraFront", "_TreeBillboardCameraPos", "_TreeBillboardDistances",
};

FastPropertyName s_DetailNames[sizeof(kDetailNames) / sizeof(kDetailNames[0])];
FastPropertyName s_TreeWindNames[kTreeWindPropertyNameCount];
FastPropertyName s_SplatNames[sizeof(kSplatNames) / sizeof(kSplatNames[0])];
FastPropertyName s_TreeNames[sizeof(kTreeNames) / sizeof(kTreeNames[0])];

FixedBlockPool* s_QuadTreeNodePool = nullptr;
FixedBlockPool* s_PoolAllocPool = nullptr;

struct SmallRecord
{
    int32_t value;
    void* pointer;
};
SmallRecord* s_SmallRecords[kSmallRecordCount] = {};

// Both arrays share Count, so tables of different lengths do not compile.
template<size_t Count>
void Intern(FastPropertyName (&names)[Count], const char* const (&texts)[Count])
{
    for (size_t i = 0; i < Count; ++i)
        names[i].Init(texts[i]);
}

void InternNames(void*)
{
    Intern(s_DetailNames, kDetailNames);
    InternTreeWindPropertyNames();
    Intern(s_SplatNames, kSplatNames);
    Intern(s_TreeNames, kTreeNames);
}

void CreatePools(void*)
{
    s_QuadTreeNodePool = NewObjectWithLabel<FixedBlockPool>(kMemTerrain, kMemTerrain, kQuadTreeNodeBlockSize, kQuadTreeNodeChunkSize, kPoolAlignment);
    CreateMemPoolAllocPool();
    for (SmallRecord*& record : s_SmallRecords)
        record = NewObjectWithLabel<SmallRecord>(kMemTerrain, SmallRecord { 0, nullptr });
}

void DestroyPools(void*)
{
    for (SmallRecord*& record : s_SmallRecords)
    {
        DeleteObjectWithLabel(record, kMemTerrain);
        record = nullptr;
    }
    DeleteObjectWithLabel(s_QuadTreeNodePool, kMemTerrain);
    s_QuadTreeNodePool = nullptr;
    // The label must match the one used at creation, which is not the terrain label. The null
    // afterwards makes a later CreateMemPoolAllocPool build a new pool instead of returning the
    // deleted one.
    DeleteObjectWithLabel(s_PoolAllocPool, kMemPoolAlloc);
    s_PoolAllocPool = nullptr;
}

StaticInitRegistration s_Names(InternNames, nullptr, 0);
// After the process-wide pool list exists.
StaticInitRegistration s_Pools(CreatePools, DestroyPools, 1);
}

const FastPropertyName* GetTreeWindPropertyNames()
{
    return s_TreeWindNames;
}

void InternTreeWindPropertyNames()
{
    Intern(s_TreeWindNames, kTreeWindNames);
}

FixedBlockPool* GetQuadTreeNodeRendererPool()
{
    return s_QuadTreeNodePool;
}

FixedBlockPool* CreateMemPoolAllocPool()
{
    if (s_PoolAllocPool != nullptr)
        return s_PoolAllocPool;
    s_PoolAllocPool = NewObjectWithLabel<FixedBlockPool>(kMemPoolAlloc, kMemPoolAlloc, kPoolAllocBlockSize, kPoolAllocChunkSize, kPoolAlignment);
    // Reached only by the call that creates the pool, so it is registered once per creation. A
    // null result is not kept as a success: the next call tries again.
    if (s_PoolAllocPool != nullptr)
        RegisterFixedBlockPool(s_PoolAllocPool);
    return s_PoolAllocPool;
}

FixedBlockPool* GetMemPoolAllocPool()
{
    return s_PoolAllocPool;
}
