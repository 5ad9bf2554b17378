/*
 * Turns the particle systems of one camera into device jobs that write their vertices, indices and
 * instance data, and holds the bodies of those jobs. ScheduleGeometryJobs gathers every renderer
 * into a ParticleGeometryBatch first, then schedules the particle chunk, the trail chunk and the
 * instance fills. While gathering, each system's byte offsets are fixed in its render data, so
 * requests must keep the order in which they were gathered. Each job holds its own reference to
 * the particle storage and drops it when it has run; the completion functions then free the shared
 * blocks.
 */
#include "Runtime/ParticleSystem/ParticleGeometryJobs.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/GfxDevice/ComputeBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/ParticleSystem/ParticleMeshGeometry.h"
#include "Runtime/ParticleSystem/ParticleQuadGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/ParticleTrailGeometry.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleRenderModules.h"
#include "Runtime/ParticleSystem/modules/Appearance/UVModule.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
// Compares keys by bit pattern. Non-negative floats rank as their values do, while negative ones
// have the sign bit set and rank by magnitude, so -6 counts as greater than -2. SortParticles
// relies on this for distances, which it keeps negative.
uint32_t SortKeyBits(float key)
{
    uint32_t bits;
    std::memcpy(&bits, &key, sizeof(bits));
    return bits;
}

// Applies only the upper 3x3 part, so directions turn without the matrix's translation. It is also
// called with cameraToWorld for the way back.
Vector3f RotateByCamera(const Matrix4x4f& m, const Vector3f& v)
{
    return Vector3f(m.Get(0, 0) * v.x + m.Get(0, 1) * v.y + m.Get(0, 2) * v.z,
        m.Get(1, 0) * v.x + m.Get(1, 1) * v.y + m.Get(1, 2) * v.z,
        m.Get(2, 0) * v.x + m.Get(2, 1) * v.y + m.Get(2, 2) * v.z);
}

// A vector of length 1e-5 or less becomes zero, which avoids dividing by a length near 0.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = std::sqrt(Dot(v, v));
    return length > 1e-5f ? v / length : Vector3f(0.0f, 0.0f, 0.0f);
}

// The view-dependent vectors of the quad modes: plane axes and normal terms.
void PrepareViewVectors(ParticleGeometryJob& job)
{
    ParticleGeometryContext& context = job.context;
    const Matrix4x4f& m = context.worldToCamera;
    // Replaces the world-space velocity with its camera-space form in place, so this function must
    // run just once for each job; a second run would rotate the velocity again.
    context.cameraVelocity = RotateByCamera(m, context.cameraVelocity);
    const uint16_t mode = job.settings.renderMode;
    if (mode == kParticleRenderVerticalBillboard)
    {
        // The right axis is kept level in the world by its zero y. With an identity camera matrix
        // wx is 0 and wz is 1, which gives (1, 0, 0). When both terms are close to 0 no level
        // direction can be derived, and the axis becomes zero.
        const float wx = m.Get(0, 2);
        const float wz = m.Get(2, 2);
        const float length = std::sqrt(wx * wx + wz * wz);
        const Vector3f right = length > 1e-5f ? Vector3f(wz, 0.0f, -wx) / length : Vector3f(0.0f, 0.0f, 0.0f);
        context.planeRight = RotateByCamera(m, right);
        context.planeUp = RotateByCamera(m, Vector3f(0.0f, 1.0f, 0.0f));
    }
    else
    {
        // The ground plane's axes, world -x and +z, taken into camera terms. Every mode other than
        // the vertical billboard gets these, whether or not it uses them.
        context.planeRight = RotateByCamera(m, Vector3f(-1.0f, 0.0f, 0.0f));
        context.planeUp = RotateByCamera(m, Vector3f(0.0f, 0.0f, 1.0f));
    }
    // Maps a normal direction of 0 to 1 onto 0 to 90 degrees. At 0 the cosine is 1 and the normals
    // come wholly from the corner weight; at 1 the sine is 1 and they come from normalBase. Plain
    // billboards scale the corner share by a further 0.7071.
    const float angle = job.normalDirection * 1.5707964f;
    context.normalCornerWeight = std::cos(angle) * (mode == kParticleRenderBillboard ? 0.70710677f : 1.0f);
    Vector3f direction(0.0f, 0.0f, 1.0f);
    if (mode == kParticleRenderVerticalBillboard)
        direction = RotateByCamera(m, NormalizeOrZero(Cross(context.planeRight, context.planeUp)));
    else if (mode == kParticleRenderHorizontalBillboard)
        direction = RotateByCamera(m, NormalizeOrZero(Cross(context.planeUp, context.planeRight)));
    context.normalBase = RotateByCamera(context.cameraToWorld, direction) * std::sin(angle);
}
}

// Fills entries with one index and key per particle and orders them by key bits. The array must
// have room for the particle count rounded up to four, because the tail is padded at the end.
void SortParticles(uint16_t sortMode, const ParticleArrays& particles, const Matrix4x4f& simToCamera, ParticleSortEntry* entries)
{
    const uint32_t count = static_cast<uint32_t>(particles.Count());
    if (count == 0)
        return;
    if (sortMode == kParticleSortByDistance)
    {
        // The key is the depth along the view axis, measured from the camera in simulation space.
        // Normalizing the row removes any scale from the axis. With z = (0, 0, 1) and the camera
        // at z = 10, a particle at z = 4 gets -6. One at z = 12 would get 2 and is capped just
        // below 0, so that every key stays negative and the bit comparison holds.
        const Vector3f z = NormalizeOrZero(Vector3f(simToCamera.Get(2, 0), simToCamera.Get(2, 1), simToCamera.Get(2, 2)));
        Matrix4x4f cameraToSim;
        simToCamera.InvertAffine(&cameraToSim);
        const float cameraDepth = Dot(z, Vector3f(cameraToSim.Get(0, 3), cameraToSim.Get(1, 3), cameraToSim.Get(2, 3)));
        for (uint32_t i = 0; i < count; ++i)
        {
            const Vector3f position(particles.position[0][i], particles.position[1][i], particles.position[2][i]);
            entries[i] = ParticleSortEntry { i, std::min(Dot(z, position) - cameraDepth, -0.000001f) };
        }
    }
    else
    {
        // The key is proportional to the life left: 25 percent aged with an inverse lifetime of
        // 0.5 gives 75 / 0.5 = 150, for 1.5 seconds remaining.
        for (uint32_t i = 0; i < count; ++i)
            entries[i] = ParticleSortEntry { i, (100.0f - particles.agePercent[i]) / particles.invStartLifetime[i] };
    }
    // Only this mode sorts upwards. In the descending branch distance keys of -6 and -2 put -6
    // first, so the farthest particle is drawn first and nearer ones blend over it.
    if (sortMode == kParticleSortByRemainingLifetimeAscending)
        std::sort(entries, entries + count, [](const ParticleSortEntry& a, const ParticleSortEntry& b) { return SortKeyBits(a.key) < SortKeyBits(b.key); });
    else
        std::sort(entries, entries + count, [](const ParticleSortEntry& a, const ParticleSortEntry& b) { return SortKeyBits(a.key) > SortKeyBits(b.key); });
    // The last batch of four reads only real entries.
    for (uint32_t i = count; i % 4 != 0; ++i)
        entries[i] = entries[count - 1];
}

// Quad 1 gets 4, 5, 6, 4, 6, 7. Indices are 16 bits wide, so quad 16383 is the last whose corners
// fit, ending at 65535; the caller must keep quadCount within that.
void WriteQuadIndices(uint16_t* indices, uint32_t quadCount)
{
    static const uint16_t kPattern[6] = { 0, 1, 2, 0, 2, 3 };
    for (uint32_t quad = 0; quad < quadCount; ++quad)
        for (uint32_t corner = 0; corner < 6; ++corner)
            *indices++ = static_cast<uint16_t>(quad * 4 + kPattern[corner]);
}

// The body shared by quad, mesh and instanced jobs: it prepares colours, sheet frames and draw
// order in a temporary block, then runs the generator that fits. It leaves the output unwritten
// when there are no particles, no vertex memory or no temporary block.
void GenerateParticleGeometry(ParticleGeometryJob& job, uint8_t* vertices, uint8_t* indices)
{
    const ParticleArrays& particles = *job.particles;
    const size_t count = particles.Count();
    if (count == 0 || vertices == nullptr)
        return;
    const size_t padded = (count + 3) / 4 * 4;
    const bool animated = IsParticleSheetAnimated(job.modules->uv);
    const bool sorted = job.sortMode != kParticleSortNone;
    // One block for colours, sheet frames and the draw order, each padded to a batch of four.
    const size_t bytes = padded * (4 + (animated ? 4 : 0) + (sorted ? sizeof(ParticleSortEntry) : 0));
    // With 5 particles, animated and sorted, padded is 8 and the block takes 8 * (4 + 4 + 8) = 128
    // bytes: colours at 0, frames at 32, order at 64. Without animation the order moves up to 32,
    // which is why its offset below depends on the flag.
    uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel(bytes, 16, kMemTempJobAlloc, 0, __FILE__, __LINE__));
    if (block == nullptr)
        return;
    uint32_t* colors = reinterpret_cast<uint32_t*>(block);
    float* frames = animated ? reinterpret_cast<float*>(block + padded * 4) : nullptr;
    ParticleSortEntry* order = sorted ? reinterpret_cast<ParticleSortEntry*>(block + padded * (animated ? 8 : 4)) : nullptr;

    if (sorted)
        SortParticles(job.sortMode, particles, job.context.simToCamera, order);
    UpdateRenderModules(*job.modules, particles, colors, frames, job.context.linearColor);
    PrepareViewVectors(job);

    ParticleJobScratch scratch;
    scratch.colors = colors;
    scratch.sheetFrames = frames;
    scratch.drawOrder = order;
    // A section without meshes marks a quad system. Mesh mode with no usable first mesh never gets
    // this far, since GatherGeometryJob returns early for it.
    if (job.meshSection.meshCount == 0)
    {
        uint8_t* cursor = vertices;
        GenerateParticleQuads(cursor, job.context, job.settings, job.sheet, job.sheetEnabled, particles, scratch);
    }
    else
    {
        MeshParticleOutput output;
        output.vertices = vertices;
        output.indices = indices;
        output.vertexCapacity = job.meshSection.vertexTotal;
        output.vertexStride = job.vertexStride;
        output.indexCapacity = job.meshSection.indexTotal;
        output.wideIndices = GetGraphicsCaps().Supports32BitIndices();
        GenerateMeshParticleGeometry(job.meshSection, job.context, particles, scratch, job.settings, job.sheet, *job.modules, output);
    }
    // The scratch pointers all lead into this block, so it can go only after the generator has
    // returned.
    FreeWithLabel(block, kMemTempJobAlloc);
}

// Leaves meshCount as it is, so a second call on the same section would release the references
// twice. ReleaseGeometryJob sets the count to 0 afterwards for that reason.
void ReleaseMeshSectionRefs(ParticleMeshSection& section)
{
    for (int32_t mesh = 0; mesh < section.meshCount && mesh < 4; ++mesh)
        ReleaseMeshRenderingDataRefs(section.meshes[mesh].rendering);
}

// Splits a quad system into draws that reuse one block of indices. Each range starts at the same
// index byte, and only baseVertex moves on: for a count of one full block plus 10, the second
// range draws 10 quads starting 4 vertices per quad of the first block later. The caller must give
// room for the particle count divided by the block size, rounded up.
int32_t BuildQuadDrawRanges(const ParticleRenderData& data, DrawBuffersRange* ranges)
{
    if (data.particleCount == 0 || data.vertexStride == 0)
        return 0;
    int32_t written = 0;
    // The offset was rounded up to a multiple of the stride when it was gathered, so the division
    // leaves no remainder.
    uint32_t firstVertex = data.vertexOffset / data.vertexStride;
    for (uint32_t done = 0; done < data.particleCount; done += kParticleQuadsPerIndexBlock)
    {
        const uint32_t run = std::min<uint32_t>(kParticleQuadsPerIndexBlock, data.particleCount - done);
        DrawBuffersRange& range = ranges[written++];
        range = DrawBuffersRange();
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = static_cast<int32_t>(data.indexOffset);
        range.indexCount = static_cast<int32_t>(run * 6);
        range.baseVertex = static_cast<int32_t>(firstVertex);
        range.vertexCount = static_cast<int32_t>(run * 4);
        firstVertex += run * 4;
    }
    return written;
}

// Scheduling

namespace
{
// The block a call hands to the device: this header, the requests, then the job records. The
// jobs may run later on the render thread, so the block belongs to them and their completion
// frees it.
struct ParticleJobHeader
{
    uint32_t count;
    ParticleGeometryJob* jobs;
};

struct TrailJobHeader
{
    uint32_t count;
    TrailJobRecord* jobs;
};

// Makes one allocation for header, requests and jobs, each part starting on a 16-byte boundary.
// The header ends exactly where the requests begin, which lets HeaderOf find it from the request
// pointer alone, the only pointer the device hands back to a job. The requests are constructed
// here; the job records are raw memory that the gathering code constructs one at a time. On
// failure it returns null and leaves header and jobs unset.
template<class Header, class Job>
DynamicVBOGeometryJobRecord* AllocateJobBlock(uint32_t count, Header*& header, Job*& jobs)
{
    const size_t headerBytes = (sizeof(Header) + 15) / 16 * 16;
    const size_t recordBytes = (size_t(count) * sizeof(DynamicVBOGeometryJobRecord) + 15) / 16 * 16;
    uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel(headerBytes + recordBytes + size_t(count) * sizeof(Job), 16, kMemTempJobAlloc, 0, __FILE__, __LINE__));
    if (block == nullptr)
        return nullptr;
    auto* records = reinterpret_cast<DynamicVBOGeometryJobRecord*>(block + headerBytes);
    for (uint32_t i = 0; i < count; ++i)
        new (&records[i]) DynamicVBOGeometryJobRecord();
    jobs = reinterpret_cast<Job*>(block + headerBytes + recordBytes);
    header = new (block + headerBytes - sizeof(Header)) Header { 0, jobs };
    return records;
}

template<class Header>
Header& HeaderOf(void* records)
{
    return *reinterpret_cast<Header*>(static_cast<uint8_t*>(records) - sizeof(Header));
}

template<class Header>
void FreeJobBlock(void* records)
{
    // Must repeat the rounding of AllocateJobBlock to arrive at the start of the allocation. No
    // job destructors run here.
    const size_t headerBytes = (sizeof(Header) + 15) / 16 * 16;
    FreeWithLabel(static_cast<uint8_t*>(records) - headerBytes, kMemTempJobAlloc);
}

// Skips a job without particles, such as the one that writes the shared quad indices and never
// acquires storage.
void ReleaseJobStorage(ParticleArrays*& particles, ParticleSystemModules*& modules, MemLabelId label)
{
    if (particles != nullptr)
        ReleaseSharedParticleBlocks(particles, modules, label);
}

// A job's clean-up: its meshes' references and its share of the particle storage.
void ReleaseGeometryJob(ParticleGeometryJob& job)
{
    ReleaseMeshSectionRefs(job.meshSection);
    job.meshSection.meshCount = 0;
    ReleaseJobStorage(job.particles, job.modules, job.label);
}

// A record with index memory but no vertex memory is the shared quad index request, and its six
// indices per quad give the quad count. Otherwise the job generates its own system. The release at
// the end runs on every path, so references are dropped even when the device supplied no memory.
void RunParticleGeometryJob(void* data, uint32_t index)
{
    ParticleJobHeader& header = HeaderOf<ParticleJobHeader>(data);
    const DynamicVBOGeometryJobRecord& record = static_cast<DynamicVBOGeometryJobRecord*>(data)[index];
    ParticleGeometryJob& job = header.jobs[index];
    if (record.vertexData == nullptr && record.indexData != nullptr)
        WriteQuadIndices(static_cast<uint16_t*>(record.indexData), record.indexCount / 6);
    else if (record.vertexData != nullptr && job.particles != nullptr)
        GenerateParticleGeometry(job, static_cast<uint8_t*>(record.vertexData), static_cast<uint8_t*>(record.indexData));
    ReleaseGeometryJob(job);
}

// An instanced system's record lies on its own behind the output record the device fills with
// the job's staging memory; the job owns the block and frees it when done.
const size_t kInstancedHeaderBytes = (sizeof(BufferFillJobOutput) + 15) / 16 * 16;

ParticleGeometryJob* AllocateInstancedJob()
{
    uint8_t* block = static_cast<uint8_t*>(AllocateWithLabel(kInstancedHeaderBytes + sizeof(ParticleGeometryJob), 16, kMemTempJobAlloc, 0, __FILE__, __LINE__));
    if (block == nullptr)
        return nullptr;
    new (block) BufferFillJobOutput();
    return new (block + kInstancedHeaderBytes) ParticleGeometryJob();
}

BufferFillJobOutput* InstancedJobOutput(ParticleGeometryJob* job)
{
    return reinterpret_cast<BufferFillJobOutput*>(reinterpret_cast<uint8_t*>(job) - kInstancedHeaderBytes);
}

// Used both by the finished job and by gathering when no job handle is available.
// InstancedJobOutput only steps back by the header size, so it may be called after the destructor;
// the result is the start of the allocation.
void FreeInstancedJob(ParticleGeometryJob* job)
{
    ReleaseGeometryJob(*job);
    job->~ParticleGeometryJob();
    FreeWithLabel(InstancedJobOutput(job), kMemTempJobAlloc);
}

void RunInstanceDataJob(void* data)
{
    auto* output = static_cast<BufferFillJobOutput*>(data);
    auto* job = reinterpret_cast<ParticleGeometryJob*>(static_cast<uint8_t*>(data) + kInstancedHeaderBytes);
    // Without staging memory (no GPU buffer, or too little) there is nothing to write into.
    const uint64_t needed = job->particles != nullptr ? uint64_t(job->particles->Count()) * job->meshSection.instanceStride : 0;
    // The staging size must cover the particle count times the stride: 100 particles of 80 bytes
    // need 8000. The product is formed in 64 bits, so a request that was capped at 32 bits fails
    // the test rather than being overrun. The job is freed either way.
    if (output->data != nullptr && needed > 0 && output->size >= needed)
        GenerateParticleGeometry(*job, static_cast<uint8_t*>(output->data), nullptr);
    FreeInstancedJob(job);
}

// One instanced system's pending fill. It carries the job from gathering to ScheduleInstanceFills,
// after which the job frees itself when it runs.
struct InstancedEntry
{
    uint32_t asyncJobIndex;
    ParticleGeometryJob* job;
    ComputeBuffer* buffer;
    uint32_t bytes;
};

// Destroys just the jobs that were counted, since the remaining slots hold no constructed record.
// ScheduleParticleChunk also calls it directly for a block that was never scheduled.
void FinishParticleGeometryJobs(void* data)
{
    ParticleJobHeader& header = HeaderOf<ParticleJobHeader>(data);
    for (uint32_t i = 0; i < header.count; ++i)
        header.jobs[i].~ParticleGeometryJob();
    FreeJobBlock<ParticleJobHeader>(data);
}

void RunTrailJob(void* data, uint32_t index)
{
    TrailJobRecord& job = HeaderOf<TrailJobHeader>(data).jobs[index];
    const DynamicVBOGeometryJobRecord& record = static_cast<DynamicVBOGeometryJobRecord*>(data)[index];
    if (record.vertexData != nullptr)
        ParticleSystemRenderer::GenerateTrails(job, static_cast<uint8_t*>(record.vertexData), record.vertexCount);
    // Runs even without vertex memory, so the reference taken in GatherTrailJob is given back in
    // either case. FinishTrailJobs then has only the block to free.
    ReleaseJobStorage(job.particles, job.modules, job.label);
}

void FinishTrailJobs(void* data)
{
    FreeJobBlock<TrailJobHeader>(data);
}

ParticleSystem* OwnParticleSystem(GameObject& gameObject)
{
    return static_cast<ParticleSystem*>(gameObject.QueryComponentByType(&ParticleSystem::s_TypeRecord));
}

// Rounds 100 up to 108 for a multiple of 36. A multiple of 0 or 1 returns the value unchanged, so
// a zero stride causes no division.
uint32_t RoundUpTo(uint32_t value, uint32_t multiple)
{
    return multiple > 1 ? (value + multiple - 1) / multiple * multiple : value;
}

// Hands the requests to the device, which owns them from here on (a threaded device runs the
// jobs later), and the CPU fence after them to the particle manager; returns the chunk.
DynamicVBOChunkHandle ScheduleChunkJobs(GfxDevice& device, JobForEachFunction job, JobCompletionFunction completion, GfxBufferFillCompletion fenceCallback,
    DynamicVBOGeometryJobRecord* requests, uint32_t count, int32_t primitive, void (*setCpuFence)(uint32_t))
{
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(job, completion, fenceCallback, requests, int32_t(count), primitive, &chunk);
    setCpuFence(device.InsertCPUFence());
    return chunk;
}

uint32_t TrailVertexCount(const ParticleSystemModules& modules, const ParticleArrays& particles, uint32_t count)
{
    const TrailModule& trail = modules.trail;
    if (trail.mode == 1)
    {
        // Ribbons need one point per particle and one more per ribbon, with two vertices a point.
        // 10 particles in 3 ribbons make 13 points and 26 vertices, or 52 with split sub-emitter
        // ribbons. A ribbon count below 1 is taken as 1, and there can be no more ribbons than
        // particles.
        const uint32_t ribbon = count + std::min<uint32_t>(count, static_cast<uint32_t>(std::max(trail.ribbonCount, 1)));
        return trail.splitSubEmitterRibbons ? 4 * ribbon : 2 * ribbon;
    }
    return static_cast<uint32_t>(std::min<uint64_t>(particles.trailVertexCount, 0xFFFFFFFFu));
}
}

// Copies what the job needs from the renderer, the system and the camera, so that the generators
// work from the copies. It must run before PrepareMeshParticles, whose instanced path reads the
// sheet flags set here.
void ParticleSystemRenderer::FillGeometryContext(ParticleSystemRenderer& renderer, ParticleSystem& system, const ParticleCameraView& view, ParticleGeometryJob& job)
{
    ParticleSystemModules& modules = system.GetModules();
    const ParticleSystemState& state = system.GetState();
    // Set on the system's live particle arrays, before the job acquires its shared reference to
    // them.
    if (renderer.m_RenderMode == kParticleRenderMesh)
        system.GetParticles().usesRotationAxis = true;

    ParticleRendererSettings& settings = job.settings;
    settings.renderMode = renderer.m_RenderMode;
    // A shape that aligns particles to their direction overrides the renderer's own alignment with
    // the local one.
    settings.renderAlignment = modules.shape.enabled && modules.shape.alignToDirection ? int32_t(kParticleSpaceLocal) : renderer.m_RenderAlignment;
    settings.pivot = renderer.m_Pivot;
    settings.cameraVelocityScale = renderer.m_CameraVelocityScale;
    settings.velocityScale = renderer.m_VelocityScale;
    settings.lengthScale = renderer.m_LengthScale;
    settings.useCustomVertexStreams = renderer.m_UseCustomVertexStreams;
    std::memcpy(settings.streams, renderer.m_Layout.streams, sizeof(settings.streams));
    settings.streamStride = renderer.m_UseCustomVertexStreams ? renderer.m_Layout.extraBytes : 0;
    settings.uvSetCount = renderer.m_Layout.uvSetCount;
    const MinMaxAABB& bounds = renderer.m_MeshBounds;
    // Bounds whose minimum exceeds the maximum on some axis are empty; the settings then keep
    // their zero-sized default box.
    if (bounds.m_Min.x <= bounds.m_Max.x && bounds.m_Min.y <= bounds.m_Max.y && bounds.m_Min.z <= bounds.m_Max.z)
    {
        settings.meshBoundsMin = bounds.m_Min;
        settings.meshBoundsMax = bounds.m_Max;
    }
    job.sortMode = renderer.m_SortMode;
    job.normalDirection = renderer.m_NormalDirection;
    job.vertexStride = renderer.m_Layout.stride;

    ParticleGeometryContext& context = job.context;
    // Particles simulated in world space are stored in world positions already, so no transform
    // applies. Every other space goes through the emitter matrix.
    if (system.GetMainSettings().moveWithTransform == kSimulationSpaceWorld)
        context.simToWorld.SetIdentity();
    else
        context.simToWorld = state.m_EmitterMatrix;
    if (settings.renderAlignment == kParticleSpaceLocal)
        QuaternionToMatrix4x4(state.m_EmitterRotation, &context.localAxes);
    else
        context.localAxes.SetIdentity();
    context.worldToCamera = view.worldToCamera;
    view.worldToCamera.InvertAffine(&context.cameraToWorld);
    MultiplyMatrices4x4(context.worldToCamera, context.simToWorld, &context.simToCamera);
    for (int column = 0; column < 4; ++column)
        context.depthPlane[column] = context.simToCamera.Get(2, column);

    // An orthographic view has the same size limit at all depths, so only the offsets are set. In
    // perspective the limit grows with distance: a far width of 20 at a far plane of 10 and a
    // minimum size of 0.5 give a slope of -1. Depth in front of the camera is negative, so at
    // depth -5 the limit is 5, half of the view's width of 10 there.
    context.minSizeSlope = context.maxSizeSlope = context.minSizeOffset = context.maxSizeOffset = 0.0f;
    float minimum;
    float maximum;
    if (view.orthographic)
    {
        minimum = context.minSizeOffset = view.sizeTermA * renderer.m_MinParticleSize;
        maximum = context.maxSizeOffset = view.sizeTermA * renderer.m_MaxParticleSize;
    }
    else
    {
        minimum = context.minSizeSlope = renderer.m_MinParticleSize * -view.sizeTermA / view.sizeTermB;
        maximum = context.maxSizeSlope = renderer.m_MaxParticleSize * -view.sizeTermA / view.sizeTermB;
    }
    // A degenerate camera leaves no lower bound and no upper clamp: the generators clamp to
    // offset + slope x depth only where that is not negative.
    if (!std::isfinite(minimum))
        context.minSizeSlope = context.minSizeOffset = 0.0f;
    if (!std::isfinite(maximum))
    {
        context.maxSizeSlope = 0.0f;
        context.maxSizeOffset = -1.0f;
    }

    // Still in world terms here; PrepareViewVectors turns it into camera terms when the job runs.
    context.cameraVelocity = view.velocity;
    context.systemScale = state.m_EmitterScale;
    context.linearColor = renderer.m_ApplyActiveColorSpace && GetActiveColorSpace() == 1;
    PrepareParticleSheet(modules.uv, renderer, context, job.sheet);
    job.sheetEnabled = modules.uv.enabled;
}

// Fills the section with the renderer's meshes and works out how many vertices and indices the job
// will write. It returns false only when the output needs 32-bit indices and the platform lacks
// them. For an instanced job, section has to be that job's own meshSection, since the instanced
// path continues with the job's copy.
bool ParticleSystemRenderer::PrepareMeshParticles(ParticleSystemRenderer& renderer, ParticleMeshSection& section, ParticleSystem& system, ParticleGeometryJob* instancedJob)
{
    const uint32_t count = static_cast<uint32_t>(system.GetParticleCount());
    const bool wide = GetGraphicsCaps().Supports32BitIndices();
    section = ParticleMeshSection();
    int32_t meshes = 0;
    // Stops at the first missing or empty mesh, so meshes in later slots are ignored even if they
    // are usable.
    while (meshes < kMeshSlotCount && renderer.m_CachedMeshes[meshes] != nullptr && renderer.m_CachedMeshes[meshes]->GetVertexCount() > 0)
        ++meshes;
    section.meshCount = meshes;
    // The mesh references held by these records must be released later through
    // ReleaseMeshSectionRefs, whether or not the job ever runs.
    for (int32_t slot = 0; slot < meshes; ++slot)
        FillMeshRenderingData(section.meshes[slot].rendering, *renderer.m_CachedMeshes[slot], renderer.m_CachedMeshes[slot]->GetInstanceID());
    if (instancedJob != nullptr)
    {
        section.instanced = true;
        PrepareInstancedMeshParticles(renderer, *instancedJob, system);
        return true;
    }
    for (int32_t slot = 0; slot < meshes; ++slot)
    {
        const Mesh& mesh = *renderer.m_CachedMeshes[slot];
        ParticleMeshSection::MeshRecord& record = section.meshes[slot];
        const dynamic_array<uint32_t>& strip = renderer.m_StripTriangles[slot];
        // When a triangle list converted from strips exists, it stands in for the mesh's own index
        // buffer and is always read as 32-bit.
        if (!strip.empty())
        {
            record.sourceIndexFormat = 1;
            record.sourceIndexCount = static_cast<uint32_t>(strip.size());
            record.sourceIndices = strip.data();
        }
        else
        {
            record.sourceIndexFormat = static_cast<int32_t>(mesh.GetIndexFormat());
            record.sourceIndexCount = static_cast<uint32_t>(mesh.GetIndexBuffer().size() / (record.sourceIndexFormat == 1 ? 4 : 2));
            record.sourceIndices = mesh.GetIndexBuffer().data();
        }
        record.vertexCount = mesh.GetVertexCount();
        // One mesh is enough to widen the output for the whole section. The size test assumes that
        // every particle picks this mesh: 500 vertices and 200 particles give 100000, above 65535.
        // It widens only where the platform supports that, while a 32-bit source or a converted
        // strip widens regardless.
        if (section.outputIndexFormat == 0
            && (record.sourceIndexFormat == 1 || (wide && uint64_t(record.vertexCount) * count > 65535) || !strip.empty()))
            section.outputIndexFormat = 1;
    }
    // Without meshes there is nothing for ChooseParticleMesh to pick, so the loop below must not
    // run.
    if (meshes == 0)
        return true;
    // Each particle's own mesh, as the generators pick it; whole triangles only.
    const ParticleArrays& particles = system.GetParticles();
    const uint64_t limit = wide ? 4294967295u : 65535u;
    uint64_t vertexTotal = 0;
    uint64_t indexTotal = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const ParticleMeshSection::MeshRecord& mesh = section.meshes[ChooseParticleMesh(section, particles, i)];
        // Stops before the total reaches the limit. With 16-bit indices and a 24-vertex mesh, 2730
        // particles make 65520 vertices; one more would make 65544, so the rest are left out.
        if (vertexTotal + mesh.vertexCount >= limit)
        {
            // Counts on through the remaining particles only to give the warning the full number
            // of vertices.
            uint64_t wanted = vertexTotal;
            for (uint32_t rest = i; rest < count; ++rest)
                wanted += section.meshes[ChooseParticleMesh(section, particles, rest)].vertexCount;
            LogFormatted(kLogModeScriptingWarning, renderer.GetInstanceID(), __LINE__,
                "Mesh particle system has too many vertices - some particles will be ignored (%zu exceeds limit of %d)",
                size_t(std::max<uint64_t>(wanted, limit + 1)), int(limit));
            break;
        }
        vertexTotal += mesh.vertexCount;
        indexTotal += mesh.sourceIndices != nullptr ? MeshParticleIndexCount(mesh.sourceIndexCount) : 0;
    }
    section.vertexTotal = static_cast<uint32_t>(vertexTotal);
    section.indexTotal = static_cast<uint32_t>(std::min<uint64_t>(indexTotal, 0xFFFFFFFFu));
    return !(section.outputIndexFormat == 1 && !wide);
}

// Counts the instances of each mesh, makes sure the instance buffer fits and sets the sheet values
// for the instanced draw. It expects the section's meshes and the context's sheet flags to be
// filled in, and a first cached mesh, which GatherGeometryJob has checked.
void ParticleSystemRenderer::PrepareInstancedMeshParticles(ParticleSystemRenderer& renderer, ParticleGeometryJob& job, ParticleSystem& system)
{
    ParticleMeshSection& section = job.meshSection;
    const uint32_t count = static_cast<uint32_t>(system.GetParticleCount());
    // Each mesh's share, as the generators pick the meshes.
    for (int32_t slot = 0; slot < section.meshCount; ++slot)
        section.meshes[slot].instanceCount = 0;
    const ParticleArrays& particles = system.GetParticles();
    // Must pick by the same rule as the generators, or the instance counts would not match the
    // data they write.
    for (uint32_t i = 0; i < count && section.meshCount > 0; ++i)
        ++section.meshes[ChooseParticleMesh(section, particles, i)].instanceCount;

    uint32_t instanceStride = 0;
    uint32_t streamBytes = 0;
    renderer.ComputeInstanceStride(instanceStride, streamBytes);
    ComputeBuffer*& buffer = renderer.m_InstanceBuffer;
    // A buffer with spare room is kept: one made for 500 instances also serves 300, while 600
    // instances or another stride replace it.
    if (buffer == nullptr || buffer->GetCount() < count || buffer->GetStride() != instanceStride)
    {
        renderer.ReleaseInstanceBuffer();
        buffer = NewObjectWithLabel<ComputeBuffer>(kMemParticles, uint64_t(count), uint64_t(instanceStride), 0u);
    }
    section.instanceStride = buffer != nullptr ? static_cast<uint32_t>(buffer->GetStride()) : instanceStride;
    job.settings.streamStride = streamBytes;
    const Mesh& first = *renderer.m_CachedMeshes[0];
    // The first mesh alone decides this for the whole section.
    section.useMeshColors = (GetChannelMask(first.GetSharedData().vertexData.channels) & (1u << kVertexChannelColor)) != 0;

    const UVModule& uv = system.GetModules().uv;
    const uint32_t sheetFlags = job.context.sheetFlags;
    if (uv.enabled && (sheetFlags & kParticleSheetOn) != 0)
    {
        // Both counts are at least 1, so the divisions below are defined. A 4 by 2 sheet that
        // feeds the first coordinate set gives (1, 4, 0.25, 0.5).
        const uint32_t tilesX = std::max(sheetFlags & kParticleSheetTilesXMask, 1u);
        const uint32_t tilesY = std::max((sheetFlags >> kParticleSheetTilesYShift) & kParticleSheetTilesXMask, 1u);
        const bool shifted = (sheetFlags & kParticleSheetFeedsUV) != 0 && renderer.m_Layout.uvSetCount > 0;
        section.uvShift[0] = shifted ? 1.0f : 0.0f;
        section.uvShift[1] = float(tilesX);
        section.uvShift[2] = 1.0f / float(tilesX);
        section.uvShift[3] = 1.0f / float(tilesY);
    }
    else
    {
        // The neutral values: no shift, and a sheet of a single tile.
        const float none[4] = { 0.0f, 1.0f, 1.0f, 1.0f };
        std::memcpy(section.uvShift, none, sizeof(none));
    }
}

// What one camera's scheduling gathers before it hands the device its jobs: the particle block
// (a job per drawn system, then the shared quad indices), the trail block, the instanced fills,
// the render data that learns where its part lies, and the bytes each chunk has taken so far.
struct ParticleGeometryBatch
{
    ParticleJobHeader* header = nullptr;
    ParticleGeometryJob* jobs = nullptr;
    DynamicVBOGeometryJobRecord* requests = nullptr;
    TrailJobHeader* trailHeader = nullptr;
    TrailJobRecord* trailJobs = nullptr;
    DynamicVBOGeometryJobRecord* trailRequests = nullptr;
    // Points at the render data of the renderers, which learn their chunk only after scheduling,
    // so the renderers must outlive the batch.
    dynamic_array<ParticleRenderData*> drawn { kMemTempAlloc };
    dynamic_array<ParticleRenderData*> trailsDrawn { kMemTempAlloc };
    dynamic_array<InstancedEntry> instancedEntries { kMemTempAlloc };
    // The running ends of the particle and trail chunks. Each new system rounds them up to its own
    // stride or index size to find its offset.
    uint32_t vertexBytes = 0;
    uint32_t indexBytes = 0;
    uint32_t trailBytes = 0;
    // The most quads in a single system, which sets the length of the index run that all quad
    // systems share.
    uint32_t largestQuads = 0;
};

namespace
{
// Both blocks for `count` renderers, or neither.
bool AllocateGeometryBatch(ParticleGeometryBatch& batch, uint32_t count)
{
    // The extra slot is for the shared quad index request, which is added after every renderer has
    // had its turn.
    batch.requests = AllocateJobBlock(count + 1, batch.header, batch.jobs);
    batch.trailRequests = AllocateJobBlock(count, batch.trailHeader, batch.trailJobs);
    if (batch.requests != nullptr && batch.trailRequests != nullptr)
        return true;
    if (batch.requests != nullptr)
        FreeJobBlock<ParticleJobHeader>(batch.requests);
    if (batch.trailRequests != nullptr)
        FreeJobBlock<TrailJobHeader>(batch.trailRequests);
    return false;
}

// The trail job of a system whose trail module is on, when its trails have vertices.
void GatherTrailJob(ParticleGeometryBatch& batch, ParticleSystem& system, const ParticleGeometryJob& job, ParticleRenderData& data, uint32_t particleCount, bool meshMode)
{
    const TrailModule& trail = system.GetModules().trail;
    const uint32_t t = TrailVertexCount(system.GetModules(), system.GetParticles(), particleCount);
    if (t == 0)
        return;
    const uint32_t stride = trail.generateLightingData ? kParticleLitTrailVertexSize : kParticleTrailVertexSize;
    data.trailVertexOffset = RoundUpTo(batch.trailBytes, stride);
    // The request and the job must use the same slot, because the job finds its record by index.
    // The count therefore moves on only at the construction below.
    DynamicVBOGeometryJobRecord& request = batch.trailRequests[batch.trailHeader->count];
    request.vertexCount = t;
    request.vertexStride = stride;
    request.indexStride = 2;
    TrailJobRecord& trailJob = *new (&batch.trailJobs[batch.trailHeader->count++]) TrailJobRecord();
    trailJob.label = job.label;
    trailJob.vertexStride = stride;
    // Recorded points of world-space trails on a locally simulated system are in world space
    // already; only the particles' current positions need taking there.
    const bool worldPoints = trail.mode == 0 && trail.worldSpace && system.GetMainSettings().moveWithTransform != kSimulationSpaceWorld;
    trailJob.pointMatrix = worldPoints ? job.context.worldToCamera : job.context.simToCamera;
    trailJob.cameraToWorld = job.context.cameraToWorld;
    trailJob.localToWorld = system.GetState().m_EmitterMatrix;
    trailJob.systemScale = job.context.systemScale;
    trailJob.meshMode = meshMode;
    trailJob.convertToWorld = worldPoints;
    // Takes a reference for the trail job apart from the particle job's, as the two may finish at
    // different times.
    system.AcquireSharedBlocks(trailJob.particles, trailJob.modules);
    batch.trailsDrawn.push_back(&data);
    data.trailVertexCount = t;
    data.trailLightingData = trail.generateLightingData;
    batch.trailBytes = data.trailVertexOffset + t * stride;
}

// An instanced system's fill of its instance buffer; without a job handle left this frame the
// system is not drawn rather than drawn stale.
void GatherInstancedJob(ParticleGeometryBatch& batch, ParticleSystem& system, ParticleGeometryJob* instancedJob, ParticleRenderData& data,
    ComputeBuffer* instanceBuffer, GfxDevice& device, uint32_t particleCount)
{
    data.meshSection = instancedJob->meshSection;
    data.asyncJobIndex = device.AllocateGeometryJobHandle();
    // A handle of 0 means none was available. The storage has not been acquired yet, so freeing
    // the job gives back just its mesh references and its block.
    if (data.asyncJobIndex == 0)
    {
        data.meshSection.instanced = false;
        data.meshSection.indexTotal = 0;
        FreeInstancedJob(instancedJob);
        return;
    }
    data.instanceBuffer = instanceBuffer;
    system.AcquireSharedBlocks(instancedJob->particles, instancedJob->modules);
    const uint64_t bytes = uint64_t(particleCount) * instancedJob->meshSection.instanceStride;
    batch.instancedEntries.push_back(InstancedEntry { data.asyncJobIndex, instancedJob, data.instanceBuffer, static_cast<uint32_t>(std::min<uint64_t>(bytes, 0xFFFFFFFFu)) });
}

// The particle chunk's request of a mesh-mode system, its vertices and indices after the ones
// before it.
void GatherMeshRequest(ParticleGeometryBatch& batch, const ParticleGeometryJob& job, ParticleRenderData& data)
{
    const uint32_t stride = data.vertexStride;
    const uint32_t indexSize = job.meshSection.outputIndexFormat == 1 ? 4 : 2;
    // Offsets are counted from the start of the chunk: with 100 bytes taken and a stride of 36 the
    // vertices start at 108. Indices are rounded to their own size, so 4-byte ones after 6 bytes
    // start at 8.
    data.vertexOffset = RoundUpTo(batch.vertexBytes, stride);
    data.indexOffset = RoundUpTo(batch.indexBytes, indexSize);
    DynamicVBOGeometryJobRecord& request = batch.requests[batch.header->count];
    request.vertexCount = job.meshSection.vertexTotal;
    request.indexCount = job.meshSection.indexTotal;
    request.vertexStride = stride;
    request.indexStride = indexSize;
    data.meshSection = job.meshSection;
    batch.vertexBytes = data.vertexOffset + stride * job.meshSection.vertexTotal;
    batch.indexBytes = data.indexOffset + indexSize * job.meshSection.indexTotal;
}

// The particle chunk's request of a quad-mode system: four vertices a particle, whole groups of
// four, on the shared quad indices.
void GatherQuadRequest(ParticleGeometryBatch& batch, ParticleRenderData& data, uint32_t particleCount)
{
    const uint32_t stride = data.vertexStride;
    // The generators write in batches of four, so 5 particles need room for 8 quads, or 32
    // vertices. The draw still uses the true particle count.
    const uint32_t quads = RoundUpTo(particleCount, 4);
    data.vertexOffset = RoundUpTo(batch.vertexBytes, stride);
    // Only provisional: ScheduleParticleChunk sets the real offset once it knows where the shared
    // indices begin.
    data.indexOffset = 0;
    DynamicVBOGeometryJobRecord& request = batch.requests[batch.header->count];
    request.vertexCount = 4 * quads;
    request.vertexStride = stride;
    request.indexStride = 2;
    batch.largestQuads = std::max(batch.largestQuads, quads);
    batch.vertexBytes = data.vertexOffset + stride * 4 * quads;
}

// The particle chunk, with the shared quad indices after the systems' own indices; an empty
// block is freed instead.
void ScheduleParticleChunk(ParticleGeometryBatch& batch, GfxDevice& device)
{
    if (batch.largestQuads > 0)
    {
        DynamicVBOGeometryJobRecord& request = batch.requests[batch.header->count];
        // The run is capped at one index block. Larger systems draw the same indices several times
        // with a higher base vertex, as BuildQuadDrawRanges lays out.
        request.indexCount = 6 * std::min<uint32_t>(batch.largestQuads, kParticleQuadsPerIndexBlock);
        request.vertexStride = 1;
        request.indexStride = 2;
        // The index job needs a constructed record, though it has no particles, because
        // RunParticleGeometryJob releases it and the completion destroys it like the others. Being
        // the last request, its indices follow those of all mesh systems.
        new (&batch.jobs[batch.header->count++]) ParticleGeometryJob();
        const uint32_t sharedIndices = RoundUpTo(batch.indexBytes, 2);
        for (ParticleRenderData* data : batch.drawn)
            if (data->meshSection.meshCount == 0)
                data->indexOffset = sharedIndices;
    }
    if (batch.header->count == 0)
    {
        FinishParticleGeometryJobs(batch.requests);
        return;
    }
    // Read before the block is handed over, since the completion may free the requests at any time
    // after that.
    const uint32_t chunkIndexSize = batch.requests[0].indexStride;
    const DynamicVBOChunkHandle chunk = ScheduleChunkJobs(device, RunParticleGeometryJob, FinishParticleGeometryJobs, ParticleSystem::StoreRendererFenceA,
        batch.requests, batch.header->count, kPrimitiveTriangles, ParticleSystem::SetRendererCpuFenceA);
    for (ParticleRenderData* data : batch.drawn)
    {
        data->particleChunk = chunk;
        data->particleChunkIndexSize = chunkIndexSize;
    }
}

// The trail chunk; an empty block is freed instead.
void ScheduleTrailChunk(ParticleGeometryBatch& batch, GfxDevice& device)
{
    if (batch.trailHeader->count == 0)
    {
        FinishTrailJobs(batch.trailRequests);
        return;
    }
    const DynamicVBOChunkHandle chunk = ScheduleChunkJobs(device, RunTrailJob, FinishTrailJobs, ParticleSystem::StoreRendererFenceB,
        batch.trailRequests, batch.trailHeader->count, kPrimitiveTriangleStrip, ParticleSystem::SetRendererCpuFenceB);
    for (ParticleRenderData* data : batch.trailsDrawn)
        data->trailChunk = chunk;
}

// The instanced systems' buffer fills. The device hands each job staging memory of the entry's
// size and copies it into the instance buffer when the job's handle is ended, before the
// instanced draw.
void ScheduleInstanceFills(const ParticleGeometryBatch& batch, GfxDevice& device)
{
    if (batch.instancedEntries.empty())
        return;
    dynamic_array<BufferFillJobInstruction> instructions(kMemTempAlloc);
    instructions.resize_initialized(batch.instancedEntries.size());
    for (size_t i = 0; i < batch.instancedEntries.size(); ++i)
    {
        const InstancedEntry& entry = batch.instancedEntries[i];
        instructions[i].handle = entry.asyncJobIndex;
        instructions[i].output = InstancedJobOutput(entry.job);
        // An entry without a buffer is scheduled all the same, because its job is what frees its
        // block and references.
        instructions[i].target = entry.buffer != nullptr ? entry.buffer->GetBuffer() : nullptr;
        instructions[i].size = entry.bytes;
    }
    device.ScheduleBufferFillJobs(RunInstanceDataJob, ParticleSystem::AppendRendererFence, instructions.data(), int32_t(instructions.size()));
    ParticleSystem::SetRendererCpuFenceC(device.InsertCPUFence());
}
}

// Gathers one renderer's work into the batch: its trail job, then an instanced fill or a request
// in the particle chunk. A path that leaves early must undo what the job already holds, since only
// a counted or scheduled job is cleaned up later.
void ParticleSystemRenderer::GatherGeometryJob(ParticleGeometryBatch& batch, ParticleSystemRenderer& renderer, const ParticleCameraView& view, GfxDevice& device)
{
    ParticleRenderData& data = renderer.m_RenderData;
    GameObject* owner = renderer.GetGameObjectPtr();
    ParticleSystem* system = owner != nullptr ? OwnParticleSystem(*owner) : nullptr;
    // Synced before the particle count and arrays are read below.
    if (system != nullptr)
        system->SyncJobs(false);
    const uint32_t n = system != nullptr ? static_cast<uint32_t>(system->GetParticleCount()) : 0;
    // Reset before any return, so a renderer that drops out does not go on drawing the counts and
    // buffer of an earlier frame.
    data.particleCount = n;
    data.trailVertexCount = 0;
    data.meshSection.meshCount = 0;
    data.instanceBuffer = nullptr;
    if (n > 0 || renderer.m_LayoutHash == 0)
        renderer.BuildVertexLayout(false);
    data.vertexFormat = renderer.m_VertexFormat;
    data.vertexStride = renderer.m_Layout.stride;
    if (system == nullptr)
        return;
    const TrailModule& trail = system->GetModules().trail;
    renderer.m_TrailKey = trail.enabled && trail.generateLightingData ? -1 : 0;
    const bool meshMode = renderer.m_RenderMode == kParticleRenderMesh;
    if (meshMode && (renderer.m_CachedMeshes[0] == nullptr || renderer.m_CachedMeshes[0]->GetVertexCount() == 0))
    {
        data.meshSection.indexTotal = 0;
        data.meshSection.instanced = false;
        return;
    }
    if (n == 0)
        return;

    // Instanced meshes fill the renderer's instance buffer through a job of their own.
    const bool instanced = meshMode && renderer.CanUseGPUInstancing();
    ParticleGeometryJob* instancedJob = instanced ? AllocateInstancedJob() : nullptr;
    if (instanced && instancedJob == nullptr)
        return;
    // The record is built in the next free slot, but the count is raised only at the end. Paths
    // that return before that destroy the record, and the next renderer reuses the slot.
    ParticleGeometryJob& job = instanced ? *instancedJob : *new (&batch.jobs[batch.header->count]) ParticleGeometryJob();
    job.label = system->GetMemoryLabel();
    FillGeometryContext(renderer, *system, view, job);
    const bool meshesFit = !meshMode || PrepareMeshParticles(renderer, job.meshSection, *system, instancedJob);
    // Gathered before the render mode is tested, so trails are still drawn for a system whose
    // particles are not.
    if (trail.enabled)
        GatherTrailJob(batch, *system, job, data, n, meshMode);

    if (renderer.m_RenderMode == kParticleRenderNone)
    {
        // Meshes are prepared only in mesh mode, so this job holds no mesh references to release.
        job.~ParticleGeometryJob();
        return;
    }
    if (instancedJob != nullptr)
    {
        GatherInstancedJob(batch, *system, instancedJob, data, renderer.m_InstanceBuffer, device, n);
        return;
    }
    if (!meshesFit)
    {
        LogFormatted(kLogModeScriptingWarning, renderer.GetInstanceID(), __LINE__,
            "Trying to render a mesh with 32 bit indices, but only 16 bit indices are supported on this platform.");
        data.meshSection = job.meshSection;
        data.meshSection.indexTotal = 0;
        // This job will never run, so the references taken in PrepareMeshParticles must be dropped
        // here. The zero index total leaves the system without indices to draw.
        ReleaseMeshSectionRefs(job.meshSection);
        job.~ParticleGeometryJob();
        return;
    }
    if (meshMode)
        GatherMeshRequest(batch, job, data);
    else
        GatherQuadRequest(batch, data, n);
    // Acquired only once the job is certain to be scheduled, because the matching release happens
    // when it runs.
    system->AcquireSharedBlocks(job.particles, job.modules);
    batch.drawn.push_back(&data);
    ++batch.header->count;
}

// Gathers all renderers before scheduling anything: the shared index run needs the largest quad
// count, and the device owns the blocks once they are handed over. If the blocks cannot be
// allocated, nothing is scheduled.
void ParticleSystemRenderer::ScheduleGeometryJobs(BaseRenderer* const* renderers, uint32_t count, const ParticleCameraView& view)
{
    if (count == 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    ParticleGeometryBatch batch;
    if (!AllocateGeometryBatch(batch, count))
        return;
    for (uint32_t r = 0; r < count; ++r)
        if (renderers[r] != nullptr && renderers[r]->GetRendererType() == kRendererParticleSystem)
            GatherGeometryJob(batch, *static_cast<ParticleSystemRenderer*>(renderers[r]), view, device);
    ScheduleParticleChunk(batch, device);
    ScheduleTrailChunk(batch, device);
    ScheduleInstanceFills(batch, device);
}

void ParticleSystemRenderer::ScheduleGeometryJobsForCamera(BaseRenderer* const* renderers, int32_t count, const CameraRenderContext& camera)
{
    // Tested while the count is still signed; as an unsigned value -1 would become 4294967295.
    if (count <= 0)
        return;
    // The size terms: the view's width at the far plane, and the far plane's distance.
    ParticleCameraView view;
    view.worldToCamera = camera.worldToCamera;
    view.sizeTermA = camera.frustumWidthAtFar;
    view.sizeTermB = camera.farPlane;
    view.orthographic = camera.orthographic != 0;
    view.velocity = camera.velocity;
    ScheduleGeometryJobs(renderers, uint32_t(count), view);
}
