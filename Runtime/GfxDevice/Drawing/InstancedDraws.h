#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/Drawing/InstanceBufferFill.h"
#include "Runtime/GfxDevice/Drawing/Instancing.h"

class FixedBlockPool;
class GfxDevice;
class RenderNodeQueue;
class ShaderPropertySheet;
class VertexDeclaration;
struct BatchDrawEntry;
struct DrawBuffersRange;
struct JobFence;
struct MeshBuffers;
struct MeshRenderingData;

// Instanced draws: sizing a batch's instancing constant buffers, filling them in jobs off the
// rendering thread and issuing the draws once the device has the fill's fence. The staging memory
// belongs to the device from AllocateConstantBufferUpdates on; a fill job owns copies of what it
// reads except the nodes and sheets, which the caller keeps unchanged until the fences complete.
namespace Instancing
{
// Selects a group's mesh buffers and range for its first node's renderer data, the pass's
// channels and the sub-mesh; false: the group cannot be drawn.
typedef bool (*DrawSetupCallback)(const MeshRenderingData& rendererData, int32_t passArgument, int32_t subMesh, MeshBuffers& outBuffers,
    DrawBuffersRange& outRange);

// Consecutive instances drawn together from one filled block.
struct DrawGroup
{
    uint32_t start;
    uint32_t count;
    uint32_t fillOffset;     // the group's first instance within the filled block
    uint8_t stateChanged;    // the draw set-up must run for this group
};

// Lighting of a draw-API instanced draw; null pointers are not given.
struct DrawAPILighting
{
    const Vector4f* shL1 = nullptr;
    const Vector4f* shL2 = nullptr;
    const Vector4f* occlusion = nullptr;
    int32_t occlusionChannel = -1;
};

// keys holds the layout's cbKeys on entry; sizes[i] becomes the bytes of n instances of buffer i,
// and for runtime-sized layouts keys[i] the size the device gives the buffer (exact, or a bucket
// rounded to 2 KB), remapped on the device. staging[i] receives memory of sizes[i] bytes.
void PrepareConstantBuffers(const PropsLayout& layout, GfxDevice& device, void** staging, uint64_t* keys, size_t* sizes, uint32_t n);

// Schedules a fill of count instances from start into the staging memory; outFence completes it.
void ScheduleRenderLoopFill(const PropsLayout& layout, JobFence& outFence, void* const* staging, uint32_t start, uint32_t count, const RenderLoopArgs& args);
void ScheduleDrawAPIFill(const PropsLayout& layout, JobFence& outFence, void* const* staging, uint32_t start, uint32_t count, const DrawAPIArgs& args);

// The draw groups of a batch of instances entryStride entries apart.
void BuildDrawGroups(const PropsLayout& layout, const RenderNodeQueue& nodeQueue, const InstanceEntry* entries, uint32_t entryStride,
    uint32_t instances, dynamic_array<DrawGroup>& outGroups);

// Draws a render loop's batch (entryCount >= one instance's entries) on the current device, or
// on the device given. The fills' fences join the queue's dependencies.
void DrawRenderLoopBatch(const PropsLayout& layout, RenderNodeQueue& nodeQueue, const InstanceEntry* entries, uint32_t entryCount, int32_t passArgument,
    DrawSetupCallback setupCallback);
void DrawRenderLoopBatch(GfxDevice& device, const PropsLayout& layout, RenderNodeQueue& nodeQueue, const InstanceEntry* entries, uint32_t entryCount,
    int32_t passArgument, DrawSetupCallback setupCallback);
// A render loop's draw entries as instance entries of the layout: node and sub-mesh, then the
// default lighting vectors and the nodes' lightmap scale-offsets.
void MakeInstanceEntries(const PropsLayout& layout, const RenderNodeQueue& nodeQueue, const BatchDrawEntry* drawEntries, uint32_t count,
    dynamic_array<InstanceEntry>& outEntries);

// Draws the instances of the source sheet's "vorel_ObjectToWorldArray" on the current device.
void DrawAPIInstanced(const PropsLayout& layout, ShaderPropertySheet* sourceSheet, const DrawAPILighting& lighting, const MeshBuffers& buffers,
    const DrawBuffersRange& range);

// Buffers for the shader warm-up's draws; false when the layout is not runtime-sized.
bool PrepareWarmupBuffers(const PropsLayout& layout);

// The entries of one instance of a layout, and where its lighting vectors sit among them.
struct EntryLayout
{
    uint32_t entryStride = 1;
    uint32_t shOffset = 0;
    uint32_t occlusionOffset = 0;
    uint32_t lightmapOffset = 0;
};
EntryLayout GetEntryLayout(const PropsLayout& layout);

// The intermediate renderer kinds that draw instanced meshes take their objects from one
// fixed-block pool each (320-byte blocks), made at start-up before other initialisers.
enum IntermediateRendererPool
{
    kInstancedMeshRendererPool = 0,
    kIndirectMeshRendererPool = 1,
    kIntermediateRendererPoolCount = 2,
};
// Null for an unknown kind or outside start-up and shutdown.
FixedBlockPool* GetIntermediateRendererPool(int32_t kind);
}
