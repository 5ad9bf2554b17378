#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIDPool.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLTestContext.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLFramebufferSet.h"
#include "Runtime/GfxDevice/opengles/Surfaces/GLTextureRecord.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// The members are static because GL entry points are plain function pointers: a replacement
// receives only the GL arguments and has no other way to reach its state.
struct Calls
{
    static inline int texStorage2D;
    static inline GLEntryPoints real;
};

// Counts the call and passes it on, so the texture still gets its storage. Calls::real has to be
// copied before this function is installed; a copy taken afterwards would make it call itself.
void CountedTexStorage2D(GLenum target, GLsizei levels, GLenum format, GLsizei width, GLsizei height)
{
    ++Calls::texStorage2D;
    reinterpret_cast<void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei)>(Calls::real.glTexStorage2D)(target, levels, format, width, height);
}

// A driver with 256 x 256 sparse pages and two levels above the mip tail; commitments are recorded.
struct Sparse
{
    // Holds the arguments the sparse test compares; the target, z offset and depth of the call are
    // dropped.
    struct Commit { GLint level, x, y; GLsizei width, height; GLboolean commit; };
    static inline std::vector<Commit> commits;
    static inline GLEntryPoints real;
};

// Answers 256 to any query, whatever the target, format or parameter, so page width and page
// height come out equal. It writes a single value.
void ScriptedGetInternalformativ(GLenum, GLenum, GLenum, GLsizei, GLint* value)
{
    *value = 256;
}
// Scripts only the sparse level count; other parameters still get the driver's own answer. With 2
// levels, mips 0 and 1 are committed tile by tile and the tail starts at mip 2.
void ScriptedGetTexParameteriv(GLenum target, GLenum parameter, GLint* value)
{
    if (parameter == GL_NUM_SPARSE_LEVELS_ARB)
        *value = 2;
    else
        reinterpret_cast<void (*)(GLenum, GLenum, GLint*)>(Sparse::real.glGetTexParameteriv)(target, parameter, value);
}
// Swallows the request to make a texture sparse, so the driver sees an ordinary texture and needs
// no sparse support. Other parameters pass through.
void ScriptedTexParameteri(GLenum target, GLenum parameter, GLint value)
{
    if (parameter != GL_TEXTURE_SPARSE_ARB)
        reinterpret_cast<void (*)(GLenum, GLenum, GLint)>(Sparse::real.glTexParameteri)(target, parameter, value);
}
// Does not forward: the driver's texture was never made sparse, so a commitment exists only as an
// entry in the list, in call order.
void RecordedTexPageCommitment(GLenum, GLint level, GLint x, GLint y, GLint, GLsizei width, GLsizei height, GLsizei, GLboolean commit)
{
    Sparse::commits.push_back({level, x, y, width, height, commit});
}

class RenderSurfaceGLESTest : public GLTestContext
{
protected:
    // The base setup runs first because it provides m_Layer. The capabilities are global, so the
    // usage bits of format 8 are saved before the sample bit is added, and teardown puts them back
    // for later tests.
    void SetUp() override
    {
        GLTestContext::SetUp();
        m_SavedUsage = GetGraphicsCaps().formatUsage[8];
        GetGraphicsCaps().formatUsage[8] |= kFormatUsageSample;
        m_Set = std::make_unique<GLFramebufferSet>(nullptr, *m_Layer);
        m_Set->InitDefaultSurfaces({0, m_Layer->GetCurrentContext()});
    }

    void TearDown() override
    {
        // Tests leave their own surfaces as render targets, so these two calls run while those
        // surfaces still exist, ahead of the loop that deletes them.
        m_Set->BeginFrame();
        m_Set->BindPendingTarget(false);
        for (RenderSurfaceGLES* surface : m_Surfaces)
        {
            // Copied out first because the id is still needed after the surface's GL objects are
            // gone.
            const TextureID texture = surface->textureID;
            // A surface with a count owns storage and leaves through the framebuffer set. One
            // without a count, such as those filled only by UploadTextureImageGLES, has at most a
            // texture, which is deleted by its id.
            if (surface->sharedCount != nullptr)
                m_Set->SurfaceDestroyed(*surface, nullptr, 0);
            else
                DeleteGLTexture(*m_Layer, texture);
            GetTextureIDPool().Free(texture);
            delete surface;
        }
        // The set was built on the layer, so it goes before the base fixture is torn down.
        m_Set.reset();
        GetGraphicsCaps().formatUsage[8] = m_SavedUsage;
        GLTestContext::TearDown();
    }

    // Without a texture id the storage can only be a renderbuffer. The fixture owns the returned
    // surface: a test may release its GL objects but must not delete the record, because teardown
    // does.
    RenderSurfaceGLES* MakeColorSurface(int32_t size, int32_t samples, bool withTexture, uint32_t flags = 0)
    {
        RenderSurfaceGLES* surface = new RenderSurfaceGLES();
        surface->width = surface->height = size;
        surface->samples = samples;
        surface->colorSurface = true;
        surface->flags = flags;
        if (withTexture)
            surface->textureID = GetTextureIDPool().Create();
        EXPECT_TRUE(CreateColorSurfaceStorageGLES(*m_Layer, *surface, 8));
        m_Surfaces.push_back(surface);
        return surface;
    }

    void Target(RenderSurfaceGLES* color)
    {
        GLRenderTargetSet set;
        set.color[0] = color;
        set.colorCount = 1;
        m_Set->SetRenderTargets(set);
    }

    // Leaves the surface as the current target, so a test that needs its earlier target must set
    // it again. The 0xCD fill keeps unwritten bytes from passing as zeros. For an 8 x 8 surface
    // the row pitch is 32 bytes and the result holds 256.
    std::vector<uint8_t> ReadAll(RenderSurfaceGLES* surface)
    {
        Target(surface);
        std::vector<uint8_t> pixels(size_t(surface->width) * surface->height * 4, 0xCD);
        EXPECT_TRUE(ReadPixelsGLES(*m_Set, pixels.data(), 8, surface->width * 4, 0, 0, surface->width, surface->height, 0, 0));
        return pixels;
    }

    std::unique_ptr<GLFramebufferSet> m_Set;
    std::vector<RenderSurfaceGLES*> m_Surfaces;
    uint32_t m_SavedUsage = 0;
};

TEST_F(RenderSurfaceGLESTest, MultisampledSurfaceResolvesToTheClearedColourExactly)
{
    RenderSurfaceGLES* multisampled = MakeColorSurface(64, 4, false);
    RenderSurfaceGLES* resolved = MakeColorSurface(64, 1, true);
    ASSERT_EQ(multisampled->samples, 4);
    ASSERT_NE(multisampled->colorRenderbuffer, 0u);
    ASSERT_EQ(resolved->colorRenderbuffer, 0u);

    Target(multisampled);
    // Multiples of 1/255 convert to whole 8-bit values, and averaging four equal samples changes
    // nothing, which is why the checks below can demand exact equality.
    const float color[4] = {51 / 255.0f, 102 / 255.0f, 204 / 255.0f, 1.0f};
    m_Set->Clear(1, color, 1.0f, 0);
    // Asks GL itself, which shows that the bound framebuffer is multisampled and not just that the
    // surface record says so.
    EXPECT_EQ(m_Layer->GetInteger(GL_SAMPLES), 4);
    ResolveColorSurfaceGLES(*m_Set, *resolved, *multisampled);

    const std::vector<uint8_t> pixels = ReadAll(resolved);
    for (size_t pixel = 0; pixel < pixels.size(); pixel += 4)
    {
        ASSERT_EQ(pixels[pixel + 0], 51) << pixel / 4;
        ASSERT_EQ(pixels[pixel + 1], 102) << pixel / 4;
        ASSERT_EQ(pixels[pixel + 2], 204) << pixel / 4;
        ASSERT_EQ(pixels[pixel + 3], 255) << pixel / 4;
    }
}

TEST_F(RenderSurfaceGLESTest, TextureCopiedRegionByRegionReadsBackEqual)
{
    const int32_t size = 16, half = 8;
    std::vector<uint8_t> image(size_t(size) * size * 4);
    // The odd factor gives 256 different values before the pattern repeats: byte 36 becomes 255
    // and byte 37 wraps to 6.
    for (size_t byte = 0; byte < image.size(); ++byte)
        image[byte] = uint8_t(byte * 7 + 3);
    RenderSurfaceGLES* surface = MakeColorSurface(size, 1, true);

    // Upload the four quadrants one by one, then read them back one by one into their places.
    for (int32_t y = 0; y < size; y += half)
    {
        for (int32_t x = 0; x < size; x += half)
        {
            std::vector<uint8_t> region;
            // Packs the quadrant's rows tightly, as the upload gets no row pitch. For x = 8, y = 8
            // the first row is bytes 544 to 575 of the image, and the region totals 256 bytes.
            for (int32_t row = y; row < y + half; ++row)
                region.insert(region.end(), image.begin() + (row * size + x) * 4, image.begin() + (row * size + x + half) * 4);
            UploadTextureSubRectGLES(*m_Layer, surface->textureID, region.data(), region.size(), 8, 0, x, y, half, half);
        }
    }
    Target(surface);
    std::vector<uint8_t> readBack(image.size(), 0);
    for (int32_t y = 0; y < size; y += half)
    {
        // The pitch is that of the whole 64-byte image row, and the last two arguments place the
        // quadrant: x = 8, y = 8 starts at byte 8 * 64 + 8 * 4 = 544.
        for (int32_t x = 0; x < size; x += half)
            ASSERT_TRUE(ReadPixelsGLES(*m_Set, readBack.data(), 8, size * 4, x, y, half, half, x, y));
    }
    EXPECT_EQ(readBack, image);
    EXPECT_EQ(ReadAll(surface), image);

    // An image of another format is refused rather than written with the wrong layout.
    EXPECT_FALSE(ReadPixelsGLES(*m_Set, readBack.data(), 52, size * 16, 0, 0, 1, 1, 0, 0));
}

TEST_F(RenderSurfaceGLESTest, GrabCopiesARectangleOfTheTargetToTheTextureOrigin)
{
    // The rectangle covers pixels 4 to 11 on both axes, clear of all edges, so a grab that ignored
    // the source offset would pick up different texels of the texture source.
    const int32_t size = 16, part = 8, at = 4;
    for (bool sourceIsTexture : {true, false})
    {
        SCOPED_TRACE(sourceIsTexture ? "texture source" : "renderbuffer source");
        RenderSurfaceGLES* source = MakeColorSurface(size, 1, sourceIsTexture);
        RenderSurfaceGLES* destination = MakeColorSurface(part, 1, true);
        std::vector<uint8_t> image(size_t(size) * size * 4);
        // A renderbuffer source has no texture id to upload through, so it is filled by a clear
        // and the expected image is written out by hand.
        if (sourceIsTexture)
        {
            for (size_t byte = 0; byte < image.size(); ++byte)
                image[byte] = uint8_t(byte * 5 + 1);
            UploadTextureSubRectGLES(*m_Layer, source->textureID, image.data(), image.size(), 8, 0, 0, 0, size, size);
            Target(source);
        }
        else
        {
            Target(source);
            const float color[4] = {0.0f, 1.0f, 153 / 255.0f, 51 / 255.0f};
            m_Set->Clear(1, color, 1.0f, 0);
            for (size_t byte = 0; byte < image.size(); byte += 4)
            {
                image[byte + 0] = 0;
                image[byte + 1] = 255;
                image[byte + 2] = 153;
                image[byte + 3] = 51;
            }
        }

        // The grab reads from the current target, so both branches must have made the source the
        // target by now.
        GrabIntoSurfaceGLES(*m_Set, *destination, at, at, part, part);
        std::vector<uint8_t> expected;
        // Cuts the same rectangle out of the image: row 4 gives bytes 272 to 303.
        for (int32_t row = at; row < at + part; ++row)
            expected.insert(expected.end(), image.begin() + (row * size + at) * 4, image.begin() + (row * size + at + part) * 4);
        EXPECT_EQ(ReadAll(destination), expected);
    }
}

TEST_F(RenderSurfaceGLESTest, UploadedImagesReadBackPerMipAndFace)
{
    struct Case { int32_t dimension; int32_t faces; int32_t mips; int32_t readFace; int32_t readMip; };
    // Two reads of a 2D texture with three mips, then face 3 of a cube with one mip.
    const Case cases[] = {{2, 1, 3, 0, 0}, {2, 1, 3, 0, 1}, {4, 6, 1, 3, 0}};
    for (const Case& test : cases)
    {
        SCOPED_TRACE(testing::Message() << "dimension " << test.dimension << " face " << test.readFace << " mip " << test.readMip);
        const int32_t size = 4;
        std::vector<uint8_t> data;
        std::vector<size_t> levelStart;  // per face and mip, face-major
        for (int32_t face = 0; face < test.faces; ++face)
        {
            for (int32_t mip = 0; mip < test.mips; ++mip)
            {
                levelStart.push_back(data.size());
                const int32_t edge = size >> mip;
                // Face and mip shift the starting value, so a wrong level shows at once: mip 1
                // starts at 90 and cube face 3 at 120.
                for (int32_t byte = 0; byte < edge * edge * 4; ++byte)
                    data.push_back(uint8_t(face * 40 + mip * 90 + byte * 3));
            }
        }
        // The stride spans all mips of one face: 64 + 16 + 4 = 84 bytes for the 2D cases, 64 for
        // the cube.
        const uint64_t faceStride = data.size() / size_t(test.faces);
        // Gets no storage call, so its count stays null; the upload alone creates the texture
        // behind the id.
        RenderSurfaceGLES* surface = new RenderSurfaceGLES();
        m_Surfaces.push_back(surface);
        surface->textureID = GetTextureIDPool().Create();
        surface->width = surface->height = size;
        surface->dimension = test.dimension;
        surface->format = 8;
        surface->colorSurface = true;
        UploadTextureImageGLES(*m_Layer, surface->textureID, test.dimension, data.data(), faceStride, 8, size, size, 1, test.mips);
        const GLTextureRecord* record = GetGLTextureRecord(surface->textureID);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mipCount, test.mips);
        // A cube reports 6 layers although the upload was given a depth of 1.
        EXPECT_EQ(record->layers, test.faces);

        GLRenderTargetSet set;
        set.color[0] = surface;
        set.colorCount = 1;
        set.mipLevel = test.readMip;
        set.cubeFace = test.readFace;
        set.layer = 0;
        m_Set->SetRenderTargets(set);
        const int32_t edge = size >> test.readMip;
        std::vector<uint8_t> pixels(size_t(edge) * edge * 4);
        ASSERT_TRUE(ReadPixelsGLES(*m_Set, pixels.data(), 8, edge * 4, 0, 0, edge, edge, 0, 0));
        // The starts are stored face by face: mip 1 of the 2D texture is entry 1, at byte 64, and
        // cube face 3 is entry 3, at byte 192.
        const size_t start = levelStart[size_t(test.readFace * test.mips + test.readMip)];
        EXPECT_EQ(pixels, std::vector<uint8_t>(data.begin() + start, data.begin() + start + pixels.size()));
    }
}

TEST_F(RenderSurfaceGLESTest, SparseTexturesCommitWholeTilesBelowTheMipTail)
{
    GLEntryPoints& gl = m_Layer->gl;
    // Saved before the four entries are replaced, because the scripted functions forward through
    // this copy and the end of the test restores the table from it.
    Sparse::real = gl;
    Sparse::commits.clear();
    gl.glGetInternalformativ = reinterpret_cast<GLProc>(ScriptedGetInternalformativ);
    gl.glGetTexParameteriv = reinterpret_cast<GLProc>(ScriptedGetTexParameteriv);
    gl.glTexParameteri = reinterpret_cast<GLProc>(ScriptedTexParameteri);
    gl.glTexPageCommitment = reinterpret_cast<GLProc>(RecordedTexPageCommitment);
    const TextureID refused = GetTextureIDPool().Create();
    const TextureID texture = GetTextureIDPool().Create();
    const std::vector<uint8_t> tile(256 * 256 * 4, 0x5A);

    {
        ConsoleCapture console;
        // 1024 is four pages of 256, but 1000 is not a multiple, so creation is refused with a 1 x
        // 1 tile size and an error.
        const GLSparseTileSize size = CreateSparseTextureGLES(*m_Layer, refused, 1000, 1024, 8, 10);
        EXPECT_EQ(size.width, 1);
        EXPECT_EQ(size.height, 1);
        EXPECT_TRUE(console.Contains("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is 256x256; "
                                     "trying to create texture of size 1000x1024"));
        // A refused texture is not tracked as sparse, so updating a tile of it commits nothing.
        UpdateSparseTextureTileGLES(*m_Layer, refused, 0, 0, 0, tile.data());
        EXPECT_TRUE(Sparse::commits.empty());
    }

    const GLSparseTileSize size = CreateSparseTextureGLES(*m_Layer, texture, 512, 512, 8, 10);
    EXPECT_EQ(size.width, 256);
    EXPECT_EQ(size.height, 256);
    ASSERT_EQ(Sparse::commits.size(), 1u);  // the mip tail, from level 2
    EXPECT_EQ(Sparse::commits[0].level, 2);
    // Mip 2 of a 512 texture is 512 >> 2 = 128 wide, less than a page, so the commitment takes the
    // level's own size.
    EXPECT_EQ(Sparse::commits[0].width, 128);

    // Tile coordinates are scaled by the page size: tile (1, 1) is committed at pixel (256, 256).
    UpdateSparseTextureTileGLES(*m_Layer, texture, 1, 1, 0, tile.data());
    UpdateSparseTextureTileGLES(*m_Layer, texture, 0, 0, 3, tile.data());   // in the tail: no commitment
    UpdateSparseTextureTileGLES(*m_Layer, texture, 1, 0, 1, nullptr);       // released
    // The tail from creation, the commit and the release; the upload to mip 3 added no entry.
    ASSERT_EQ(Sparse::commits.size(), 3u);
    const Sparse::Commit committed = Sparse::commits[1];
    EXPECT_EQ((std::vector<GLint>{committed.level, committed.x, committed.y, committed.width, committed.height, committed.commit}),
        (std::vector<GLint>{0, 256, 256, 256, 256, 1}));
    const Sparse::Commit released = Sparse::commits[2];
    EXPECT_EQ((std::vector<GLint>{released.level, released.x, released.y, released.commit}), (std::vector<GLint>{1, 256, 0, 0}));

    // Deleting the texture also ends its sparse tracking, so the update that follows leaves the
    // count at three.
    DeleteGLTexture(*m_Layer, texture);
    UpdateSparseTextureTileGLES(*m_Layer, texture, 0, 0, 0, tile.data());
    EXPECT_EQ(Sparse::commits.size(), 3u);
    DeleteGLTexture(*m_Layer, refused);
    GetTextureIDPool().Free(texture);
    GetTextureIDPool().Free(refused);
    gl = Sparse::real;
}

TEST_F(RenderSurfaceGLESTest, WrappedExternalRenderbufferMapsItsTextureIdToTheGLName)
{
    // The null device is in place before the first wrapping call and is destroyed only after the
    // surface records are.
    InitializeGfxDevice(new GfxDeviceNull());
    const GLuint name = m_Layer->GenTexture();
    GLuint renderbuffer = m_Layer->CreateRenderbuffer(1, 8, 32, 32);

    // With no surface to take an id from, a new id is made and its record names the GL texture.
    const TextureID texture = TextureIdForGLName(nullptr, name);
    ASSERT_TRUE(texture.IsValid());
    RenderSurfaceGLES* surface = WrapRenderSurfaceGLES(nullptr, true, 2, texture, renderbuffer, 8, 0, {32, 32, 1});
    ASSERT_NE(surface, nullptr);
    const GLTextureRecord* record = GetGLTextureRecord(surface->textureID);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->name, name);
    EXPECT_EQ(record->target, GLenum(GL_TEXTURE_2D));
    EXPECT_EQ(surface->colorRenderbuffer, renderbuffer);
    EXPECT_EQ(surface->width, 32);
    EXPECT_TRUE(surface->backBuffer);
    // The surface's own id is kept; no name and no surface gives no id.
    EXPECT_EQ(TextureIdForGLName(surface, name), texture);
    EXPECT_FALSE(TextureIdForGLName(nullptr, 0).IsValid());

    RenderSurfaceGLES* placeholder = CreatePlaceholderSurfaceGLES(false, {8, 4, 1});
    EXPECT_EQ(placeholder->flags, uint32_t(kSurfaceGLESPlaceholder));
    EXPECT_EQ(placeholder->colorRenderbuffer, 0u);
    EXPECT_EQ(placeholder->height, 4);

    // Destroying the records leaves the wrapped GL objects alone. The test made the texture and
    // renderbuffer itself, so it deletes them itself, after the texture record that names one of
    // them.
    DestroyRenderSurfaceRecordGLES(placeholder);
    DestroyRenderSurfaceRecordGLES(surface);
    FreeGLTextureRecord(texture);
    GLuint texture2D = name;
    m_Layer->DeleteTexture(texture2D);
    m_Layer->DeleteRenderbuffer(renderbuffer);
    DestroyGfxDevice();
}

TEST_F(RenderSurfaceGLESTest, SharedTextureLivesUntilItsLastSharerIsReleased)
{
    RenderSurfaceGLES* surface = MakeColorSurface(8, 1, true);
    const TextureID first = surface->textureID;
    const TextureID second = GetTextureIDPool().Create();
    ShareRenderSurfaceGLES(*surface, second);
    ASSERT_NE(GetGLTextureRecord(second), nullptr);
    const GLuint name = GetGLTextureRecord(first)->name;
    EXPECT_EQ(GetGLTextureRecord(second)->name, name);

    // Copying the record copies the pointer to the count, so both surfaces work on one counter.
    // The copy then takes the second id, so that releasing it drops that id's record and not the
    // first one's.
    RenderSurfaceGLES sharer = *surface;
    sharer.textureID = second;
    // The count falls from 2 to 1, so the GL texture stays alive under the first id.
    ReleaseRenderSurfaceGLES(*m_Layer, sharer);
    EXPECT_EQ(GetGLTextureRecord(second), nullptr);
    ASSERT_NE(GetGLTextureRecord(first), nullptr);
    EXPECT_EQ(GetGLTextureRecord(first)->name, name);
    GetTextureIDPool().Free(second);

    // This is the last reference, so the texture goes too. The record stays in the fixture's list
    // for teardown to delete.
    ReleaseRenderSurfaceGLES(*m_Layer, *surface);
    EXPECT_EQ(GetGLTextureRecord(first), nullptr);
}

TEST_F(RenderSurfaceGLESTest, SharingASurfaceWithoutStorageCountsNothing)
{
    // A record with no objects of its own, as a device's own back buffer: the sharer gets no
    // count that only it would know of, and releasing the sharer deletes nothing.
    RenderSurfaceGLES backBuffer;
    backBuffer.colorSurface = true;
    backBuffer.backBuffer = true;
    RenderSurfaceGLES sharer = backBuffer;
    const TextureID id = GetTextureIDPool().Create();
    sharer.textureID = TextureID();
    ShareRenderSurfaceGLES(sharer, id);
    EXPECT_EQ(sharer.sharedCount, nullptr);
    EXPECT_EQ(GetGLTextureRecord(id), nullptr);
    // The id is set only now, to show that a release also copes with an id that has no texture
    // record.
    sharer.textureID = id;
    ReleaseRenderSurfaceGLES(*m_Layer, sharer);
    EXPECT_EQ(sharer.sharedCount, nullptr);
    GetTextureIDPool().Free(id);

    // A surface with storage counts its sharer and is back to its own reference afterwards.
    RenderSurfaceGLES* surface = MakeColorSurface(8, 1, true);
    ASSERT_NE(surface->sharedCount, nullptr);
    RenderSurfaceGLES alias = *surface;
    // An invalid id adds a reference without copying a texture record, so only the count changes,
    // from 1 to 2.
    ShareRenderSurfaceGLES(alias, TextureID());
    EXPECT_EQ(surface->sharedCount->load(), 2);
    // Cleared so that releasing the alias cannot drop the texture record that the surface still
    // uses under the same id.
    alias.textureID = TextureID();
    ReleaseRenderSurfaceGLES(*m_Layer, alias);
    EXPECT_EQ(surface->sharedCount->load(), 1);
    ReleaseRenderSurfaceGLES(*m_Layer, *surface);
}

TEST_F(RenderSurfaceGLESTest, PlaceholderSurfaceGetsOnlyRenderbuffers)
{
    Calls::real = m_Layer->gl;
    Calls::texStorage2D = 0;
    m_Layer->gl.glTexStorage2D = reinterpret_cast<GLProc>(CountedTexStorage2D);

    // The surface has a texture id like an ordinary one, so the flag alone makes the difference.
    RenderSurfaceGLES* placeholder = MakeColorSurface(8, 1, true, kSurfaceGLESPlaceholder);
    EXPECT_EQ(Calls::texStorage2D, 0);
    EXPECT_NE(placeholder->colorRenderbuffer, 0u);
    // The control case: the same call without the flag raises the count to 1, which proves that
    // the zero above was not due to a counter that never runs.
    MakeColorSurface(8, 1, true);
    EXPECT_EQ(Calls::texStorage2D, 1);
}
}
