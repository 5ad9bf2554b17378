/*
 * Turns one system's mesh particles into vertex data, either one instance record per particle or
 * transformed copies of each particle's mesh with their indices. GenerateMeshParticleGeometry
 * turns away calls with nothing to write, gathers the inputs in a MeshCall, fills the per-particle
 * stream block and then picks a template member by alignment, mesh count and instancing. The block
 * must be filled before a member runs, because filling it also finds the slots; the instance loop
 * then overwrites some slots in it before copying them out. Mesh choice depends on seed and mesh
 * count, so callers that count instances get the same answer as the loops.
 */
#include "Runtime/ParticleSystem/ParticleMeshGeometry.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Math/Random/Random.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

namespace
{
// Subtracted from a particle's seed before its mesh is drawn. Another value would give existing
// seeds other meshes, and the seed test repeats the literal.
const uint32_t kMeshSeedSalt = 1135456673u;

// The sum is made in 32 bits and then cast, so 16-bit output keeps the low half: 70000 + 10 =
// 70010 is stored as 4474. Returning the advanced pointer lets the next copy append where this one
// ended.
template<class Out, class In>
Out* CopyIndices(Out* out, const In* in, uint32_t count, uint32_t base)
{
    // A trailing partial triangle is dropped: 5 source indices give 3.
    const uint32_t whole = MeshParticleIndexCount(count);
    for (uint32_t k = 0; k < whole; ++k)
        out[k] = static_cast<Out>(uint32_t(in[k]) + base);
    return out + whole;
}

// How a member builds each particle's basis.
enum MeshConstruction
{
    kMeshFixedBasis,   // view, world and local alignment
    kMeshFacing,
    kMeshVelocity,
};

// Everything one call's members read.
struct MeshCall
{
    const ParticleMeshSection& section;
    const ParticleGeometryContext& context;
    const ParticleArrays& particles;
    const ParticleJobScratch& scratch;
    const ParticleRendererSettings& settings;
    const ParticleSheetModuleData& sheet;
    const MeshParticleOutput& output;
    MeshParticleTransform transform;
    // Read by the kMeshFixedBasis builder alone; the other two derive their axes per particle.
    MeshParticleBasis basis;
    // Empty at construction; the block pointer, record size and slots are set before a member
    // runs.
    MeshParticleStreams streams;
};

// The choice is made at compile time, so the particle loops carry no alignment branch.
template<MeshConstruction Construction>
inline void BuildMatrix(MeshParticleMatrix& scaled, MeshParticleAxes& unscaled, uint32_t particle, const MeshCall& call)
{
    if constexpr (Construction == kMeshFacing)
        BuildFacingMeshParticleMatrix(scaled, unscaled, particle, call.transform, call.particles);
    else if constexpr (Construction == kMeshVelocity)
        BuildVelocityMeshParticleMatrix(scaled, unscaled, particle, call.transform, call.particles);
    else
        BuildMeshParticleMatrix(scaled, unscaled, particle, call.basis, call.transform, call.particles);
}

// With a single mesh this skips the seed read and the random draw.
template<bool Multi>
inline int32_t MeshOf(const MeshCall& call, uint32_t particle)
{
    if constexpr (Multi)
        return ChooseParticleMesh(call.section, call.particles, particle);
    else
        return 0;
}

// Offsets and lengths are in 4-byte words: word 12 is byte 48. Copying bytes puts no alignment
// demand on the record.
inline void PutWords(uint8_t* record, uint32_t word, const void* values, uint32_t words)
{
    std::memcpy(record + word * 4, values, words * 4);
}

// One record per particle in storage order, grouped by mesh: mesh 0's first.
template<MeshConstruction Construction, bool Multi>
void WriteInstances(const MeshCall& call)
{
    const ParticleMeshSection& section = call.section;
    const ParticleArrays& particles = call.particles;
    const uint32_t count = static_cast<uint32_t>(particles.Count());
    const uint32_t stride = section.instanceStride;
    const uint32_t strideWords = stride / 4;
    // Words 0 to 11 hold the matrix, so a shorter record cannot take even that and nothing is
    // written.
    if (strideWords < 12)
        return;
    uint32_t next[4] = {};
    uint32_t start = 0;
    // Running sums of the instance counts give each mesh its first slot: counts of 5 and 7 start
    // at 0 and 5. The array holds 4 entries, which the range check on meshCount in
    // GenerateMeshParticleGeometry guarantees to be enough.
    for (int32_t mesh = 0; mesh < section.meshCount; ++mesh)
    {
        next[mesh] = start;
        start += section.meshes[mesh].instanceCount;
    }
    const bool custom = call.settings.useCustomVertexStreams;
    const MeshParticleStreams& streams = call.streams;
    const ParticleStreamSlots& slots = streams.slots;
    // The built-in record has a colour word; a custom one has it just when the list names colour.
    // Without it the stream block moves up to word 12.
    const bool colorWord = !custom || slots.slots[kParticleStreamColor] != nullptr;
    const uint32_t blockWords = custom ? streams.blockSize / 4 : 0;
    for (uint32_t particle = 0; particle < count; ++particle)
    {
        MeshParticleMatrix scaled;
        MeshParticleAxes unscaled;
        BuildMatrix<Construction>(scaled, unscaled, particle, call);
        const uint32_t slot = next[MeshOf<Multi>(call, particle)]++;
        // Instance counts that disagree with the meshes chosen here could push a slot past the
        // end; such a record is skipped, not written out of bounds.
        if (slot >= count)
            continue;
        uint8_t* record = call.output.vertices + size_t(slot) * stride;
        // Four columns of three floats, 12 bytes apart, fill bytes 0 to 47. Column 3, the
        // position, starts at byte 36.
        for (int column = 0; column < 4; ++column)
            StoreLanesFloat4<3>(record + column * 12, scaled.column[column]);
        uint32_t word = 12;
        if (colorWord && word < strideWords)
            PutWords(record, word++, &call.scratch.colors[particle], 1);
        if (!custom)
        {
            // The sheet frame is stored as a fraction of the sheet: 0.25 with 4 frames gives 1.
            // Without frames the word is 0.
            const float frame = call.scratch.sheetFrames != nullptr ? call.scratch.sheetFrames[particle] * call.context.sheetFrameCount : 0.0f;
            if (word < strideWords)
                PutWords(record, word, &frame, 1);
            continue;
        }
        const uint32_t block = streams.blockSize;
        float velocity[3];
        for (int axis = 0; axis < 3; ++axis)
            velocity[axis] = particles.velocity[axis][particle] + particles.animatedVelocity[axis][particle];
        // The unscaled axes turn the velocity with the particle, so its size does not change the
        // speed derived below.
        const Float4 turned = unscaled.column[0] * velocity[0] + unscaled.column[1] * velocity[1] + unscaled.column[2] * velocity[2];
        if (float* at = slots.At(kParticleStreamVelocity, particle, block))
            StoreLanesFloat4<3>(at, turned);
        if (float* at = slots.At(kParticleStreamSpeed, particle, block))
        {
            // At rest the root is skipped and 0 stored; a turned velocity of (3, 0, 4) gives 25
            // and so 5.
            const float squared = DotFloat4(turned, turned)[0];
            *at = squared > 0.0f ? SqrtFloat4(SplatFloat4(squared))[0] : 0.0f;
        }
        if (float* at = slots.At(kParticleStreamCenter, particle, block))
            StoreLanesFloat4<3>(at, scaled.column[3]);
        // Instances have no corners: the slot carries 0.
        if (float* at = slots.At(kParticleStreamCornerIndex, particle, block))
            *at = 0.0f;
        // Must follow the slot writes above, since it copies the finished block. The word count
        // never passes strideWords, so the subtraction cannot wrap: a 72-byte stride is 18 words,
        // and 5 remain after matrix and colour.
        PutWords(record, word, streams.block + size_t(particle) * block, std::min(blockWords, strideWords - word));
    }
}

// Format 1 means 32-bit source indices; other values are read as 16-bit. Out is the output width,
// chosen separately.
template<class Out>
uint8_t* AppendIndices(uint8_t* out, const ParticleMeshSection::MeshRecord& mesh, uint32_t base)
{
    Out* typed = reinterpret_cast<Out*>(out);
    if (mesh.sourceIndexFormat == 1)
        typed = CopyMeshParticleIndices(typed, static_cast<const uint32_t*>(mesh.sourceIndices), mesh.sourceIndexCount, base);
    else
        typed = CopyMeshParticleIndices(typed, static_cast<const uint16_t*>(mesh.sourceIndices), mesh.sourceIndexCount, base);
    return reinterpret_cast<uint8_t*>(typed);
}

// Mesh copies in draw order, up to the vertex limit and the room reserved; the rest of the room
// becomes degenerate triangles.
template<MeshConstruction Construction, bool Multi>
void WriteMeshCopies(const MeshCall& call)
{
    const ParticleMeshSection& section = call.section;
    const MeshParticleOutput& output = call.output;
    const uint32_t count = static_cast<uint32_t>(call.particles.Count());
    const uint64_t limit = output.wideIndices ? 4294967295u : 65535u;
    const uint32_t vertexSize = MeshParticleVertexSize(call.settings, call.streams.slots);
    // Room is compared in bytes, because the stride it was reserved with and the size written per
    // vertex come from different places.
    const uint64_t vertexRoom = uint64_t(output.vertexCapacity) * output.vertexStride;
    const uint32_t indexSize = section.outputIndexFormat == 1 ? 4 : 2;
    const bool sheet = (call.context.sheetFlags & kParticleSheetOn) != 0;
    const ParticleSortEntry* order = call.scratch.drawOrder;
    uint8_t* vertices = output.vertices;
    uint8_t* indices = output.indices;
    uint64_t written = 0;
    uint64_t indicesWritten = 0;
    for (uint32_t place = 0; place < count; ++place)
    {
        // The clamp keeps an out-of-range sort entry from reading past the particle arrays.
        const uint32_t particle = order != nullptr ? std::min(order[place].index, count - 1) : place;
        MeshParticleMatrix scaled;
        MeshParticleAxes unscaled;
        BuildMatrix<Construction>(scaled, unscaled, particle, call);
        const ParticleMeshSection::MeshRecord& mesh = section.meshes[MeshOf<Multi>(call, particle)];
        const uint32_t n = mesh.vertexCount;
        // Counts indices, not triangles: 36 for a mesh of 12 triangles, 0 for one without indices.
        const uint32_t triangles = mesh.sourceIndices != nullptr ? MeshParticleIndexCount(mesh.sourceIndexCount) : 0;
        // With 24 vertices a copy, 2730 copies make 65520 and fit under 65535; one more would make
        // 65544, so the loop ends there.
        if (written + n >= limit)
            break;
        // The room was counted in storage order; draw order may pick larger meshes first.
        if ((written + n) * vertexSize > vertexRoom || indicesWritten + triangles > output.indexCapacity || (triangles > 0 && indices == nullptr))
            break;
        const uint32_t color = call.scratch.colors[particle];
        if (sheet)
            CopyMeshParticleVerticesWithTextureSheet(mesh, particle, call.context, call.scratch, color, call.settings, call.sheet, scaled, unscaled,
                call.particles, call.streams, vertices);
        else
            CopyMeshParticleVertices(mesh, particle, color, call.settings, scaled, unscaled, call.particles, call.streams, vertices);
        // The vertices written so far are the base that points this copy's indices at its own
        // vertices.
        if (triangles > 0)
            indices = indexSize == 4 ? AppendIndices<uint32_t>(indices, mesh, uint32_t(written)) : AppendIndices<uint16_t>(indices, mesh, uint32_t(written));
        written += n;
        indicesWritten += triangles;
    }
    // The copy functions moved the cursor on, so the clear starts right after the last vertex.
    const uint64_t vertexBytes = written * vertexSize;
    if (vertexBytes < vertexRoom)
        std::memset(vertices, 0, size_t(vertexRoom - vertexBytes));
    // Zeroed indices all name vertex 0, which makes triangles without area.
    if (indices != nullptr && indicesWritten < output.indexCapacity)
        std::memset(indices, 0, size_t(output.indexCapacity - indicesWritten) * indexSize);
}

template<MeshConstruction Construction, bool Multi>
void GenerateMember(const MeshCall& call)
{
    if (call.section.instanced)
        WriteInstances<Construction, Multi>(call);
    else
        WriteMeshCopies<Construction, Multi>(call);
}

// Settles mesh count and instancing once per call, before any particle is visited.
template<MeshConstruction Construction>
void GenerateFamily(const MeshCall& call)
{
    if (call.section.meshCount > 1)
        GenerateMember<Construction, true>(call);
    else
        GenerateMember<Construction, false>(call);
}
}

int32_t ChooseParticleMesh(const ParticleMeshSection& section, const ParticleArrays& particles, uint32_t particle)
{
    // A count of 0 or less acts as one mesh, and more than 4 as 4.
    const int32_t meshes = std::clamp(section.meshCount, 1, 4);
    if (meshes == 1)
        return 0;
    RandomState state;
    // Unsigned arithmetic: seeds below the salt wrap around, which is well defined.
    state.SetSeed(particles.seed[particle] - kMeshSeedSalt);
    return RandomRangeInt(state, 0, meshes);
}

uint32_t* CopyMeshParticleIndices(uint32_t* out, const uint32_t* in, uint32_t count, uint32_t base) { return CopyIndices(out, in, count, base); }
uint16_t* CopyMeshParticleIndices(uint16_t* out, const uint32_t* in, uint32_t count, uint32_t base) { return CopyIndices(out, in, count, base); }
uint32_t* CopyMeshParticleIndices(uint32_t* out, const uint16_t* in, uint32_t count, uint32_t base) { return CopyIndices(out, in, count, base); }
uint16_t* CopyMeshParticleIndices(uint16_t* out, const uint16_t* in, uint32_t count, uint32_t base) { return CopyIndices(out, in, count, base); }

void GenerateMeshParticleGeometry(const ParticleMeshSection& section, const ParticleGeometryContext& context, const ParticleArrays& particles,
    const ParticleJobScratch& scratch, const ParticleRendererSettings& settings, const ParticleSheetModuleData& sheet, const ParticleSystemModules& modules,
    const MeshParticleOutput& output)
{
    const size_t count = particles.Count();
    // Returning here leaves the reserved room untouched; it is not even cleared.
    if (count == 0 || section.meshCount < 1 || section.meshCount > 4 || output.vertices == nullptr || scratch.colors == nullptr)
        return;
    const uint32_t blockSize = settings.useCustomVertexStreams ? settings.streamStride : 0;
    // Without custom streams the record is empty, yet the few per-particle kinds of the built-in
    // lists still land in its first bytes, which the store always has.
    ParticleStreamBlockStore store(size_t(std::max(blockSize, 1u)) * ((count + 3) / 4 * 4));
    if (store.Data() == nullptr)
        return;
    MeshCall call { section, context, particles, scratch, settings, sheet, output, PrepareMeshParticleTransform(context, settings, particles, modules),
        MeshParticleBasisFor(settings.renderAlignment, context), MeshParticleStreams() };
    call.streams.block = store.Data();
    call.streams.blockSize = blockSize;
    // Has to run before the switch: it fills the block and sets the slots that the members read
    // through call.streams.
    BuildParticleStreamBlock(settings.streams, store.Data(), blockSize, particles.usesRotation3D, context, particles, scratch, call.streams.slots, section.instanced);
    switch (settings.renderAlignment)
    {
        case kParticleSpaceView:
        case kParticleSpaceWorld:
        case kParticleSpaceLocal: return GenerateFamily<kMeshFixedBasis>(call);
        case kParticleSpaceFacing: return GenerateFamily<kMeshFacing>(call);
        // Any alignment not listed above is treated as velocity alignment.
        default: return GenerateFamily<kMeshVelocity>(call);
    }
}
