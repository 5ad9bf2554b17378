#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemMainSettings.h"
#include "Runtime/ParticleSystem/Update/ParticleRecord.h"
#include "Runtime/ParticleSystem/modules/ParticleSystemModules.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/Rendering/CameraTargetGLESFixture.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Images/SpriteWriter.h"

namespace
{
const std::string kShaderFolder = std::string(VOREL_CONTENT_FOLDER) + "/Shaders";

// Packed bytes red, green, blue, alpha.
uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | g << 8 | b << 16 | a << 24;
}

// One world-space particle system drawn with the project's unlit particle shader by the
// fixture's camera, which looks down +z from the origin.
class ParticleRenderingGLTest : public CameraTargetGLESFixture
{
protected:
    void SetUp() override
    {
        CameraTargetGLESFixture::SetUp();
        if (m_Device == nullptr || IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(m_Shaders.Load(WithClearShader(kShaderFolder, [](const std::string& name) { return name == "Particles/Unlit"; })));
        ASSERT_EQ(m_Shaders.GetCount(), 2u);
        m_Material = MakeMaterial("Particles/Unlit");
        ASSERT_NE(m_Material, nullptr);
        ASSERT_NO_FATAL_FAILURE(AddSystem(m_System, m_Renderer));
    }

    void AddSystem(ParticleSystem*& system, ParticleSystemRenderer*& renderer)
    {
        GameObject* object = MakeGameObject("Particles");
        m_GameObjects.push_back(object);
        system = static_cast<ParticleSystem*>(AddComponentByType(*object, &ParticleSystem::s_TypeRecord, nullptr, nullptr));
        system->GetMainSettings().moveWithTransform = kSimulationSpaceWorld;
        // The system brings its renderer along.
        renderer = static_cast<ParticleSystemRenderer*>(object->QueryComponentByType(&ParticleSystemRenderer::s_TypeRecord));
        if (renderer == nullptr)
            renderer = static_cast<ParticleSystemRenderer*>(AddComponentByType(*object, &ParticleSystemRenderer::s_TypeRecord, nullptr, nullptr));
        ASSERT_NE(renderer, nullptr);
        renderer->SetMaterialCount(1);
        renderer->SetMaterialIDRaw(m_Material->GetInstanceID(), 0);
    }

    // A still particle of size 1 at the place, in the colour, living long.
    void Emit(const Vector3f& position, uint32_t colour) { Emit(*m_System, position, colour); }
    void EmitSized(const Vector3f& position, uint32_t colour, float size) { Emit(*m_System, position, colour, size); }
    static void Emit(ParticleSystem& system, const Vector3f& position, uint32_t colour, float size = 1.0f)
    {
        EmitParams params {};
        params.record.position = position;
        params.record.startSize = Vector3f(size, size, size);
        params.record.color = colour;
        params.record.remainingLifetime = params.record.startLifetime = 100.0f;
        params.overridePosition = params.overrideVelocity = params.overrideStartSize = params.overrideStartColor = params.overrideLifetime = true;
        system.EmitWithParams(params, 1);
    }

    // Within `tolerance` of the expected colour in every channel.
    static bool Near(const std::vector<int32_t>& read, const std::vector<int32_t>& expected, int32_t tolerance)
    {
        for (size_t i = 0; i < 3; ++i)
            if (std::abs(read[i] - expected[i]) > tolerance)
                return false;
        return true;
    }

    static std::string Text(const std::vector<int32_t>& rgb)
    {
        return std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " + std::to_string(rgb[2]);
    }

    Material* m_Material = nullptr;
    ParticleSystem* m_System = nullptr;
    ParticleSystemRenderer* m_Renderer = nullptr;
};
}

TEST_F(ParticleRenderingGLTest, FourOpaqueParticlesDrawInTheirColoursWithBackgroundBetween)
{
    // At distance 4 the 32-pixel target spans 4.6 units: a unit quad is about 7 pixels wide and
    // the quads at +-1 leave a unit gap between them.
    struct Place { float x, y; uint32_t colour; std::vector<int32_t> rgb; };
    const Place places[] = {
        { -1.0f, -1.0f, Rgba(255, 0, 0, 255), { 255, 0, 0 } },
        { 1.0f, -1.0f, Rgba(0, 255, 0, 255), { 0, 255, 0 } },
        { -1.0f, 1.0f, Rgba(0, 0, 255, 255), { 0, 0, 255 } },
        { 1.0f, 1.0f, Rgba(255, 255, 255, 255), { 255, 255, 255 } },
    };
    for (const Place& place : places)
        Emit(Vector3f(place.x, place.y, 4.0f), place.colour);
    ASSERT_EQ(4u, m_System->GetParticleCount());

    const float pixelsPerUnit = 32.0f / (2.0f * 4.0f * 0.57735027f);
    for (const Place& place : places)
    {
        // The camera's right is +x and its up +y; pixels count from the bottom left.
        const int32_t px = int32_t(16.0f + place.x * pixelsPerUnit);
        const int32_t py = int32_t(16.0f + place.y * pixelsPerUnit);
        const std::vector<int32_t> read = RenderAndRead(px, py);
        EXPECT_TRUE(Near(read, place.rgb, 2)) << place.x << ", " << place.y << ": " << Text(read) << m_Console->Text();
    }
    // The gaps between the quads and the middle read the background exactly.
    for (const auto& gap : { std::pair<int32_t, int32_t> { 16, 16 }, { 16, 5 }, { 5, 16 }, { 27, 16 }, { 16, 27 } })
        EXPECT_EQ(RenderAndRead(gap.first, gap.second), (std::vector<int32_t> { 0, 0, 0 })) << gap.first << ", " << gap.second;
}

TEST_F(ParticleRenderingGLTest, ASystemWithMoreStreamsBesideADefaultOneDrawsToo)
{
    // The second system's vertices carry a second texture set: a stride other than the one its
    // camera's chunk was asked with.
    ParticleSystem* custom = nullptr;
    ParticleSystemRenderer* customRenderer = nullptr;
    ASSERT_NO_FATAL_FAILURE(AddSystem(custom, customRenderer));
    const uint8_t streams[] = { kParticleStreamPosition, kParticleStreamNormal, kParticleStreamColor, kParticleStreamUV, kParticleStreamUV2 };
    customRenderer->SetVertexStreams(streams, uint32_t(sizeof(streams)));
    customRenderer->m_UseCustomVertexStreams = true;
    Emit(Vector3f(-1.0f, 0.0f, 4.0f), Rgba(255, 0, 0, 255));
    Emit(*custom, Vector3f(1.0f, 0.0f, 4.0f), Rgba(0, 255, 0, 255));

    const float pixelsPerUnit = 32.0f / (2.0f * 4.0f * 0.57735027f);
    const std::vector<int32_t> left = RenderAndRead(int32_t(16.0f - pixelsPerUnit), 16);
    EXPECT_TRUE(Near(left, { 255, 0, 0 }, 2)) << Text(left) << m_Console->Text();
    const std::vector<int32_t> right = RenderAndRead(int32_t(16.0f + pixelsPerUnit), 16);
    EXPECT_TRUE(Near(right, { 0, 255, 0 }, 2)) << Text(right) << m_Console->Text();
}

TEST_F(ParticleRenderingGLTest, SortedByDistanceTheNearerHalfAlphaParticleIsOverTheFarther)
{
    m_Renderer->m_SortMode = kParticleSortByDistance;
    // Emitted nearer first: without sorting the farther one would be drawn over it.
    Emit(Vector3f(0.0f, 0.0f, 3.0f), Rgba(255, 0, 0, 128));
    Emit(Vector3f(0.0f, 0.0f, 5.0f), Rgba(0, 255, 0, 128));
    const std::vector<int32_t> read = RenderAndRead();
    // Red at half over (green at half over black).
    EXPECT_TRUE(Near(read, { 128, 64, 0 }, 3)) << Text(read) << m_Console->Text();
}

TEST_F(ParticleRenderingGLTest, ARibbonBetweenTwoParticlesDrawsItsBandBetweenThem)
{
    // Particles in mode None draw nothing themselves: only the ribbon, through the second
    // material, which joins the two particles at x = -1 and x = 1 with a band 1 unit wide.
    Material* trailMaterial = MakeMaterial("Particles/Unlit");
    ASSERT_NE(trailMaterial, nullptr);
    m_Renderer->SetMaterialCount(2);
    m_Renderer->SetMaterialIDRaw(trailMaterial->GetInstanceID(), 1);
    m_Renderer->m_RenderMode = kParticleRenderNone;
    TrailModule& trail = m_System->GetModules().trail;
    trail.enabled = true;
    trail.mode = 1;
    trail.ribbonCount = 1;
    Emit(Vector3f(-1.0f, 0.0f, 4.0f), Rgba(255, 0, 0, 255));
    Emit(Vector3f(1.0f, 0.0f, 4.0f), Rgba(255, 0, 0, 255));
    ASSERT_EQ(2u, m_System->GetParticleCount());

    // At distance 4 a unit is 6.9 pixels: the band spans x 9.1 to 22.9 and y 12.5 to 19.5.
    struct Probe { int32_t x, y; std::vector<int32_t> rgb; };
    const Probe probes[] = {
        { 16, 16, { 255, 0, 0 } },
        { 10, 16, { 255, 0, 0 } },
        { 22, 16, { 255, 0, 0 } },
        { 16, 13, { 255, 0, 0 } },
        { 16, 18, { 255, 0, 0 } },
        { 16, 21, { 0, 0, 0 } },
        { 16, 10, { 0, 0, 0 } },
        { 7, 16, { 0, 0, 0 } },
        { 25, 16, { 0, 0, 0 } },
    };
    for (const Probe& probe : probes)
    {
        const std::vector<int32_t> read = RenderAndRead(probe.x, probe.y);
        EXPECT_TRUE(Near(read, probe.rgb, 2)) << probe.x << ", " << probe.y << ": " << Text(read) << m_Console->Text();
    }
}

// With the game's soft round sprite as its main texture a particle draws a disc that fades out
// towards its rim: opaque at the centre, blended halfway out, and nothing in its quad's corners.
TEST_F(ParticleRenderingGLTest, AParticleDrawsItsMainTextureAsASoftDisc)
{
    Texture2D* sprite = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
    m_Objects.push_back(sprite);
    ASSERT_TRUE(FillRoundSpriteTexture(*sprite, 64));
    sprite->UploadTexture();
    FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    m_Material->SetTextureProperty(mainTex.index, sprite);
    // A quad 3 units wide at distance 4: 20.8 pixels, centred on the target.
    EmitSized(Vector3f(0.0f, 0.0f, 4.0f), Rgba(255, 0, 0, 255), 3.0f);

    const std::vector<int32_t> centre = RenderAndRead(16, 16);
    EXPECT_GE(centre[0], 235) << Text(centre) << m_Console->Text();
    const std::vector<int32_t> halfway = RenderAndRead(21, 16);
    EXPECT_TRUE(halfway[0] > 60 && halfway[0] < 220) << Text(halfway);
    for (const auto& corner : { std::pair<int32_t, int32_t> { 25, 25 }, { 7, 25 }, { 7, 7 }, { 25, 7 } })
        EXPECT_TRUE(Near(RenderAndRead(corner.first, corner.second), { 0, 0, 0 }, 2)) << corner.first << ", " << corner.second;
}

TEST_F(ParticleRenderingGLTest, MeshParticlesDrawTheirCubesInTheirColours)
{
    std::vector<TestMeshVertex> vertices;
    std::vector<uint16_t> indices;
    MakeUnitCube(vertices, indices);
    Mesh* cube = CreateBoundedTestMesh(vertices, indices);
    m_Renderer->m_RenderMode = kParticleRenderMesh;
    m_Renderer->m_EnableGPUInstancing = false;
    m_Renderer->m_Meshes[0] = PPtr<Mesh>(cube);
    m_Renderer->UpdateCachedMeshes();
    ASSERT_EQ(cube, m_Renderer->GetCachedMesh(0));
    // Unit cubes 1.5 apart, their near faces at distance 3.5: about 8 pixels wide with 4 of
    // background between them.
    struct Place { float x; uint32_t colour; std::vector<int32_t> rgb; };
    const Place places[] = {
        { -1.5f, Rgba(255, 0, 0, 255), { 255, 0, 0 } },
        { 0.0f, Rgba(0, 255, 0, 255), { 0, 255, 0 } },
        { 1.5f, Rgba(0, 0, 255, 255), { 0, 0, 255 } },
    };
    for (const Place& place : places)
        Emit(Vector3f(place.x, 0.0f, 4.0f), place.colour);
    ASSERT_EQ(3u, m_System->GetParticleCount());

    const float pixelsPerUnit = 32.0f / (2.0f * 3.5f * 0.57735027f);
    for (const Place& place : places)
    {
        const int32_t px = int32_t(16.0f + place.x * pixelsPerUnit);
        const std::vector<int32_t> read = RenderAndRead(px, 16);
        EXPECT_TRUE(Near(read, place.rgb, 2)) << place.x << ": " << Text(read) << m_Console->Text();
    }
    for (const auto& gap : { std::pair<int32_t, int32_t> { 16, 26 }, { 16, 5 }, { 10, 16 }, { 21, 16 } })
        EXPECT_EQ(RenderAndRead(gap.first, gap.second), (std::vector<int32_t> { 0, 0, 0 })) << gap.first << ", " << gap.second;

    m_Renderer->m_Meshes[0] = PPtr<Mesh>();
    m_Renderer->UpdateCachedMeshes();
    Object::DestroySingleObject(cube);
}
