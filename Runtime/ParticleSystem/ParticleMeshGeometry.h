#pragma once

#include <cstdint>

#include "Runtime/Math/Float4.h"
#include "Runtime/ParticleSystem/ParticleGeometryJobs.h"
#include "Runtime/ParticleSystem/ParticleVertexStreams.h"
#include "Runtime/ParticleSystem/Update/ParticleArrays.h"

// Vectors below hold x, y, z in lanes 0-2; lane 3 is 0 and not meant to be read.

// The placement of one mesh particle: its oriented axes scaled by its size, then its world
// position with the pivot offset. A mesh vertex v lands at c0 v.x + c1 v.y + c2 v.z + c3.
struct MeshParticleMatrix
{
    Float4 column[4];
};

// The same orientation without the size; turns normals, tangents and velocities.
struct MeshParticleAxes
{
    Float4 column[3];
};

// The three axes a particle's rotation is applied in.
struct MeshParticleBasis
{
    Float4 axis[3];
};

// What the matrix builders read besides the particle, prepared once per call. Arrays the
// storage does not carry for every particle are left null and read as their neutral value.
struct MeshParticleTransform
{
    Float4 simToWorld[4];
    Float4 systemScale;
    Float4 pivotOffset;     // pivot times the mesh bounds' size, z negated
    Float4 cameraPosition;
    Float4 cameraUp;
    const float* size[3] = {};   // x, or x, y and z with 3D sizes
    const float* rotation[3] = {};
    const float* rotationAxis[3] = {};
    bool rotation3D = false;
    bool negateAngles = false;   // the shape module aligns particles to their direction
};

MeshParticleTransform PrepareMeshParticleTransform(const ParticleGeometryContext& context, const ParticleRendererSettings& settings,
    const ParticleArrays& particles, const ParticleSystemModules& modules);
// The fixed basis of view (the camera's right, up and backward), world and local alignment.
MeshParticleBasis MeshParticleBasisFor(int32_t alignment, const ParticleGeometryContext& context);

// The scaled and unscaled matrices of particle `particle`. Dead particles (age at least 100)
// collapse to a point at their position.
void BuildMeshParticleMatrix(MeshParticleMatrix& scaled, MeshParticleAxes& unscaled, uint32_t particle, const MeshParticleBasis& basis,
    const MeshParticleTransform& transform, const ParticleArrays& particles);
// Turned so that the mesh's z axis points away from the camera.
void BuildFacingMeshParticleMatrix(MeshParticleMatrix& scaled, MeshParticleAxes& unscaled, uint32_t particle, const MeshParticleTransform& transform,
    const ParticleArrays& particles);
// Turned so that the mesh's z axis follows the particle's world velocity.
void BuildVelocityMeshParticleMatrix(MeshParticleMatrix& scaled, MeshParticleAxes& unscaled, uint32_t particle, const MeshParticleTransform& transform,
    const ParticleArrays& particles);

// One call's per-particle stream records: the store, the size of one record and where each
// listed stream sits in particle 0's record.
struct MeshParticleStreams
{
    uint8_t* block = nullptr;
    uint32_t blockSize = 0;
    ParticleStreamSlots slots;
};

// Bytes of one copied vertex: position, the listed normal, tangent and colour, then the stream
// record with custom streams or the texture coordinates without (the second takes 4 floats).
uint32_t MeshParticleVertexSize(const ParticleRendererSettings& settings, const ParticleStreamSlots& slots);

// Appends the particle's transformed copy of the mesh's vertices at `cursor` and moves it on.
// Channels the mesh lacks (or holds in another format) read as their defaults: zero normals and
// tangents, white colours, texture coordinates from the nearest lower set or zero.
void CopyMeshParticleVertices(const ParticleMeshSection::MeshRecord& mesh, uint32_t particle, uint32_t color, const ParticleRendererSettings& settings,
    const MeshParticleMatrix& scaled, const MeshParticleAxes& unscaled, const ParticleArrays& particles, const MeshParticleStreams& streams, uint8_t*& cursor);
// As above, with the texture coordinates the sheet drives mapped to the particle's frame (set 0)
// or the next frame (the others).
void CopyMeshParticleVerticesWithTextureSheet(const ParticleMeshSection::MeshRecord& mesh, uint32_t particle, const ParticleGeometryContext& context,
    const ParticleJobScratch& scratch, uint32_t color, const ParticleRendererSettings& settings, const ParticleSheetModuleData& sheet,
    const MeshParticleMatrix& scaled, const MeshParticleAxes& unscaled, const ParticleArrays& particles, const MeshParticleStreams& streams, uint8_t*& cursor);

// The mesh a particle draws, from its seed: the same on every frame.
int32_t ChooseParticleMesh(const ParticleMeshSection& section, const ParticleArrays& particles, uint32_t particle);

// The indices of a mesh copy that are drawn: whole triangles only.
inline uint32_t MeshParticleIndexCount(uint32_t sourceCount)
{
    return sourceCount / 3 * 3;
}

// Copies the whole triangles of `count` source indices with `base` added (a 32-bit sum, its low
// 16 bits in 16-bit output); returns `out` advanced by the indices written.
uint32_t* CopyMeshParticleIndices(uint32_t* out, const uint32_t* in, uint32_t count, uint32_t base);
uint16_t* CopyMeshParticleIndices(uint16_t* out, const uint32_t* in, uint32_t count, uint32_t base);
uint32_t* CopyMeshParticleIndices(uint32_t* out, const uint16_t* in, uint32_t count, uint32_t base);
uint16_t* CopyMeshParticleIndices(uint16_t* out, const uint16_t* in, uint32_t count, uint32_t base);

// Where one call writes. Instanced: one record of the section's stride per particle at
// `vertices`. Otherwise the vertex and index room reserved for the system; room the particles
// do not fill is written as degenerate triangles, so that every index drawn is written.
struct MeshParticleOutput
{
    uint8_t* vertices = nullptr;
    uint8_t* indices = nullptr;
    uint32_t vertexCapacity = 0;   // vertices reserved
    uint32_t vertexStride = 0;     // the stride they were reserved with
    uint32_t indexCapacity = 0;
    bool wideIndices = false;      // the device draws 32-bit indices
};

// Mesh particles of one system: instance records in storage order, or mesh copies in draw order
// up to the 16-bit or 32-bit vertex limit and the reserved room.
void GenerateMeshParticleGeometry(const ParticleMeshSection& section, const ParticleGeometryContext& context, const ParticleArrays& particles,
    const ParticleJobScratch& scratch, const ParticleRendererSettings& settings, const ParticleSheetModuleData& sheet, const ParticleSystemModules& modules,
    const MeshParticleOutput& output);
