/*
 * Turns a descriptor into device surfaces that can be rendered into and sampled, and binds them as
 * render targets. Setters and loading fill the descriptor while no surfaces exist; Create
 * validates it, makes the colour, depth and, where needed, resolve surface, and registers them;
 * Release unbinds and destroys them, after which Create may run again. Binding goes through
 * BuildRenderTargetSetup, which collects surfaces and pending actions, and then
 * ApplyRenderTargetSetup, which resolves outgoing targets and sets the new ones. A global map
 * leads from a surface back to its texture, and a global list lets ReleaseAll reach the linked
 * textures.
 */
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/DynamicScaleSurfaceRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Formats/GraphicsFormat.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Geometry/Rect.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Utilities/BitUtility.h"

TypeRecord RenderTexture::s_TypeRecord {};

namespace
{
typedef RenderTextureDescriptor Desc;

// Indexed by colour format and multiplied by the pixel count in CalculateRenderTextureMemorySize,
// which checks the index against the table size first. A new format needs an entry here.
const int32_t kRenderTextureFormatBytes[kRenderTextureFormatUsageTableSize] = {
    4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8, 16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4, 4, 4, 8, 2, 8, 4};

// Colour-surface flags and depth-surface flags the creation gives.
constexpr uint32_t kSurfaceFlagMipMapped = 0x2;
constexpr uint32_t kSurfaceFlagSRGB = 0x4;
constexpr uint32_t kSurfaceFlagShadowMap = 0x8;
constexpr uint32_t kSurfaceFlagRandomWrite = 0x10;
constexpr uint32_t kSurfaceFlagPassedDepth = 0x20;
// Marks a surface that stands in without storage: the colour surface of a native depth-only
// texture, or a depth surface of format 0 that has no texture id. Such a surface is not shared as
// a template.
constexpr uint32_t kSurfaceFlagPlaceholder = 0x40;
constexpr uint32_t kSurfaceFlagAutoMips = 0x80;
constexpr uint32_t kSurfaceFlagStereo = 0x200;
constexpr uint32_t kSurfaceFlagNoDepth = 0x1000;
constexpr uint32_t kSurfaceFlagBindMS = 0x4000;
constexpr uint32_t kSurfaceFlagTopDown = kSurfaceTopDown;
constexpr uint32_t kSurfaceFlagMemoryless = kSurfaceMemoryless;

// Head of the list threaded through m_ListNext and m_ListPrevious. A texture joins in
// AwakeFromLoad and leaves in CleanupBeforeDestroy; having surfaces or not makes no difference to
// its membership.
RenderTexture* g_RenderTextureListHead = nullptr;

// A template is shared only when it has storage of its own.
bool IsAdoptableTemplate(const RenderSurfaceBase* surface)
{
    return surface != nullptr && (surface->flags & kSurfaceFlagPlaceholder) == 0;
}

// Holds colour and depth surfaces but not resolve surfaces, for which FindBySurface therefore
// gives null. Entries must go before their surface is destroyed, or a later surface at the same
// address would be taken for the old texture's. Being a local static, the map is built at its
// first use and does not depend on initialisation order.
std::unordered_map<const RenderSurfaceBase*, RenderTexture*>& GetRenderSurfaceOwnerMap()
{
    static std::unordered_map<const RenderSurfaceBase*, RenderTexture*> map;
    return map;
}

// Format 1 is depth and 3 is a shadow map. This asks what the format means;
// IsNativeDepthOnlyFormat asks whether the device can also sample it straight from the depth
// surface.
bool IsDepthOnlyFormat(int32_t format)
{
    return format == 1 || format == 3;
}

// When this is false for a depth format, the device lacks the needed sampling support, and Create
// gives the texture a real colour surface to hold the values.
bool IsNativeDepthOnlyFormat(int32_t format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    return (format == 3 && caps.hasShadowSamplers[0]) || (format == 1 && caps.hasDepthTextures);
}

int32_t LinearGraphicsFormat(int32_t renderTextureFormat)
{
    return GetGraphicsFormatsForRenderTextureFormat(renderTextureFormat).linear;
}

// The usage bit a multisample count needs of its formats.
int32_t MultisampleUsage(int32_t samples)
{
    // Usage 3 is the plain rendering usage that ValidateCreate requires of a colour format; 2, 4
    // and 8 samples each have a usage of their own.
    switch (samples)
    {
    case 2: return 9;
    case 4: return 10;
    case 8: return 11;
    default: return 3;
    }
}

// Limits the count to 1 to 32 but does not round it, so 3 stays 3.
int32_t ClampSamples(int32_t samples)
{
    return std::clamp(samples, 1, 32);
}

// Declared apart from its definition because the format attribute, which lets the compiler check
// arguments against the format string, is not accepted on a definition in this position.
void LogRenderTextureError(const RenderTexture* texture, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LogRenderTextureError(const RenderTexture* texture, const char* format, ...)
{
    char message[512];
    va_list arguments;
    va_start(arguments, format);
    // Longer messages are cut to 511 characters and a terminator.
    vsnprintf(message, sizeof(message), format, arguments);
    va_end(arguments);
    // The finished text is passed through "%s", so a percent sign in it is not expanded a second
    // time. A null texture is allowed and logs id 0, since ValidateCreate can check a descriptor
    // that has no texture yet.
    LogFormatted(kLogModeError, texture != nullptr ? texture->GetInstanceID() : 0, __LINE__, "%s", message);
}

// For conditions the callers correct and carry on from, such as a missing depth buffer or a
// texture released while bound; failures that stop the work use LogRenderTextureError.
void LogRenderTextureAssert(const RenderTexture* texture, const char* message)
{
    LogFormatted(kLogModeAssert, texture != nullptr ? texture->GetInstanceID() : 0, __LINE__, "%s", message);
}
}

RenderTexture::RenderTexture(MemLabelId label) : Texture(label)
{
    m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = 1;
    // The depth id is reserved here even though Create may not use it. m_DepthHasOwnTextureID
    // tells whether the current depth surface does.
    if (IsGfxDevice())
        m_DepthTexID = GetGfxDevice().CreateTextureID();
}

// Surfaces are not destroyed here. CleanupBeforeDestroy must have run before, as it unbinds them
// and takes the texture off the global list.
RenderTexture::~RenderTexture()
{
    if (IsGfxDevice())
        GetGfxDevice().FreeTextureID(m_DepthTexID);
}

template<class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    // Names and order of these calls are the stored layout, so changing them affects data already
    // saved. Memoryless bits, stereo usage, shadow compare mode and the flags not listed below are
    // not stored.
    Super::Transfer(transfer);
    transfer.Transfer(m_Desc.width, "m_Width");
    transfer.Transfer(m_Desc.height, "m_Height");
    transfer.Transfer(m_Desc.samples, "m_AntiAliasing");
    transfer.Transfer(m_Desc.depthFormat, "m_DepthFormat");
    transfer.Transfer(m_Desc.colorFormat, "m_ColorFormat");
    const uint32_t storedBits[5] = {Desc::kFlagMipMap, Desc::kFlagAutoGenerateMips, Desc::kFlagSRGB, Desc::kFlagDynamicScale, Desc::kFlagBindMS};
    const char* const storedNames[5] = {"m_MipMap", "m_GenerateMips", "m_SRGB", "m_UseDynamicScale", "m_BindMS"};
    for (int32_t i = 0; i < 5; ++i)
    {
        // A single flag bit cannot be passed by reference, so each travels through a bool, and the
        // bit is written back only when reading.
        bool value = (m_Desc.flags & storedBits[i]) != 0;
        transfer.Transfer(value, storedNames[i]);
        if constexpr (TransferFunction::IsReading())
            m_Desc.flags = value ? (m_Desc.flags | storedBits[i]) : (m_Desc.flags & ~storedBits[i]);
    }
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_Desc.dimension, "m_Dimension");
    transfer.Transfer(m_Desc.volumeDepth, "m_VolumeDepth");
}

IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)

int32_t RenderTexture::GetImageCount() const
{
    // Counts the 2D images in the texture. For a cube array volumeDepth is taken as it stands and
    // not multiplied by 6.
    switch (m_Desc.dimension)
    {
    case 3:
    case 5:
    case 6: return m_Desc.volumeDepth;
    case 4: return 6;
    default: return 1;
    }
}

// Guards the setters: once surfaces exist the descriptor has to go on describing them. Setters
// that compare with the current value first stay silent when nothing changes, while those for
// width, height, colour format and mip maps report an error on a created texture even then.
bool RenderTexture::RefuseOnceCreated(const char* message) const
{
    if (!IsCreated())
        return false;
    LogRenderTextureError(this, "%s", message);
    return true;
}

// Formats 7 and 9 mean the device's default and default HDR format. The answer is kept beside the
// descriptor, which still says automatic. Create calls this again, because at load time there may
// have been no device to ask.
void RenderTexture::ResolveColorFormat()
{
    m_ResolvedColorFormat = m_Desc.colorFormat;
    if (!IsGfxDevice())
        return;
    if (m_Desc.colorFormat == 7)
        m_ResolvedColorFormat = GetGfxDevice().GetDefaultRenderTextureFormat();
    else if (m_Desc.colorFormat == 9)
        m_ResolvedColorFormat = GetGfxDevice().GetDefaultHDRRenderTextureFormat();
}

bool RenderTexture::IsMipMapped() const
{
    return (m_Desc.flags & Desc::kFlagMipMap) != 0;
}

void RenderTexture::UpdateTexelSizeAndMipCount()
{
    m_MipCount = 1;
    // Avoids a division by zero. The mip count is then 1 and the texel size keeps its previous
    // value.
    if (m_Desc.width == 0 || m_Desc.height == 0)
        return;
    SetTexelSize(1.0f / m_Desc.width, 1.0f / m_Desc.height);
    // The longer side decides: 512x768 gives FloorLog2(768) = 9, so 10 levels from 768 down to 1.
    if (IsMipMapped())
        m_MipCount = FloorLog2(uint32_t(std::max(m_Desc.width, m_Desc.height))) + 1;
}

void RenderTexture::SetWidth(int32_t width)
{
    if (RefuseOnceCreated("Setting width of already created render texture is not supported!"))
        return;
    m_Desc.width = width;
    UpdateTexelSizeAndMipCount();
}

void RenderTexture::SetHeight(int32_t height)
{
    if (RefuseOnceCreated("Setting height of already created render texture is not supported!"))
        return;
    m_Desc.height = height;
    UpdateTexelSizeAndMipCount();
}

void RenderTexture::SetAntiAliasing(int32_t samples)
{
    if (samples < 1)
    {
        LogRenderTextureError(this, "Invalid antiAliasing value (must be at least 1)");
        return;
    }
    if (samples == m_Desc.samples || RefuseOnceCreated("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_Desc.samples = samples;
}

void RenderTexture::SetVolumeDepth(int32_t depth)
{
    if (depth == m_Desc.volumeDepth || RefuseOnceCreated("Setting volume depth of already created render texture is not supported!"))
        return;
    m_Desc.volumeDepth = depth;
}

void RenderTexture::SetColorFormat(int32_t format)
{
    if (format < 0 || format >= kRenderTextureFormatUsageTableSize)
    {
        LogRenderTextureError(nullptr, "Invalid RenderTextureFormat!");
        return;
    }
    if (RefuseOnceCreated("Setting color format of already created render texture is not supported!"))
        return;
    m_Desc.colorFormat = format;
    // The resolved format is derived from the one just set, so both have to change together.
    ResolveColorFormat();
    if (IsDepthOnlyFormat(format) || (m_Desc.flags & Desc::kFlagNoAnisotropy) != 0)
        m_TextureSettings.m_Aniso = 0;
}

// 0 is no depth buffer, 1 a two-byte and 2 a four-byte one, as the memory calculation counts them.
void RenderTexture::SetDepthFormat(int32_t format)
{
    if (format < 0 || format >= 3)
    {
        LogRenderTextureError(nullptr, "Invalid DepthBufferFormat!");
        return;
    }
    if (format == m_Desc.depthFormat || RefuseOnceCreated("Setting depth format of already created render texture is not supported!"))
        return;
    m_Desc.depthFormat = format;
}

// The values are 2 for 2D, 3 for 3D, 4 for cube, 5 for 2D array and 6 for cube array, and the
// whole file compares against these numbers.
void RenderTexture::SetDimension(int32_t dimension)
{
    if (dimension < 2 || dimension > 6)
    {
        LogRenderTextureError(this, "Setting unsupported RenderTexture dimension %d (only 2D, Cube, 3D, 2DArray, CubeArray are supported)", dimension);
        return;
    }
    if (dimension == m_Desc.dimension || RefuseOnceCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Desc.dimension = dimension;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    if (RefuseOnceCreated("Setting mipmap mode of already created render texture is not supported!"))
        return;
    // The request is dropped on a device without mip support, so the descriptor can afterwards
    // differ from what was asked. Whoever compares descriptors must use the one read back.
    const bool kept = mipMap && GetGraphicsCaps().hasRenderTextureMips;
    m_Desc.flags = kept ? (m_Desc.flags | Desc::kFlagMipMap) : (m_Desc.flags & ~Desc::kFlagMipMap);
    UpdateTexelSizeAndMipCount();
}

namespace
{
void SetFlagUnlessCreated(RenderTexture& texture, RenderTextureDescriptor& desc, uint32_t bit, bool value, const char* refusal)
{
    // Setting the value a flag already has is silent, even on a created texture; only a real
    // change is refused.
    if (((desc.flags & bit) != 0) == value)
        return;
    if (texture.IsCreated())
    {
        LogRenderTextureError(&texture, "%s", refusal);
        return;
    }
    desc.flags = value ? (desc.flags | bit) : (desc.flags & ~bit);
}
}

void RenderTexture::SetAutoGenerateMips(bool generate)
{
    SetFlagUnlessCreated(*this, m_Desc, Desc::kFlagAutoGenerateMips, generate, "Setting mipmap generation of already created render texture is not supported!");
}

void RenderTexture::SetSRGB(bool sRGB)
{
    SetFlagUnlessCreated(*this, m_Desc, Desc::kFlagSRGB, sRGB, "Setting sRGB mode of already created render texture is not supported!");
}

void RenderTexture::SetUseDynamicScale(bool dynamicScale)
{
    SetFlagUnlessCreated(*this, m_Desc, Desc::kFlagDynamicScale, dynamicScale, "Setting dynamic scaling of already created render texture is not supported!");
}

void RenderTexture::SetBindTextureMS(bool bindMS)
{
    // Binding the separate samples is limited to 2D textures and 2D arrays. Turning the flag off
    // is allowed for any dimension.
    if (bindMS && m_Desc.dimension != 2 && m_Desc.dimension != 5)
    {
        LogRenderTextureError(this, "Invalid operation for this texture type");
        return;
    }
    SetFlagUnlessCreated(*this, m_Desc, Desc::kFlagBindMS, bindMS, "Setting bind as Texture2DMS of already created render texture is not supported!");
}

void RenderTexture::SetShadowCompareMode(int32_t mode)
{
    // Unlike the other setters this one works on a created texture, because the mode is a sampling
    // setting and needs no new surface. ApplySettings passes it on to the device.
    if (m_Desc.colorFormat != 3 || mode == m_Desc.shadowCompareMode)
        return;
    m_Desc.shadowCompareMode = mode;
    ApplySettings();
}

void RenderTexture::SetRenderTextureDesc(const RenderTextureDescriptor& desc)
{
    if (RefuseOnceCreated("Setting render texture desc of already created render texture is not supported!"))
        return;
    // The whole record is copied first, which brings over fields that have no setter call below,
    // such as volumeDepth and memoryless. It also lets SetBindTextureMS check the new dimension
    // although SetDimension comes after it. The setters then check ranges and update what is
    // derived: resolved format, mip count, texel size and anisotropy.
    m_Desc = desc;
    SetWidth(desc.width);
    SetHeight(desc.height);
    SetColorFormat(desc.colorFormat);
    SetDepthFormat(desc.depthFormat);
    SetMipMap((desc.flags & Desc::kFlagMipMap) != 0);
    SetSRGB((desc.flags & Desc::kFlagSRGB) != 0);
    SetAntiAliasing(desc.samples);
    SetBindTextureMS((desc.flags & Desc::kFlagBindMS) != 0);
    SetDimension(desc.dimension);
}

// Needs a device. It may change the descriptor as well as check it: an oversized texture shrinks,
// impossible memoryless bits are cleared and a missing depth buffer is added. Callers have to go
// on with the changed descriptor. The texture serves for log messages alone and may be null.
bool RenderTexture::ValidateCreate(RenderTextureDescriptor& desc, RenderTexture* texture)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (desc.width < 1 || desc.height < 1)
    {
        LogRenderTextureError(texture, "RenderTexture.Create failed: width & height must be larger than 0");
        return false;
    }
    if (desc.dimension == 4 && (!IsPowerOfTwo(desc.width) || !IsPowerOfTwo(desc.height) || desc.width != desc.height))
    {
        LogRenderTextureError(texture, "RenderTexture.Create failed: cube maps must be power of two and width must match height");
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsRenderTargetSizeSupported(desc.width, desc.height))
    {
        // Only powers of two are shrunk, as they halve evenly and keep their shape down to the
        // lower limit of 4; other sizes that are too large are refused.
        if (!IsPowerOfTwo(desc.width) || !IsPowerOfTwo(desc.height))
        {
            LogRenderTextureError(texture, "RenderTexture.Create failed: requested size is too large.");
            return false;
        }
        if (caps.maxRenderTextureSize < 4)
        {
            LogRenderTextureError(texture, "RenderTexture.Create failed: maxRenderTextureSize(%d) is too small", caps.maxRenderTextureSize);
            return false;
        }
        // Both sides are halved together and stop at 4. On a device limited to 1024, 4096x16
        // becomes 2048x8 and then 1024x4. The second condition ends the loop at 4x4 even if the
        // device still refuses that.
        while (!device.IsRenderTargetSizeSupported(desc.width, desc.height) && (desc.width > 4 || desc.height > 4))
        {
            desc.width = std::max(4, desc.width / 2);
            desc.height = std::max(4, desc.height / 2);
        }
    }
    const int32_t graphicsFormat = LinearGraphicsFormat(desc.colorFormat);
    if (!caps.IsFormatSupported(graphicsFormat, 3, 0))
    {
        LogRenderTextureError(texture, "RenderTexture.Create failed: format unsupported - %s (%d).", GetGraphicsFormatString(graphicsFormat).c_str(), desc.colorFormat);
        return false;
    }
    if ((desc.flags & Desc::kFlagRandomWrite) != 0 && !caps.IsFormatSupported(graphicsFormat, 8, 0))
    {
        LogRenderTextureError(texture, "RenderTexture.Create failed: format unsupported for random writes - %s (%d).", GetGraphicsFormatString(graphicsFormat).c_str(), desc.colorFormat);
        return false;
    }
    // Level 0 means such sizes are not supported at all; Create asks for level 2 before giving
    // them mip maps.
    if ((!IsPowerOfTwo(desc.width) || !IsPowerOfTwo(desc.height)) && caps.nonPowerOfTwoLevel[1] == 0)
    {
        LogRenderTextureError(texture, "RenderTexture.Create failed: non-power-of-two sizes not supported.");
        return false;
    }
    if (desc.dimension == 4 && (!caps.hasCubeRenderTextures || (IsDepthOnlyFormat(desc.colorFormat) && !caps.hasDepthCubeRenderTextures)))
    {
        LogRenderTextureError(texture, "RenderTexture.Create failed: cubemap not supported.");
        return false;
    }
    if ((desc.dimension == 5 || desc.dimension == 6) && !caps.has3DAndArrayTextures)
    {
        LogRenderTextureError(texture, desc.dimension == 6 ? "RenderTexture.Create failed: CubeArray textures are not supported." : "RenderTexture.Create failed: 2DArray textures are not supported.");
        return false;
    }
    // A volume that shaders write at random needs no 3D sampling support, but one without random
    // writes does.
    if (desc.dimension == 3 && (!caps.has3DRenderTextures || (!caps.has3DTextures && (desc.flags & Desc::kFlagRandomWrite) == 0)))
    {
        LogRenderTextureError(texture, "RenderTexture.Create failed: volume texture not supported.");
        return false;
    }
    if ((desc.flags & Desc::kFlagRandomWrite) != 0 && (desc.memoryless & 1) != 0)
    {
        LogRenderTextureAssert(texture, "RenderTexture.Create: enableRandomWrite and RenderTextureMemoryless.Color are not compatible, excluding RenderTextureMemoryles.Color.");
        desc.memoryless &= ~1;
    }
    // Bit 1 makes a single-sampled colour surface memoryless and bit 4 a multisampled one. These
    // two steps leave at most one of them: bit 1 goes when there are several samples, and bit 4
    // when there are not.
    if ((desc.memoryless & 1) != 0 && desc.samples > 1)
        desc.memoryless &= ~1;
    if ((desc.memoryless & 4) != 0 && (desc.samples <= 1 || !caps.SupportsMemorylessSurfaces()))
        desc.memoryless &= ~4;
    const bool nativeDepthOnly = IsNativeDepthOnlyFormat(desc.colorFormat);
    if (desc.dimension == 3 && (desc.depthFormat != 0 || nativeDepthOnly))
    {
        LogRenderTextureError(texture, "RenderTexture.Create failed: 3D textures with depth are not supported.");
        return false;
    }
    // A native depth-only texture has a mere placeholder for colour, so without a depth buffer it
    // would have no storage at all.
    if (nativeDepthOnly && desc.depthFormat == 0)
    {
        LogRenderTextureAssert(texture, "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 bit depth buffer.");
        desc.depthFormat = 1;
    }
    if (desc.colorFormat == 3)
        desc.shadowCompareMode = 0;
    return true;
}

bool RenderTexture::Create(uint32_t options)
{
    return Create(nullptr, nullptr, options);
}

// Does nothing and succeeds when surfaces already exist. Bit 1 of options skips ValidateCreate, so
// the descriptor must then be valid already. A template that has storage is wrapped in an alias
// instead of making a new surface. On failure the texture is left without surfaces and false is
// returned.
bool RenderTexture::Create(RenderSurfaceBase* colorTemplate, RenderSurfaceBase* depthTemplate, uint32_t options)
{
    if (IsCreated())
        return true;
    if (!IsGfxDevice())
        return false;
    if ((options & 1) == 0 && !ValidateCreate(m_Desc, this))
        return false;
    ResolveColorFormat();
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool depthOnly = IsNativeDepthOnlyFormat(m_Desc.colorFormat);
    bool mipMapped = IsMipMapped() && caps.hasRenderTextureMips;
    // Mip maps on a size that is not a power of two need the higher support level 2, not just any
    // support.
    if (mipMapped && (!IsPowerOfTwo(m_Desc.width) || !IsPowerOfTwo(m_Desc.height)))
        mipMapped = caps.nonPowerOfTwoLevel[1] == 2;
    int32_t samples = ClampSamples(m_Desc.samples);
    const bool sRGB = (m_Desc.flags & Desc::kFlagSRGB) != 0 && GetActiveColorSpace() == 1 && m_Desc.colorFormat != device.GetDefaultHDRRenderTextureFormat();

    if (m_Desc.depthFormat != 0)
    {
        const bool dimensionAllowsMSAA = m_Desc.dimension == 2 || m_Desc.dimension == 5;
        if (!caps.hasMultisampledRenderTargets || !dimensionAllowsMSAA)
            samples = 1;
        // Sample counts depend on the exact format, so the check uses the sRGB variant when one is
        // wanted and exists, else the linear one.
        const GraphicsFormatPair colorFormats = GetGraphicsFormatsForRenderTextureFormat(m_ResolvedColorFormat);
        const int32_t colorGraphicsFormat = sRGB && colorFormats.sRGB != 0 ? colorFormats.sRGB : colorFormats.linear;
        const int32_t depthGraphicsFormat = FindFirstSupportedFormat(m_Desc.depthFormat);
        // Halves the count until depth and colour format both allow it. With 8 requested and 4 the
        // most both support, usage 11 fails, 8 becomes 4, and usage 10 passes. If none passes the
        // loop ends at 1.
        while (samples > 1)
        {
            const int32_t usage = MultisampleUsage(samples);
            if (caps.IsFormatSupported(depthGraphicsFormat, usage, 0) && caps.IsFormatSupported(colorGraphicsFormat, usage, 0))
                break;
            samples /= 2;
        }
        samples = std::max(samples, 1);
    }
    const bool multisampled = samples > 1;
    // A multisampled surface has a single level.
    if (multisampled)
        mipMapped = false;
    // True when no separate resolve surface is needed: either the device resolves while rendering
    // into the texture, or shaders read the samples themselves.
    const bool resolvesInPlace = (m_Desc.dimension == 2 && caps.hasMultisampledRenderToTexture) || (m_Desc.flags & Desc::kFlagBindMS) != 0;

    // m_TexID is the id by which the texture is sampled, and it goes to the surface that holds the
    // finished image: the depth surface of a native depth-only texture, the resolve surface when
    // samples are resolved separately, and otherwise the colour surface.
    TextureID colorID, resolveID, depthID;
    m_DepthHasOwnTextureID = false;
    if (depthOnly)
    {
        // A multisampled depth surface gets the id only if it is to be bound with its samples,
        // since there is no resolve surface for depth.
        if (!multisampled || (m_Desc.flags & (Desc::kFlagBindMS | Desc::kFlagDepthBoundMultisampled)) != 0)
            depthID = m_TexID;
    }
    else
    {
        if (multisampled && !resolvesInPlace)
            resolveID = m_TexID;
        else
            colorID = m_TexID;
        // Depth of an ordinary texture is made samplable under its own id where the device allows
        // it: for single-sampled 2D textures and 2D arrays, and for multisampled stereo arrays
        // that resolve in place.
        const bool depthSamplable = m_Desc.depthFormat != 0 && caps.hasDepthTextures
            && ((m_Desc.dimension == 2 && !multisampled) || (m_Desc.dimension == 5 && (!multisampled || (resolvesInPlace && m_Desc.stereoUsage != 0))));
        if ((m_Desc.flags & Desc::kFlagSampleDepth) != 0 || depthSamplable)
        {
            depthID = m_DepthTexID;
            m_DepthHasOwnTextureID = true;
        }
    }

    // A shared template without a texture of its own (a renderbuffer) cannot be sampled, so the
    // surface made over it takes no texture id.
    if (IsAdoptableTemplate(colorTemplate) && !colorTemplate->textureID.IsValid())
        colorID = TextureID();
    if (IsAdoptableTemplate(depthTemplate) && !depthTemplate->textureID.IsValid())
    {
        depthID = TextureID();
        // Cleared along with the id; otherwise the unused id would be registered for this texture
        // and given sampler settings.
        m_DepthHasOwnTextureID = false;
    }

    uint32_t colorFlags = 0;
    colorFlags |= mipMapped ? kSurfaceFlagMipMapped : 0u;
    colorFlags |= sRGB ? kSurfaceFlagSRGB : 0u;
    colorFlags |= (m_Desc.flags & Desc::kFlagRandomWrite) != 0 ? kSurfaceFlagRandomWrite : 0u;
    colorFlags |= (m_Desc.flags & Desc::kFlagAutoGenerateMips) != 0 ? kSurfaceFlagAutoMips : 0u;
    colorFlags |= (m_Desc.flags & Desc::kFlagAllowVerticalFlip) == 0 ? kSurfaceFlagTopDown : 0u;
    colorFlags |= (m_Desc.memoryless & 5) != 0 ? kSurfaceFlagMemoryless : 0u;
    colorFlags |= depthOnly ? kSurfaceFlagPlaceholder : 0u;
    colorFlags |= m_Desc.stereoUsage != 0 ? kSurfaceFlagStereo : 0u;
    colorFlags |= (m_Desc.flags & Desc::kFlagBindMS) != 0 ? kSurfaceFlagBindMS : 0u;
    colorFlags |= UsesDynamicScaleOnDevice() ? kSurfaceDynamicScale : 0u;
    if (IsAdoptableTemplate(colorTemplate))
        m_ColorSurface = device.CreateRenderSurfaceAlias(colorID, colorTemplate);
    else
        m_ColorSurface = device.CreateRenderColorSurface(colorID, m_Desc.width, m_Desc.height, samples, m_Desc.volumeDepth, m_Desc.dimension,
            m_ResolvedColorFormat, colorFlags);
    // With kFlagNoResolve the samples are left unresolved, and ResolveAntiAliasedSurface then
    // finds no resolve surface and does nothing.
    if (multisampled && !resolvesInPlace && (m_Desc.flags & (Desc::kFlagNoResolve | Desc::kFlagBindMS)) == 0)
    {
        m_ResolveSurface = device.CreateRenderColorSurface(resolveID, m_Desc.width, m_Desc.height, 1, m_Desc.volumeDepth, m_Desc.dimension,
            m_ResolvedColorFormat, colorFlags);
        if (m_ColorSurface != nullptr)
            m_ColorSurface->resolveSurface = m_ResolveSurface;
    }

    uint32_t depthFlags = 0;
    depthFlags |= m_Desc.colorFormat == 3 ? kSurfaceFlagShadowMap : 0u;
    depthFlags |= (m_Desc.flags & Desc::kFlagDepthSurfaceFlag) != 0 ? kSurfaceFlagPassedDepth : 0u;
    depthFlags |= (m_Desc.flags & Desc::kFlagAllowVerticalFlip) == 0 ? kSurfaceFlagTopDown : 0u;
    depthFlags |= (m_Desc.memoryless & 2) != 0 ? kSurfaceFlagMemoryless : 0u;
    // A depth surface object is made even without depth, so that the texture has a full pair to
    // bind. It is a placeholder unless it has a texture id, as it does when kFlagSampleDepth asks
    // for one.
    if (m_Desc.depthFormat == 0)
        depthFlags |= kSurfaceFlagNoDepth | (depthID.IsValid() ? 0u : kSurfaceFlagPlaceholder);
    depthFlags |= m_Desc.stereoUsage != 0 ? kSurfaceFlagStereo : 0u;
    depthFlags |= UsesDynamicScaleOnDevice() ? kSurfaceDynamicScale : 0u;
    m_DepthBoundMultisampled = (m_Desc.flags & Desc::kFlagBindMS) != 0 || (multisampled && (m_Desc.flags & Desc::kFlagSampleDepth) != 0);
    depthFlags |= m_DepthBoundMultisampled ? kSurfaceFlagBindMS : 0u;
    if (IsAdoptableTemplate(depthTemplate))
        m_DepthSurface = device.CreateRenderSurfaceAlias(depthID, depthTemplate);
    else
        m_DepthSurface = device.CreateRenderDepthSurface(depthID, m_Desc.width, m_Desc.height, samples, m_Desc.volumeDepth, m_Desc.dimension,
            m_Desc.depthFormat, depthFlags);

    // Both are required, even where one is a placeholder. The surfaces that were made are
    // destroyed so that no partial set stays behind.
    if (m_ColorSurface == nullptr || m_DepthSurface == nullptr)
    {
        LogRenderTextureError(this, "RenderTexture.Create failed");
        DestroySurfaces();
        return false;
    }
    m_MemorySize = GetRuntimeMemorySize();
    TextureIdMapInsert(m_TexID, this);
    if (m_DepthHasOwnTextureID)
        TextureIdMapInsert(m_DepthTexID, this);
    device.SetRenderSurfaceName(m_ColorSurface, GetName());
    device.SetRenderSurfaceName(m_DepthSurface, GetName());
    GetRenderSurfaceOwnerMap()[m_ColorSurface] = this;
    GetRenderSurfaceOwnerMap()[m_DepthSurface] = this;
    // Must precede ApplySettings, which passes the colour space on. Settings changed before
    // creation stayed in the object and reach the device with that call.
    m_ColorSpace = sRGB ? 1 : 0;
    UpdateTexelSizeAndMipCount();
    ApplySettings();
    return true;
}

// Gives null when creation fails as well as for null, so callers have one case to handle.
// BuildRenderTargetSetup then binds the back buffer.
RenderTexture* RenderTexture::CreateIfNeeded(RenderTexture* texture)
{
    if (texture == nullptr)
        return nullptr;
    texture->Create();
    return texture->IsCreated() ? texture : nullptr;
}

// Does not unbind anything; Release sees to that first. The owner entries are erased and cameras
// are told while the surface pointers are still valid. Null surfaces occur here after a failed
// Create.
void RenderTexture::DestroySurfaces()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    GetRenderSurfaceOwnerMap().erase(m_ColorSurface);
    GetRenderSurfaceOwnerMap().erase(m_DepthSurface);
    m_MemorySize = 0;
    for (RenderSurfaceBase** surface : {&m_ColorSurface, &m_ResolveSurface, &m_DepthSurface})
    {
        Camera::OnRenderSurfaceReleased(*surface, this);
        device.DestroyRenderSurface(*surface);
    }
    m_ColorSurface = m_ResolveSurface = m_DepthSurface = nullptr;
}

void RenderTexture::Release()
{
    if (!IsCreated() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    bool bindBackBuffer = false;
    // A surface must not stay bound once destroyed. The checks cover the active texture, then
    // every colour slot, then the depth target, and stop at the first hit, so one message is
    // logged and the back buffer is bound once.
    if (GetActive(0) == this)
    {
        LogRenderTextureAssert(this, "Releasing render texture that is set to be RenderTexture.active!");
        bindBackBuffer = true;
    }
    else
    {
        for (int32_t i = 0; i < kMaxColorRenderTargets && !bindBackBuffer; ++i)
        {
            const RenderSurfaceBase* active = device.GetActiveRenderColorSurface(i);
            bindBackBuffer = active != nullptr && (active == m_ColorSurface || active == m_ResolveSurface || active == m_DepthSurface);
        }
        if (bindBackBuffer)
            LogRenderTextureAssert(this, "Releasing render texture that has a target bound as an active color surface!");
    }
    if (!bindBackBuffer && m_DepthSurface != nullptr && device.GetActiveRenderDepthSurface() == m_DepthSurface)
    {
        LogRenderTextureAssert(this, "Releasing render texture that has a target bound as an active depth surface!");
        bindBackBuffer = true;
    }
    if (bindBackBuffer)
        SetBackBufferActive();
    DestroySurfaces();
}

void RenderTexture::GenerateMips()
{
    if (m_ColorSurface == nullptr)
        LogRenderTextureError(this, "RenderTexture.GenerateMips failed: render texture is not rendered into yet, or does not have a color surface.");
    else if (!IsMipMapped())
        LogRenderTextureError(this, "RenderTexture.GenerateMips failed: render texture does not have mip maps (set useMipMap to true).");
    else if ((m_Desc.flags & Desc::kFlagAutoGenerateMips) != 0)
        LogRenderTextureError(this, "RenderTexture.GenerateMips failed:  mipmaps for this render texture are generated automatically (set autoGenerateMips to false to disable that behavior).");
    else
        GetGfxDevice().GenerateRenderSurfaceMips(m_ColorSurface);
}

bool RenderTexture::RequiresProjectionFlip() const
{
    // Needed where the texture origin is not at the top: the image is then rendered upside down to
    // come out right when sampled. ApplyRenderTargetSetup passes the answer to the device.
    return (m_Desc.flags & Desc::kFlagAllowVerticalFlip) != 0 && !GetGraphicsCaps().usesTopTextureOrigin;
}

bool RenderTexture::UsesDynamicScaleOnDevice() const
{
    return (m_Desc.flags & Desc::kFlagDynamicScale) != 0 && GetGraphicsCaps().hasDynamicResolution;
}

int32_t RenderTexture::GetScaledWidth() const
{
    if (!UsesDynamicScaleOnDevice())
        return m_Desc.width;
    // Rounded up, so a width of 1001 at scale 0.5 gives 501. The surface itself is made at the
    // full descriptor size and only the part in use shrinks.
    return int32_t(std::ceil(m_Desc.width * GetDynamicScaleSurfaceRegistry().GetWidthScale()));
}

int32_t RenderTexture::GetScaledHeight() const
{
    if (!UsesDynamicScaleOnDevice())
        return m_Desc.height;
    return int32_t(std::ceil(m_Desc.height * GetDynamicScaleSurfaceRegistry().GetHeightScale()));
}

// A null texture means the back buffer here. DiscardContentsIfCreated differs in ignoring null, so
// the two cannot be swapped.
void RenderTexture::DiscardContents(RenderTexture* texture, bool color, bool depth)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (texture == nullptr)
    {
        RenderSurfaceBase* backColor = device.GetBackBufferColorSurface();
        RenderSurfaceBase* backDepth = device.GetBackBufferDepthSurface();
        if (color && backColor != nullptr)
            device.DiscardContents(backColor);
        if (depth && backDepth != nullptr)
            device.DiscardContents(backDepth);
        return;
    }
    if (color)
    {
        if (texture->m_ColorSurface != nullptr)
            device.DiscardContents(texture->m_ColorSurface);
        if (texture->m_ResolveSurface != nullptr)
            device.DiscardContents(texture->m_ResolveSurface);
    }
    if (depth && texture->m_DepthSurface != nullptr)
        device.DiscardContents(texture->m_DepthSurface);
}

void RenderTexture::DiscardContentsIfCreated(RenderTexture* texture, bool color, bool depth)
{
    if (texture != nullptr && texture->IsCreated())
        DiscardContents(texture, color, depth);
}

void ClipRectToRenderTexture(const RenderTexture& texture, int32_t& x, int32_t& y, int32_t& width, int32_t& height)
{
    // The rectangle is changed in place. Its size is then limited to that of the texture, whatever
    // x and y are.
    ClipRectOriginToZero(x, y, width, height);
    width = std::min(width, texture.GetDataWidth());
    height = std::min(height, texture.GetDataHeight());
}

void GrabIntoRenderSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width, int32_t height)
{
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(color, depth, x, y, width, height);
    device.GetFrameStats().grabs += 1;
}

void RenderTexture::GrabPixels(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (CreateIfNeeded(this) == nullptr)
        return;
    // Grabbed pixels are single-sampled, so they go to the resolve surface where there is one;
    // that is also the surface shaders read.
    RenderSurfaceBase* target = m_Desc.samples > 1 && m_ResolveSurface != nullptr ? m_ResolveSurface : m_ColorSurface;
    if (target == nullptr)
        return;
    ClipRectToRenderTexture(*this, x, y, width, height);
    GrabIntoRenderSurface(target, m_DepthSurface, x, y, width, height);
}

// An estimate from the description alone. A 2D 64x64 texture of format 0 with mip maps takes 4096
// * 4 = 16384 bytes, plus a third, 5461, for the smaller levels; depth format 2 adds 4096 * 4 =
// 16384, 38229 in all. Depth is counted once, without slices or levels.
uint64_t CalculateRenderTextureMemorySize(int32_t width, int32_t height, int32_t volumeDepth, int32_t colorFormat, int32_t depthFormat,
    int32_t dimension, bool mipMapped)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Widened before multiplying, as 65536 by 65536 would overflow 32 bits. Negative sizes count
    // as 0 instead of turning into huge unsigned values.
    const uint64_t pixels = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
    int32_t colorBytes = colorFormat >= 0 && colorFormat < kRenderTextureFormatUsageTableSize ? kRenderTextureFormatBytes[colorFormat] : 0;
    if ((colorFormat == 3 && caps.hasShadowSamplers[0]) || (colorFormat == 1 && caps.hasDepthTextures))
        colorBytes = 0;
    uint64_t color = pixels * uint64_t(colorBytes);
    if (dimension == 3 || dimension == 5 || dimension == 6)
        color *= uint64_t(std::max(volumeDepth, 0));
    else if (dimension == 4)
        color *= 6;
    // Each level has a quarter of the pixels of the one above, and 1/4 + 1/16 + ... approaches
    // 1/3.
    if (mipMapped && caps.hasRenderTextureMips)
        color += color / 3;
    const uint64_t depthBytes = depthFormat == 1 ? 2 : depthFormat == 2 ? 4 : 0;
    return color + pixels * depthBytes;
}

uint64_t RenderTexture::GetRuntimeMemorySize() const
{
    return CalculateRenderTextureMemorySize(m_Desc.width, m_Desc.height, m_Desc.volumeDepth, m_Desc.colorFormat, m_Desc.depthFormat, m_Desc.dimension,
               IsMipMapped()) * uint64_t(ClampSamples(m_Desc.samples));
}

// Null for back buffer surfaces, resolve surfaces and a null argument, as Create enters none of
// these. GetActive relies on this when no depth target is bound.
RenderTexture* RenderTexture::FindBySurface(const RenderSurfaceBase* surface)
{
    const auto& map = GetRenderSurfaceOwnerMap();
    const auto found = map.find(surface);
    return found == map.end() ? nullptr : found->second;
}

void RenderTexture::LinkToList()
{
    // Unlinking first makes repeated calls harmless; otherwise a second AwakeFromLoad could link
    // the texture to itself.
    UnlinkFromList();
    m_ListNext = g_RenderTextureListHead;
    if (m_ListNext != nullptr)
        m_ListNext->m_ListPrevious = this;
    g_RenderTextureListHead = this;
    m_Linked = true;
}

void RenderTexture::UnlinkFromList()
{
    // The flag is needed because a null m_ListPrevious also describes the head. Without it,
    // unlinking a texture that is not listed would set the head to null and lose the whole list.
    if (!m_Linked)
        return;
    if (m_ListPrevious != nullptr)
        m_ListPrevious->m_ListNext = m_ListNext;
    else
        g_RenderTextureListHead = m_ListNext;
    if (m_ListNext != nullptr)
        m_ListNext->m_ListPrevious = m_ListPrevious;
    m_ListPrevious = m_ListNext = nullptr;
    m_Linked = false;
}

void RenderTexture::ReleaseAll()
{
    // Bound first so that no texture is found active below and reported. Release leaves the list
    // links alone, so the walk can go on from the texture just released.
    SetBackBufferActive();
    for (RenderTexture* texture = g_RenderTextureListHead; texture != nullptr; texture = texture->m_ListNext)
        texture->Release();
}

// Repairs values instead of refusing them. A cube takes its width as height, so 64x32 becomes
// 64x64, but a width that is not a power of two is left for ValidateCreate to refuse.
void RenderTexture::SanitizeDescriptor(RenderTextureDescriptor& desc)
{
    desc.width = std::max(desc.width, 1);
    desc.height = std::max(desc.height, 1);
    desc.volumeDepth = std::max(desc.volumeDepth, 1);
    desc.samples = ClampSamples(desc.samples);
    if (IsDepthOnlyFormat(desc.colorFormat))
        desc.flags &= ~Desc::kFlagMipMap;
    if (desc.dimension == 4)
        desc.height = desc.width;
}

void RenderTexture::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // Loaded values are repaired before the steps below derive the format and mip count from them.
    // No surfaces are made here; that waits for Create or for the first binding.
    SanitizeDescriptor(m_Desc);
    if (IsDepthOnlyFormat(m_Desc.colorFormat))
        m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = 1;
    ResolveColorFormat();
    LinkToList();
    UpdateTexelSizeAndMipCount();
}

void RenderTexture::ApplySettings()
{
    if (IsDepthOnlyFormat(m_Desc.colorFormat) || m_DepthHasOwnTextureID || (m_Desc.flags & Desc::kFlagNoAnisotropy) != 0)
        m_TextureSettings.m_Aniso = 0;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t graphicsFormat = LinearGraphicsFormat(m_ResolvedColorFormat);
    // Usage 1 is filtered sampling. If the format lacks it, a compatible format the device would
    // use instead is tried, and if that fails too the filter mode is forced to 0. The stored
    // settings are changed, not just what the device gets.
    int32_t filterable = caps.IsFormatSupported(graphicsFormat, 1, 0);
    if (!filterable)
    {
        const int32_t fallback = caps.FindSupportedCompatibleFormat(graphicsFormat, 3);
        filterable = fallback != 0 && caps.IsFormatSupported(fallback, 1, 0);
    }
    if (!filterable)
        m_TextureSettings.m_FilterMode = 0;
    if (!IsCreated())
        return;
    const bool nonPowerOfTwo = !IsPowerOfTwo(m_Desc.width) || !IsPowerOfTwo(m_Desc.height);
    // Colour and depth have separate texture ids, so each needs the settings applied.
    ApplyTextureSettings(m_TextureSettings, m_TexID, m_Desc.dimension, HasMipMap(), m_ColorSpace, m_Desc.shadowCompareMode, nonPowerOfTwo);
    if (m_DepthHasOwnTextureID)
        ApplyTextureSettings(m_TextureSettings, m_DepthTexID, m_Desc.dimension, HasMipMap(), m_ColorSpace, m_Desc.shadowCompareMode, nonPowerOfTwo);
}

void RenderTexture::CleanupBeforeDestroy()
{
    // Released first, while the texture is still whole: unbinding looks up owners through the
    // surface map. The base class clean-up comes last.
    Release();
    Camera::OnRenderTextureReleased(this);
    UnlinkFromList();
    TextureIdMapRemove(m_DepthTexID);
    Super::CleanupBeforeDestroy();
}

GfxRenderTargetSetup RenderTexture::BuildRenderTargetSetup(RenderTexture* texture, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice, uint32_t bindFlags)
{
    // Surfaces are made on demand, so binding is enough to create a texture. If there is none, the
    // null surfaces passed on are replaced by the back buffer's.
    RenderTexture* created = CreateIfNeeded(texture);
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (created != nullptr)
    {
        color = created->m_ColorSurface;
        depth = created->m_DepthSurface;
        mipLevel = created->HasMipMap() ? std::clamp(mipLevel, 0, created->GetMipmapCount() - 1) : 0;
    }
    else
    {
        mipLevel = 0;
    }
    return BuildRenderTargetSetup(1, &color, depth, mipLevel, cubeFace, depthSlice, bindFlags);
}

GfxRenderTargetSetup RenderTexture::BuildRenderTargetSetup(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, int32_t mipLevel,
    int32_t cubeFace, int32_t depthSlice, uint32_t bindFlags)
{
    GfxDevice& device = GetGfxDevice();
    GfxRenderTargetSetup setup;
    setup.colorCount = std::clamp(count, 0, int32_t(kMaxColorRenderTargets));
    for (int32_t i = 0; i < setup.colorCount; ++i)
        setup.color[i] = colors[i] != nullptr ? colors[i] : device.GetBackBufferColorSurface();
    setup.depth = depth != nullptr ? depth : device.GetBackBufferDepthSurface();
    const RenderSurfaceBase* first = setup.colorCount > 0 ? setup.color[0] : nullptr;
    // A surface no texture owns counts as having one level, so its mip level is clamped to 0.
    const RenderTexture* owner = first != nullptr && !first->backBuffer ? FindBySurface(first) : nullptr;
    const int32_t mipCount = owner != nullptr ? owner->GetMipmapCount() : 1;
    setup.mipLevel = std::clamp(mipLevel, 0, std::max(mipCount - 1, 0));
    setup.cubeFace = cubeFace;
    setup.depthSlice = depthSlice;
    // Translates bind flags: 2 becomes 8 (resolve even what stays bound), 4 becomes 1 (colour need
    // not be loaded), 8 becomes 2 (the same for depth), and 16 and 32 keep their values, 32
    // suppressing resolves. Bind flag 1, which keeps the viewport, is not carried over but read by
    // ApplyRenderTargetSetup.
    setup.flags = ((bindFlags & 2) ? 8u : 0u) | ((bindFlags & 4) ? 1u : 0u) | ((bindFlags & 8) ? 2u : 0u) | ((bindFlags & 16) ? 0x10u : 0u)
        | ((bindFlags & 32) ? 0x20u : 0u);
    // Pending actions move into the set-up once; memoryless surfaces keep theirs.
    auto takeActions = [](RenderSurfaceBase* surface, uint8_t& load, uint8_t& store) {
        if (surface == nullptr)
            return;
        load = surface->loadAction;
        store = surface->storeAction;
        // Without the reset, an action meant for one binding would be repeated at the next.
        if ((surface->flags & kSurfaceMemoryless) == 0)
            surface->loadAction = surface->storeAction = 0;
    };
    for (int32_t i = 0; i < setup.colorCount; ++i)
    {
        takeActions(setup.color[i], setup.colorLoadAction[i], setup.colorStoreAction[i]);
        // Has to follow takeActions, which writes the same field.
        if (bindFlags & 4)
            setup.colorLoadAction[i] = kGfxLoadActionDontCare;
    }
    takeActions(setup.depth, setup.depthLoadAction, setup.depthStoreAction);
    if (bindFlags & 8)
        setup.depthLoadAction = kGfxLoadActionDontCare;
    return setup;
}

bool RenderTexture::SetActive(RenderTexture* texture, int32_t mipLevel, int32_t cubeFace, int32_t depthSlice, uint32_t bindFlags)
{
    const GfxRenderTargetSetup setup = BuildRenderTargetSetup(texture, mipLevel, cubeFace, depthSlice, bindFlags);
    return ApplyRenderTargetSetup(setup, texture, bindFlags);
}

bool RenderTexture::SetActiveMRT(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, RenderTexture* active, int32_t mipLevel,
    int32_t cubeFace, int32_t depthSlice, uint32_t bindFlags)
{
    const GfxRenderTargetSetup setup = BuildRenderTargetSetup(count, colors, depth, mipLevel, cubeFace, depthSlice, bindFlags);
    // The active texture merely decides the projection flip; the surfaces come from the arrays and
    // need not belong to it.
    return ApplyRenderTargetSetup(setup, active, bindFlags);
}

namespace
{
// The camera whose render is under way, if any.
const Camera* RenderingCamera()
{
    const RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    // A current camera that is not rendering does not count, so its rectangle cannot shrink the
    // viewport.
    return camera != nullptr && camera->IsRendering() ? camera : nullptr;
}

// A texture target is covered whole at its mip level; the back buffer gets the rendering
// camera's pixel rectangle, else the whole screen. No stereo rendering mode exists here, so the
// per-eye rectangles never apply.
RectInt TargetViewport(const RenderSurfaceBase* first, int32_t mipLevel, bool backBuffer)
{
    if (!backBuffer && first != nullptr)
    {
        // 512x4 at level 3 gives 64 and 4 >> 3 = 0, raised to 1, because the smallest level is
        // still one pixel wide and high.
        int32_t width = std::max(first->width >> mipLevel, 1);
        int32_t height = std::max(first->height >> mipLevel, 1);
        if ((first->flags & kSurfaceDynamicScale) != 0)
        {
            width = int32_t(std::ceil(width * GetDynamicScaleSurfaceRegistry().GetWidthScale()));
            height = int32_t(std::ceil(height * GetDynamicScaleSurfaceRegistry().GetHeightScale()));
        }
        return RectInt(0, 0, width, height);
    }
    if (const Camera* camera = RenderingCamera())
        return camera->GetPixelRectInt();
    if (ScreenManager* screen = GetScreenManager())
        return RectInt(0, 0, screen->GetWidth(), screen->GetHeight());
    // Without a screen the back buffer's own size is the screen's.
    if (first != nullptr)
        return RectInt(0, 0, first->width, first->height);
    return RectInt(0, 0, 0, 0);
}
}

bool RenderTexture::ApplyRenderTargetSetup(const GfxRenderTargetSetup& setup, RenderTexture* active, uint32_t bindFlags)
{
    GfxDevice& device = GetGfxDevice();
    // Resolves must come before SetRenderTargets, since GetActive reads the targets that are still
    // bound. A surface that stays bound is skipped, as more may be drawn into it, unless flag 8
    // asks for the resolve.
    if ((setup.flags & 0x20) == 0)
    {
        const int32_t activeCount = device.GetActiveRenderTargetCount();
        for (int32_t i = 0; i < activeCount; ++i)
        {
            const RenderSurfaceBase* current = device.GetActiveRenderColorSurface(i);
            const bool staysBound = std::find(setup.color, setup.color + setup.colorCount, current) != setup.color + setup.colorCount;
            if (staysBound && (setup.flags & 8) == 0)
                continue;
            RenderTexture* owner = GetActive(i);
            if (owner != nullptr && owner->m_Desc.samples > 1 && (owner->m_Desc.flags & (Desc::kFlagNoResolve | Desc::kFlagBindMS)) == 0)
                ResolveAntiAliasedSurface(owner);
        }
    }
    device.SetRenderTargets(setup);

    const RenderSurfaceBase* first = setup.colorCount > 0 ? setup.color[0] : nullptr;
    const bool backBuffer = first == nullptr || first->backBuffer;
    if ((bindFlags & 1) == 0)
        device.SetViewport(TargetViewport(first, setup.mipLevel, backBuffer));
    // The back buffer is excluded, so the flip is also off when a texture was passed but could not
    // be created.
    device.SetInvertProjectionMatrix(!backBuffer && active != nullptr && active->RequiresProjectionFlip());
    return true;
}

void RenderTexture::SetBackBufferActive()
{
    if (!IsGfxDevice())
        return;
    RenderSurfaceBase* color = nullptr;
    // The null colour and depth are replaced by the back buffer surfaces in
    // BuildRenderTargetSetup.
    const GfxRenderTargetSetup setup = BuildRenderTargetSetup(1, &color, nullptr, 0, -1, 0, 0);
    ApplyRenderTargetSetup(setup, nullptr, 0);
}

RenderTexture* RenderTexture::GetActive(int32_t index)
{
    GfxDevice& device = GetGfxDevice();
    // Depth is consulted only when the colour slot is empty, as for depth-only rendering. A bound
    // colour surface that no texture owns gives null at once.
    if (const RenderSurfaceBase* color = device.GetActiveRenderColorSurface(index))
        return FindBySurface(color);
    return FindBySurface(device.GetActiveRenderDepthSurface());
}

void RenderTexture::ResolveAntiAliasedSurface(RenderTexture* texture)
{
    if (texture != nullptr && texture->m_ResolveSurface != nullptr)
        GetGfxDevice().ResolveColorSurface(texture->m_ColorSurface, texture->m_ResolveSurface);
}

void RenderTexture::NotifyTemporaryReleased() const
{
    // A temporary may be returned before its borrower ever made surfaces; there is nothing to tell
    // the device then.
    if (!IsCreated() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_ColorSurface != nullptr)
        device.SetRenderSurfaceOptionA(m_ColorSurface, false);
    if (m_ResolveSurface != nullptr)
        device.SetRenderSurfaceOptionA(m_ResolveSurface, false);
    if (m_DepthSurface != nullptr)
        device.SetRenderSurfaceOptionB(m_DepthSurface, false);
}

// The mask picks which surfaces to announce. The two depth bits refer to the same depth surface
// and differ only in the first argument passed on, so both may be set and give two calls.
void RenderTexture::NotifyTemporaryReused(uint32_t surfaces) const
{
    if (!IsCreated() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if ((surfaces & kTemporaryColor) != 0 && m_ColorSurface != nullptr)
        device.SetRenderSurfaceSamplingA(m_ColorSurface, 0, 1, false, 1.0f);
    if ((surfaces & kTemporaryResolve) != 0 && m_ResolveSurface != nullptr)
        device.SetRenderSurfaceSamplingA(m_ResolveSurface, 0, 1, false, 1.0f);
    if (m_DepthSurface == nullptr)
        return;
    if ((surfaces & kTemporaryDepth) != 0)
        device.SetRenderSurfaceSamplingB(m_DepthSurface, false, 0, 1, false, 1.0f);
    if ((surfaces & kTemporaryDepthKind1) != 0)
        device.SetRenderSurfaceSamplingB(m_DepthSurface, true, 0, 1, false, 1.0f);
}

void RegisterRenderTextureType()
{
    RegisterObjectClass<RenderTexture>({ "RenderTexture", "", "Core", 84, kConcreteClass }, {}, kNoVisitClassAttributes);
}
