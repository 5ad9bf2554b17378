/*
 * Tests how lens flares fade, reuse slots, lay out texture cells and quads, and share draws. The
 * fixture registers one camera with a flare manager; a test adds flares, steps
 * UpdateOcclusionAndFading to move their brightness for that camera, then reads the brightness or
 * renders. Visibility rays go through the global raycast interface, which tests replace with a
 * recorder and the fixture puts back. The static layout functions need no fixture, and the draw
 * test runs on a direct and a threaded device.
 */
#include "Runtime/Camera/Lighting/FlareManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Dynamics/Queries/IRaycast.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/OnePassShader.h"
#include "Runtime/Testing/Rendering/ThreadedGfxDevice.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Records the rays asked for; hits when told to.
class RecordingRaycast : public IRaycast
{
public:
    // The three vectors are filled under a single lock, so index i means the same ray in each,
    // even with calls from several threads. The hit structure is left unwritten when hits is true,
    // so only the returned bool signals an occluder.
    bool Raycast(const RaycastRay& ray, uint32_t layerMask, int32_t, RaycastHit&, float distance) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        masks.push_back(layerMask);
        distances.push_back(distance);
        directions.push_back(Vector3f(ray.direction[0], ray.direction[1], ray.direction[2]));
        return hits;
    }
    GameObject* GetGameObject(const RaycastHit&) override { return nullptr; }
    void ParticleCollision(float, const ParticlePacket*, uint32_t, uint32_t, const ParticleCollisionSettings&, dynamic_array<::ParticleCollision>&,
        dynamic_array<ParticleForce>&) override
    {
    }
    void ApplyParticleForces(const ParticleForce*, uint32_t) override {}
    void ParticleTriggerTest(ParticleTriggerPacket*, uint32_t, uint32_t, const int32_t*, uint32_t) override {}
    void RaycastAll(const RaycastRay&, uint32_t, int32_t, float, dynamic_array<RaycastHit>&) override {}

    std::mutex mutex;
    std::vector<uint32_t> masks;
    std::vector<float> distances;
    std::vector<Vector3f> directions;
    bool hits = false;
};

// An orthographic camera of size 5 at the origin looking down +z on a square screen: world x of
// -5 and 5 are the viewport's left and right edges.
class FlareManagerTest : public ::testing::Test
{
protected:
    // The square 100 x 100 screen gives an aspect of 1, so the orthographic half height of 5 is
    // also the half width. The camera must be registered before a flare's brightness is read,
    // because Brightness dereferences the camera's array.
    FlareManagerTest() : m_Screen(100, 100)
    {
        GameObject* eye = CreateGameObject("Eye", "Transform", "Camera", nullptr);
        m_Objects.push_back(eye);
        m_Camera = static_cast<Camera*>(eye->QueryComponentByType(&Camera::s_TypeRecord));
        m_Camera->SetOrthographic(true);
        m_Camera->SetOrthographicSize(5.0f);
        m_Flares.AddCamera(m_Camera->GetInstanceID());
    }
    ~FlareManagerTest() override
    {
        // A test's recorder is a local that is already gone when this destructor runs, so the
        // global pointer is replaced before anything else happens here.
        SetIRaycast(m_SavedRaycast);
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object);
    }

    // The flare starts with asset 0; the draw test sets another with a second update. The 6 is the
    // mask that the raycast test finds inverted in its rays, and 3.0 is the fade speed: 3 x 1/30 s
    // gives 0.1 a frame in Fade.
    int32_t AddFlare(const Vector3f& position, bool directional = false)
    {
        GameObject* object = CreateGameObject("Light", "Transform", nullptr);
        m_Objects.push_back(object);
        object->QueryTransform()->SetPosition(position);
        const int32_t handle = m_Flares.AddFlare();
        m_Flares.UpdateFlare(handle, 0, object->QueryTransform(), directional, ColorRGBAf(1, 1, 1, 1), 1, 6, 1.0f, 3.0f);
        return handle;
    }

    float Brightness(int32_t handle) const { return (*m_Flares.GetBrightness(m_Camera->GetInstanceID()))[handle]; }
    void Fade(int32_t frames)
    {
        for (int32_t frame = 0; frame < frames; ++frame)
            m_Flares.UpdateOcclusionAndFading(*m_Camera, 1.0f / 30.0f);
    }

    ScopedScreenManager m_Screen;
    FlareManager m_Flares;
    Camera* m_Camera = nullptr;
    std::vector<GameObject*> m_Objects;
    IRaycast* m_SavedRaycast = GetIRaycast();
};
}

// The two edge flares sit at exactly 0 and 1 across the viewport, and the expected zeros show that
// the border itself counts as outside.
TEST_F(FlareManagerTest, VisibleFlaresFadeInInTenFramesAndHiddenOnesOutInTwenty)
{
    const int32_t centre = AddFlare(Vector3f(0, 0, 10));
    const int32_t leftEdge = AddFlare(Vector3f(-5, 0, 10));
    const int32_t rightEdge = AddFlare(Vector3f(5, 0, 10));
    const int32_t beyondFar = AddFlare(Vector3f(0, 0, 2000));
    // Nine frames of 0.1 reach about 0.9. The tenth must land on exactly 1, which the equality
    // check demands despite the rounding of repeated additions.
    Fade(9);
    EXPECT_LT(Brightness(centre), 1.0f);
    Fade(1);
    EXPECT_EQ(Brightness(centre), 1.0f);
    EXPECT_EQ(Brightness(leftEdge), 0.0f);
    EXPECT_EQ(Brightness(rightEdge), 0.0f);
    EXPECT_EQ(Brightness(beyondFar), 0.0f);

    // Behind a collider: out at half the speed.
    RecordingRaycast raycast;
    raycast.hits = true;
    SetIRaycast(&raycast);
    // Half speed is 0.05 a frame: 19 frames leave about 0.05, and the twentieth ends at exactly 0.
    Fade(19);
    EXPECT_GT(Brightness(centre), 0.0f);
    Fade(1);
    EXPECT_EQ(Brightness(centre), 0.0f);
}

TEST_F(FlareManagerTest, RaycastsIgnoreTheFlaresLayersAndReachFarForDirectionalLights)
{
    RecordingRaycast raycast;
    SetIRaycast(&raycast);
    AddFlare(Vector3f(0, 0, 10));
    const int32_t sun = AddFlare(Vector3f(0, 0, 0), true);   // facing +z: the sun is ahead
    Fade(1);
    ASSERT_EQ(raycast.masks.size(), 2u);
    EXPECT_EQ(raycast.masks[0], ~6u);
    // The local ray ends at the flare, 10 units from the camera. A directional light has no
    // distance of its own, so a fixed 10000 is expected.
    EXPECT_FLOAT_EQ(raycast.distances[0], 10.0f);
    EXPECT_FLOAT_EQ(raycast.distances[1], 10000.0f);
    EXPECT_FLOAT_EQ(raycast.directions[1].z, -1.0f) << "towards the light, against its direction";
    EXPECT_GT(Brightness(sun), 0.0f);
}

TEST_F(FlareManagerTest, AReusedSlotStartsDarkForEveryCamera)
{
    const int32_t first = AddFlare(Vector3f(0, 0, 10));
    AddFlare(Vector3f(1, 0, 10));
    m_Flares.AddCamera(99);
    Fade(5);
    EXPECT_GT(Brightness(first), 0.0f);
    m_Flares.DeleteFlare(first);
    // The freed slot is handed out again before the list grows, and its brightness is cleared from
    // the value five frames had built up. The next add finds no free slot and appends index 2,
    // which lengthens camera 99's array to 3 as well.
    EXPECT_EQ(m_Flares.AddFlare(), first);
    EXPECT_EQ(Brightness(first), 0.0f);
    EXPECT_EQ((*m_Flares.GetBrightness(99))[first], 0.0f);
    EXPECT_EQ(m_Flares.AddFlare(), 2);
    EXPECT_EQ(m_Flares.GetBrightness(99)->size(), 3u);
    m_Flares.RemoveCamera(99);
    EXPECT_EQ(m_Flares.GetBrightness(99), nullptr);
}

TEST(FlareElementRect, LayoutsCutTheTextureIntoTheirCells)
{
    struct Case
    {
        int32_t layout;
        int32_t image;
        float rect[4];   // u min, u max, v min, v max
    };
    // The half-texel inset keeps filtered samples out of the neighbouring cell. Images 0 and 2 of
    // layout 1 are inset only at their upper edges, the other rows at both. Layout 3, image 3 is
    // column 1, row 1 of two by two, so u runs from 0.5 + 1/64 = 0.515625 to 1 - 1/64 = 0.984375.
    const float h = 1.0f / 64;   // half texel of a 32-texel texture
    const Case cases[] = {
        { 1, 2, { 0.0f, 0.5f - h, 0.75f, 1.0f - h } },
        { 1, 0, { 0.0f, 1.0f - h, 0.0f, 0.5f - h } },
        { 1, 4, { 0.75f + h, 1.0f - h, 0.5f + h, 0.625f - h } },
        { 0, 0, { h, 1.0f - h, h, 0.5f - h } },
        { 0, 3, { h, 0.5f - h, 0.75f + h, 1.0f - h } },
        { 3, 3, { 0.5f + h, 1.0f - h, 0.5f + h, 1.0f - h } },   // two cells a row
    };
    for (const Case& c : cases)
    {
        float rect[4];
        FlareManager::GetElementRect(c.layout, c.image, Vector2f(h, h), rect[0], rect[1], rect[2], rect[3]);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(rect[i], c.rect[i]) << "layout " << c.layout << " image " << c.image << " edge " << i;
    }
}

// The expected centres fit the flare's x and y times (1 - position), at the flare's depth:
// position 0 stays at (2, 1), position 2 lands at (-2, -1). Each element writes four vertices, so
// the second starts at index 4.
TEST(FlareQuads, ElementsSitAlongTheLineThroughTheScreenCentre)
{
    FlareElement elements[2];
    elements[0].position = 0.0f;
    elements[0].size = 10.0f;
    elements[1].position = 2.0f;        // mirrored through the centre
    elements[1].size = 10.0f;
    FlareDrawBlock block {};
    block.worldToCamera = Matrix4x4f::identity;
    block.brightness = 1.0f;
    block.color = ColorRGBAf(1, 1, 1, 1);
    block.textureLayout = 1;
    block.position = Vector3f(2.0f, 1.0f, -10.0f);
    block.elements = elements;
    block.elementCount = 2;
    FlareVertex vertices[8];
    FlareManager::WriteFlareQuads(block, vertices);
    // Half extent = depth x size x 0.01 = -1; corners around the centre at the flare's depth.
    EXPECT_EQ(vertices[0].position, Vector3f(2.0f + 1.0f, 1.0f + 1.0f, -10.0f));
    EXPECT_EQ(vertices[2].position, Vector3f(2.0f - 1.0f, 1.0f - 1.0f, -10.0f));
    EXPECT_EQ(vertices[4].position, Vector3f(-2.0f + 1.0f, -1.0f + 1.0f, -10.0f));
    EXPECT_EQ(vertices[0].color.r + vertices[0].color.g + vertices[0].color.b + vertices[0].color.a, 4 * 255);
    // These fit layout 1's image 0 without an inset, where v runs from 0 to 0.5, turned upside
    // down as 1 - v: 1 and 0.5.
    EXPECT_EQ(vertices[1].uv, Vector2f(0.0f, 1.0f));
    EXPECT_EQ(vertices[3].uv, Vector2f(1.0f, 0.5f));
}

namespace
{
class FlareTestDevice : public DrawRecordingDevice
{
public:
    ~FlareTestDevice() override { ReleaseDynamicVBO(); }
    GpuProgram* CreateGpuProgram(int32_t, const dynamic_array<uint8_t>&, GpuProgramCreationParams&) override { return new GpuProgram(); }
};

// Flare assets 1 and 2 of one element each, on textures A and B; 3 is not an asset.
Texture2D* s_Textures[2] = {};
FlareElement s_Element;
// Assets 1 and 2 map to textures 0 and 1 and share one element, so only the texture can split a
// batch. A false return leaves the asset unfilled, and the manager skips that flare.
bool ResolveTestAsset(InstanceID flare, FlareAsset& asset)
{
    if (flare != 1 && flare != 2)
        return false;
    asset.elements = &s_Element;
    asset.elementCount = 1;
    asset.texture = s_Textures[flare - 1];
    asset.textureLayout = 1;
    return true;
}
}

// Only neighbours with the same texture merge; flares are not sorted by texture. So 1, 2, 1 costs
// three draws, while 1, 3, 1 costs one because the skipped flare does not break the run.
TEST_F(FlareManagerTest, FlaresSharingATextureInARowDrawOnce)
{
    if (IsGfxDevice())
        GTEST_SKIP() << "the engine runtime owns the device";
    for (bool threaded : { false, true })
    {
        FlareTestDevice* device = NewObjectWithLabel<FlareTestDevice>(kMemGfxDevice);
        GfxDeviceClient* client = nullptr;
        if (threaded)
        {
            // Its render thread builds and draws the flares later.
            client = PublishThreadedGfxDevice(device);
        }
        else
        {
            InitializeGfxDevice(device);
        }
        Shader* shader = MakeOnePassShader("Test/Flare");
        {
            // The inner scope ends the settings before the shader they refer to is destroyed, and
            // the textures, settings and shader all go before the device.
            ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> graphics;
            graphics.Get().GetBuiltinShaderSettings(kBuiltinShaderLensFlare).m_Shader = PPtr<Shader>(shader);
            for (Texture2D*& texture : s_Textures)
            {
                texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
                texture->Reset();
                ASSERT_TRUE(texture->InitTexture(32, 32, kTexFormatRGBA32));
            }
            m_Flares.SetAssetResolver(ResolveTestAsset);
            struct Case
            {
                std::vector<InstanceID> assets;
                int32_t draws;
            };
            const Case cases[] = {
                { { 1, 1 }, 1 },
                { { 1, 2, 1 }, 3 },
                { { 1, 3, 1 }, 1 },     // an unresolved asset is skipped
                { { 2, 2, 1, 1 }, 2 },
            };
            for (const Case& c : cases)
            {
                for (uint32_t slot = 0; slot < m_Flares.GetSlotCount(); ++slot)
                    m_Flares.DeleteFlare(int32_t(slot));
                for (InstanceID asset : c.assets)
                {
                    const int32_t handle = AddFlare(Vector3f(0, 0, 10));
                    const FlareRecord& record = *m_Flares.GetFlare(handle);
                    m_Flares.UpdateFlare(handle, asset, record.transform, false, record.color, 1, 6, 1.0f, 3.0f);
                }
                m_Flares.UpdateOcclusionAndFading(*m_Camera, 1.0f);   // fully faded in
                ShaderPassContext context;
                const size_t before = device->draws.size();
                m_Flares.RenderFlares(*m_Camera, context, m_Camera->GetWorldToCameraMatrix());
                // With a threaded device the draws are complete only once the render thread has
                // caught up, so the wait comes before the recorder is read.
                if (client != nullptr)
                    client->FinishRendering();
                EXPECT_EQ(m_Flares.GetLastDrawCount(), c.draws) << c.assets.size() << " flares, threaded " << threaded;
                EXPECT_EQ(device->draws.size() - before, size_t(c.draws));
            }
            // A shader switch to one without passes leaves the material on the old shader: no draws.
            Shader* noPasses = MakeShaderWithPasses("Test/NoPasses", 0);
            graphics.Get().GetBuiltinShaderSettings(kBuiltinShaderLensFlare).m_Shader = PPtr<Shader>(noPasses);
            {
                LogRecorder log;
                ShaderPassContext context;
                const size_t before = device->draws.size();
                m_Flares.RenderFlares(*m_Camera, context, m_Camera->GetWorldToCameraMatrix());
                if (client != nullptr)
                    client->FinishRendering();
                EXPECT_EQ(device->draws.size(), before);
                EXPECT_EQ(m_Flares.GetLastDrawCount(), 0);
            }
            Object::DestroySingleObject(noPasses);
            for (Texture2D* texture : s_Textures)
                Object::DestroySingleObject(texture);
        }
        Object::DestroySingleObject(shader);
        DestroyGfxDevice();
    }
}
