#pragma once

#include <cstdint>
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"
#include "Runtime/GfxDevice/metal/State/MetalStateCache.h"

class MTLCommandEncoder;
class MTLDevice;
class MTLSamplerState;
class MTLTexture;

// The six sampling settings of a texture entry, as one sampler slot stores them.
struct MetalSamplerSettings
{
    uint8_t filter = 0;
    uint8_t wrapU = 0;
    uint8_t wrapV = 0;
    uint8_t wrapW = 0;
    uint8_t anisotropy = 0;
    uint8_t flags = 0;

    bool operator==(const MetalSamplerSettings& other) const = default;
    // Orders by the 16-bit words from the last to the first.
    uint64_t Key() const;
    static MetalSamplerSettings Of(const MetalTextureEntry& entry);
};

// Which texture and sampler state each shader stage (0 compute, 1 vertex, 2 fragment) has in each
// slot. Only slots that changed are sent to the open encoder, consecutive slots in one ranged
// call; a new encoder gets every slot bound since the stage was reset. Sampler states are made
// once per distinct settings. The device's owner thread only.
class MetalTextureBindings
{
public:
    enum
    {
        kStageCount = 3,
        kTextureSlots = 64,
        kSamplerSlots = 16,
    };
    enum EncoderKind
    {
        kEncoderCompute = 0,
        kEncoderVertex = 1,
        kEncoderFragment = 2,
    };

    // A slot range; empty is (-1, 0).
    struct Range
    {
        int32_t first = -1;
        int32_t last = 0;

        bool IsEmpty() const { return first < 0; }
        int32_t Count() const { return IsEmpty() ? 0 : last - first + 1; }
        void Widen(int32_t index);
    };

    explicit MetalTextureBindings(MTLDevice* device);
    ~MetalTextureBindings();
    MetalTextureBindings(const MetalTextureBindings&) = delete;
    MetalTextureBindings& operator=(const MetalTextureBindings&) = delete;

    // Binds the id's texture (the default texture for an id without one, nothing for id 0 without
    // one) into the texture unit and its settings' sampler into the sampler unit; -1 skips a unit.
    // False when nothing could be bound; units past the slots are an error.
    bool SetTexture(int32_t stage, int32_t textureUnit, int32_t samplerUnit, TextureID id);
    // Sends the dirty slots (every bound slot with `all`) of the stage to the encoder of the kind;
    // a null encoder receives nothing. The stage's dirty ranges empty when stage and kind agree.
    void FlushStage(int32_t stage, int32_t kind, MTLCommandEncoder* encoder, bool all);
    void ApplyAllToRenderEncoder(MTLCommandEncoder* encoder);
    void ApplyAllToComputeEncoder(MTLCommandEncoder* encoder, int32_t stage);
    // Clears every slot and range of the stages; stored sampler settings remain.
    void ResetStages(int32_t first, int32_t last);
    // The 4 x 4 transparent-black texture with point, clamp sampling; null when it cannot be made.
    MetalTextureEntry* GetDefaultTextureEntry();
    std::shared_ptr<MTLSamplerState> GetMetalSamplerState(const MetalSamplerSettings& settings);

    const Range& TextureRange(int32_t stage, bool dirty) const { return dirty ? m_Stages[stage].textureDirty : m_Stages[stage].textureBound; }
    const Range& SamplerRange(int32_t stage, bool dirty) const { return dirty ? m_Stages[stage].samplerDirty : m_Stages[stage].samplerBound; }
    MTLTexture* BoundTexture(int32_t stage, int32_t unit) const { return m_Stages[stage].textures[unit].get(); }
    MTLSamplerState* BoundSampler(int32_t stage, int32_t unit) const { return m_Stages[stage].samplers[unit].get(); }
    size_t GetSamplerStateCount() const { return m_SamplerStates.GetCount(); }

private:
    struct Stage
    {
        std::shared_ptr<MTLTexture> textures[kTextureSlots];
        std::shared_ptr<MTLSamplerState> samplers[kSamplerSlots];
        MetalSamplerSettings samplerSettings[kSamplerSlots];
        Range textureBound, textureDirty, samplerBound, samplerDirty;
    };

    MTLDevice* m_Device;
    Stage m_Stages[kStageCount];
    MetalStateCache<MetalSamplerSettings, MTLSamplerState> m_SamplerStates;
    std::shared_ptr<MTLTexture> m_DefaultTexture;
    MetalTextureEntry m_DefaultEntry;
};
