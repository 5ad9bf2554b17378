#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector2f.h"

class Camera;
class Component;
class Material;
class RenderTexture;
class Shader;
class SharedMaterialData;
class Texture;
struct RenderTextureDescriptor;
struct ShaderPassContext;

// When an image effect runs in the camera's render.
enum ImageEffectKind : int32_t
{
    kImageEffectOpaque = 0,       // after opaque geometry
    kImageEffectNormal = 1,       // at the end of the render
    kImageEffectAfterScale = 2,   // at the end, after the others, at the unscaled size
};

// Renders source into destination (either may be null: the back buffer).
typedef void (*ImageEffectCallback)(Component* user, RenderTexture* source, RenderTexture* destination);

// One registered effect; two are the same effect when user and callback are equal.
struct ImageEffect
{
    Component* user = nullptr;        // the component that answers the callback
    ImageEffectCallback callback = nullptr;
    uint8_t transformsToLDR = 0;      // its output is no longer high dynamic range
    int32_t kind = kImageEffectNormal;
};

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
// device's matrices and wireframe mode are as before afterwards. Each camera also holds its
// image-effect chain here: the opaque list and the normal list (normal and after-scale effects),
// each sorted by kind, then by the component's place on its game object. Main thread only.
class ImageFilters
{
public:
    ImageFilters();

    // Replaces an equal effect wherever it is registered.
    void AddImageEffect(const ImageEffect& effect);
    void RemoveImageEffect(const ImageEffect& effect);
    bool HasImageEffects() const { return !m_OpaqueEffects.empty() || !m_Effects.empty(); }
    const dynamic_array<ImageEffect>& GetOpaqueEffects() const { return m_OpaqueEffects; }
    const dynamic_array<ImageEffect>& GetEffects() const { return m_Effects; }

    // The opaque chain in place on the camera's current target; returns that target.
    RenderTexture* RenderOpaqueImageEffects(Camera& camera, ShaderPassContext& context);
    // The normal chain from the camera's current target to where its effects end; returns the
    // target the camera continues with.
    RenderTexture* RenderImageEffects(Camera& camera, ShaderPassContext& context);
    // Runs the effects from source to destination through "ImageEffects Temp" temporaries; with
    // no effects, copies source into destination.
    static void DoRender(ShaderPassContext& context, RenderTexture* source, RenderTexture* destination, const dynamic_array<ImageEffect>& effects);
    // Temporaries of the chain, sized by the current camera's viewport (halved on request), or
    // like a descriptor.
    static RenderTexture* GetTempRenderTexture(bool depth, bool hdr, int32_t antiAliasing, bool halfWidth, bool halfHeight, bool textureArray,
        bool dynamicScale);
    static RenderTexture* GetTempRenderTextureLike(const RenderTextureDescriptor& descriptor, bool hdr);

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
    // material has it, even without the flag. A null material is refused with an error.
    static void BlitWithMaterial(ShaderPassContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice, Material* material,
        int32_t pass, uint32_t flags, int32_t cubeFace, const Vector2f& scale, const Vector2f& offset);
    // The drawing itself, for callers that hold a material's built record.
    static void BlitPasses(ShaderPassContext& context, Texture* source, RenderTexture* destination, int32_t depthSlice, const SharedMaterialData& material,
        const char* materialName, Shader* shader, int32_t pass, uint32_t flags, int32_t cubeFace, const Vector2f& scale, const Vector2f& offset);

private:
    dynamic_array<ImageEffect> m_OpaqueEffects;
    dynamic_array<ImageEffect> m_Effects;
};
