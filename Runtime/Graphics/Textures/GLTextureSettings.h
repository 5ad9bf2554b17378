#pragma once

#include <cstdint>

// How a texture is sampled: filter, anisotropy, mip bias and wrap modes. Stored at version 2; a
// version-1 record has one "m_WrapMode" for U, V and W.
struct GLTextureSettings
{
    int32_t m_FilterMode = 1;   // 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;        // requested anisotropy level
    float m_MipBias = 0.0f;
    int32_t m_WrapU = 0;        // 0 repeat, 1 clamp, 2 mirror, 3 mirror once
    int32_t m_WrapV = 0;
    int32_t m_WrapW = 0;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    // Filter into 0..2 and each wrap into 0..3; anisotropy and bias stay as they are.
    void CheckConsistency();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
