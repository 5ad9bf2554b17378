#pragma once

#include <cstdint>

class ParticleArrays;
struct ParticleGeometryContext;
struct ParticleJobScratch;
struct ParticleRendererSettings;
struct ParticleSheetModuleData;

// The quad generators: four vertices per particle, corners left-top, right-top, right-bottom,
// left-bottom, in draw order when the scratch has one. Without custom streams a vertex is
// position, normal, packed colour and one texture coordinate (36 bytes); with them, position,
// the listed normal, tangent and colour, then the particle's stream record. Particles run four
// at a time; the last group is filled with the last particle, so the cursor always moves on by
// 4 x the vertex size x the count rounded up to 4, and the vertex memory must hold that much.
// Each family picks its specialised member once per call; `withPivot` false treats the pivot as
// zero (sprite pivots still apply).
void GenerateBillboardQuads(uint8_t*& cursor, const ParticleGeometryContext& context, const ParticleRendererSettings& settings,
    const ParticleSheetModuleData& sheet, const ParticleArrays& particles, const ParticleJobScratch& scratch, bool withPivot);
void GenerateStretchedQuads(uint8_t*& cursor, const ParticleGeometryContext& context, const ParticleRendererSettings& settings,
    const ParticleSheetModuleData& sheet, const ParticleArrays& particles, const ParticleJobScratch& scratch, bool withPivot);
// Horizontal and vertical billboards: the context's plane axes make the difference.
void GeneratePlaneQuads(uint8_t*& cursor, const ParticleGeometryContext& context, const ParticleRendererSettings& settings,
    const ParticleSheetModuleData& sheet, const ParticleArrays& particles, const ParticleJobScratch& scratch, bool withPivot);

// Whether the pivot members are needed: a pivot longer than about 0.003, 3D sizes, or sprites.
bool ParticleQuadsNeedPivot(const ParticleRendererSettings& settings, const ParticleArrays& particles, const ParticleSheetModuleData& sheet, bool sheetEnabled);
// The family of the render mode with the pivot test above; nothing for mesh and none modes.
void GenerateParticleQuads(uint8_t*& cursor, const ParticleGeometryContext& context, const ParticleRendererSettings& settings,
    const ParticleSheetModuleData& sheet, bool sheetEnabled, const ParticleArrays& particles, const ParticleJobScratch& scratch);
