/*
 * Exercises texture, sampler, renderbuffer and blit handling of the GL layer and checks both which
 * calls reach GL and which texels come out. Tests that count calls swap four entries of the
 * layer's function table for forwarders that add to static totals and then call the saved
 * originals. Tests that compare pixels upload a known pattern, copy or draw it, and read the
 * result back through a temporary framebuffer. Several tests finish with CheckGLErrors, so a call
 * that GL rejected fails them even when the values match.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/opengles/Api/GLEnums.h"
#include "Runtime/GfxDevice/opengles/Api/GLTestContext.h"
#include "Runtime/GfxDevice/opengles/GLStateCache.h"
#include "Runtime/GfxDevice/opengles/Programs/GLBlitProgram.h"
#include "Runtime/GfxDevice/opengles/Programs/GLShaderOperations.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// glTexStorage2D sits in the function table as an untyped GLProc, so it has to be cast back to
// this signature before it is called.
typedef void (*TexStorage2DProc)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
typedef void (*BindTextureProc)(GLenum, GLuint);
typedef void (*BindSamplerProc)(GLuint, GLuint);
typedef void (*ActiveTextureProc)(GLenum);

// Texture GL calls seen through wrapped entry points.
struct TextureCalls
{
    // Static, because a GL entry point is a plain function with no room for a context argument.
    // The totals therefore outlive a test and have to be zeroed by WrapTextureCalls.
    static inline int storage, bindTexture, bindSampler, activeTexture;
    static inline GLuint lastSampler;
    // The table as it was before wrapping. The forwarders must call through this copy, since the
    // layer's own table leads back to them.
    static inline GLEntryPoints real;
};

void CountedTexStorage2D(GLenum target, GLsizei levels, GLenum format, GLsizei width, GLsizei height)
{
    ++TextureCalls::storage;
    reinterpret_cast<TexStorage2DProc>(TextureCalls::real.glTexStorage2D)(target, levels, format, width, height);
}
void CountedBindTexture(GLenum target, GLuint texture) { ++TextureCalls::bindTexture; TextureCalls::real.glBindTexture(target, texture); }
void CountedBindSampler(GLuint unit, GLuint sampler)
{
    ++TextureCalls::bindSampler;
    // Kept so that a test can tell binding a sampler object from unbinding with name 0, which the
    // count alone does not show.
    TextureCalls::lastSampler = sampler;
    TextureCalls::real.glBindSampler(unit, sampler);
}
void CountedActiveTexture(GLenum unit) { ++TextureCalls::activeTexture; TextureCalls::real.glActiveTexture(unit); }

class GLTexturesTest : public GLTestContext
{
protected:
    // Calls made before this are not counted, so a test does its setup first when it wants only
    // later traffic. Call it once per table: a second call would save the forwarders as the
    // originals, and each would then call itself without end.
    void WrapTextureCalls()
    {
        TextureCalls::real = m_Layer->gl;
        TextureCalls::storage = TextureCalls::bindTexture = TextureCalls::bindSampler = TextureCalls::activeTexture = 0;
        TextureCalls::lastSampler = kGLUnknown;
        m_Layer->gl.glTexStorage2D = reinterpret_cast<GLProc>(CountedTexStorage2D);
        m_Layer->gl.glBindTexture = CountedBindTexture;
        m_Layer->gl.glBindSampler = CountedBindSampler;
        m_Layer->gl.glActiveTexture = CountedActiveTexture;
    }

    // The RGBA8 texels of a 2D texture, read through a framebuffer.
    void ReadTexels(GLuint texture, int32_t width, int32_t height, uint8_t* texels)
    {
        typedef void (*FramebufferTexture2DProc)(GLenum, GLenum, GLenum, GLuint, GLint);
        typedef void (*ReadPixelsProc)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
        GLContextObject framebuffer = m_Layer->GenFramebuffer();
        // The attachment below goes to GL_READ_FRAMEBUFFER, so the framebuffer is bound on that
        // side, index 1. The blit test pairs index 0 with GL_DRAW_FRAMEBUFFER in the same way.
        m_Layer->BindFramebuffer(1, framebuffer);
        reinterpret_cast<FramebufferTexture2DProc>(m_Layer->gl.glFramebufferTexture2D)(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        // Writes width * height * 4 bytes, so a 4 by 4 texture needs a buffer of 64.
        reinterpret_cast<ReadPixelsProc>(m_Layer->gl.glReadPixels)(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        m_Layer->DeleteFramebuffer(framebuffer, {0, m_Layer->GetCurrentContext()});
    }
};

// The expected counts equal the requested mips less the whole log2 of the longer block side, but
// at least 1. Blocks of 4x4 give 10 - 2 = 8, blocks of 12x12 give 10 - 3 = 7, and RGBA8 keeps all
// 10. The last two rows reach the floor: 1 - 2 and 3 - 3 both end at 1.
TEST_F(GLTexturesTest, CompressedChainsStopAtTheBlockSize)
{
    struct Case { int32_t format; int32_t mips; int32_t expected; };
    // 130 ASTC 4x4, 140 ASTC 12x12, 111 PVRTC 2 bits (8x4 blocks), 8 RGBA8.
    const Case cases[] = {{130, 10, 8}, {140, 10, 7}, {111, 10, 7}, {8, 10, 10}, {130, 1, 1}, {140, 3, 1}};
    for (const Case& c : cases)
    {
        GLuint texture = m_Layer->GenTexture();
        EXPECT_EQ(m_Layer->AllocateTexture(texture, GL_TEXTURE_2D, c.format, c.mips, 1, 512, 512, 1), c.expected) << c.format;
        m_Layer->DeleteTexture(texture);
    }
    m_Layer->gl.glGetError = nullptr;
}

// GL raises an error when glTexStorage2D is called again on a texture with immutable storage, so
// the second allocation must end before it reaches GL.
TEST_F(GLTexturesTest, ImmutableTexturesAreAllocatedOnce)
{
    WrapTextureCalls();
    GLuint texture = m_Layer->CreateTexture(GL_TEXTURE_2D, 8, 1, 1, 4, 4, 1);
    EXPECT_EQ(TextureCalls::storage, 1);
    m_Layer->AllocateTexture(texture, GL_TEXTURE_2D, 8, 1, 1, 4, 4, 1);
    EXPECT_EQ(TextureCalls::storage, 1);
    EXPECT_EQ(m_Layer->GetBoundTexture(0), 0u);
    m_Layer->DeleteTexture(texture);
    EXPECT_EQ(texture, kGLUnknown);
    EXPECT_TRUE(CheckGLErrors(*m_Layer, nullptr, __FILE__, __LINE__));
}

TEST_F(GLTexturesTest, UnitsBindOncePerChange)
{
    // Created before the calls are wrapped, so its own binds stay out of the totals.
    GLuint texture = m_Layer->CreateTexture(GL_TEXTURE_2D, 8, 1, 1, 4, 4, 1);
    m_Layer->GetFeatures().hasCompute = true;
    GLStateCache cache(*m_Layer);
    WrapTextureCalls();

    cache.SetTexture(texture, GL_TEXTURE_2D, 3, 0x05);
    EXPECT_EQ(TextureCalls::activeTexture, 1);
    EXPECT_EQ(TextureCalls::bindTexture, 1);
    EXPECT_EQ(TextureCalls::bindSampler, 1);
    EXPECT_NE(TextureCalls::lastSampler, 0u);
    // The same texture and settings again must cost nothing: the sum stays at the one call of each
    // kind made above.
    cache.SetTexture(texture, GL_TEXTURE_2D, 3, 0x05);
    EXPECT_EQ(TextureCalls::activeTexture + TextureCalls::bindTexture + TextureCalls::bindSampler, 3);
    // The result is one past the highest unit set, 3 + 1 = 4, although units 0 to 2 were not
    // touched.
    EXPECT_EQ(cache.GetUnitsInUse(), 4);

    // Changed settings alone must not rebind the texture. Here they lead to sampler name 0, which
    // is the second sampler call counted further down.
    cache.SetTexture(texture, GL_TEXTURE_2D, 3, 0x200);
    EXPECT_EQ(TextureCalls::lastSampler, 0u);
    EXPECT_EQ(TextureCalls::bindTexture, 1);

    // Without compute programs no sampler object is bound; the texture's own parameters apply.
    m_Layer->GetFeatures().hasCompute = false;
    // Unit 2 is new to the cache, yet the sampler total stays at the 2 calls made for unit 3.
    cache.SetTexture(texture, GL_TEXTURE_2D, 2, 0x05);
    EXPECT_EQ(TextureCalls::bindSampler, 2);

    // The texture is now on units 2 and 3, and deleting it must clear both records. GL may hand
    // out the same name again, and a stale record would make the new texture look bound already.
    m_Layer->DeleteTexture(texture);
    EXPECT_EQ(m_Layer->GetBoundTexture(3), 0u);
    EXPECT_EQ(m_Layer->GetBoundTexture(2), 0u);
    EXPECT_TRUE(CheckGLErrors(*m_Layer, nullptr, __FILE__, __LINE__));
}

TEST_F(GLTexturesTest, UnitsPastTheDeviceCountAreRefused)
{
    // A fixed count keeps the result independent of the device: unit 40 is past 16 anywhere.
    // Texture name 1 need not exist, as the refusal comes before any bind.
    m_Layer->GetFeatures().textureUnitCount = 16;
    GLStateCache cache(*m_Layer);
    WrapTextureCalls();
    ConsoleCapture console;
    cache.SetTexture(1, GL_TEXTURE_2D, 40, 0);
    EXPECT_TRUE(console.Contains("OpenGL Error: Invalid texture unit!"));
    EXPECT_EQ(TextureCalls::activeTexture + TextureCalls::bindTexture, 0);
}

TEST_F(GLTexturesTest, RegionCopiesReadBackEqual)
{
    // Stops the test here when the entry point is missing, because the flag set next claims that
    // image copies can be used.
    ASSERT_NE(m_Layer->gl.glCopyImageSubData, nullptr);
    m_Layer->GetFeatures().hasCopyImage = true;
    uint8_t texels[4 * 4 * 4];
    // Multiplying by an odd number modulo 256 keeps all 64 bytes distinct, so a texel copied to
    // the wrong place shows up in the comparison.
    for (size_t i = 0; i < sizeof(texels); ++i)
        texels[i] = uint8_t(i * 7 + 3);
    GLuint source = m_Layer->CreateTexture(GL_TEXTURE_2D, 8, 1, 1, 4, 4, 1);
    GLuint destination = m_Layer->CreateTexture(GL_TEXTURE_2D, 8, 1, 1, 4, 4, 1);
    m_Layer->UploadTextureImage(source, GL_TEXTURE_2D, 0, 8, 0, 4, 4, 1, sizeof(texels), texels);

    // Four 2 by 2 blocks at (0,0), (2,0), (0,2) and (2,2) cover the 16 texels once, so the whole
    // image must match afterwards.
    for (int32_t y = 0; y < 4; y += 2)
    {
        for (int32_t x = 0; x < 4; x += 2)
        {
            m_Layer->CopyTextureRegion({source, GL_TEXTURE_2D, 0, 0, x, y, 0}, {destination, GL_TEXTURE_2D, 0, 0, x, y, 0},
                2, 2, 1, 1, 1);
        }
    }
    uint8_t copied[sizeof(texels)] = {};
    ReadTexels(destination, 4, 4, copied);
    EXPECT_EQ(std::memcmp(copied, texels, sizeof(texels)), 0);

    m_Layer->DeleteTexture(source);
    m_Layer->DeleteTexture(destination);
    EXPECT_TRUE(CheckGLErrors(*m_Layer, nullptr, __FILE__, __LINE__));
}

TEST_F(GLTexturesTest, RenderbuffersAndSamplersAreDeletedOnce)
{
    GLuint renderbuffer = m_Layer->CreateRenderbuffer(4, 8, 16, 16);
    GLuint sampler = m_Layer->CreateSamplerObject(1, 1, 3, 0, 4);
    EXPECT_NE(renderbuffer, 0u);
    EXPECT_NE(sampler, 0u);
    // Deleting resets the caller's variable to kGLUnknown. The second round below passes that
    // marker and must leave no GL error.
    m_Layer->DeleteRenderbuffer(renderbuffer);
    m_Layer->DeleteSampler(sampler);
    EXPECT_EQ(renderbuffer, kGLUnknown);
    EXPECT_EQ(sampler, kGLUnknown);
    m_Layer->DeleteRenderbuffer(renderbuffer);
    m_Layer->DeleteSampler(sampler);
    EXPECT_TRUE(CheckGLErrors(*m_Layer, nullptr, __FILE__, __LINE__));
}

TEST_F(GLTexturesTest, BlitProgramDrawsATextureOntoATarget)
{
    uint8_t texels[4 * 4 * 4];
    for (size_t i = 0; i < sizeof(texels); ++i)
        texels[i] = uint8_t(i * 13 + 5);
    // Bytes 3, 7, up to 63 are the alpha channel, so the source is fully opaque.
    for (size_t i = 3; i < sizeof(texels); i += 4)
        texels[i] = 255;
    GLuint source = m_Layer->CreateTexture(GL_TEXTURE_2D, 8, 1, 1, 4, 4, 1);
    GLuint target = m_Layer->CreateTexture(GL_TEXTURE_2D, 8, 1, 1, 4, 4, 1);
    m_Layer->UploadTextureImage(source, GL_TEXTURE_2D, 0, 8, 0, 4, 4, 1, sizeof(texels), texels);

    typedef void (*FramebufferTexture2DProc)(GLenum, GLenum, GLenum, GLuint, GLint);
    typedef void (*ViewportProc)(GLint, GLint, GLsizei, GLsizei);
    GLContextObject framebuffer = m_Layer->GenFramebuffer();
    m_Layer->BindFramebuffer(0, framebuffer);
    // A framebuffer without attachments is incomplete. Asking before and after attaching also
    // shows that the first answer is not kept.
    EXPECT_FALSE(m_Layer->CheckFramebufferComplete("blit target"));
    reinterpret_cast<FramebufferTexture2DProc>(m_Layer->gl.glFramebufferTexture2D)(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    EXPECT_TRUE(m_Layer->CheckFramebufferComplete("blit target"));
    // The viewport has the size of the target, so one pixel maps to one texel and the bytes can be
    // compared exactly.
    reinterpret_cast<ViewportProc>(m_Layer->gl.glViewport)(0, 0, 4, 4);

    GLBlitProgram blit = {};
    ASSERT_TRUE(EnsureBlitProgram(*m_Layer, blit, true, false));
    const GLuint first = blit.program;
    // Different flags on a program that already exists must keep it rather than build another.
    EXPECT_TRUE(EnsureBlitProgram(*m_Layer, blit, false, true));
    EXPECT_EQ(blit.program, first);
    BlitTexture(*m_Layer, blit, source, GL_TEXTURE_2D, nullptr);

    uint8_t drawn[sizeof(texels)] = {};
    ReadTexels(target, 4, 4, drawn);
    EXPECT_EQ(std::memcmp(drawn, texels, sizeof(texels)), 0);

    DestroyBlitProgram(*m_Layer, blit);
    EXPECT_EQ(blit.program, 0u);
    m_Layer->DeleteTexture(source);
    m_Layer->DeleteTexture(target);
    // Deleting the bound framebuffer binds the default one.
    m_Layer->DeleteFramebuffer(framebuffer, {0, m_Layer->GetCurrentContext()});
    EXPECT_EQ(framebuffer.name, kGLUnknown);
    EXPECT_EQ(m_Layer->GetBoundFramebuffer(0).name, 0u);
    EXPECT_EQ(m_Layer->GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_TRUE(CheckGLErrors(*m_Layer, nullptr, __FILE__, __LINE__));
}
}
