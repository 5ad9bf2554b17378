#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Images/Image.h"

// A null device that keeps what texture code gave it: every 2D, array and volume upload (with a
// copy of the bytes and the pointer it was handed), sampler record, deleted texture, resolve,
// viewport, discard and grab. Back-buffer surfaces exist from the start.
class TextureTestDevice : public GfxDeviceNull
{
public:
    struct Upload
    {
        TextureID texture;
        const uint8_t* data;
        std::vector<uint8_t> bytes;
        int32_t width, height, depth, format, mipCount;
        uint32_t flags;
    };

    TextureTestDevice() : GfxDeviceNull(true)
    {
        RenderSurfaceBase* color = AllocRenderSurface(true);
        RenderSurfaceBase* depth = AllocRenderSurface(false);
        color->colorSurface = true;
        color->backBuffer = depth->backBuffer = true;
        color->width = depth->width = 640;
        color->height = depth->height = 480;
        m_BackBufferColor = color;
        m_BackBufferDepth = depth;
    }
    ~TextureTestDevice() override
    {
        DeallocRenderSurface(m_BackBufferColor);
        DeallocRenderSurface(m_BackBufferDepth);
    }

    void UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t size, int32_t width, int32_t height, int32_t format,
        int32_t mipCount, uint32_t uploadFlags, int32_t storeValue) override
    {
        GfxDeviceNull::UploadTexture2D(texture, dimension, data, size, width, height, format, mipCount, uploadFlags, storeValue);
        uploads.push_back({texture, data, std::vector<uint8_t>(data, data + size), width, height, 1, format, mipCount, uploadFlags});
    }
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int32_t width, int32_t height, int32_t elementCount,
        int32_t format, int32_t mipCount, uint32_t flags) override
    {
        uploads.push_back({texture, data, {}, width, height, elementCount, format, mipCount, flags});
        (void)elementSize;
    }
    // Cube uploads keep the face byte size in `depth`.
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, int32_t faceDataSize, int32_t faceSize, int32_t format, int32_t mipCount,
        uint32_t flags) override
    {
        cubeUploads.push_back({texture, data, std::vector<uint8_t>(data, data + size), faceSize, faceSize, faceDataSize, format, mipCount, flags});
    }
    // Cube-array uploads keep the cube count in `depth` and a copy of every face.
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t elementSize, int32_t width, int32_t cubeCount, int32_t format,
        int32_t mipCount, uint32_t flags) override
    {
        GfxDeviceNull::UploadTextureCubeArray(texture, data, elementSize, width, cubeCount, format, mipCount, flags);
        cubeArrayUploads.push_back({texture, data, std::vector<uint8_t>(data, data + elementSize * size_t(cubeCount) * 6), width, width, cubeCount,
            format, mipCount, flags});
    }
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int32_t width, int32_t height, int32_t depth, int32_t format,
        int32_t mipCount, uint32_t flags) override
    {
        uploads.push_back({texture, data, {}, width, height, depth, format, mipCount, flags});
        (void)size;
    }
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int32_t mip, int32_t x, int32_t y, int32_t width, int32_t height,
        int32_t format) override
    {
        subUploads.push_back({texture, std::vector<uint8_t>(data, data + size), mip, RectInt(x, y, width, height), format});
    }
    void SetTextureParams(TextureID texture, const GfxTextureSamplingParams& params) override
    {
        samplers.push_back({texture, params});
    }
    void DeleteTexture(TextureID texture) override { deleted.push_back(texture); }
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override
    {
        resolves.push_back(source);
        (void)destination;
    }
    void SetViewport(const RectInt& rect) override
    {
        viewports.push_back(rect);
        GfxDeviceNull::SetViewport(rect);
    }
    void DiscardContents(RenderSurfaceBase*& surface) override { discards.push_back(surface); }
    // The temporary-texture notifications, as "A", "B" (release) and "SA", "SB0", "SB1" (reuse).
    void SetRenderSurfaceOptionA(RenderSurfaceBase* surface, bool enable) override { notifications.push_back({"A", surface, enable}); }
    void SetRenderSurfaceOptionB(RenderSurfaceBase* surface, bool enable) override { notifications.push_back({"B", surface, enable}); }
    void SetRenderSurfaceSamplingA(RenderSurfaceBase* surface, int32_t first, int32_t second, bool flag, float value) override
    {
        notifications.push_back({"SA", surface, first == 0 && second == 1 && !flag && value == 1.0f});
    }
    void SetRenderSurfaceSamplingB(RenderSurfaceBase* surface, bool kind, int32_t first, int32_t second, bool flag, float value) override
    {
        notifications.push_back({kind ? "SB1" : "SB0", surface, first == 0 && second == 1 && !flag && value == 1.0f});
    }
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        grabs.push_back({color, RectInt(x, y, width, height)});
        (void)depth;
    }
    // Fills the rectangle of the view with 0x11 bytes, as a read of the target would.
    bool ReadPixels(ImageReference& image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destinationX, int32_t destinationY) override
    {
        readRectangles.push_back(RectInt(x, y, width, height));
        ImageReference target = image.ClipImage(destinationX, destinationY, width, height);
        const uint8_t fill[4] = {0x11, 0x11, 0x11, 0x11};
        target.ClearImage(fill);
        return true;
    }

    void SetRendererID(int32_t renderer) { m_Renderer = renderer; }

    const GfxTextureSamplingParams* LastSampler(TextureID texture) const
    {
        for (auto it = samplers.rbegin(); it != samplers.rend(); ++it)
            if (it->first == texture)
                return &it->second;
        return nullptr;
    }

    struct SubUpload
    {
        TextureID texture;
        std::vector<uint8_t> bytes;
        int32_t mip;
        RectInt rect;
        int32_t format;
    };

    std::vector<Upload> uploads;
    std::vector<Upload> cubeUploads;
    std::vector<Upload> cubeArrayUploads;
    std::vector<SubUpload> subUploads;
    std::vector<std::pair<TextureID, GfxTextureSamplingParams>> samplers;
    std::vector<TextureID> deleted;
    std::vector<RenderSurfaceBase*> resolves;
    std::vector<RectInt> viewports;
    std::vector<RectInt> readRectangles;
    std::vector<RenderSurfaceBase*> discards;
    std::vector<std::pair<RenderSurfaceBase*, RectInt>> grabs;
    // A reuse notification's flag is true when it carried the arguments 0, 1, false, 1.0.
    struct Notification
    {
        std::string kind;
        RenderSurfaceBase* surface;
        bool flag;
    };
    std::vector<Notification> notifications;
};

// Makes a TextureTestDevice current for a test's life, with capabilities restored afterwards.
class ScopedTextureTestDevice
{
public:
    ScopedTextureTestDevice() : m_SavedCaps(GetGraphicsCaps())
    {
        device = NewObjectWithLabel<TextureTestDevice>(kMemGfxDevice);
        InitializeGfxDevice(device);
    }
    ~ScopedTextureTestDevice()
    {
        DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
    }
    ScopedTextureTestDevice(const ScopedTextureTestDevice&) = delete;
    ScopedTextureTestDevice& operator=(const ScopedTextureTestDevice&) = delete;

    TextureTestDevice* device;

private:
    GraphicsCaps m_SavedCaps;
};

// A new object of texture class T, destroyed through the object registry at scope end.
template<class T>
class ScopedTexture
{
public:
    ScopedTexture() : texture(static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault)))
    {
        texture->Reset();
    }
    ~ScopedTexture() { Object::DestroySingleObject(texture); }
    ScopedTexture(const ScopedTexture&) = delete;
    ScopedTexture& operator=(const ScopedTexture&) = delete;
    T* operator->() const { return texture; }
    T& operator*() const { return *texture; }

    T* texture;
};

// Tests of texture code against a TextureTestDevice; skipped where the engine runtime owns the
// device. Fixtures that extend SetUp return early when m_Device stayed null.
class TextureDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        m_Device = std::make_unique<ScopedTextureTestDevice>();
    }
    void TearDown() override { m_Device.reset(); }

    TextureTestDevice& Device() { return *m_Device->device; }

    std::unique_ptr<ScopedTextureTestDevice> m_Device;
};

// Caps that let render textures of every format up to 1024 pixels be made, sampled, rendered
// into and multisampled 2x or 4x.
inline void AllowTestRenderTextures()
{
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.maxRenderTextureSize = 1024;
    caps.nonPowerOfTwoLevel[0] = caps.nonPowerOfTwoLevel[1] = 2;
    caps.hasMultisampledRenderTargets = true;
    for (uint32_t& usage : caps.formatUsage)
        usage = (usage | kFormatUsageSample | kFormatUsageRender | kFormatUsageMSAA2x | kFormatUsageMSAA4x) & ~uint32_t(kFormatUsageMSAA8x);
}

// A TextureDeviceTest with AllowTestRenderTextures' caps.
class RenderTextureDeviceTest : public TextureDeviceTest
{
protected:
    void SetUp() override
    {
        TextureDeviceTest::SetUp();
        if (!m_Device)
            return;
        AllowTestRenderTextures();
    }
};
