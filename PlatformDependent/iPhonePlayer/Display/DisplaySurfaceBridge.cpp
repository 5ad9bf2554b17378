/*
 * Wraps the textures and renderbuffers of the shell in engine surfaces, and copies a finished
 * image to the on-screen buffer. The create functions refill the surface they are given or make
 * one when given null, so callers must keep the returned pointer. Most steps branch on the
 * rendering API, because a base pointer has to be cast to that API's own record. A blit goes
 * through resolve surfaces where there are any, lends the source texture to the screen manager's
 * blit texture, binds the targets and draws.
 */
#include "PlatformDependent/iPhonePlayer/Display/DisplaySurfaceBridge.h"

#include <algorithm>

#include "PlatformDependent/iPhonePlayer/Display/GLESPlatform.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/GfxDevice/ColorGamut.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeObjectTable.h"
#include "Runtime/GfxDevice/metal/Frame/MetalBlitter.h"
#include "Runtime/GfxDevice/metal/Frame/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/Resources/TexturesMetal.h"
#include "Runtime/GfxDevice/opengles/Api/GLApiLayer.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLTranslationTables.h"
#include "Runtime/GfxDevice/opengles/Programs/GLBlitProgram.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"
#include "Runtime/GfxDevice/opengles/Surfaces/RenderSurfaceGLES.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTextures/LowerResBlitTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/Misc/Settings/PlayerSettings.h"

namespace
{
bool IsGLES(int32_t api)
{
    return api == kShellRenderingAPIOpenGLES2 || api == kShellRenderingAPIOpenGLES3;
}

GLSurfaceSize SizeOf(const DisplaySurfaceDescription& description)
{
    return {description.width, description.height, description.samples};
}

MetalSurfaceDescription MetalDescriptionOf(const DisplaySurfaceDescription& description)
{
    return {description.width, description.height, description.depth, description.samples, description.backBuffer != 0};
}

// A surface without a resolve surface stands for itself, and null stays null.
RenderSurfaceBase* ResolveSurfaceOf(RenderSurfaceBase* surface)
{
    return surface != nullptr && surface->resolveSurface != nullptr ? surface->resolveSurface : surface;
}

// The engine forgets a display surface's texture id; the GL texture itself belongs to the shell,
// which deletes it with the display's buffers, so a GL name is never deleted twice.
void ForgetDisplayTexture(RenderSurfaceBase& surface, int32_t api)
{
    if (!surface.textureID.IsValid())
        return;
    if (IsGLES(api))
        FreeGLTextureRecord(surface.textureID);
    else if (api == kShellRenderingAPIMetal)
        TexturesMetal::DeleteTexture(surface.textureID);
    // Invalidated so that a second call returns early and the freed id is not used again.
    surface.textureID = TextureID();
}

void AttachBlitSourceTexture(LowerResBlitTexture& texture, int32_t api, void* nativeRecord, int32_t width, int32_t height)
{
    // The size of one texel is the inverse of the texture's size, 0.00078125 for a width of 1280.
    // An empty side gives 0 instead of a division by zero.
    const float texelWidth = width != 0 ? 1.0f / float(width) : 0.0f;
    const float texelHeight = height != 0 ? 1.0f / float(height) : 0.0f;
    // Metal gets the texel height negated: a height of 500 gives -0.002 there and 0.002 under
    // OpenGL ES.
    texture.SetSize(width, height, texelWidth, api == kShellRenderingAPIMetal ? -texelHeight : texelHeight);
    if (api == kShellRenderingAPIMetal)
    {
        // The void pointer carries no type, so it must match api: a shared_ptr to a Metal texture
        // here, a GLTextureRecord in the other branch.
        TexturesMetal::RegisterTexture(texture.GetTextureID(), *static_cast<std::shared_ptr<MTLTexture>*>(nativeRecord));
        texture.SetNativeRecordRelease(TexturesMetal::DeleteTexture);
    }
    else
    {
        GetNativeObjectTable().UpdateResource(texture.GetTextureID().m_ID, nativeRecord);
        // Each branch installs its own API's release function, so the native record is let go by
        // the code that manages such records.
        texture.SetNativeRecordRelease(FreeGLTextureRecord);
    }
}

void SetBlitTargets(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    // The old contents are not wanted, so no load is asked for; BlitGLES clears the colour itself
    // afterwards.
    setup.colorLoadAction[0] = kGfxLoadActionDontCare;
    setup.depthLoadAction = kGfxLoadActionDontCare;
    GfxDevice& device = GetRealGfxDevice();
    device.SetRenderTargets(setup);
    // The viewport spans the target and not the source, so an image of another size is scaled to
    // it. Without a colour surface there is no size to take.
    if (color != nullptr)
        device.SetViewport(RectInt(0, 0, color->width, color->height));
}

void BlitGLES(RenderSurfaceBase& source, RenderSurfaceBase* color, RenderSurfaceBase* depth, LowerResBlitTexture& texture)
{
    const GLTextureRecord* sourceRecord = GetGLTextureRecord(source.textureID);
    // Name 0 is not a texture the shell could have made, so it is treated like a missing record.
    if (sourceRecord == nullptr || sourceRecord->name == 0)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "BlitToSystemBackbuffer: source texture id %u has no OpenGL ES texture; the blit is skipped",
            source.textureID.m_ID);
        return;
    }
    GLTextureRecord* blitRecord = GetOrCreateGLTextureRecord(texture.GetTextureID());
    if (blitRecord == nullptr)
        return;
    // The blit texture borrows the source's GL name: no pixels are copied, and both records refer
    // to the same GL texture.
    blitRecord->name = sourceRecord->name;
    blitRecord->target = GL_TEXTURE_2D;
    // The OpenGL ES 3 code serves OpenGL ES 2 as well, since AttachBlitSourceTexture only tells
    // Metal from the rest.
    AttachBlitSourceTexture(texture, kShellRenderingAPIOpenGLES3, blitRecord, source.width, source.height);

    SetBlitTargets(color, depth);
    // Has to follow SetBlitTargets, because a clear acts on the bound targets. If the layer or
    // program below is missing, the target is left at this transparent black.
    GetRealGfxDevice().Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    GLApiLayer* layer = GLApiLayer::Current();
    const GLBlitProgram* blit = GetGLESBlitProgram();
    if (layer != nullptr && blit != nullptr)
        BlitTexture(*layer, *blit, blitRecord->name, GL_TEXTURE_2D, nullptr);
}

void BlitMetal(RenderSurfaceBase& source, RenderSurfaceBase* color, RenderSurfaceBase* depth, LowerResBlitTexture& texture)
{
    RenderSurfaceMetal& metalSource = static_cast<RenderSurfaceMetal&>(source);
    // On a colour surface secondTexture is the resolve texture, as CreateColorSurfaceMTL stores
    // it, so it is preferred: it can be sampled as a plain texture where the multisampled one
    // cannot.
    std::shared_ptr<MTLTexture> sourceTexture = metalSource.secondTexture != nullptr ? metalSource.secondTexture : metalSource.texture;
    AttachBlitSourceTexture(texture, kShellRenderingAPIMetal, &sourceTexture, source.width, source.height);
    SetBlitTargets(color, depth);
    if (color == nullptr)
        return;

    RenderSurfaceMetal& target = static_cast<RenderSurfaceMetal&>(*color);
    // Must come before the target texture is chosen, so that the choice below sees the textures as
    // the acquisition leaves them.
    AcquireDisplayDrawable(target);
    // The surface drops its link to the display here; CreateColorSurfaceMTL sets it again.
    target.drawable = nullptr;
    std::shared_ptr<MTLTexture> targetTexture = target.secondTexture != nullptr ? target.secondTexture : target.texture;
    if (targetTexture == nullptr)
        return;
    const ScreenManager* screen = GetScreenManager();
    const int32_t mode = screen != nullptr ? screen->GetFullscreenMode() : -1;
    // Without a screen manager the mode is -1, which lies in the range that keeps the aspect
    // ratio; a mode of 3 does not.
    const bool keepAspect = mode >= -1 && mode <= 2;
    MetalBlitter& blitter = MetalBlitter::Get();
    // Nothing is drawn when the blitter does not accept the target.
    if (blitter.Prepare(targetTexture))
        blitter.BlitTextureId(IsRealGfxDevice() ? &GetRealGfxDevice() : nullptr, texture.GetTextureID(), keepAspect);
}
}

int32_t VorelDisableDepthAndStencilBuffers()
{
    const PlayerSettings* settings = GetPlayerSettings();
    // Without player settings the answer is 0, so depth and stencil stay enabled.
    return settings != nullptr && settings->disableDepthAndStencilBuffers ? 1 : 0;
}

int32_t VorelQualityAntiAliasing(int32_t defaultValue)
{
    const QualitySettings* quality = GetQualitySettings();
    const int32_t value = quality != nullptr ? quality->GetCurrent().antiAliasing : defaultValue;
    // The caller's default is limited too: 8 becomes 4, and -1 becomes 0.
    return std::clamp(value, 0, 4);
}

int32_t VorelUseSRGBBackbuffer()
{
    return GetActiveColorSpace() == 1 ? 1 : 0;
}

bool UseSRGB()
{
    return VorelUseSRGBBackbuffer() != 0;
}

int32_t VorelMetalFramebufferOnly()
{
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->metalFramebufferOnly ? 1 : 0;
}

int32_t VorelUseWideColor()
{
    return GetActiveColorGamut() == 3 ? 1 : 0;
}

int32_t VorelIsColorGamutSupported(int32_t gamut)
{
    return IsColorGamutSupported(gamut) ? 1 : 0;
}

RenderSurfaceBase* CreateRenderSurfaceGLES(RenderSurfaceBase* surface, bool colorSurface, uint32_t textureName,
    uint32_t renderbufferName, uint32_t glFormat, const DisplaySurfaceDescription& description)
{
    RenderSurfaceGLES* gles = static_cast<RenderSurfaceGLES*>(surface);
    TextureID texture;
    // With no texture name the surface is backed by the renderbuffer, so a reused surface must
    // first forget the texture id of its earlier use.
    if (textureName != 0)
        texture = TextureIdForGLName(gles, textureName);
    else if (gles != nullptr)
        ForgetDisplayTexture(*gles, kShellRenderingAPIOpenGLES3);
    // The result replaces gles, because after a null argument the surface exists only from here
    // on.
    gles = WrapRenderSurfaceGLES(gles, colorSurface, 2, texture, renderbufferName, GetGraphicsFormatForGLInternalFormat(glFormat), 0,
        SizeOf(description));
    // SizeOf leaves this flag out, so it is set by hand; the Metal path carries it in
    // MetalDescriptionOf.
    gles->backBuffer = description.backBuffer != 0;
    return gles;
}

RenderSurfaceBase* CreateRenderSurfaceMTL(RenderSurfaceBase* surface, bool colorSurface, std::shared_ptr<MTLTexture> texture,
    const DisplaySurfaceDescription& description)
{
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(surface);
    const TextureID id = RegisterDisplaySurfaceTexture(metal, texture);
    metal = CreateDisplaySurface(metal, colorSurface, 2, id, 0, MetalDescriptionOf(description));
    // Moved only now, since the registration above still needs the texture and a moved-from
    // shared_ptr is null.
    metal->texture = std::move(texture);
    return metal;
}

RenderSurfaceBase* CreateColorSurfaceMTL(RenderSurfaceBase* surface, std::shared_ptr<MTLTexture> texture,
    std::shared_ptr<MTLTexture> resolveTexture, const DisplaySurfaceDescription& description, VorelDisplaySurfaceMTL* display)
{
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(CreateRenderSurfaceMTL(surface, true, std::move(texture), description));
    // Assigned even when null, so a reused surface does not keep a resolve texture from its
    // earlier use.
    metal->secondTexture = std::move(resolveTexture);
    metal->drawable = display;
    return metal;
}

RenderSurfaceBase* CreateDepthSurfaceMTL(RenderSurfaceBase* surface, std::shared_ptr<MTLTexture> depthTexture,
    std::shared_ptr<MTLTexture> stencilTexture, const DisplaySurfaceDescription& description)
{
    RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(CreateRenderSurfaceMTL(surface, false, std::move(depthTexture), description));
    // The field that holds the resolve texture on a colour surface holds the stencil texture on a
    // depth surface.
    metal->secondTexture = std::move(stencilTexture);
    return metal;
}

RenderSurfaceBase* CreatePlaceholderRenderSurface(RenderSurfaceBase* surface, bool colorSurface, const DisplaySurfaceDescription& description)
{
    // The surface pointer does not tell which record it is, so the API decides both what is made
    // and how a reused surface is cast.
    const int32_t api = GetShellRenderingAPI();
    if (surface == nullptr)
    {
        if (IsGLES(api))
        {
            RenderSurfaceGLES* gles = CreatePlaceholderSurfaceGLES(colorSurface, SizeOf(description));
            gles->backBuffer = description.backBuffer != 0;
            return gles;
        }
        if (api == kShellRenderingAPIMetal)
            return CreatePlaceholderDisplaySurface(colorSurface, MetalDescriptionOf(description));
        return nullptr;
    }
    // Done before the surface is marked as a placeholder, which has no storage and so must not go
    // on naming a texture.
    ForgetDisplayTexture(*surface, api);
    surface->width = description.width;
    surface->height = description.height;
    surface->backBuffer = description.backBuffer != 0;
    // Assigned and not combined, so flags from the surface's earlier use are gone.
    surface->flags = api == kShellRenderingAPIMetal ? uint32_t(kSurfaceMetalPlaceholder) : uint32_t(kSurfaceGLESPlaceholder);
    if (api == kShellRenderingAPIMetal)
    {
        RenderSurfaceMetal* metal = static_cast<RenderSurfaceMetal*>(surface);
        // Gives up the surface's references; otherwise the placeholder would keep the old textures
        // alive.
        metal->texture.reset();
        metal->secondTexture.reset();
        metal->drawable = nullptr;
    }
    return surface;
}

void DestroyRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    const int32_t api = GetShellRenderingAPI();
    // The device drops its framebuffers over the surface while the texture id still names them.
    if (IsGLES(api))
        ForgetGLESRenderSurface(surface);
    ForgetDisplayTexture(*surface, api);
    // The record goes last, because the steps above still read its texture id.
    if (IsGLES(api))
        DestroyRenderSurfaceRecordGLES(static_cast<RenderSurfaceGLES*>(surface));
    else if (api == kShellRenderingAPIMetal)
        DestroyDisplaySurfaceMetal(static_cast<RenderSurfaceMetal*>(surface));
}

void SetBackbufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (!IsRealGfxDevice())
        return;
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    // A null colour gives a count of 0, so the setup can bind depth alone or nothing.
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = depth;
    GetRealGfxDevice().SetRenderTargets(setup);
}

void BlitToSystemBackbuffer(RenderSurfaceBase* source, RenderSurfaceBase* destinationColor, RenderSurfaceBase* destinationDepth)
{
    // All three surfaces are swapped for their resolve surfaces before the API is looked at, so
    // neither blit has to do it.
    source = ResolveSurfaceOf(source);
    destinationColor = ResolveSurfaceOf(destinationColor);
    destinationDepth = ResolveSurfaceOf(destinationDepth);
    ScreenManager* screen = GetScreenManager();
    LowerResBlitTexture* texture = screen != nullptr ? screen->GetLowerResBlitTexture() : nullptr;
    // A null destination colour passes this test: SetBlitTargets then leaves out the viewport, and
    // BlitMetal ends after binding.
    if (source == nullptr || texture == nullptr || !IsRealGfxDevice())
        return;
    const int32_t api = GetShellRenderingAPI();
    if (IsGLES(api))
        BlitGLES(*source, destinationColor, destinationDepth, *texture);
    else if (api == kShellRenderingAPIMetal)
        BlitMetal(*source, destinationColor, destinationDepth, *texture);
}

void ScreenDidDisconnect(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (IsGLES(GetShellRenderingAPI()))
    {
        if (GLApiLayer* layer = GLApiLayer::Current())
            layer->Flush(1);
    }
    dynamic_array<Object*> cameras(kMemTempAlloc);
    Object::FindAllDerivedObjects(&Camera::s_TypeRecord, cameras, false);
    for (Object* object : cameras)
    {
        Camera* camera = static_cast<Camera*>(object);
        // The null test matters: without it a null argument would match a camera whose own target
        // buffer is null.
        const bool intoColor = color != nullptr && camera->GetTargetColorBuffer() == color;
        const bool intoDepth = depth != nullptr && camera->GetTargetDepthBuffer() == depth;
        // One match is enough, since a camera that kept either buffer would still point at a
        // surface of the screen that went away.
        if (intoColor || intoDepth)
            camera->SetupRenderTarget();
    }
}

int32_t PreparePresentEntry()
{
    return 0;
}

void PreparePresentEntry2()
{
}
