/*
 * Prepares what the particle generators need to know about the texture sheet, and the per-particle
 * colours and sheet positions. PrepareParticleSheet packs the module's settings into one flag word
 * and the module data, while Fill sizes the buffers and runs the render modules over them. Both
 * ask IsParticleSheetAnimated, so the flag word and the frame buffer agree on whether a sheet is
 * in use.
 */
#include "Runtime/ParticleSystem/ParticleGeometryContext.h"

#include "Runtime/ParticleSystem/Update/ParticleArrays.h"
#include "Runtime/ParticleSystem/Update/ParticleRenderModules.h"
#include "Runtime/ParticleSystem/modules/Appearance/UVModule.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"

namespace
{
const uint32_t kTileCountMask = 0xFFFu;
const uint32_t kChannelMaskShift = 24;
}

bool IsParticleSheetAnimated(const UVModule& uv)
{
    return uv.enabled && (uv.tilesX > 1 || uv.tilesY > 1 || uv.mode == 1);
}

void PrepareParticleSheet(UVModule& uv, Renderer& renderer, ParticleGeometryContext& context, ParticleSheetModuleData& sheet)
{
    uv.PrepareSprites(renderer);
    const bool animated = IsParticleSheetAnimated(uv);
    const uint32_t tilesX = static_cast<uint32_t>(uv.tilesX) & kTileCountMask;
    const uint32_t tilesY = static_cast<uint32_t>(uv.tilesY) & kTileCountMask;
    const uint32_t channels = static_cast<uint32_t>(uv.uvChannelMask) & 0x3Fu;
    // A 4 by 2 sheet on channel 1, animated, gives 4 | 2 << 12 | 1 << 24, and with bit 30 set
    // below 0x41002004. The masks above keep each part out of its neighbour's bits.
    context.sheetFlags = tilesX | tilesY << kParticleSheetTilesYShift | channels << kChannelMaskShift;
    if (channels != 0 && animated)
        context.sheetFlags |= kParticleSheetOn;
    if (channels != 0 && uv.enabled && (uv.flipU > 0.0f || uv.flipV > 0.0f))
        context.sheetFlags |= kParticleSheetFlipOn;
    const bool spriteMode = uv.enabled && uv.mode == 1;
    context.sheetFrameCount = spriteMode ? static_cast<float>(uv.spriteFrames.size()) : static_cast<float>(uv.tilesX * uv.tilesY);
    context.tileWidth = 1.0f / static_cast<float>(uv.tilesX);
    context.tileHeight = 1.0f / static_cast<float>(uv.tilesY);
    sheet.spriteMode = spriteMode;
    // Points into the module's own array, so the frames must not be reallocated while a generator
    // still reads them.
    sheet.sprites = uv.spriteFrames.data();
    sheet.spriteCount = static_cast<uint32_t>(uv.spriteFrames.size());
    sheet.flipU = uv.flipU;
    sheet.flipV = uv.flipV;
}

ParticleScratchBuffers::ParticleScratchBuffers(MemLabelId label) : m_Colors(label), m_Frames(label)
{
}

ParticleJobScratch ParticleScratchBuffers::Fill(ParticleSystemModules& modules, const ParticleArrays& particles, bool linearColor)
{
    // Rounded up to whole batches of four: 5 particles take 8 entries.
    const size_t padded = (particles.Count() + 3) / 4 * 4;
    m_Colors.resize_uninitialized(padded);
    const bool animated = IsParticleSheetAnimated(modules.uv);
    if (animated)
        m_Frames.resize_uninitialized(padded);
    ParticleJobScratch scratch;
    if (padded == 0)
        return scratch;
    UpdateRenderModules(modules, particles, m_Colors.data(), animated ? m_Frames.data() : nullptr, linearColor);
    scratch.colors = m_Colors.data();
    scratch.sheetFrames = animated ? m_Frames.data() : nullptr;
    return scratch;
}
