/*
 * Tests the halo list and what a render hands to the device. The fixture publishes a recording
 * device, a one-pass halo shader and a camera; its AddHalo places an object and a halo together,
 * Render draws and waits for a render thread if there is one, and the tests read vertices, colours
 * and matrices from the recorded draws. TearDown removes halos by handle, so a test that adds one
 * through the manager itself puts the handle in m_Handles. A derived fixture repeats the setup on
 * a threaded device.
 */
#include "Runtime/Camera/Lighting/HaloManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Graphics/Images/PixelAccess.h"
#include "Runtime/Math/Color/ColorSpaceConversion.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/OnePassShader.h"
#include "Runtime/Testing/Rendering/ThreadedGfxDevice.h"
#include "Runtime/Transform/Transform.h"

namespace
{
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int32_t i = 0; i < 16; ++i)
        if (a.m_Data[i] != b.m_Data[i])
            return false;
    return true;
}

// A recording device on which every shader pass applies.
class HaloTestDevice : public DrawRecordingDevice
{
public:
    // Released while the object is still a HaloTestDevice; inside the base destructor, virtual
    // calls would no longer reach this class.
    ~HaloTestDevice() override { ReleaseDynamicVBO(); }
    GpuProgram* CreateGpuProgram(int32_t, const dynamic_array<uint8_t>&, GpuProgramCreationParams&) override { return new GpuProgram(); }
};

// Halos seen by a camera at the origin looking down +z, drawn with a one-pass halo shader.
class HaloManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here still leads to TearDown, which is why that checks m_Device first.
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        m_Device = NewObjectWithLabel<HaloTestDevice>(kMemGfxDevice);
        if (Threaded())
        {
            m_Client = PublishThreadedGfxDevice(m_Device);
        }
        else
        {
            InitializeGfxDevice(m_Device);
        }
        m_Shader = MakeOnePassShader("Test/Halo");
        m_Graphics = std::make_unique<ScopedManager<GraphicsSettings, kGraphicsSettingsSlot>>();
        m_Graphics->Get().GetBuiltinShaderSettings(kBuiltinShaderLightHalo).m_Shader = PPtr<Shader>(m_Shader);
        GameObject* eye = CreateGameObject("Eye", "Transform", "Camera", nullptr);
        m_Objects.push_back(eye);
        m_Camera = static_cast<Camera*>(eye->QueryComponentByType(&Camera::s_TypeRecord));
    }
    void TearDown() override
    {
        if (m_Device == nullptr)
            return;
        // The halos go first because their records point at the transforms of the objects
        // destroyed next. Settings, shader and device then go in reverse order of creation.
        for (int32_t handle : m_Handles)
            GetHaloManager().DeleteHalo(handle);
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object);
        m_Graphics.reset();
        Object::DestroySingleObject(m_Shader);
        DestroyGfxDevice();
    }

    // A halo of the given size and layer at (x, y, distance), in front of the camera.
    int32_t AddHalo(float x, float y, float distance, float size, int32_t layer = 0, PackedColorRGBA color = PackedColorRGBA(200, 100, 50, 255))
    {
        GameObject* object = CreateGameObject("Halo", "Transform", nullptr);
        m_Objects.push_back(object);
        object->QueryTransform()->SetPosition(Vector3f(x, y, distance));
        const int32_t handle = GetHaloManager().AddHalo();
        GetHaloManager().UpdateHalo(handle, object->QueryTransform(), color, 1 << layer, nullptr, size);
        m_Handles.push_back(handle);
        return handle;
    }

    // Asked from SetUp rather than a constructor, so the derived fixture's override takes effect.
    virtual bool Threaded() const { return false; }

    void Render()
    {
        ShaderPassContext context;
        GetHaloManager().RenderHalos(*m_Camera, context, m_Camera->GetWorldToCameraMatrix());
        // The recorded draws are complete only after the render thread has finished, so this wait
        // comes before a test reads them.
        if (m_Client != nullptr)
            m_Client->FinishRendering();
    }

    HaloTestDevice* m_Device = nullptr;
    GfxDeviceClient* m_Client = nullptr;      // owns m_Device when there is one
    Shader* m_Shader = nullptr;
    Camera* m_Camera = nullptr;
    std::unique_ptr<ScopedManager<GraphicsSettings, kGraphicsSettingsSlot>> m_Graphics;
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_Handles;
};

class ThreadedHaloManagerTest : public HaloManagerTest
{
protected:
    bool Threaded() const override { return true; }
};
}

TEST_F(HaloManagerTest, HandlesAreNeverReusedAndDeletingKeepsTheOrder)
{
    // The handles are 1, 2 and 3; with 2 deleted, the next is the last record's 3 + 1 = 4 rather
    // than the gap.
    HaloManager& halos = GetHaloManager();
    ASSERT_EQ(halos.GetHaloCount(), 0u);
    const int32_t first = halos.AddHalo();
    const int32_t second = halos.AddHalo();
    const int32_t third = halos.AddHalo();
    EXPECT_EQ(first, 1);
    halos.DeleteHalo(second);
    ASSERT_EQ(halos.GetHaloCount(), 2u);
    EXPECT_NE(halos.FindHalo(first), nullptr);
    EXPECT_EQ(halos.FindHalo(second), nullptr);
    EXPECT_NE(halos.FindHalo(third), nullptr);
    EXPECT_LT(halos.FindHalo(first), halos.FindHalo(third));
    const int32_t fourth = halos.AddHalo();
    EXPECT_EQ(fourth, 4);
    // These halos bypassed the fixture's AddHalo, so TearDown learns of them here.
    m_Handles = { first, third, fourth };
}

TEST_F(HaloManagerTest, SixtyFiveVisibleHalosDrawOnceAsOneStripFromTwoJobs)
{
    // One halo more than a job holds, so the last is alone in a second block, yet both blocks
    // share one draw.
    for (int32_t i = 0; i < 65; ++i)
        AddHalo(float(i), 0.0f, 10.0f, 1.0f);
    m_Device->SetViewMatrix(Matrix4x4f::identity);
    Matrix4x4f world = Matrix4x4f::identity;
    // A world matrix other than identity, so that restoring it can be told apart from leaving the
    // drawing's identity in place.
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    m_Device->SetWorldMatrix(world);
    Render();

    ASSERT_EQ(m_Device->draws.size(), 1u);
    const DrawRecordingDevice::Draw& draw = m_Device->draws[0];
    ASSERT_EQ(draw.ranges.size(), 1u);
    EXPECT_EQ(draw.ranges[0].vertexCount, 65 * 21);
    EXPECT_EQ(draw.ranges[0].topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(draw.stride, 24u);
    EXPECT_TRUE(SameMatrix(draw.world, Matrix4x4f::identity));
    // The device's matrices are the caller's again.
    EXPECT_TRUE(SameMatrix(m_Device->GetWorldMatrix(), world));

    // The last halo, built by the second job: centre a third of its size towards the camera,
    // then ring point 1 at the halo's depth, in view space.
    const int32_t last = 64 * 21;
    ASSERT_GE(draw.vertices.size(), size_t(last + 21) * 24);
    const float* centre = draw.Vertex(last);
    EXPECT_FLOAT_EQ(centre[0], 64.0f);
    EXPECT_NEAR(centre[2], -10.0f + 0.333f, 1e-4f);
    // Offsets 0 and 1 are both the centre; offset 2 is the first ring point, (-1, 0) times the
    // size of 1, hence x = 64 - 1 = 63.
    const float* ring = draw.Vertex(last + 2);
    EXPECT_FLOAT_EQ(ring[0], 63.0f);
    EXPECT_FLOAT_EQ(ring[1], 0.0f);
    EXPECT_FLOAT_EQ(ring[2], -10.0f);
    const float* ringUV = draw.Vertex(last + 2, 16);
    EXPECT_FLOAT_EQ(ringUV[0], 0.0f);
    EXPECT_FLOAT_EQ(ringUV[1], 0.5f);
    for (int32_t end : { 0, 1, 19, 20 })
        EXPECT_FLOAT_EQ(draw.Vertex(last + end)[2], centre[2]) << "vertex " << end << " is the centre";
}

// The render thread builds the strip after the render has returned: the jobs keep their data and
// the draw names its vertices.
TEST_F(ThreadedHaloManagerTest, TheRenderThreadBuildsAndDrawsTheSameStrip)
{
    for (int32_t i = 0; i < 65; ++i)
        AddHalo(float(i), 0.0f, 10.0f, 1.0f);
    Render();
    Render();

    ASSERT_EQ(m_Device->draws.size(), 2u);
    for (const DrawRecordingDevice::Draw& draw : m_Device->draws)
    {
        ASSERT_EQ(draw.ranges.size(), 1u);
        EXPECT_EQ(draw.ranges[0].vertexCount, 65 * 21);
        ASSERT_GE(draw.vertices.size(), size_t(65 * 21) * 24);
        EXPECT_FLOAT_EQ(draw.Vertex(64 * 21)[0], 64.0f);
        EXPECT_FLOAT_EQ(draw.Vertex(64 * 21 + 2)[0], 63.0f);
    }
}

TEST_F(HaloManagerTest, OnlyHalosFurtherThanTheirSizeOnASeenLayerAreDrawnAndNearOnesFade)
{
    m_Camera->SetCullingMask(~(1u << 8));
    AddHalo(0.0f, 0.0f, 2.0f, 2.0f);            // exactly at its size: drawn, nearly black
    AddHalo(1.0f, 0.0f, 1.99f, 2.0f);           // closer than its size
    AddHalo(2.0f, 0.0f, -5.0f, 1.0f);           // behind the camera
    AddHalo(3.0f, 0.0f, 10.0f, 1.0f, 8);        // on a layer the camera does not see
    AddHalo(4.0f, 0.0f, 1.5f, 1.0f);            // at 1.5 x its size: about half
    AddHalo(5.0f, 0.0f, 20.0f, 1.0f);           // beyond twice its size: full colour
    Render();

    ASSERT_EQ(m_Device->draws.size(), 1u);
    const DrawRecordingDevice::Draw& draw = m_Device->draws[0];
    // Of six halos the ones at x = 0, 4 and 5 remain, in the order they were added, so they are
    // halos 0, 1 and 2 of the strip.
    ASSERT_EQ(draw.ranges[0].vertexCount, 3 * 21);
    // Reads the colour at byte 12 of the halo's first vertex; its 21 vertices all have the same
    // colour.
    auto colorOf = [&](int32_t halo) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(draw.Vertex(halo * 21, 12));
        return std::vector<int32_t> { bytes[0], bytes[1], bytes[2], bytes[3] };
    };
    EXPECT_FLOAT_EQ(draw.Vertex(0)[0], 0.0f);
    // At exactly its size the fade factor is 1 of 256, and 200 x 1 / 256 rounds down to 0, as do
    // the other channels, so the halo is still drawn but adds up to zero in every channel.
    EXPECT_EQ(colorOf(0), (std::vector<int32_t> { 0, 0, 0, 0 }));
    EXPECT_FLOAT_EQ(draw.Vertex(21)[0], 4.0f);
    // The factor is 129 of 256: 255 x 129 / 256 gives an alpha of 128. These figures hold only
    // without the conversion to linear colour.
    EXPECT_EQ(colorOf(1), (std::vector<int32_t> { 100, 50, 25, 128 }));
    EXPECT_EQ(colorOf(2), (std::vector<int32_t> { 200, 100, 50, 255 }));
}

TEST_F(HaloManagerTest, HalosWithoutAVisiblePositionDrawNothing)
{
    AddHalo(0.0f, 0.0f, -5.0f, 1.0f);
    Render();
    EXPECT_TRUE(m_Device->draws.empty());

    // A record that no light has updated yet has no transform to place it.
    m_Handles.push_back(GetHaloManager().AddHalo());
    // The halo without a transform is skipped rather than ending the loop, so the one after it
    // still yields its 21 vertices.
    AddHalo(0.0f, 0.0f, 5.0f, 1.0f);
    Render();
    ASSERT_EQ(m_Device->draws.size(), 1u);
    EXPECT_EQ(m_Device->draws[0].ranges[0].vertexCount, 21);
}

TEST_F(HaloManagerTest, ASwitchToAShaderWithoutPassesStopsTheHalosUntilAUsableOneReturns)
{
    AddHalo(0.0f, 0.0f, 5.0f, 1.0f);
    Render();
    ASSERT_EQ(m_Device->draws.size(), 1u);

    Shader* noPasses = MakeShaderWithPasses("Test/NoPasses", 0);
    BuiltinShaderSettings& setting = m_Graphics->Get().GetBuiltinShaderSettings(kBuiltinShaderLightHalo);
    // The material cannot move to a shader without passes and stays on the old one; RenderHalos
    // then draws nothing instead of using the stale material. Once the setting names the usable
    // shader again, the count goes from 1 to 2.
    setting.m_Shader = PPtr<Shader>(noPasses);
    {
        LogRecorder log;
        Render();
        EXPECT_EQ(m_Device->draws.size(), 1u) << "the material is still on the earlier shader";
    }
    setting.m_Shader = PPtr<Shader>(m_Shader);
    Render();
    EXPECT_EQ(m_Device->draws.size(), 2u);
    Object::DestroySingleObject(noPasses);
}

TEST_F(HaloManagerTest, ALightsHaloTakesItsColourTimesTheDisplayStrengthAndItsRangeTimesTheStrength)
{
    ScopedManager<RenderSettings, kRenderSettingsSlot> scene;
    // The strength of 0.25 acts in two ways: it scales the range directly, 8 x 0.25 = 2, while the
    // colour is multiplied by its gamma value, about 0.54, which also becomes the alpha.
    scene.Get().m_HaloStrength = 0.25f;
    GameObject* object = CreateGameObject("Lamp", "Transform", "Light", nullptr);
    m_Objects.push_back(object);
    object->SetLayer(5);
    Light* light = static_cast<Light*>(object->QueryComponentByType(&Light::s_TypeRecord));
    light->SetType(kLightPoint);
    light->SetColor(ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    light->SetRange(8.0f);
    light->SetDrawHalo(true);
    // The light made this halo itself, so its handle comes from the light and is not in m_Handles;
    // switching the halo off below removes it.
    const HaloRecord* halo = GetHaloManager().FindHalo(light->GetHaloHandle());
    ASSERT_NE(halo, nullptr);
    const float strength = LinearToGammaSpace(0.25f);
    const PackedColorRGBA expected = ToColorRGBA32(ColorRGBAf(strength, 0.5f * strength, 0.0f, strength));
    EXPECT_EQ(halo->color.r, expected.r);
    EXPECT_EQ(halo->color.g, expected.g);
    EXPECT_EQ(halo->color.b, 0);
    EXPECT_FLOAT_EQ(halo->size, 2.0f);
    EXPECT_EQ(halo->layerBit, 1 << 5);
    EXPECT_EQ(halo->transform, object->QueryTransform());

    // Switched off, the light gives its halo up.
    light->SetDrawHalo(false);
    EXPECT_EQ(light->GetHaloHandle(), 0);
    EXPECT_EQ(GetHaloManager().GetHaloCount(), 0u);
}
