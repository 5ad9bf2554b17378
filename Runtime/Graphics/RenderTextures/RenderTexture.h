#pragma once

#include "Runtime/Graphics/Textures/Texture.h"

struct GfxRenderTargetSetup;
struct RenderBufferTextureEntry;
struct RenderSurfaceBase;

// Everything a render texture's surfaces are made from. All fields 32-bit, in this order.
struct RenderTextureDescriptor
{
    enum Flags : uint32_t
    {
        kFlagMipMap = 1u << 0,
        kFlagAutoGenerateMips = 1u << 1,
        kFlagSRGB = 1u << 2,
        kFlagNoAnisotropy = 1u << 3,
        kFlagRandomWrite = 1u << 4,
        kFlagCreatedFromScript = 1u << 5,
        kFlagDepthSurfaceFlag = 1u << 6,   // passed on as depth-surface flag 0x20
        kFlagAllowVerticalFlip = 1u << 7,
        kFlagNoResolve = 1u << 8,
        kFlagDepthBoundMultisampled = 1u << 9,
        kFlagDynamicScale = 1u << 10,
        kFlagBindMS = 1u << 11,
        kFlagSampleDepth = 1u << 12,
    };

    int32_t width = 256;
    int32_t height = 256;
    int32_t samples = 1;
    int32_t volumeDepth = 1;
    int32_t colorFormat = 0;      // RenderTextureFormat 0-27
    int32_t depthFormat = 2;      // 0 none, 1 two-byte, 2 four-byte depth
    int32_t dimension = 2;        // 2 2D, 3 3D, 4 cube, 5 2D array, 6 cube array
    int32_t shadowCompareMode = 2;
    int32_t stereoUsage = 0;
    uint32_t flags = kFlagAutoGenerateMips | kFlagAllowVerticalFlip;
    int32_t memoryless = 0;       // 1 colour, 2 depth, 4 multisample
};
static_assert(sizeof(RenderTextureDescriptor) == 44);

// A texture that cameras, image effects and command buffers render into. Its descriptor can
// change until the surfaces exist; afterwards every setter refuses. Main thread only.
class RenderTexture : public Texture
{
    DECLARE_OBJECT_CLASS(RenderTexture, Texture)
public:
    explicit RenderTexture(MemLabelId label);
    ~RenderTexture() override;

    DECLARE_OBJECT_SERIALIZE()

    void CleanupBeforeDestroy() override;
    void AwakeFromLoad(int32_t mode) override;
    void ApplySettings() override;
    int32_t GetShadowSamplingMode() const override { return m_Desc.shadowCompareMode; }
    bool IsDepthSampled() const override { return m_Desc.colorFormat == 1 || m_Desc.colorFormat == 3; }
    bool GetBindMultisampled() const override { return (m_Desc.flags & RenderTextureDescriptor::kFlagBindMS) != 0; }
    bool IsRandomWriteEnabled() const override { return (m_Desc.flags & RenderTextureDescriptor::kFlagRandomWrite) != 0; }
    int32_t GetDataWidth() const override { return m_Desc.width; }
    int32_t GetDataHeight() const override { return m_Desc.height; }
    int32_t GetImageCount() const override;
    int32_t GetDimension() const override { return m_Desc.dimension; }
    int32_t GetStereoUsage() const override { return m_Desc.stereoUsage; }
    void UnloadFromGPU(bool) override {}
    void ReloadToGPU() override {}
    // Render textures keep no CPU pixels.
    bool ExtractImage(ImageReference&, int32_t = 0, bool = false, int32_t = 0) const override { return false; }

    // Setters refuse with their own error once the texture is created.
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetAntiAliasing(int32_t samples);
    void SetVolumeDepth(int32_t depth);
    void SetColorFormat(int32_t format);
    void SetDepthFormat(int32_t format);
    void SetDimension(int32_t dimension);
    void SetMipMap(bool mipMap);
    void SetAutoGenerateMips(bool generate);
    void SetSRGB(bool sRGB);
    void SetUseDynamicScale(bool dynamicScale);
    void SetBindTextureMS(bool bindMS);
    void SetShadowCompareMode(int32_t mode);
    void SetRenderTextureDesc(const RenderTextureDescriptor& desc);
    const RenderTextureDescriptor& GetDescriptor() const { return m_Desc; }
    // Marks the texture as made by a script, also once created; the buffer pool leaves such
    // textures alone.
    void MarkCreatedFromScript() { m_Desc.flags |= RenderTextureDescriptor::kFlagCreatedFromScript; }
    int32_t GetResolvedColorFormat() const { return m_ResolvedColorFormat; }

    // Sizes and volume depth at least 1, samples within 1-32, no mips for the depth-only formats
    // and a cube's height its width: what loading and temporary requests make of any descriptor.
    static void SanitizeDescriptor(RenderTextureDescriptor& desc);
    // Checks the descriptor against the device and falls back where it can (smaller size, 16-bit
    // depth for depth-only formats, memoryless bits dropped); false with an error otherwise.
    static bool ValidateCreate(RenderTextureDescriptor& desc, RenderTexture* texture);
    // Makes the surfaces; option bit 0 skips validation. A created texture is left alone.
    bool Create(uint32_t options = 0);
    // As Create, but a given template that has storage (not a placeholder) is shared rather than
    // made anew: the texture gets its own surface record over the template's native resource,
    // which stays the template's to destroy.
    bool Create(RenderSurfaceBase* colorTemplate, RenderSurfaceBase* depthTemplate, uint32_t options = 0);
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }
    // Null for null; else the texture, created if needed, or null when it has no surface.
    static RenderTexture* CreateIfNeeded(RenderTexture* texture);
    // Destroys the surfaces, binding the back buffer (with a warning) when they are still bound.
    void Release();
    void GenerateMips();
    // Flag bit 7, unless the device's texture origin is at the top.
    bool RequiresProjectionFlip() const;
    // Flag bit 10 on a device with dynamic resolution.
    bool UsesDynamicScaleOnDevice() const;
    // The descriptor size, scaled up by the dynamic-resolution factors when it follows them.
    int32_t GetScaledWidth() const;
    int32_t GetScaledHeight() const;
    // Tells the device that the colour (with the resolve surface) and the depth contents need not
    // be kept; null means the back buffer.
    static void DiscardContents(RenderTexture* texture, bool color, bool depth);
    static void DiscardContentsIfCreated(RenderTexture* texture, bool color, bool depth);
    // Copies the clipped rectangle of the current target into the texture (its resolve surface
    // when multisampled), creating it first.
    void GrabPixels(int32_t x, int32_t y, int32_t width, int32_t height);

    // The render-buffer manager's record of a temporary texture; null for every other texture.
    RenderBufferTextureEntry* GetTemporaryEntry() const { return m_TemporaryEntry; }
    void SetTemporaryEntry(RenderBufferTextureEntry* entry) { m_TemporaryEntry = entry; }
    // Surface selection of NotifyTemporaryReused.
    enum TemporarySurfaces : uint32_t
    {
        kTemporaryColor = 2,
        kTemporaryResolve = 4,
        kTemporaryDepth = 8,
        kTemporaryDepthKind1 = 16,
    };
    // Tell the device that a temporary went back to the render-buffer manager (each existing
    // surface once), or that it is lent again (the selected surfaces that exist).
    void NotifyTemporaryReleased() const;
    void NotifyTemporaryReused(uint32_t surfaces) const;

    // The binding guard: bit 0 for a colour texture, bit 1 for a depth one. While the bit of its
    // kind is set, a compute kernel's binding of the texture is left as it was.
    void SetBindingGuard(uint32_t bits) { m_BindingGuard = bits; }
    bool IsBindingGuarded() const { return (m_BindingGuard & (IsDepthSampled() ? 2u : 1u)) != 0; }

    RenderSurfaceBase* GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceBase* GetResolveSurface() const { return m_ResolveSurface; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthSurface; }
    TextureID GetDepthTextureID() const { return m_DepthTexID; }
    uint64_t GetRuntimeMemorySize() const;
    static RenderTexture* FindBySurface(const RenderSurfaceBase* surface);
    // Binds the back buffer and releases every awakened render texture.
    static void ReleaseAll();

    // Render-target binding. Bind flags: bit 0 keep the viewport, 1 also resolve textures that
    // stay bound, 2 colour contents not needed, 3 depth contents not needed, 4 passed to the
    // device, 5 skip resolving.
    static GfxRenderTargetSetup BuildRenderTargetSetup(RenderTexture* texture, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice, uint32_t bindFlags);
    static GfxRenderTargetSetup BuildRenderTargetSetup(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int32_t mipLevel,
        int32_t cubeFace, int32_t depthSlice, uint32_t bindFlags);
    static bool SetActive(RenderTexture* texture, int32_t mipLevel = 0, int32_t cubeFace = 0, int32_t depthSlice = 0, uint32_t bindFlags = 0);
    static bool SetActiveMRT(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, RenderTexture* active, int32_t mipLevel,
        int32_t cubeFace, int32_t depthSlice, uint32_t bindFlags);
    static bool ApplyRenderTargetSetup(const GfxRenderTargetSetup& setup, RenderTexture* active, uint32_t bindFlags);
    static void SetBackBufferActive();
    // The owner of the device's active colour surface at that index (else of the active depth).
    static RenderTexture* GetActive(int32_t index = 0);
    static void ResolveAntiAliasedSurface(RenderTexture* texture);

private:
    bool RefuseOnceCreated(const char* message) const;
    void ResolveColorFormat();
    void UpdateTexelSizeAndMipCount();
    bool IsMipMapped() const;
    void DestroySurfaces();
    void LinkToList();
    void UnlinkFromList();

    RenderTextureDescriptor m_Desc;
    int32_t m_ResolvedColorFormat = 0;
    TextureID m_DepthTexID;
    RenderSurfaceBase* m_ColorSurface = nullptr;
    RenderSurfaceBase* m_ResolveSurface = nullptr;
    RenderSurfaceBase* m_DepthSurface = nullptr;
    uint64_t m_MemorySize = 0;
    RenderTexture* m_ListPrevious = nullptr;   // both null while unlinked
    RenderTexture* m_ListNext = nullptr;
    RenderBufferTextureEntry* m_TemporaryEntry = nullptr;
    bool m_Linked = false;
    bool m_DepthBoundMultisampled = false;
    bool m_DepthHasOwnTextureID = false;
    uint32_t m_BindingGuard = 0;
};

// Bytes of a render texture's colour (with a third for mips) and depth, before multisampling.
uint64_t CalculateRenderTextureMemorySize(int32_t width, int32_t height, int32_t volumeDepth, int32_t colorFormat, int32_t depthFormat,
    int32_t dimension, bool mipMapped);

// Moves a negative corner to 0, shortening the size by as much, and cuts the size to the texture's.
void ClipRectToRenderTexture(const RenderTexture& texture, int32_t& x, int32_t& y, int32_t& width, int32_t& height);
// The device's grab into the surfaces, counted in the frame statistics.
void GrabIntoRenderSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width, int32_t height);

void RegisterRenderTextureType();
