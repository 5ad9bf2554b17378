#pragma once
// A texture cameras and effects render into. Its description can change until the engine creates
// its surfaces; the engine refuses and logs changes after that.
#include "managed/engine-api/textures/GraphicsFormatUtility.h"

namespace VorelEngine
{
// 0 follows the project's colour space, 2 is sRGB, anything else linear.
enum RenderTextureReadWrite : int32_t
{
    RenderTextureReadWrite_Default = 0,
    RenderTextureReadWrite_sRGB = 2,
};

// The engine's render-texture description, copied whole both ways (44 bytes).
struct RenderTextureDescriptor
{
    enum : uint32_t { kFlagMipMap = 1u << 0, kFlagSRGB = 1u << 2, kFlagBindMS = 1u << 11 };

    int32_t width;
    int32_t height;
    int32_t msaaSamples;
    int32_t volumeDepth;
    RenderTextureFormat colorFormat;
    int32_t depthBufferFormat;  // index into the depth-bits table: 0 none, 1 16-bit, 2 24-bit
    int32_t dimension;          // 2 to 6; the engine logs any other value
    int32_t shadowSamplingMode;
    int32_t stereoUsage;
    uint32_t flags;
    int32_t memoryless;

    static OrvaneArrayOf<int32_t>* depthFormatBits;  // {0, 16, 24}, built by the static constructor
    static void cctor();
    // IndexOutOfRangeException for a format index outside 0 to 2.
    int32_t get_depthBufferBits();
};
static_assert(sizeof(RenderTextureDescriptor) == 44, "copied whole to and from the engine");

struct RenderTexture : Texture
{
    // Creates no engine render texture.
    void ctor() {}
    void ctor(RenderTextureDescriptor desc);
    // ArgumentNullException for a null or destroyed source.
    void ctor(RenderTexture* textureToCopy);
    // An unsupported format is logged and leaves the wrapper without engine texture.
    void ctor(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format);
    void ctor(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format, RenderTextureReadWrite readWrite);
    void ctor(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format) { ctor(width, height, depth, format, RenderTextureReadWrite_Default); }
    void ctor(int32_t width, int32_t height, int32_t depth) { ctor(width, height, depth, RenderTextureFormat_Default); }

    static void Internal_Create(RenderTexture* rt);
    static int32_t GetWidth(RenderTexture* self);
    static void SetWidth(RenderTexture* self, int32_t value);
    static int32_t GetHeight(RenderTexture* self);
    static void SetHeight(RenderTexture* self, int32_t value);
    // Bits of 0 or less mean none, up to 16 a 16-bit buffer, more a 24-bit one.
    void set_depth(int32_t value);
    void set_format(RenderTextureFormat value);
    void SetSRGBReadWrite(bool sRGB);

    RenderTextureDescriptor get_descriptor() { return GetDescriptor(); }
    RenderTextureDescriptor GetDescriptor();
    void SetRenderTextureDescriptor(RenderTextureDescriptor desc);
    static void INTERNAL_CALL_SetRenderTextureDescriptor(RenderTexture* self, RenderTextureDescriptor* desc);
    static void INTERNAL_CALL_GetDescriptor(RenderTexture* self, RenderTextureDescriptor* value);
    // ArgumentException for the first failing check: width, height, volume depth, MSAA samples
    // (1, 2, 4 or 8), depth-buffer bits.
    static void ValidateRenderTextureDesc(RenderTextureDescriptor desc);
};
}
