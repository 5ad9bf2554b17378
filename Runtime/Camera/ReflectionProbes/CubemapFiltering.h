#pragma once

#include <cstdint>

class GfxDevice;
class Material;
class RenderTexture;
class ShaderPropertySheet;
class Texture;

// The drawing set-up of a cube filter: the material and pass drawn with, and the values set on
// top of the material's own.
struct CubeFilterPassState
{
    Material* material = nullptr;
    int32_t pass = 0;
    int32_t appliedPass = -1;   // the pass last applied to the device, -1 none
    ShaderPropertySheet* properties = nullptr;
    GfxDevice* device = nullptr;
};

// Draws one full-face quad into face (0-5: +X, -X, +Y, -Y, +Z, -Z) and mip of the cube render
// texture at depth z, its texture coordinates the face's corner directions.
void DrawCubeFace(GfxDevice& device, CubeFilterPassState& state, RenderTexture* destination, int32_t mip, int32_t face, float z);

// Mixes two cubemaps into every face and mip of destination, b weighted by factor (clamped to
// 0..1). 1, or 0 when the blend shader is missing.
int32_t BlendCubemap(Texture* a, Texture* b, RenderTexture* destination, float factor);

// Blurs cube render texture a (its mip 0 the source) down its mip chain, ping-ponging through b
// (same size), for the faces in faceMask and the mips from firstMip to lastMip; with finalPass,
// then spreads the blurred levels over a's mips by roughness. flags bit 0: b's odd levels below
// firstMip are not copied. Returns bit 5 of faceMask (whether the last face was done), or
// 0xFFFFFFFF when a texture or shader is missing.
uint32_t ConvolveCubemap(RenderTexture* a, RenderTexture* b, uint32_t flags, uint32_t faceMask, int32_t firstMip, int32_t lastMip, bool finalPass);
