#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum { kGLGraphicsFormatCount = 147, kGLVertexFormatCount = 13, kGLObjectKindCount = 10 };

// How one graphics format is handed to GL. A row with internal format 0 has no GL form.
struct GLFormatDesc
{
    uint32_t internalFormat;
    uint32_t externalFormat;
    uint32_t type;
    uint32_t storage;  // non-zero: the format may be allocated with glTexStorage
};

// What the context-dependent rows of the format table depend on; capability detection fills it.
struct GLFormatTableInputs
{
    int32_t level = 2;                   // GLESContextLevel
    bool hasTextureStorage = false;
    bool hasTextureSwizzle = false;
    bool hasSRGBExtension = false;       // the ES 2.0 sRGB extension
    bool hasTwoChannelTextures = false;
    bool hasDepth24 = false;
    bool hasPackedDepthStencil = false;
    bool hasNonLinearDepthNV = false;
    bool isVivante = false;
    bool hasSeparateReadDrawFramebuffers = false;
};

struct GLVertexFormatDesc
{
    uint32_t type;
    bool normalized;
    bool integer;
};

struct GLBlendStateGL
{
    BlendStateDesc source;
    struct Target { uint16_t srcColor, dstColor, srcAlpha, dstAlpha, colorOp, alphaOp, opClass; } targets[8];
    uint8_t blendingNeeded;
};

struct GLStencilStateGL
{
    StencilStateDesc source;
    // front compare, pass, fail, depth-fail; then the same for the back face
    uint16_t values[8];
};

// The per-context tables that turn engine codes into GL enums; rebuilt by the API layer's Init.
class GLTranslationTables
{
public:
    void Fill(const GLFormatTableInputs& inputs);

    const GLFormatDesc& GetFormatDesc(int32_t format) const;
    bool IsFormatSupported(int32_t format) const { return GetFormatDesc(format).internalFormat != 0; }
    const GLVertexFormatDesc& GetVertexFormat(int32_t format) const;
    uint32_t GetObjectLabelIdentifier(int32_t kind) const;
    uint32_t GetFramebufferTarget(int32_t index) const { return m_FramebufferTargets[index & 1]; }

private:
    uint32_t m_FramebufferTargets[2] = {};
    GLFormatDesc m_Formats[kGLGraphicsFormatCount] = {};
    GLVertexFormatDesc m_VertexFormats[kGLVertexFormatCount] = {};
    uint32_t m_ObjectLabels[kGLObjectKindCount] = {};
};

// Fixed tables. Codes outside a table give 0 (for GetGLTextureDimension: -1).
uint32_t GetGLTextureTarget(int32_t dimension);
int32_t GetGLTextureDimension(uint32_t target);
uint32_t GetGLTopology(int32_t topology);
uint32_t GetGLShaderStage(int32_t stage);
uint32_t GetGLCompareFunction(int32_t function);
uint32_t GetGLStencilOperation(int32_t operation);
uint32_t GetGLBlendFactor(int32_t factor);
uint32_t GetGLBlendOperation(int32_t operation);
uint32_t GetGLSwizzle(int32_t channel);
uint32_t GetGLSRGBDecode(int32_t decode);
uint32_t GetGLWrapMode(int32_t mode, bool hasMirrorOnce);
uint32_t GetGLMagFilter(int32_t filter);
uint32_t GetGLMinFilter(int32_t filter, bool hasMipMaps);
uint32_t GetGLBufferTarget(int32_t target);
uint32_t GetGLIndexedBufferTarget(int32_t target);
uint32_t GetGLCapabilityEnum(int32_t capability);
uint32_t GetGLClearMask(int32_t mask);
uint32_t GetGLReadBuffer(int32_t buffer);
uint32_t GetGLMemoryBarrier(int32_t kind);

// Texture dimension of a GL sampler uniform type, -1 when it has none.
int32_t GetSamplerTypeDimension(uint32_t samplerType);
bool IsMultisampleSamplerType(uint32_t samplerType);

// The largest block edge of a compressed graphics format in texels; 1 for other formats.
int32_t GetCompressedBlockEdge(int32_t format);

// Graphics format of a GL internal format; 8 for anything without a mapping.
int32_t GetGraphicsFormatForGLInternalFormat(uint32_t internalFormat);

struct GLVersionForLevel
{
    int32_t major;
    int32_t minor;
    uint32_t baseCapabilityFlags;
};
// {0, 0, 0} for levels outside 1-12.
GLVersionForLevel GetGLVersionForLevel(int32_t level);

void TranslateBlendState(const BlendStateDesc& desc, GLBlendStateGL& out);
void TranslateStencilState(const StencilStateDesc& desc, GLStencilStateGL& out);
