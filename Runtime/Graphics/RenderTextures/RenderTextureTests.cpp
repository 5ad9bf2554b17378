/*
 * Runs render textures through their whole life on a test device that records viewports, resolves,
 * discards and grabs. A test usually fills in a descriptor, creates or binds the texture, then
 * compares the device's records, the log and the surfaces with what is expected. Descriptors have
 * to be set before creation, because the setters refuse afterwards. The device's records and the
 * graphics capabilities are shared state: records pile up within a test until it clears them, and
 * a changed capability affects the calls that follow.
 */
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
class RenderTextureTest : public RenderTextureDeviceTest
{
};

// Starts from the texture's current descriptor, so the colour format, dimension and flags keep
// their values. Call it before the texture is created or bound; later the change would be refused.
void Describe(RenderTexture& texture, int32_t width, int32_t height, int32_t samples = 1, int32_t depthFormat = 2)
{
    RenderTextureDescriptor desc = texture.GetDescriptor();
    desc.width = width;
    desc.height = height;
    desc.samples = samples;
    desc.depthFormat = depthFormat;
    texture.SetRenderTextureDesc(desc);
}
}

TEST_F(RenderTextureTest, CreationFitsTheSizeToTheDeviceOrFails)
{
    struct Case
    {
        int32_t size;
        bool created;
        int32_t createdSize;
        const char* message;
    };
    // 2048 is brought down to 1024 and the smaller size is written back to the descriptor, whereas
    // 3000 fails outright. A size of 0 passes through the descriptor setter unchanged, so it is
    // Create that refuses it. The message is read for failing cases alone and may be null
    // otherwise.
    const Case cases[] = {
        {2048, true, 1024, nullptr},
        {3000, false, 0, "RenderTexture.Create failed: requested size is too large."},
        {0, false, 0, "RenderTexture.Create failed: width & height must be larger than 0"},
    };
    for (const Case& test : cases)
    {
        ScopedTexture<RenderTexture> texture;
        Describe(*texture, test.size, test.size);
        // Recording starts after the descriptor is set, so the count covers what Create logs.
        LogRecorder log;
        EXPECT_EQ(texture->Create(), test.created) << test.size;
        EXPECT_EQ(texture->IsCreated(), test.created);
        if (test.created)
            EXPECT_EQ(texture->GetDescriptor().width, test.createdSize);
        else
            EXPECT_EQ(log.WithPrefix(test.message).size(), 1u) << test.size;
    }
}

TEST_F(RenderTextureTest, SamplesDropToWhatTheFormatsAllowWithADepthBuffer)
{
    // Eight samples are asked for both times: with a four-byte depth buffer the colour surface
    // ends up with 4, without one it keeps all 8.
    for (int32_t depthFormat : {2, 0})
    {
        ScopedTexture<RenderTexture> texture;
        Describe(*texture, 256, 256, 8, depthFormat);
        ASSERT_TRUE(texture->Create());
        EXPECT_EQ(texture->GetColorSurface()->samples, depthFormat != 0 ? 4 : 8) << depthFormat;
        ASSERT_NE(texture->GetResolveSurface(), nullptr);
        // The texture's ID is that of the resolve surface, so whoever samples the texture reads
        // the resolved image, not the multisampled one.
        EXPECT_EQ(texture->GetResolveSurface()->textureID, texture->GetTextureID());
    }
}

TEST_F(RenderTextureTest, MemorySizeCountsColourMipsAndDepth)
{
    ScopedTexture<RenderTexture> texture;
    Describe(*texture, 512, 512);
    texture->SetMipMap(true);
    // Colour is 512 x 512 x 4 = 1048576 bytes, a third more with mips makes 1398101, and four-byte
    // depth adds 1048576, giving 2446677. The texture is never created here: the descriptor is
    // enough for the figure.
    EXPECT_EQ(texture->GetRuntimeMemorySize(), 2446677u);
}

TEST_F(RenderTextureTest, SettersRefuseOnceCreated)
{
    ScopedTexture<RenderTexture> texture;
    Describe(*texture, 64, 64);
    ASSERT_TRUE(texture->Create());
    LogRecorder log;
    // sRGB is already off, so setting the same value passes silently; an actual change is what
    // gets refused and logged.
    texture->SetSRGB(false);
    EXPECT_TRUE(log.entries.empty());
    texture->SetSRGB(true);
    texture->SetWidth(32);
    EXPECT_EQ(log.WithPrefix("Setting sRGB mode of already created render texture is not supported!").size(), 1u);
    EXPECT_EQ(log.WithPrefix("Setting width of already created render texture is not supported!").size(), 1u);
    EXPECT_EQ(texture->GetDescriptor().width, 64);
}

TEST_F(RenderTextureTest, ReleasingTheActiveTextureBindsTheBackBuffer)
{
    ScopedTexture<RenderTexture> texture;
    Describe(*texture, 64, 64);
    // No Create call comes first: binding makes the surfaces, and GetActive can find the texture
    // through them.
    RenderTexture::SetActive(texture.texture);
    EXPECT_EQ(RenderTexture::GetActive(0), texture.texture);
    LogRecorder log;
    texture->Release();
    EXPECT_EQ(log.WithPrefix("Releasing render texture that is set to be RenderTexture.active!").size(), 1u);
    EXPECT_TRUE(Device().GetActiveRenderColorSurface(0)->backBuffer);
    EXPECT_FALSE(texture->IsCreated());
}

TEST_F(RenderTextureTest, BindingClampsMipsSetsTheViewportAndFlipsProjection)
{
    ScopedTexture<RenderTexture> texture;
    Describe(*texture, 1024, 512);
    texture->SetMipMap(true);
    ASSERT_TRUE(texture->Create());
    // Halving 1024 down to 1 takes ten steps, so there are 11 levels, numbered 0 to 10.
    ASSERT_EQ(texture->GetMipmapCount(), 11);

    // Level 1 of 1024 x 512 is 512 x 256, and the viewport must follow the level rather than the
    // full texture.
    RenderTexture::SetActive(texture.texture, 1);
    EXPECT_EQ(Device().GetActiveMipLevel(), 1);
    const RectInt viewport = Device().viewports.back();
    EXPECT_EQ(viewport.x, 0);
    EXPECT_EQ(viewport.y, 0);
    EXPECT_EQ(viewport.width, 512);
    EXPECT_EQ(viewport.height, 256);
    EXPECT_TRUE(Device().GetInvertProjectionMatrix());
    // Levels out of range are clamped, not refused: 50 becomes the last level, 10, and -1 becomes
    // 0.
    RenderTexture::SetActive(texture.texture, 50);
    EXPECT_EQ(Device().GetActiveMipLevel(), 10);
    RenderTexture::SetActive(texture.texture, -1);
    EXPECT_EQ(Device().GetActiveMipLevel(), 0);

    RenderTexture::SetActive(nullptr);
    EXPECT_TRUE(Device().GetActiveRenderColorSurface(0)->backBuffer);
    EXPECT_EQ(Device().GetActiveMipLevel(), 0);
    EXPECT_FALSE(Device().GetInvertProjectionMatrix());
    // The back buffer's surface belongs to no render texture, so there is no owner to return.
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
}

TEST_F(RenderTextureTest, LeavingAMultisampledTargetResolvesItOnce)
{
    ScopedTexture<RenderTexture> multisampled;
    Describe(*multisampled, 64, 64, 4);
    ScopedTexture<RenderTexture> other;
    Describe(*other, 64, 64);
    // 32 is bind flag bit 5, which skips resolving; with 0 the switch away must resolve.
    for (uint32_t bindFlags : {0u, 32u})
    {
        RenderTexture::SetActive(multisampled.texture);
        // Drops whatever was recorded up to this point, so the count covers just the two switches
        // below.
        Device().resolves.clear();
        RenderTexture::SetActive(other.texture, 0, 0, 0, bindFlags);
        // Leaving the single-sampled texture adds no resolve, so the total stays at 1 from the
        // switch before it.
        RenderTexture::SetActive(nullptr, 0, 0, 0, bindFlags);
        EXPECT_EQ(Device().resolves.size(), bindFlags == 0 ? 1u : 0u) << bindFlags;
    }
}

TEST_F(RenderTextureTest, PendingLoadActionsAreUsedOnce)
{
    ScopedTexture<RenderTexture> texture;
    Describe(*texture, 64, 64);
    ASSERT_TRUE(texture->Create());
    // A newly created texture holds nothing worth loading, so its first bind says "don't care".
    // That bind uses the action up; the second must load, or anything drawn in between could be
    // lost.
    RenderTexture::SetActive(texture.texture);
    EXPECT_EQ(Device().GetBoundRenderTargets().back().colorLoadAction[0], kGfxLoadActionDontCare);
    RenderTexture::SetActive(texture.texture);
    EXPECT_EQ(Device().GetBoundRenderTargets().back().colorLoadAction[0], kGfxLoadActionLoad);
}

TEST_F(RenderTextureTest, StoredFlagBoolsLeaveTheOtherFlagBitsAlone)
{
    ScopedTexture<RenderTexture> texture;
    RenderTextureDescriptor desc = texture->GetDescriptor();
    desc.width = 320;
    desc.colorFormat = 2;
    // This clears bits 1 and 7, both on by default. Bit 1 is stored, so it must come back clear;
    // bit 7 is not, so the reading texture must keep its own.
    desc.flags = RenderTextureDescriptor::kFlagSRGB | RenderTextureDescriptor::kFlagBindMS;
    texture->SetRenderTextureDesc(desc);
    // Gives the reading texture bit 9, which the source lacks. A read that replaced the whole flag
    // word would lose it.
    auto make = []() {
        RenderTexture* read = static_cast<RenderTexture*>(Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        RenderTextureDescriptor fresh = read->GetDescriptor();
        fresh.flags |= RenderTextureDescriptor::kFlagDepthBoundMultisampled;
        read->SetRenderTextureDesc(fresh);
        return read;
    };
    // Only flag bits 0, 1, 2, 10 and 11 are stored.
    auto describe = [](RenderTexture& read) {
        const RenderTextureDescriptor& stored = read.GetDescriptor();
        // 0xC07 keeps the stored bits 0, 1, 2, 10 and 11. The rest differ between source and
        // reader by design and would make the comparison fail.
        return std::to_string(stored.width) + " " + std::to_string(stored.colorFormat) + " " + std::to_string(stored.flags & 0xC07u);
    };
    CheckObjectThroughEverySerializer(*texture, make, describe);
    // Reads once more outside the helper to look at the bits that the mask hides. This object is
    // owned here and destroyed at the end.
    RenderTexture* read = make();
    ReadBinaryBytes(*read, WriteBinaryBytes(*texture));
    EXPECT_NE(read->GetDescriptor().flags & RenderTextureDescriptor::kFlagDepthBoundMultisampled, 0u);
    EXPECT_NE(read->GetDescriptor().flags & RenderTextureDescriptor::kFlagAllowVerticalFlip, 0u);
    EXPECT_NE(read->GetDescriptor().flags & RenderTextureDescriptor::kFlagSRGB, 0u);
    EXPECT_EQ(read->GetDescriptor().flags & RenderTextureDescriptor::kFlagAutoGenerateMips, 0u);
    Object::DestroySingleObject(read);
}

TEST_F(RenderTextureTest, TheBackBufferGetsTheWholeScreenViewport)
{
    RenderTexture::SetActive(nullptr);
    const RectInt viewport = Device().viewports.back();
    const ScreenManager* screen = GetScreenManager();
    // Without a screen manager the expected size is 640 x 480.
    EXPECT_EQ(viewport.width, screen != nullptr ? screen->GetWidth() : 640);
    EXPECT_EQ(viewport.height, screen != nullptr ? screen->GetHeight() : 480);
}

TEST_F(RenderTextureTest, CapabilitiesDecideMipsCubesVolumesAndTheProjectionFlip)
{
    // A reference to the shared capabilities, so each change is seen by the very next call into
    // the texture code.
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasRenderTextureMips = false;
    ScopedTexture<RenderTexture> noMips;
    Describe(*noMips, 256, 256);
    noMips->SetMipMap(true);
    // The request for mips is dropped by the setter itself, before any creation.
    EXPECT_EQ(noMips->GetDescriptor().flags & RenderTextureDescriptor::kFlagMipMap, 0u);
    // Mips are asked for but not counted: 512 x 512 x 4 bytes for colour and the same for depth
    // make 2097152, without the extra third.
    EXPECT_EQ(CalculateRenderTextureMemorySize(512, 512, 1, 0, 2, 2, true), 2097152u);
    caps.hasRenderTextureMips = true;

    struct Case
    {
        int32_t dimension;
        int32_t colorFormat;
        // A pointer to member lets one loop switch off a different capability for each case.
        bool GraphicsCaps::*missing;
        const char* message;
    };
    // The two cube cases differ in colour format alone: format 1 is depth-sampled, so it depends
    // on the depth-cube capability instead of the plain one.
    const Case cases[] = {
        {4, 0, &GraphicsCaps::hasCubeRenderTextures, "RenderTexture.Create failed: cubemap not supported."},
        {4, 1, &GraphicsCaps::hasDepthCubeRenderTextures, "RenderTexture.Create failed: cubemap not supported."},
        {3, 0, &GraphicsCaps::has3DRenderTextures, "RenderTexture.Create failed: volume texture not supported."},
    };
    // Turned on beforehand, so that a missing general capability is not what makes a case fail.
    caps.has3DTextures = caps.hasDepthTextures = true;
    for (const Case& test : cases)
    {
        const bool saved = caps.*test.missing;
        caps.*test.missing = false;
        ScopedTexture<RenderTexture> texture;
        Describe(*texture, 64, 64, 1, 0);
        texture->SetColorFormat(test.colorFormat);
        texture->SetDimension(test.dimension);
        LogRecorder log;
        EXPECT_FALSE(texture->Create()) << test.dimension;
        EXPECT_EQ(log.WithPrefix(test.message).size(), 1u) << test.dimension;
        // Put back before the next case, which must fail for its own capability and not for this
        // one.
        caps.*test.missing = saved;
    }

    ScopedTexture<RenderTexture> flipped;
    Describe(*flipped, 64, 64);
    ASSERT_TRUE(flipped->Create());
    // While the texture origin is not at the top, false gives a negative height step, -1/64, and
    // true a positive one.
    flipped->FlipTexelSizeY(false);
    EXPECT_FLOAT_EQ(flipped->GetTexelSize().y, -1.0f / 64);
    flipped->FlipTexelSizeY(true);
    EXPECT_FLOAT_EQ(flipped->GetTexelSize().y, 1.0f / 64);
    // Changed after creation on purpose: the origin is looked up at each use, so the existing
    // texture stops flipping and false now gives +1/64.
    caps.usesTopTextureOrigin = true;
    EXPECT_FALSE(flipped->RequiresProjectionFlip());
    flipped->FlipTexelSizeY(false);
    EXPECT_FLOAT_EQ(flipped->GetTexelSize().y, 1.0f / 64);
    RenderTexture::SetActive(flipped.texture);
    EXPECT_FALSE(Device().GetInvertProjectionMatrix());
    // Unbinds the texture before it goes out of scope, as releasing a bound one logs a warning.
    RenderTexture::SetActive(nullptr);
}

TEST_F(RenderTextureTest, DynamicScaleNeedsTheFlagAndTheDevice)
{
    ScopedTexture<RenderTexture> texture;
    Describe(*texture, 100, 50);
    texture->SetUseDynamicScale(true);
    // The flag alone changes nothing while the device lacks dynamic resolution.
    EXPECT_FALSE(texture->UsesDynamicScaleOnDevice());
    EXPECT_EQ(texture->GetScaledWidth(), 100);
    GetGraphicsCaps().hasDynamicResolution = true;
    EXPECT_TRUE(texture->UsesDynamicScaleOnDevice());
    // The factors stay 1 here, so the scaled size is the descriptor's.
    EXPECT_EQ(texture->GetScaledWidth(), 100);
    EXPECT_EQ(texture->GetScaledHeight(), 50);
    ASSERT_TRUE(texture->Create());
    // Colour and depth must both carry the flag, as they are bound together and have to scale
    // alike.
    EXPECT_NE(texture->GetColorSurface()->flags & kSurfaceDynamicScale, 0u);
    EXPECT_NE(texture->GetDepthSurface()->flags & kSurfaceDynamicScale, 0u);
}

TEST_F(RenderTextureTest, DiscardNamesTheSurfacesAskedFor)
{
    ScopedTexture<RenderTexture> texture;
    // Two samples give the texture a resolve surface, so discarding colour has to name two
    // surfaces.
    Describe(*texture, 64, 64, 2);
    RenderTexture::DiscardContentsIfCreated(texture.texture, true, true);
    // Nothing exists yet, so nothing may reach the device.
    EXPECT_TRUE(Device().discards.empty());
    ASSERT_TRUE(texture->Create());
    ASSERT_NE(texture->GetResolveSurface(), nullptr);

    RenderTexture::DiscardContents(texture.texture, true, false);
    ASSERT_EQ(Device().discards.size(), 2u);
    EXPECT_EQ(Device().discards[0], texture->GetColorSurface());
    EXPECT_EQ(Device().discards[1], texture->GetResolveSurface());
    Device().discards.clear();
    RenderTexture::DiscardContentsIfCreated(texture.texture, false, true);
    ASSERT_EQ(Device().discards.size(), 1u);
    EXPECT_EQ(Device().discards[0], texture->GetDepthSurface());
    Device().discards.clear();
    RenderTexture::DiscardContents(nullptr, true, true);
    ASSERT_EQ(Device().discards.size(), 2u);
    EXPECT_EQ(Device().discards[0], Device().GetBackBufferColorSurface());
    EXPECT_EQ(Device().discards[1], Device().GetBackBufferDepthSurface());
}

TEST_F(RenderTextureTest, GrabsAreClippedCountedAndGoToTheResolveSurface)
{
    ScopedTexture<RenderTexture> texture;
    Describe(*texture, 64, 32);
    // The corner moves from -10 to 0, which cuts the width from 100 to 90, and the texture's limit
    // then cuts it to 64. The height becomes the full 32: the y of 5 is not taken off it.
    int32_t x = -10, y = 5, width = 100, height = 100;
    ClipRectToRenderTexture(*texture, x, y, width, height);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);

    const uint32_t grabsBefore = Device().GetFrameStats().grabs;
    // Starting 4 left of and 2 above zero, the 20 x 10 rectangle shrinks to 16 x 8 at the origin.
    texture->GrabPixels(-4, -2, 20, 10);
    ASSERT_TRUE(texture->IsCreated());
    ASSERT_EQ(Device().grabs.size(), 1u);
    EXPECT_EQ(Device().grabs[0].first, texture->GetColorSurface());
    EXPECT_EQ(Device().grabs[0].second.x, 0);
    EXPECT_EQ(Device().grabs[0].second.width, 16);
    EXPECT_EQ(Device().grabs[0].second.height, 8);
    EXPECT_EQ(Device().GetFrameStats().grabs, grabsBefore + 1);

    ScopedTexture<RenderTexture> multisampled;
    Describe(*multisampled, 64, 64, 2);
    multisampled->GrabPixels(0, 0, 64, 64);
    ASSERT_EQ(Device().grabs.size(), 2u);
    // The grab goes to the surface that is sampled; pixels put in the multisampled one would need
    // a resolve first.
    EXPECT_EQ(Device().grabs[1].first, multisampled->GetResolveSurface());
}

TEST_F(RenderTextureTest, ReleasingSurfacesACameraRendersIntoDropsItsTargetBuffers)
{
    ScopedTexture<RenderTexture> texture;
    Describe(*texture, 64, 64);
    ASSERT_TRUE(texture->Create());
    // Produced directly rather than held by a scope, so both cameras must be destroyed by hand at
    // the end.
    Camera* camera = static_cast<Camera*>(Object::Produce(&Camera::s_TypeRecord, &Camera::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(camera, nullptr);
    camera->SetTargetBuffers(texture->GetColorSurface(), texture->GetDepthSurface());
    Camera* elsewhere = static_cast<Camera*>(Object::Produce(&Camera::s_TypeRecord, &Camera::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // A second camera that renders to the back buffer, to show that the release leaves cameras
    // without the texture's surfaces alone.
    elsewhere->SetupRenderTarget();

    LogRecorder log;
    texture->Release();
    // Both pointers must be cleared, or the camera would go on holding surfaces that no longer
    // exist.
    EXPECT_EQ(camera->GetTargetColorBuffer(), nullptr);
    EXPECT_EQ(camera->GetTargetDepthBuffer(), nullptr);
    EXPECT_EQ(log.WithPrefix("Releasing a render texture which is being used as a camera target (via Camera.SetTargetBuffers) for camera with name").size(), 1u);
    EXPECT_EQ(elsewhere->GetTargetColorBuffer(), Device().GetBackBufferColorSurface());
    Object::DestroySingleObject(camera);
    Object::DestroySingleObject(elsewhere);
}

TEST_F(RenderTextureTest, TemplatesWithStorageAreSharedAndOutliveTheTexture)
{
    ScopedTexture<RenderTexture> source;
    Describe(*source, 64, 64);
    ASSERT_TRUE(source->Create());
    RenderSurfaceBase* color = source->GetColorSurface();
    RenderSurfaceBase* depth = source->GetDepthSurface();

    ScopedTexture<RenderTexture> texture;
    Describe(*texture, 64, 64);
    ASSERT_TRUE(texture->Create(color, depth));
    for (const RenderSurfaceBase* surface : {texture->GetColorSurface(), texture->GetDepthSurface()})
    {
        ASSERT_NE(surface, nullptr);
        // Sharing covers the native resource, not the surface record: each texture has its own
        // records, which is how FindBySurface can tell the two owners apart.
        EXPECT_NE(surface, color);
        EXPECT_NE(surface, depth);
        EXPECT_EQ(surface->width, 64);
        EXPECT_EQ(RenderTexture::FindBySurface(surface), texture.texture);
    }
    EXPECT_TRUE(texture->GetColorSurface()->colorSurface);
    EXPECT_FALSE(texture->GetDepthSurface()->colorSurface);
    EXPECT_EQ(texture->GetColorSurface()->textureID, texture->GetTextureID());
    EXPECT_EQ(RenderTexture::FindBySurface(color), source.texture);

    // Destroys the borrowing texture's records alone; the source must keep the same surfaces,
    // ownership and texture ID.
    texture->Release();
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_EQ(source->GetColorSurface(), color);
    EXPECT_EQ(source->GetDepthSurface(), depth);
    EXPECT_EQ(RenderTexture::FindBySurface(color), source.texture);
    EXPECT_EQ(RenderTexture::FindBySurface(depth), source.texture);
    EXPECT_EQ(color->textureID, source->GetTextureID());
}

TEST_F(RenderTextureTest, PlaceholderOrMissingTemplatesGetSurfacesOfTheirOwn)
{
    // Without a depth buffer the depth surface is a placeholder (flag 0x40).
    ScopedTexture<RenderTexture> source;
    // Twice the size of the texture below, so a wrongly shared surface would show up as 32 wide
    // instead of 16.
    Describe(*source, 32, 32, 1, 0);
    ASSERT_TRUE(source->Create());
    RenderSurfaceBase* placeholder = source->GetDepthSurface();
    ASSERT_NE(placeholder->flags & 0x40u, 0u);

    ScopedTexture<RenderTexture> texture;
    Describe(*texture, 16, 16);
    // Covers both ways of having nothing to share: no colour template at all, and a depth template
    // without storage.
    ASSERT_TRUE(texture->Create(nullptr, placeholder));
    EXPECT_EQ(texture->GetColorSurface()->width, 16);
    EXPECT_EQ(texture->GetDepthSurface()->width, 16);
    // The new texture asks for a depth buffer, so it must get a real one and not inherit the
    // placeholder.
    EXPECT_EQ(texture->GetDepthSurface()->flags & 0x40u, 0u);
    EXPECT_EQ(source->GetDepthSurface(), placeholder);
}
