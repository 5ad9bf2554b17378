/*
 * Checks how light-probe proxy volumes choose their bounds and grids, fill their coefficient
 * textures and are found by renderers. The fixture builds a probe grid whose lighting encodes
 * position, so a texel read back tells where it was sampled: green's constant term gives x and
 * blue's gives y. The tests set up game objects and volumes, run the manager's Update or a
 * volume's own update steps, then read the volume, its texture pixels, the published frame records
 * or the device's upload count. Frame records and renderer indices follow registration order, so
 * the order in which a test adds its volumes matters. The first test needs no scene and calls the
 * texel writer directly.
 */
#include "Runtime/Camera/Lighting/LightProbeProxyVolume.h"
#include "Runtime/Camera/Lighting/LightProbeProxyVolumeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Lighting/LightProbes.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/Camera/Settings/LightmapSettings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Textures/BuiltinTextures.h"
#include "Runtime/Graphics/Textures/Texture3D.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/LightProbeTessellationFixtures.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int32_t kListedRendererID = 17;   // a device of the volumes' table
// The light-probe usage a renderer must have to draw with a volume; the tests use usage 1 as the
// value that must not match.
const uint32_t kUseProxyVolume = 2;

// A scene with light probes (a grid whose green constant term is the probe's x), a device and
// tier that support volumes, the manager, and game objects made by the test.
class ProxyVolumeTest : public ::testing::Test
{
protected:
    // The device and its caps come first, then the probes, then the manager, so that the first
    // Update of a test already finds volumes enabled.
    void SetUp() override
    {
        // A skip here leaves m_Device null, which is how TearDown knows that nothing was built.
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        m_Device = std::make_unique<ScopedTextureTestDevice>();
        m_Device->device->SetRendererID(kListedRendererID);
        // A reference to the shared caps, not a copy: the lines below change what the engine sees,
        // and single tests later switch the same fields off.
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.has3DTextures = true;
        // Lets 3D textures have sizes that are not powers of two, which the 7 x 5 x 2 grid needs:
        // its texture is 4 * 7 = 28 texels wide and 5 high.
        caps.nonPowerOfTwoLevel[0] = caps.nonPowerOfTwoLevel[1] = 2;
        caps.formatUsage[89] |= 1u;
        m_Graphics.Get().GetTierSettings(caps.activeTier).enableLPPV = 1;

        m_Probes = static_cast<LightProbes*>(Object::Produce(&LightProbes::s_TypeRecord, &LightProbes::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        // Five probes per axis, 4 apart. The boxes whose texels are compared lie inside this
        // range, so interpolation alone decides their values.
        BuildProbeGrid(m_Probes->m_Data, 5, 4.0f);   // 0..16 on every axis
        for (const Vector3f& position : m_Probes->m_Data.m_Positions)
        {
            SphericalHarmonicsL2 sh;
            sh.SetZero();
            // Red gets the same linear term at every probe, so its sampled value must be 1
            // wherever a grid point lies.
            sh.GetCoefficient(0, 3) = 1.0f;
            // Varies linearly over the scene, so interpolating between probes gives back the
            // sample point's own x. Coefficient 6 stays zero, so the texel's s0 - s6 is that x
            // unchanged.
            sh.GetCoefficient(1, 0) = position.x;
            sh.GetCoefficient(2, 0) = position.y;
            m_Probes->m_BakedCoefficients.push_back(sh);
            // One entry per probe, kept parallel to the coefficients; the grid test expects the
            // four channels of this default to add up to 4.
            m_Probes->m_BakedLightOcclusion.push_back(LightProbeOcclusion());
        }
        m_Lightmaps.Get().m_LightProbes = m_Probes;
        // Must be read before Create, after which the manager exists either way. TearDown destroys
        // the manager only if this fixture brought it up.
        m_OwnsManager = GetLightProbeProxyVolumeManager() == nullptr;
        LightProbeProxyVolumeManager::Create();
    }

    // Takes the scene down from its users to what they use: volumes, the manager, game objects,
    // meshes, probes and last the device.
    void TearDown() override
    {
        if (m_Device == nullptr)
            return;
        // The manager keeps plain pointers to the volumes, so each is unregistered while it still
        // exists; clearing the list afterwards destroys them, before the game objects they were
        // built on.
        for (auto& volume : m_Volumes)
            GetLightProbeProxyVolumeManager()->Unregister(*volume);
        m_Volumes.clear();
        if (m_OwnsManager)
            LightProbeProxyVolumeManager::Destroy();
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject);
        // The meshes go after the game objects, whose mesh filters refer to them.
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
        // The settings let go of the probes before these are destroyed, so no pointer to a dead
        // object stays behind.
        m_Lightmaps.Get().m_LightProbes = nullptr;
        Object::DestroySingleObject(m_Probes);
        m_Device.reset();
    }

    // The position is local to the parent. Only roots are recorded for TearDown, because
    // destroying a child again after its root would touch a dead object.
    GameObject* Make(const char* name, const Vector3f& position = Vector3f::zero, GameObject* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        gameObject->QueryTransform()->SetLocalPosition(position);
        // Children go with their root.
        if (parent == nullptr)
            m_Created.push_back(gameObject);
        return gameObject;
    }

    // A mesh renderer of light-probe usage 2 over a box of the given half size about the origin.
    MeshRenderer* AddBoxRenderer(GameObject& gameObject, float halfSize)
    {
        const float h = halfSize;
        // Two opposite corners are enough to give the mesh bounds of -h to h on each axis; the
        // third vertex only completes a triangle.
        std::vector<TestMeshVertex> vertices = { { { -h, -h, -h }, { 0, 0, 1 }, { 0, 0 } }, { { h, h, h }, { 0, 0, 1 }, { 1, 1 } },
            { { h, -h, h }, { 0, 0, 1 }, { 1, 0 } } };
        Mesh* mesh = CreateBoundedTestMesh(vertices, { 0, 1, 2 });
        m_Objects.push_back(mesh);
        static_cast<MeshFilter*>(AddComponentByType(gameObject, &MeshFilter::s_TypeRecord, nullptr, nullptr))->SetMesh(mesh);
        MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponentByType(gameObject, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
        // The usage is a field of three bits, hence the mask 7, inside the renderer's packed
        // flags.
        renderer->SetFlagBits(kLightProbeUsageShift, 7, kUseProxyVolume);
        return renderer;
    }

    // Each volume is allocated on its own, so its address, which the manager keeps, and the
    // returned reference hold when the vector grows.
    LightProbeProxyVolume& AddVolume(GameObject& gameObject)
    {
        m_Volumes.push_back(std::make_unique<LightProbeProxyVolume>(gameObject));
        GetLightProbeProxyVolumeManager()->Register(*m_Volumes.back());
        return *m_Volumes.back();
    }

    // A custom box of the given size about the game object, with a custom grid.
    LightProbeProxyVolume& AddCustomVolume(GameObject& gameObject, const Vector3f& size, int32_t x, int32_t y, int32_t z)
    {
        LightProbeProxyVolume& volume = AddVolume(gameObject);
        volume.m_BoundingBoxMode = LightProbeProxyVolume::kBoundsCustom;
        volume.m_BoundingBoxSize = size;
        // Mode 1 takes the three counts below; mode 0 would derive the grid from the box size and
        // the probe density.
        volume.m_ResolutionMode = 1;
        volume.m_ResolutionX = x;
        volume.m_ResolutionY = y;
        volume.m_ResolutionZ = z;
        return volume;
    }

    // Grows over the whole test, so callers compare it before and after an update. How many
    // uploads one refill makes is left open.
    size_t UploadCount() const { return m_Device->device->uploads.size(); }

    // The four texels of grid point (x, y, z) in the volume's current combined texture.
    std::vector<Vector4f> Texels(const LightProbeProxyVolume& volume, uint32_t x, uint32_t y, uint32_t z)
    {
        // m_Buffer picks the texture of the pair that was filled last. The volume must have been
        // filled, as the pixels are read without a null check.
        Texture3D* texture = GetProxyVolumeTexture(volume.m_CombinedTextures[volume.m_Buffer]);
        const float* pixels = reinterpret_cast<const float*>(texture->GetPixelData());
        const uint32_t width = 4 * volume.m_Resolution[0];
        std::vector<Vector4f> texels;
        for (uint32_t block = 0; block < 4; ++block)
        {
            // The four blocks lie side by side in x, each as wide as the grid, and a texel is 4
            // floats. In a 7 x 5 x 2 grid, point (1, 2, 1) of block 2 is texel (1 * 5 + 2) * 28 +
            // 2 * 7 + 1 = 211, so its floats start at 844.
            const float* t = pixels + 4 * ((z * volume.m_Resolution[1] + y) * width + block * volume.m_Resolution[0] + x);
            texels.push_back(Vector4f(t[0], t[1], t[2], t[3]));
        }
        return texels;
    }

public:   // the cases of a table reach the scene through the fixture
    // Null when SetUp skipped the test.
    std::unique_ptr<ScopedTextureTestDevice> m_Device;
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> m_Graphics;
    ScopedManager<LightmapSettings, kLightmapSettingsSlot> m_Lightmaps;
    LightProbes* m_Probes = nullptr;
    bool m_OwnsManager = false;
    std::vector<std::unique_ptr<LightProbeProxyVolume>> m_Volumes;
    std::vector<GameObject*> m_Created;
    std::vector<Object*> m_Objects;
};
}

TEST(LightProbeProxyVolumeTexels, HoldTheConstantAndLinearTermsInTheSampledOrder)
{
    SphericalHarmonicsL2 sh;
    // Each coefficient holds its own index, so a value in a texel names the coefficient it came
    // from.
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        sh.sh[i] = static_cast<float>(i);
    const Vector4f occlusion(0.1f, 0.2f, 0.3f, 0.4f);
    float texels[4][4];
    float* blocks[4] = { texels[0], texels[1], texels[2], texels[3] };
    WriteProxyVolumeTexels(sh, occlusion, false, blocks);
    // Channel c's (s3, s1, s2, s0 - s6): the quadratic s6 folded into the constant.
    for (int c = 0; c < 3; ++c)
    {
        const float base = 9.0f * c;
        EXPECT_EQ(texels[c][0], base + 3) << c;
        EXPECT_EQ(texels[c][1], base + 1) << c;
        EXPECT_EQ(texels[c][2], base + 2) << c;
        // Comes to -6 for every channel: 0 - 6, 9 - 15 and 18 - 24.
        EXPECT_EQ(texels[c][3], base - (base + 6)) << c;
    }
    EXPECT_EQ(texels[3][0], 0.1f);
    EXPECT_EQ(texels[3][3], 0.4f);

    // Devices that cannot sample the float format read each texel turned by one.
    WriteProxyVolumeTexels(sh, occlusion, true, blocks);
    // The last component moves to the front and the others shift up by one, so green (12, 10, 11,
    // -6) becomes (-6, 12, 10, 11). The occlusion texel turns the same way.
    EXPECT_EQ(texels[1][0], 9.0f - 15.0f);
    EXPECT_EQ(texels[1][1], 12.0f);
    EXPECT_EQ(texels[1][2], 10.0f);
    EXPECT_EQ(texels[1][3], 11.0f);
    EXPECT_EQ(texels[3][0], 0.4f);
    EXPECT_EQ(texels[3][1], 0.1f);
}

// Runs a table of sizes, densities, scales and custom counts through one volume. Every field a row
// depends on is set anew, so rows do not lean on each other.
TEST_F(ProxyVolumeTest, GridResolutionFollowsTheSizeOrTheCustomCounts)
{
    GameObject* holder = Make("Volume");
    LightProbeProxyVolume& volume = AddVolume(*holder);
    volume.m_BoundingBoxMode = LightProbeProxyVolume::kBoundsCustom;
    struct Case
    {
        const char* name;
        int32_t mode;   // 0 automatic
        float size, density, scale;
        // Read only in the rows of mode 1; the automatic rows leave it 0.
        int32_t custom;
        uint32_t expected;
    };
    // Automatic rows expect size times absolute scale times density (at most 1), taken to the
    // nearest power of two from 1 to 32, with a tie going up: 3 scaled by -2 measures 6, midway
    // between 4 and 8, so 8. Custom rows expect the count clamped to 1 to 32 but not rounded, so 5
    // stays 5.
    const Case cases[] = {
        { "size 3: 3 is as near 2 as 4, the larger wins", 0, 3, 1, 1, 0, 4 },
        { "size 5: nearer 4 than 8", 0, 5, 1, 1, 0, 4 },
        { "size 6: as near 4 as 8", 0, 6, 1, 1, 0, 8 },
        { "density above 1 counts as 1", 0, 5, 7, 1, 0, 4 },
        { "density 0.5 halves", 0, 16, 0.5f, 1, 0, 8 },
        { "tiny box", 0, 0.2f, 1, 1, 0, 1 },
        { "huge box stops at 32", 0, 1e30f, 1, 1, 0, 32 },
        { "scaled by the transform", 0, 3, 1, -2, 0, 8 },
        { "custom 0", 1, 3, 1, 1, 0, 1 },
        { "custom negative", 1, 3, 1, 1, -4, 1 },
        { "custom 5", 1, 3, 1, 1, 5, 5 },
        { "custom 64", 1, 3, 1, 1, 64, 32 },
    };
    for (const Case& c : cases)
    {
        holder->QueryTransform()->SetLocalScale(Vector3f(c.scale, c.scale, c.scale));
        volume.m_ResolutionMode = c.mode;
        volume.m_BoundingBoxSize = Vector3f(c.size, c.size, c.size);
        volume.m_ProbeDensity = c.density;
        volume.m_ResolutionX = volume.m_ResolutionY = volume.m_ResolutionZ = c.custom;
        // Bounds are updated before the resolution, so the row's new size and scale are in place
        // when the grid is chosen.
        volume.UpdateBounds();
        volume.UpdateResolution();
        EXPECT_EQ(volume.m_Resolution[0], c.expected) << c.name;
        EXPECT_EQ(volume.m_Resolution[2], c.expected) << c.name;
    }
}

// Switches one volume through the local, world and custom modes, first without renderers and then
// with children, calling UpdateBounds directly so that no manager update is involved.
TEST_F(ProxyVolumeTest, AutomaticBoundsHoldTheUsingRenderersOrAUnitBox)
{
    GameObject* holder = Make("Volume", Vector3f(10, 0, 0));
    LightProbeProxyVolume& volume = AddVolume(*holder);
    struct Case
    {
        int32_t mode;
        Vector3f centre, extent;
    };
    // Without renderers: a unit box about the volume's origin, or in world mode its position.
    for (const Case& c : { Case { 0, Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f) }, Case { 1, Vector3f(10, 0, 0), Vector3f(0.5f, 0.5f, 0.5f) } })
    {
        volume.m_BoundingBoxMode = c.mode;
        volume.UpdateBounds();
        EXPECT_EQ(volume.m_Bounds.m_Center, c.centre) << c.mode;
        EXPECT_EQ(volume.m_Bounds.m_Extent, c.extent) << c.mode;
    }

    // Two children with boxes of half size 1 at local x 2 and (0, 3, 0); an inactive third is
    // left out, as is a child of another light-probe usage.
    AddBoxRenderer(*Make("A", Vector3f(2, 0, 0), holder), 1.0f);
    AddBoxRenderer(*Make("B", Vector3f(0, 3, 0), holder), 1.0f);
    // Placed far out so that counting it by mistake would show: the box would then reach to x =
    // -21. The child of another usage does the same on y.
    GameObject* inactive = Make("Off", Vector3f(-20, 0, 0), holder);
    AddBoxRenderer(*inactive, 1.0f);
    inactive->SetActive(false);
    MeshRenderer* other = AddBoxRenderer(*Make("Other", Vector3f(0, -20, 0), holder), 1.0f);
    other->SetFlagBits(kLightProbeUsageShift, 7, 1);
    // Child A spans 1 to 3 in x and -1 to 1 in y, child B -1 to 1 and 2 to 4. Together that is -1
    // to 3 and -1 to 4, so centre (1, 1.5) and half sizes (2, 2.5). World mode adds the holder's x
    // of 10 to the centre.
    const Case expected[] = {
        { 0, Vector3f(1, 1.5f, 0), Vector3f(2, 2.5f, 1) },
        { 1, Vector3f(11, 1.5f, 0), Vector3f(2, 2.5f, 1) },
    };
    for (const Case& c : expected)
    {
        volume.m_BoundingBoxMode = c.mode;
        volume.UpdateBounds();
        EXPECT_EQ(volume.m_Bounds.m_Center, c.centre) << c.mode;
        EXPECT_EQ(volume.m_Bounds.m_Extent, c.extent) << c.mode;
    }
    // A custom box not set yet starts as the local box of the renderers.
    volume.m_BoundingBoxMode = LightProbeProxyVolume::kBoundsCustom;
    volume.UpdateBounds();
    // The stored size is the full width of the box, twice the half sizes (2, 2.5, 1) found above.
    EXPECT_EQ(volume.m_BoundingBoxSize, Vector3f(4, 5, 2));
    EXPECT_EQ(volume.m_BoundingBoxOrigin, Vector3f(1, 1.5f, 0));
    EXPECT_EQ(volume.m_Bounds.m_Center, Vector3f(0, 0, 0));
}

TEST_F(ProxyVolumeTest, TheGridSamplesTheProbesAtItsPoints)
{
    // A box 8 wide about x = 8 with 4 x 1 x 1 points on its faces: x = 4, 6.667, 9.333, 12; the
    // axes of one point sample the centre (y = 6). 70 points in two jobs check the split.
    GameObject* holder = Make("Volume", Vector3f(8, 6, 5));
    // The probe position mode stays at its default, which puts the outer points on the box's
    // faces: 4 points span 8 units in 3 steps of 8 / 3.
    LightProbeProxyVolume& faces = AddCustomVolume(*holder, Vector3f(8, 8, 8), 4, 1, 1);
    GameObject* second = Make("Cells", Vector3f(8, 8, 8));
    // 7 * 5 * 2 = 70 points, so the first job takes 64 and the second the remaining 6.
    LightProbeProxyVolume& cells = AddCustomVolume(*second, Vector3f(14, 14, 14), 7, 5, 2);
    cells.m_ProbePositionMode = 1;
    GetLightProbeProxyVolumeManager()->Update();
    // Stops the test here if volumes are off, since there would then be no filled texture for
    // Texels to read.
    ASSERT_TRUE(GetLightProbeProxyVolumeManager()->IsEnabled());

    const float xs[] = { 4.0f, 4.0f + 8.0f / 3.0f, 12.0f - 8.0f / 3.0f, 12.0f };
    for (uint32_t x = 0; x < 4; ++x)
    {
        const std::vector<Vector4f> texels = Texels(faces, x, 0, 0);
        // Compared exactly because red is the same at every probe; the terms that depend on
        // position get a tolerance for interpolation error.
        EXPECT_EQ(texels[0].x, 1.0f) << x;   // red's linear x term
        EXPECT_NEAR(texels[1].w, xs[x], 1e-4f) << x;
        EXPECT_NEAR(texels[2].w, 6.0f, 1e-4f) << x;
        EXPECT_EQ(texels[3].x + texels[3].y + texels[3].z + texels[3].w, 4.0f) << x;
    }
    // Cell centres: a box 14 wide from 1 to 15 in 7 cells has its points at 2, 4, ... 14.
    for (uint32_t z = 0; z < 2; ++z)
        for (uint32_t y = 0; y < 5; ++y)
            for (uint32_t x = 0; x < 7; ++x)
            {
                const std::vector<Vector4f> texels = Texels(cells, x, y, z);
                ASSERT_NEAR(texels[1].w, 2.0f + 2.0f * x, 1e-3f) << x << " " << y << " " << z;
                // The box starts at y = 1 and its 5 cells are 14 / 5 = 2.8 high, so the first
                // centre is 1 + 1.4 = 2.4. No coefficient holds z, so both layers must give the
                // same x and y values.
                ASSERT_NEAR(texels[2].w, 1.0f + 1.4f + 2.8f * y, 1e-3f) << x << " " << y << " " << z;
            }

    // Index 0 is the volume on the faces, which was registered first.
    const LightProbeProxyVolumeFrameData& record = GetLightProbeProxyVolumeManager()->GetFrameData()[0];
    EXPECT_EQ(record.combinedTexture, GetProxyVolumeTexture(faces.m_CombinedTextures[faces.m_Buffer])->GetTextureID());
    EXPECT_EQ(record.realtimeTexture, GetDefaultTextureIDForDimension(3));
    // The combined texture is 4 blocks of 4 points wide, 16 texels.
    EXPECT_EQ(record.texelSizeX, 1.0f / 16.0f);
    // Texel centres lie half a texel inside a texture, so for the outer points to fall on the
    // faces the sampled box must be larger: 4 steps of 8 / 3 make 32 / 3, half of which is 4 * 4 /
    // 3. Axes with a single point keep their half size of 4.
    EXPECT_EQ(record.boxExtents, Vector3f(4.0f * 4.0f / 3.0f, 4, 4));
    EXPECT_TRUE(record.localSpace);
}

// Follows one volume through a first fill, an idle update, a move, a change of probe data and a
// forced refresh, using the upload count to tell whether a refill took place.
TEST_F(ProxyVolumeTest, VolumesRefillOnlyWhenSomethingChanged)
{
    GameObject* holder = Make("Volume", Vector3f(8, 8, 8));
    LightProbeProxyVolume& volume = AddCustomVolume(*holder, Vector3f(4, 4, 4), 2, 2, 2);
    LightProbeProxyVolumeManager& manager = *GetLightProbeProxyVolumeManager();
    manager.Update();
    const size_t first = UploadCount();
    ASSERT_GT(first, 0u);
    const TextureID firstTexture = manager.GetFrameData()[0].combinedTexture;

    manager.Update();
    EXPECT_EQ(UploadCount(), first);
    EXPECT_EQ(manager.GetFrameData()[0].combinedTexture, firstTexture);

    // Moving the volume refills the other texture of the pair; the first keeps its texels.
    const std::vector<Vector4f> before = Texels(volume, 0, 0, 0);
    holder->QueryTransform()->SetLocalPosition(Vector3f(9, 8, 8));
    manager.Update();
    EXPECT_GT(UploadCount(), first);
    EXPECT_NE(manager.GetFrameData()[0].combinedTexture, firstTexture);
    // The first grid point sits on the box's lower face, so its x goes from 6 to 7 with the
    // holder.
    EXPECT_NEAR(Texels(volume, 0, 0, 0)[1].w, before[1].w + 1.0f, 1e-4f);
    // Points Texels at the other texture of the pair. The flip is undone after the check, so the
    // updates that follow see the volume's own state.
    volume.m_Buffer ^= 1;
    EXPECT_EQ(Texels(volume, 0, 0, 0)[1].w, before[1].w);
    volume.m_Buffer ^= 1;

    // Changed probe data (here real-time lighting detached) and a volume that refreshes every
    // frame refill too.
    const size_t moved = UploadCount();
    // Reaches the volume through the manager, which listens for changes of light-probe data; the
    // volume itself is not touched.
    m_Probes->SetRealtimeCoefficients(nullptr);
    manager.Update();
    EXPECT_GT(UploadCount(), moved);
    const size_t marked = UploadCount();
    // Nothing else changes before the next update, so the uploads that follow come from this mode
    // alone.
    volume.m_RefreshMode = LightProbeProxyVolume::kRefreshEveryFrame;
    manager.Update();
    EXPECT_GT(UploadCount(), marked);
}

// Turns off one requirement at a time. Each round first proves that volumes work, so a result of
// -1 can only come from the switch just thrown.
TEST_F(ProxyVolumeTest, WhileOffNoRendererUsesAVolumeAndNothingRefills)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and get the fixture as an
        // argument. Reaching its members through a base class reference is why they are public.
        void (*turnOff)(ProxyVolumeTest& test);
    };
    const Case cases[] = {
        { "no probes", [](ProxyVolumeTest& test) { test.m_Lightmaps.Get().m_LightProbes = nullptr; } },
        { "device not listed", [](ProxyVolumeTest& test) { test.m_Device->device->SetRendererID(kGfxRendererOpenGLES3x); } },
        { "no 3D textures", [](ProxyVolumeTest&) { GetGraphicsCaps().has3DTextures = false; } },
        { "tier off", [](ProxyVolumeTest& test) { test.m_Graphics.Get().GetTierSettings(GetGraphicsCaps().activeTier).enableLPPV = 0; } },
    };
    GameObject* holder = Make("Volume", Vector3f(8, 8, 8));
    MeshRenderer* renderer = AddBoxRenderer(*holder, 1.0f);
    LightProbeProxyVolume& volume = AddVolume(*holder);
    volume.m_ResolutionMode = 1;
    volume.m_ResolutionX = volume.m_ResolutionY = volume.m_ResolutionZ = 2;
    for (const Case& c : cases)
    {
        GetLightProbeProxyVolumeManager()->Update();
        ASSERT_EQ(GetRendererLightProbeProxyVolumeIndex(*renderer), 0) << c.name;
        // Taken after the round's first update, which may itself refill the volume because of what
        // the previous round changed.
        const size_t uploads = UploadCount();
        c.turnOff(*this);
        // A new grid size and the dirty flag make a refill due, so an unchanged upload count shows
        // that it was held back.
        volume.m_ResolutionX = 4;
        volume.m_Dirty = true;
        GetLightProbeProxyVolumeManager()->Update();
        EXPECT_FALSE(GetLightProbeProxyVolumeManager()->IsEnabled()) << c.name;
        EXPECT_EQ(GetRendererLightProbeProxyVolumeIndex(*renderer), -1) << c.name;
        EXPECT_EQ(UploadCount(), uploads) << c.name;
        EXPECT_EQ(volume.m_Resolution[0], 4u) << c.name;   // still brought up to date
        // The automatic box still follows the holder's own renderer, whose half size is 1.
        EXPECT_EQ(volume.m_Bounds.m_Extent, Vector3f(1, 1, 1)) << c.name;

        // Back on for the next case.
        m_Lightmaps.Get().m_LightProbes = m_Probes;
        // Every switch is restored, whichever one the case threw, so the rounds do not depend on
        // their order.
        m_Device->device->SetRendererID(kListedRendererID);
        GetGraphicsCaps().has3DTextures = true;
        m_Graphics.Get().GetTierSettings(GetGraphicsCaps().activeTier).enableLPPV = 1;
        volume.m_ResolutionX = 2;
    }
}

// Covers the ways a renderer can end up with a volume or without one: its own object, an override,
// neither, and an override with the wrong usage.
TEST_F(ProxyVolumeTest, RenderersFindTheVolumeOnTheirObjectOrTheirOverride)
{
    GameObject* first = Make("First", Vector3f(8, 8, 8));
    GameObject* second = Make("Second", Vector3f(4, 4, 4));
    // Registered first, so it gets index 0, and the volume on the second object index 1.
    AddCustomVolume(*first, Vector3f(2, 2, 2), 1, 1, 1);
    AddCustomVolume(*second, Vector3f(2, 2, 2), 1, 1, 1);
    MeshRenderer* own = AddBoxRenderer(*second, 1.0f);
    MeshRenderer* pointed = AddBoxRenderer(*Make("Pointed"), 1.0f);
    pointed->m_LightProbeVolumeOverride = first;
    MeshRenderer* none = AddBoxRenderer(*Make("None"), 1.0f);
    MeshRenderer* blended = AddBoxRenderer(*Make("Blended"), 1.0f);
    blended->m_LightProbeVolumeOverride = first;
    // The usage is checked as well as the override: naming a game object with a volume is not
    // enough to draw with it.
    blended->SetFlagBits(kLightProbeUsageShift, 7, 1);
    GetLightProbeProxyVolumeManager()->Update();
    EXPECT_EQ(GetRendererLightProbeProxyVolumeIndex(*own), 1);
    EXPECT_EQ(GetRendererLightProbeProxyVolumeIndex(*pointed), 0);
    EXPECT_EQ(GetRendererLightProbeProxyVolumeIndex(*none), -1);
    EXPECT_EQ(GetRendererLightProbeProxyVolumeIndex(*blended), -1);
    dynamic_array<LightProbeProxyVolumeFrameData> copied(kMemTempAlloc);
    GetLightProbeProxyVolumeManager()->CopyFrameData(copied);
    ASSERT_EQ(copied.size(), 2u);
    EXPECT_EQ(copied[1].combinedTexture, GetLightProbeProxyVolumeManager()->GetFrameData()[1].combinedTexture);
}

// Makes the device refuse the texture and checks that the volume ends up without one, while its
// frame record falls back to the defaults.
TEST_F(ProxyVolumeTest, ATextureTheDeviceCannotSizeLeavesTheVolumeUnfilled)
{
    // 4 x 3 texels wide is not a power of two, which this device cannot give a 3D texture.
    GetGraphicsCaps().nonPowerOfTwoLevel[0] = GetGraphicsCaps().nonPowerOfTwoLevel[1] = 0;
    GameObject* holder = Make("Volume", Vector3f(8, 8, 8));
    LightProbeProxyVolume& volume = AddCustomVolume(*holder, Vector3f(4, 4, 4), 3, 2, 2);
    LogRecorder log;
    GetLightProbeProxyVolumeManager()->Update();
    // Only the texture's refusal: the first realtime-GI question of a process without scripting
    // reports the managed classes it cannot find, once.
    EXPECT_EQ(log.WithPrefix("NPOT Texture3D is not supported").size(), 1u);
    EXPECT_EQ(UploadCount(), 0u);
    EXPECT_EQ(volume.m_CombinedTextures[0], 0);
    EXPECT_EQ(volume.m_CombinedTextures[1], 0);
    // The volume keeps its place in the frame data even without a texture, so the indices of
    // volumes registered after it would not shift.
    const LightProbeProxyVolumeFrameData& record = GetLightProbeProxyVolumeManager()->GetFrameData()[0];
    EXPECT_EQ(record.combinedTexture, GetDefaultTextureIDForDimension(3));
    EXPECT_EQ(record.boxExtents, Vector3f::infinity);
    EXPECT_EQ(record.texelSizeX, 1.0f);
}
