/*
 * Turns texture ids into slot contents and slot contents into encoder calls. SetTexture looks up
 * the id's entry, stores its texture and a matching sampler state in the stage's slots, and widens
 * the bound and dirty ranges. FlushStage later sends one of those ranges, so bindings can be set
 * while no encoder is open. A flush empties the dirty range, while the bound range grows until
 * ResetStages. A fresh Metal encoder has no bindings of its own, so it needs an ApplyAll method
 * before flushes of dirty slots are enough.
 */
#include "Runtime/GfxDevice/metal/State/MetalTextureBindings.h"

#include <algorithm>
#include <cstdio>

#include "Platform/Metal/MTLCommandEncoder.h"
#include "Platform/Metal/MTLDevice.h"
#include "Platform/Metal/MTLSamplerState.h"
#include "Platform/Metal/MTLTexture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeObjectTable.h"
#include "Runtime/GfxDevice/metal/MetalGraphicsCaps.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
// Wrap values from 2 up share one address mode, while the settings that hold them still compare as
// different.
uint32_t AddressMode(uint8_t wrap)
{
    switch (wrap)
    {
        case 0:
            return MTLSamplerAddressModeRepeat;
        case 1:
            return MTLSamplerAddressModeClampToEdge;
        default:
            return MTLSamplerAddressModeMirrorRepeat;
    }
}

// The method names of one encoder kind.
struct StageMethods
{
    const char* texture;
    const char* textures;
    const char* sampler;
    const char* samplers;
};

// Indexed by encoder kind, so the rows must keep the order of EncoderKind: compute, vertex,
// fragment.
const StageMethods kStageMethods[] = {
    {"setTexture:atIndex:", "setTextures:withRange:", "setSamplerState:atIndex:", "setSamplerStates:withRange:"},
    {"setVertexTexture:atIndex:", "setVertexTextures:withRange:", "setVertexSamplerState:atIndex:", "setVertexSamplerStates:withRange:"},
    {"setFragmentTexture:atIndex:", "setFragmentTextures:withRange:", "setFragmentSamplerState:atIndex:", "setFragmentSamplerStates:withRange:"},
};
}

uint64_t MetalSamplerSettings::Key() const
{
    // Each byte has its own place, so different settings give different keys. Filter 2, wraps 1,
    // anisotropy 16 and flags 0 make the words 0x0102, 0x0101 and 0x0010, and the key
    // 0x001001010102.
    const uint64_t word0 = uint64_t(filter) | uint64_t(wrapU) << 8;
    const uint64_t word1 = uint64_t(wrapV) | uint64_t(wrapW) << 8;
    const uint64_t word2 = uint64_t(anisotropy) | uint64_t(flags) << 8;
    return word2 << 32 | word1 << 16 | word0;
}

MetalSamplerSettings MetalSamplerSettings::Of(const MetalTextureEntry& entry)
{
    // Filled by position: the order must follow the fields of MetalSamplerSettings, and a swap of
    // two would still compile.
    return {entry.filterMode, entry.wrapU, entry.wrapV, entry.wrapW, entry.anisotropy, entry.samplerFlags};
}

void MetalTextureBindings::Range::Widen(int32_t index)
{
    if (index < 0)
        return;
    // An empty range can't go through min and max, because its first of -1 would win and the range
    // would stay empty.
    if (IsEmpty())
    {
        first = last = index;
        return;
    }
    first = std::min(first, index);
    last = std::max(last, index);
}

// The device is not owned and must outlive the use of this object. Null is accepted, but then no
// sampler state or default texture can be made.
MetalTextureBindings::MetalTextureBindings(MTLDevice* device)
    : m_Device(device)
{
    ResetStages(0, kStageCount - 1);
}

MetalTextureBindings::~MetalTextureBindings()
{
    ResetStages(0, kStageCount - 1);
}

bool MetalTextureBindings::SetTexture(int32_t stage, int32_t textureUnit, int32_t samplerUnit, TextureID id)
{
    // Both units are checked before either slot is touched, so one bad unit leaves the other
    // unbound too. Negative units pass here and are skipped below.
    if (textureUnit >= kTextureSlots || samplerUnit >= kSamplerSlots)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Metal: texture %u not bound: texture unit %d or sampler unit %d is out of range", id.m_ID, textureUnit,
            samplerUnit);
        return false;
    }
    MetalTextureEntry* entry = TexturesMetal::GetEntry(id);
    if (entry == nullptr)
    {
        if (!id.IsValid())
            return false;
        entry = GetDefaultTextureEntry();
        if (entry == nullptr)
            return false;
    }
    if (stage < 0 || stage >= kStageCount)
        return true;
    Stage& slots = m_Stages[stage];
    // The slot shares ownership, so a bound texture outlives the deletion of its id until the slot
    // is overwritten or reset.
    if (textureUnit >= 0 && slots.textures[textureUnit] != entry->texture)
    {
        slots.textures[textureUnit] = entry->texture;
        slots.textureBound.Widen(textureUnit);
        slots.textureDirty.Widen(textureUnit);
    }
    if (samplerUnit >= 0)
    {
        const MetalSamplerSettings settings = MetalSamplerSettings::Of(*entry);
        // Equal settings alone don't prove that a sampler is bound: ResetStages keeps the settings
        // and drops the sampler, and a fresh slot's zeros can equal real settings.
        if (slots.samplers[samplerUnit] == nullptr || !(slots.samplerSettings[samplerUnit] == settings))
        {
            slots.samplerSettings[samplerUnit] = settings;
            slots.samplers[samplerUnit] = GetMetalSamplerState(settings);
            slots.samplerBound.Widen(samplerUnit);
            slots.samplerDirty.Widen(samplerUnit);
        }
    }
    return true;
}

// The stage picks the slots and the kind picks the method names, so one stage's slots can go to
// another kind of encoder.
void MetalTextureBindings::FlushStage(int32_t stage, int32_t kind, MTLCommandEncoder* encoder, bool all)
{
    if (stage < 0 || stage >= kStageCount || kind < 0 || kind >= kStageCount)
        return;
    Stage& slots = m_Stages[stage];
    const Range textures = all ? slots.textureBound : slots.textureDirty;
    const Range samplers = all ? slots.samplerBound : slots.samplerDirty;
    if (textures.Count() == 0 && samplers.Count() == 0)
        return;
    if (encoder != nullptr)
    {
        // A range covers the gaps too: dirty slots 3 and 7 go out as five slots from 3, with the
        // unchanged or null ones between them.
        const StageMethods& methods = kStageMethods[kind];
        if (textures.Count() == 1)
            encoder->BindTextures(methods.texture, &slots.textures[textures.first], uint64_t(textures.first), 1);
        else if (textures.Count() > 1)
            encoder->BindTextures(methods.textures, &slots.textures[textures.first], uint64_t(textures.first), uint64_t(textures.Count()));
        // These drivers take sampler states one at a time.
        const bool oneByOne = GetGraphicsCaps().metal[kMetalCapsVendorNVIDIA];
        if (samplers.Count() == 1 || (samplers.Count() > 1 && oneByOne))
        {
            for (int32_t slot = samplers.first; slot <= samplers.last; ++slot)
                encoder->BindSamplerStates(methods.sampler, &slots.samplers[slot], uint64_t(slot), 1);
        }
        else if (samplers.Count() > 1)
        {
            encoder->BindSamplerStates(methods.samplers, &slots.samplers[samplers.first], uint64_t(samplers.first), uint64_t(samplers.Count()));
        }
    }
    // An encoder of another kind leaves the dirty ranges alone, so the stage's own encoder still
    // gets the changes. A null encoder clears them as well, and those slots then need a flush with
    // `all`.
    if (stage == kind)
    {
        slots.textureDirty = Range();
        slots.samplerDirty = Range();
    }
}

void MetalTextureBindings::ApplyAllToRenderEncoder(MTLCommandEncoder* encoder)
{
    FlushStage(1, kEncoderVertex, encoder, true);
    FlushStage(2, kEncoderFragment, encoder, true);
}

void MetalTextureBindings::ApplyAllToComputeEncoder(MTLCommandEncoder* encoder, int32_t stage)
{
    FlushStage(stage, kEncoderCompute, encoder, true);
}

void MetalTextureBindings::ResetStages(int32_t first, int32_t last)
{
    // Both ends are clamped to the existing stages, and a first above last resets nothing.
    for (int32_t stage = std::max(first, 0); stage <= std::min(last, int32_t(kStageCount) - 1); ++stage)
    {
        Stage& slots = m_Stages[stage];
        for (std::shared_ptr<MTLTexture>& texture : slots.textures)
            texture.reset();
        for (std::shared_ptr<MTLSamplerState>& sampler : slots.samplers)
            sampler.reset();
        slots.textureBound = slots.textureDirty = slots.samplerBound = slots.samplerDirty = Range();
    }
}

MetalTextureEntry* MetalTextureBindings::GetDefaultTextureEntry()
{
    // Made on first need and then kept. A failed attempt leaves the member null, so the next call
    // tries again.
    if (m_DefaultTexture == nullptr)
    {
        if (m_Device == nullptr)
            return nullptr;
        m_DefaultTexture = m_Device->NewTexture(MTLTextureDescriptor::Texture2D(MTLPixelFormatRGBA8Unorm, 4, 4));
        if (m_DefaultTexture == nullptr)
            return nullptr;
        // 4 x 4 pixels of 4 bytes each: 16 bytes a row, 64 in all.
        const uint8_t transparentBlack[64] = {};
        m_DefaultTexture->ReplaceRegion(MTLRegion::Make2D(0, 0, 4, 4), 0, 0, transparentBlack, 16, 64);
    }
    // Rewritten on every call, so a change made through the returned pointer doesn't last.
    m_DefaultEntry.texture = m_DefaultTexture;
    m_DefaultEntry.filterMode = 0;
    m_DefaultEntry.wrapU = m_DefaultEntry.wrapV = m_DefaultEntry.wrapW = 1;
    m_DefaultEntry.anisotropy = 0;
    m_DefaultEntry.samplerFlags = 0;
    return &m_DefaultEntry;
}

std::shared_ptr<MTLSamplerState> MetalTextureBindings::GetMetalSamplerState(const MetalSamplerSettings& settings)
{
    if (m_Device == nullptr)
        return nullptr;
    // The lambda makes the state for settings that have none yet. The key holds the raw settings,
    // so anisotropy 16 and 32 give two states with the same clamped value.
    return m_SamplerStates.Get(settings, [this](const MetalSamplerSettings& key) {
        MTLSamplerDescriptor descriptor;
        // Filter 0 is nearest throughout, 1 is linear within a mip level, and 2 is linear between
        // levels as well.
        descriptor.minFilter = descriptor.magFilter = key.filter == 0 ? MTLSamplerMinMagFilterNearest : MTLSamplerMinMagFilterLinear;
        descriptor.mipFilter = key.filter == 2 ? MTLSamplerMipFilterLinear : MTLSamplerMipFilterNearest;
        // Zero keeps the descriptor's own default; larger values are capped at 16.
        if (key.anisotropy != 0)
            descriptor.maxAnisotropy = std::min<uint64_t>(key.anisotropy, 16);
        descriptor.sAddressMode = AddressMode(key.wrapU);
        descriptor.tAddressMode = AddressMode(key.wrapV);
        descriptor.rAddressMode = AddressMode(key.wrapW);
        char label[64];
        snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i%i%i", key.filter, key.wrapU, key.wrapV, key.wrapW);
        descriptor.label = label;
        return m_Device->NewSamplerState(descriptor);
    });
}
