#pragma once

#include <cstdint>

#include "Runtime/Math/Vector2f.h"

class Material;
class RenderTexture;
class Shader;
class SharedMaterialData;
class Texture;
struct ShaderPassContext;

// The built-in blit materials, by index; each made on first use from the shader of that name.
enum BuiltinBlitMaterial
{
    kBlitCopy = 0,                 // "Hidden/BlitCopy"
    kBlitTexArraySlice = 1,        // "Hidden/VR/BlitTexArraySlice"
    kBlitCopyDepth = 2,            // "Hidden/BlitCopyDepth"
    kBlitConvertTexture = 3,       // "Hidden/ConvertTexture"
    kBlitToDepth = 4,              // "Hidden/BlitToDepth"
    kBlitToDepthMSAA = 5,          // "Hidden/BlitToDepth_MSAA"
    kBlitTexArraySliceToDepth = 6, // "Hidden/VR/BlitTexArraySliceToDepth"
    kBlitTexArraySliceToDepthMSAA = 7,
    kBuiltinBlitMaterialCount = 8,
};

// The material of a built-in blit shader (hide flags 61), or null with an error while its shader
// cannot be found; a later call tries again.
Material* GetBlitMaterial(int32_t index);

// Full-screen copies of one texture into a render texture (null: the back buffer) through a
// material: a unit quad under an orthographic projection, drawn once per selected pass. The
// device's matrices and wireframe mode are as before afterwards. Main thread only.
class ImageFilters
{
public:
    // Blit flags.
    enum : uint32_t
    {
        kBlitSetTarget = 1u << 0,    // bind the destination as the render target
        kBlitSetMainTex = 1u << 1,   // source as "_MainTex" with the scale and offset
        kBlitBindFlag1 = 1u << 2,    // passed on as render-target binding flag 1
    };

    // Copies with the built-in copy material ("Hidden/BlitCopyDepth" for a depth source). A null
    // source only makes the destination current; a source that is the destination does nothing.
    static void Blit(ShaderPassContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice, const Vector2f& scale,
        const Vector2f& offset, uint32_t flags);
    // Pass -1 draws every pass of the shader's first sub-shader. "_MainTex" is set when the
    // material has it, even without the flag.
    static void BlitWithMaterial(ShaderPassContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice, Material& material,
        int32_t pass, uint32_t flags, int32_t cubeFace, const Vector2f& scale, const Vector2f& offset);
    // The drawing itself, for callers that hold a material's built record.
    static void BlitPasses(ShaderPassContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice, const SharedMaterialData& material,
        const char* materialName, Shader* shader, int32_t pass, uint32_t flags, int32_t cubeFace, const Vector2f& scale, const Vector2f& offset);
};
