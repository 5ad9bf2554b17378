#pragma once

#include <cstdint>

#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/ParticleSystem/ParticleGeometryContext.h"

class BaseRenderer;
class ComputeBuffer;
class MeshVertexFormat;
class ParticleArrays;
struct DrawBuffersRange;
struct DynamicVBOGeometryJobRecord;
struct ParticleSystemModules;

// Mesh-particle draw data: the meshes a system picks from and the totals it was given room for.
struct ParticleMeshSection
{
    struct MeshRecord
    {
        int32_t sourceIndexFormat = 0;   // 1: 32-bit
        uint32_t sourceIndexCount = 0;
        const void* sourceIndices = nullptr;
        uint32_t vertexCount = 0;
        uint32_t instanceCount = 0;
        // References the job holds on the mesh's blocks; its clean-up drops them. Copies of the
        // section only borrow them.
        MeshRenderingData rendering;
    };
    int32_t meshCount = 0;
    MeshRecord meshes[4];
    uint32_t vertexTotal = 0;
    uint32_t indexTotal = 0;
    int32_t outputIndexFormat = 0;   // 1: 32-bit
    float uvShift[4] = { 0.0f, 1.0f, 1.0f, 1.0f };
    uint32_t instanceStride = 0;
    bool useMeshColors = false;
    bool instanced = false;
};

// Where one renderer's geometry lies in the camera's dynamic chunks; written by the scheduling
// each frame, copied into the render node and read by the draw callbacks.
struct ParticleRenderData
{
    DynamicVBOChunkHandle particleChunk;
    uint32_t particleChunkIndexSize = 0;   // the index size the chunk was made with
    uint32_t vertexOffset = 0;      // bytes, a multiple of the stride
    uint32_t indexOffset = 0;       // bytes: the system's mesh indices, or the shared quad indices
    uint32_t particleCount = 0;     // 0: nothing drawn, trails included
    ParticleMeshSection meshSection;
    MeshVertexFormat* vertexFormat = nullptr;
    uint32_t vertexStride = 0;
    DynamicVBOChunkHandle trailChunk;
    uint32_t trailVertexCount = 0;
    uint32_t trailVertexOffset = 0;
    bool trailLightingData = false;
    ComputeBuffer* instanceBuffer = nullptr;   // instanced meshes only; owned by the renderer
    uint32_t asyncJobIndex = 0;                // the device's handle of the instance-data job
};

// What the scheduling needs of the camera: its matrix, the two size-projection terms, whether
// it is orthographic, and its velocity in world terms.
struct ParticleCameraView
{
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    float sizeTermA = 0.0f;
    float sizeTermB = 1.0f;
    bool orthographic = false;
    Vector3f velocity = Vector3f(0.0f, 0.0f, 0.0f);
};

// One system's geometry job: everything it reads, copied or shared on the main thread.
struct ParticleGeometryJob
{
    MemLabelId label;
    ParticleGeometryContext context;
    ParticleMeshSection meshSection;
    ParticleRendererSettings settings;
    ParticleSheetModuleData sheet;
    bool sheetEnabled = false;
    uint16_t sortMode = 0;
    float normalDirection = 1.0f;
    uint32_t vertexStride = 0;
    ParticleArrays* particles = nullptr;
    ParticleSystemModules* modules = nullptr;
};

enum
{
    kParticleQuadsPerIndexBlock = 16384,   // quads of one draw; their indices stay within 16 bits
    kParticleTrailVertexSize = 24,
    kParticleLitTrailVertexSize = 52,
};

// Sort entries for the particles by the renderer's sort mode, then padded to a multiple of 4 by
// repeating the last; `entries` holds the count rounded up to 4. Keys compare as the unsigned
// bits of their floats: distance keys are negative, farthest first.
void SortParticles(uint16_t sortMode, const ParticleArrays& particles, const Matrix4x4f& simToCamera, ParticleSortEntry* entries);
// The shared quad index pattern: quad k is 4k + (0, 1, 2, 0, 2, 3).
void WriteQuadIndices(uint16_t* indices, uint32_t quadCount);
// A job's whole work on its vertex memory: 4 vertices per particle rounded up to 4 for quads;
// the section's reserved totals for mesh copies, or one instance record per particle.
void GenerateParticleGeometry(ParticleGeometryJob& job, uint8_t* vertices, uint8_t* indices);
// Drops the references of the section's meshes on their blocks.
void ReleaseMeshSectionRefs(ParticleMeshSection& section);
// The dynamic-chunk draw ranges of one quad system's particles, counted in its own stride: runs of
// at most 16384 quads, all on the shared index block. Returns the ranges written (room for
// count / 16384 + 1).
int32_t BuildQuadDrawRanges(const ParticleRenderData& data, DrawBuffersRange* ranges);
