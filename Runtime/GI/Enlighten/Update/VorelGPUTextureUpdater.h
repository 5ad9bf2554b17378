#pragma once

#include <cstdint>

#include "Platform/GIKit/GIKitTypes.h"

// The kit's view of one output texture: a rectangle of an engine texture's CPU pixels that the
// solver writes straight into; the engine uploads the atlas texture itself, so no operation
// does GPU work. Made and freed through the kit's allocator.
class VorelGPUTextureUpdater : public Enlighten::IGpuTextureUpdater
{
public:
    VorelGPUTextureUpdater(int32_t formatCode, int32_t rowPitch, void* texels) : m_FormatCode(formatCode), m_RowPitch(rowPitch), m_Texels(texels) {}
    ~VorelGPUTextureUpdater() override {}

    void Release() override;
    void* GetTexelData(int32_t) override { return m_Texels; }
    int32_t GetRowPitch() const override { return m_RowPitch; }
    int32_t GetSlicePitch() const override { return 0; }
    int32_t GetLevelCount() const override { return 1; }
    void OnUpdateResolved() override {}
    void OnUpdateResolvedForLevel() override {}
    void OnUpdatePending() override {}
    void OnUpdatePendingForLevel() override {}
    bool IsFormat(int32_t formatCode) const override { return formatCode == m_FormatCode; }

private:
    int32_t m_FormatCode;  // kit code: 11 shared-exponent irradiance, 3 RGBA8
    int32_t m_RowPitch;    // bytes per row of the atlas texture
    void* m_Texels;        // the rectangle's first texel
};

// The system's size, kind and colour space are passed along for the kit; nothing here uses them.
// Null when the kit's allocator refuses.
VorelGPUTextureUpdater* CreateVorelGPUTextureUpdater(int32_t formatCode, int32_t rowPitch, void* texels, int32_t width, int32_t height,
                                                     int32_t colorSpace, int32_t kind);
