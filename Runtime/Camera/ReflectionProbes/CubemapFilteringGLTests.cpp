/*
 * Runs the cube filters with the project's real shaders on an OpenGL ES device and checks the
 * pixels they produce. The fixture loads the three cube shaders on top of the base fixture's
 * device; tests make cubes, clear them to black or white per face, run a filter and read one face
 * and mip back. Cubes made by MakeCube are kept in m_Objects and destroyed in TearDown while the
 * device still exists.
 */
#include "Runtime/Camera/ReflectionProbes/CubemapFiltering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/BuiltinShaderGLESFixture.h"
#include "Runtime/Testing/Rendering/CubeFilterMaterials.h"

namespace
{
const std::string kCubeShaderFolder = std::string(VOREL_CONTENT_FOLDER) + "/Shaders";
// A 16-texel face has mips of 16, 8, 4, 2 and 1 texels, hence five.
enum { kCubeFaceSize = 16, kCubeMipCount = 5 };

// The project's cube filter shaders, from default resources the data builder wrote, on the
// OpenGL ES device.
class CubemapFilteringGLTest : public BuiltinShaderGLESFixture
{
protected:
    void SetUp() override
    {
        BuiltinShaderGLESFixture::SetUp();
        // The base fixture may have skipped the test or found no device, and then there is nothing
        // to load shaders into.
        if (m_Device == nullptr || IsSkipped())
            return;
        const std::vector<BuiltinShaderDescription> filters =
            LoadedBuiltinShaders::FromList(kCubeShaderFolder, [](const std::string& name) { return name.rfind("Hidden/Cube", 0) == 0; });
        // Blend, copy and blur: the convolution needs the last two, the blend the first.
        ASSERT_EQ(filters.size(), 3u);
        ASSERT_NO_FATAL_FAILURE(m_Shaders.Load(filters));
    }

    void TearDown() override
    {
        if (HasDevice())
        {
            // Unbinds the render target first, since a test leaves the last cube it read active.
            // The base fixture is torn down last because these objects need its device.
            RenderTexture::SetActive(nullptr);
            for (Object* object : m_Objects)
                Object::DestroySingleObject(object);
            DestroyCubeFilterMaterials();
        }
        BuiltinShaderGLESFixture::TearDown();
    }

    RenderTexture* MakeCube()
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        RenderTextureDescriptor descriptor = texture->GetDescriptor();
        descriptor.width = descriptor.height = kCubeFaceSize;
        descriptor.dimension = 4;
        descriptor.depthFormat = 0;
        descriptor.flags = RenderTextureDescriptor::kFlagMipMap;
        texture->SetRenderTextureDesc(descriptor);
        EXPECT_TRUE(texture->Create());
        m_Objects.push_back(texture);
        return texture;
    }

    // Every mip of every face black, except mip 0 of the faces in whiteFaces.
    void FillCube(RenderTexture* cube, uint32_t whiteFaces)
    {
        // Clears the lower mips too, so that any light found there later was written by a filter.
        for (int32_t mip = 0; mip < kCubeMipCount; ++mip)
            for (int32_t face = 0; face < 6; ++face)
            {
                RenderTexture::SetActive(cube, mip, face, 0);
                const float value = mip == 0 && (whiteFaces & (1u << face)) != 0 ? 1.0f : 0.0f;
                ClearColor(value, value, value);
            }
    }

    // The red of every texel of one face and mip.
    std::vector<uint8_t> FaceReds(RenderTexture* cube, int32_t mip, int32_t face)
    {
        // ReadScreenPixels reads from the active target, so the wanted face and mip must be bound
        // first.
        RenderTexture::SetActive(cube, mip, face, 0);
        const int32_t size = kCubeFaceSize >> mip;
        std::vector<uint8_t> rgba(4 * size_t(size) * size_t(size));
        EXPECT_TRUE(m_Device->ReadScreenPixels(0, 0, size, size, rgba.data()));
        std::vector<uint8_t> reds;
        // Pixels are four bytes each with red first, so every fourth byte is kept.
        for (size_t i = 0; i < rgba.size(); i += 4)
            reds.push_back(rgba[i]);
        return reds;
    }

    std::vector<Object*> m_Objects;
};
}

TEST_F(CubemapFilteringGLTest, TheBlurCarriesAWhiteFaceOverTheEdgesOfItsNeighbours)
{
    RenderTexture* a = MakeCube();
    RenderTexture* b = MakeCube();
    FillCube(a, 1u << 0);   // +X white
    FillCube(b, 0);
    // All six faces are in the mask, so bit 5 makes the result 1. Without the final pass, the mips
    // stay where the blur wrote them: 1 and 3 in b, 2 in a.
    ASSERT_EQ(ConvolveCubemap(a, b, 0, 0x3F, 1, 3, false), 1u) << m_Console->Text();

    // Mip 3 (2 x 2, odd: written into b). +Y, -Y, +Z and -Z all border +X along one edge and get
    // some of it; -X, across the cube, gets least; +X keeps most.
    auto brightest = [&](int32_t face) {
        // Takes the brightest texel, because light from +X need not reach all texels of a
        // neighbouring face.
        const std::vector<uint8_t> reds = FaceReds(b, 3, face);
        return static_cast<int32_t>(*std::max_element(reds.begin(), reds.end()));
    };
    for (int32_t face : { 2, 3, 4, 5 })
    {
        EXPECT_GT(brightest(face), 0) << "face " << face;
        EXPECT_GT(brightest(face), brightest(1)) << "face " << face;
        EXPECT_GT(brightest(0), brightest(face)) << "face " << face;
    }
}

TEST_F(CubemapFilteringGLTest, BlendMixesTwoCubesByTheFactor)
{
    RenderTexture* white = MakeCube();
    RenderTexture* black = MakeCube();
    RenderTexture* mixed = MakeCube();
    FillCube(white, 0x3F);
    FillCube(black, 0);
    // White is the second cube and so carries the factor: 0.25 x 255 is 63.75, which the checks
    // below accept as 64 give or take 2.
    ASSERT_EQ(BlendCubemap(black, white, mixed, 0.25f), 1) << m_Console->Text();
    for (int32_t face = 0; face < 6; ++face)
    {
        const std::vector<uint8_t> reds = FaceReds(mixed, 0, face);
        EXPECT_NEAR(reds[0], 64, 2) << face;
        EXPECT_NEAR(reds.back(), 64, 2) << face;
    }
}
