/*
 * Runs a CustomRenderTextureManager against a device that records its calls as strings, so that
 * each test can compare what was drawn, cleared, copied or bound, and in which order. The fixture
 * brings up the device, then the shader lookup, then the manager, and tears them down in reverse.
 * A test makes textures with MakeTexture, sets their fields or queues requests, and calls Step or
 * RebuildUpdateZones. A texture's first step already updates it, so tests that care about
 * requested work clear the event list after a first step.
 */
#include "Runtime/Graphics/RenderTextures/CustomRenderTextureManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/Graphics/RenderTextures/CustomRenderTexture.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/OnePassShader.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"

namespace
{
// Keeps, in order, what the custom textures' work asks of the device.
class CustomTextureDevice : public DrawRecordingDevice
{
public:
    // Any program data yields a plain program, so materials can be made without real shader code.
    GpuProgram* CreateGpuProgram(int32_t, const dynamic_array<uint8_t>&, GpuProgramCreationParams&) override { return new GpuProgram(); }
    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil) override
    {
        // %g drops trailing zeros, so the colour (0.25, 0.5, 0.75, 1) is recorded as "clear 0.25
        // 0.5 0.75 1", the form the tests spell out.
        events.push_back(FormatString("clear %g %g %g %g", color.r, color.g, color.b, color.a).c_str());
        DrawRecordingDevice::Clear(flags, color, depth, stencil);
    }
    void CopyTexture(TextureID source, TextureID destination) override
    {
        // Only the two ids are kept and no copy reaches the base class; a test checks direction by
        // comparing source and destination ids.
        events.push_back(FormatString("copy %u %u", source.m_ID, destination.m_ID).c_str());
    }
    void DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) override
    {
        // A zone is drawn as 6 vertices, so one zone records "draw 0 6 1" and a batch of 16
        // records "draw 0 96 1".
        events.push_back(FormatString("draw %d %d %d", topology, vertexCount, instanceCount).c_str());
    }
    void DrawBuffers(GfxBuffer* indexBuffer, int32_t indexSize, const VertexStreamSource* streams, int32_t streamCount,
        const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration) override
    {
        // The word differs from "draw" so that With("draw") counts zone draws and leaves these
        // indexed ones out.
        events.push_back("blit");
        DrawRecordingDevice::DrawBuffers(indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, declaration);
    }
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override
    {
        // Colour surface 0 alone identifies the target; a surface that no render texture owns is
        // recorded as "back". The two numbers after the name are the cube face, -1 for the flat
        // and volume targets expected here, and the slice.
        const RenderTexture* target = RenderTexture::FindBySurface(setup.color[0]);
        events.push_back(FormatString("target %s %d %d", target != nullptr ? target->GetName() : "back", setup.cubeFace, setup.depthSlice).c_str());
        DrawRecordingDevice::SetRenderTargetsImpl(setup);
    }

    // The events that start with prefix.
    std::vector<std::string> With(const char* prefix) const
    {
        std::vector<std::string> found;
        // rfind from position 0 can match only at the very start, which makes it a prefix test. A
        // prefix also catches longer names: "target Doubled" would match "target Doubled_2 -1 0"
        // too.
        for (const std::string& event : events)
            if (event.rfind(prefix, 0) == 0)
                found.push_back(event);
        return found;
    }

    std::vector<std::string> events;
};

class CustomRenderTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping here leaves m_Device null. TearDown still runs after a skip and uses that null
        // to leave the foreign device alone.
        if (IsGfxDevice())
            GTEST_SKIP() << "the engine runtime owns the device";
        m_Device = NewObjectWithLabel<CustomTextureDevice>(kMemGfxDevice);
        InitializeGfxDevice(m_Device);
        AllowTestRenderTextures();
        // The volume test makes a 3D render texture, so both capabilities must be on before any
        // texture is made.
        GetGraphicsCaps().has3DTextures = GetGraphicsCaps().has3DRenderTextures = true;
        m_Mapper = std::make_unique<ScopedManager<ScriptMapper, kScriptMapperSlot>>();
        m_Shader = MakeOnePassShader("Hidden/BlitCopy");
        // The manager's blit material is expected to use this very shader, so the mapper has to
        // know it before the manager runs its first step.
        m_Mapper->Get().AddShader(*m_Shader);
        m_Manager = std::make_unique<CustomRenderTextureManager>();
    }
    void TearDown() override
    {
        if (m_Device == nullptr)
            return;
        // The order matters: the manager goes before the custom textures it was given, those go
        // before the render textures they wrap, and the device goes last because the objects
        // destroyed here were made on it.
        m_Manager.reset();
        m_Textures.clear();
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
        // Materials in m_Objects use this shader, so it outlives them.
        Object::DestroySingleObject(m_Shader);
        m_Mapper.reset();
        DestroyGfxDevice();
    }

    // A custom texture over a new render texture, known to the manager, with an update material
    // of one pass.
    CustomRenderTexture& MakeTexture(const char* name, int32_t dimension = 2, int32_t depth = 1)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        texture->SetName(name);
        texture->SetWidth(64);
        // Cube faces have to be square. Other textures are 64 by 32, so that a mix-up of width and
        // height shows in the results.
        texture->SetHeight(dimension == CustomRenderTexture::kDimensionCube ? 64 : 32);
        texture->SetDimension(dimension);
        texture->SetVolumeDepth(depth);
        if (dimension == CustomRenderTexture::kDimension3D)
            texture->SetDepthFormat(0);
        texture->AwakeFromLoad(4);
        // From here TearDown destroys the render texture; the CustomRenderTexture made next only
        // refers to it.
        m_Objects.push_back(texture);
        m_Textures.push_back(std::make_unique<CustomRenderTexture>(*texture));
        // The reference stays good when later calls grow the vector, because growth moves the
        // unique_ptr and not the object it points to.
        CustomRenderTexture& custom = *m_Textures.back();
        custom.material = PPtr<Material>(MakeMaterial());
        m_Manager->Add(custom);
        return custom;
    }
    Material* MakeMaterial()
    {
        Material* material = Material::CreateMaterial(m_Shader, 0);
        m_Objects.push_back(material);
        return material;
    }
    // The reader's update material samples the source.
    static void Reads(CustomRenderTexture& reader, CustomRenderTexture& source)
    {
        FastPropertyName input;
        input.Init("_Input");
        Material* material = reader.material;
        // Writes the texture straight into the material's saved textures under the "_Input" index.
        // The manager is expected to find the dependency there during a step, so call this before
        // Step.
        material->GetSavedProperties().m_TexEnvs[input.index].m_Texture = PPtr<Texture>(&source.GetTexture());
    }
    // Appends count identical small zones in the middle of the texture, away from the edges. Pass
    // -1 means the texture's default pass. Calls add up, so several calls build a mixed list in
    // order.
    static void AddZones(CustomRenderTexture& texture, int32_t count, int32_t pass = -1, bool needSwap = false)
    {
        for (int32_t index = 0; index < count; ++index)
        {
            CustomRenderTextureUpdateZone zone;
            zone.center = Vector3f(0.5f, 0.5f, 0.5f);
            zone.size = Vector3f(0.1f, 0.1f, 1.0f);
            zone.pass = pass;
            zone.needSwap = needSwap;
            texture.updateZones.push_back(zone);
        }
        texture.zonesDirty = true;
    }
    // The number of zones in each draw, in drawing order. It is meaningful once Step or
    // RebuildUpdateZones has built the draw passes.
    std::vector<int32_t> DrawCounts(const CustomRenderTexture& texture) const
    {
        std::vector<int32_t> counts;
        for (const CustomRenderTextureDrawPass& draw : texture.zoneDrawPasses)
            counts.push_back(draw.count);
        return counts;
    }

    ScopedCaps m_Caps;
    CustomTextureDevice* m_Device = nullptr;
    std::unique_ptr<ScopedManager<ScriptMapper, kScriptMapperSlot>> m_Mapper;
    Shader* m_Shader = nullptr;
    std::unique_ptr<CustomRenderTextureManager> m_Manager;
    std::vector<std::unique_ptr<CustomRenderTexture>> m_Textures;
    // Render textures and materials, which TearDown destroys in the order they were made.
    std::vector<Object*> m_Objects;
};
}

TEST_F(CustomRenderTextureTest, WithoutTexturesTheStepMakesItsBlitMaterialOnceAndDrawsNothing)
{
    m_Manager->Step(0.0f);
    Material* blit = m_Manager->GetBlitMaterial();
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(blit->GetShader(), m_Shader);
    EXPECT_EQ(blit->GetHideFlags(), 61u);
    m_Manager->Step(0.0f);
    // The same pointer after a second step shows that the material is kept and not made again.
    EXPECT_EQ(m_Manager->GetBlitMaterial(), blit);
    EXPECT_TRUE(m_Device->events.empty());
}

// In mode 0, two update requests give two updates, while two initialise requests collapse into one
// clear. In real-time mode both kinds of request are dropped, and as the texture was not added to
// the real-time lists nothing else runs it.
TEST_F(CustomRenderTextureTest, RequestsUpdateOnceEachAndInitialiseOncePerStepUnlessRealTime)
{
    struct Case
    {
        int32_t updateMode;
        int32_t initializationMode;
        int32_t updates;
        int32_t clears;
    };
    const Case cases[] = {
        { 0, 0, 2, 1 },
        { CustomRenderTexture::kModeRealtime, CustomRenderTexture::kModeRealtime, 0, 0 },
    };
    for (const Case& test : cases)
    {
        CustomRenderTexture& texture = MakeTexture("Requested");
        texture.updateMode = test.updateMode;
        texture.initializationMode = test.initializationMode;
        texture.initializationColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
        m_Manager->Step(0.0f);  // the first frame's refresh queues an update of its own
        // Throws away the events and the count of the first step, so the figures below come from
        // the four requests alone.
        m_Device->events.clear();
        texture.updateCount = 0;
        m_Manager->QueueUpdate(texture, 1);
        m_Manager->QueueUpdate(texture, 1);
        m_Manager->QueueInitialize(texture);
        m_Manager->QueueInitialize(texture);
        m_Manager->Step(0.0f);
        EXPECT_EQ(texture.updateCount, test.updates) << test.updateMode;
        EXPECT_EQ(m_Device->With("draw 0 6 1").size(), size_t(test.updates)) << test.updateMode;
        EXPECT_EQ(m_Device->With("clear 0.25 0.5 0.75 1").size(), size_t(test.clears)) << test.updateMode;
        // The texture object lives until TearDown, so it has to leave the manager or the next
        // case's step would still handle it.
        m_Manager->Remove(texture);
    }
}

// With a period of 0.5 and steps of 0.25, the elapsed time goes 0.25, 0.5 (update, back to 0),
// 0.25, 0.5 (update), hence the counts 0, 1, 1, 2. These values are exact in binary, so the final
// time can be compared with 0 without a tolerance.
TEST_F(CustomRenderTextureTest, ARealTimeTextureUpdatesInTheFrameItsTimeReachesThePeriod)
{
    CustomRenderTexture& texture = MakeTexture("Ticking");
    texture.updateMode = CustomRenderTexture::kModeRealtime;
    texture.updatePeriod = 0.5f;
    m_Manager->AddRealtimeUpdate(texture);
    const int32_t expected[] = { 0, 1, 1, 2 };
    for (int32_t expectedCount : expected)
    {
        m_Manager->Step(0.25f);
        EXPECT_EQ(texture.updateCount, expectedCount);
    }
    EXPECT_EQ(texture.elapsedTime, 0.0f) << "restarts after the update";
}

TEST_F(CustomRenderTextureTest, ZonesOfOnePassDrawSixteenAtATimeAndASwapStartsADraw)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int32_t, bool>> groups;  // (zones of pass -1 or the pass, needs swap) in order
        std::vector<int32_t> counts;
    };
    // Seventeen zones exceed one batch of 16 and leave 1 for a second draw. In "swap", the third
    // zone needs a swap and opens a new draw, which the fourth then joins, giving 2 and 2. Without
    // zones the whole texture is drawn as one.
    const Case cases[] = {
        { "seventeen", { { 17, false } }, { 16, 1 } },
        { "swap", { { 2, false }, { 1, true }, { 1, false } }, { 2, 2 } },
        { "none", {}, { 1 } },
    };
    for (const Case& test : cases)
    {
        CustomRenderTexture& texture = MakeTexture(test.name);
        for (const auto& [count, swap] : test.groups)
            AddZones(texture, count, -1, swap);
        // Nothing is queued: the update comes from the texture's first step, which is why each
        // case makes a new texture.
        m_Manager->Step(0.0f);
        EXPECT_EQ(DrawCounts(texture), test.counts) << test.name;
        std::vector<std::string> draws;
        for (int32_t count : test.counts)
            draws.push_back(FormatString("draw 0 %d 1", count * 6).c_str());
        EXPECT_EQ(m_Device->With("draw"), draws) << test.name;
        m_Manager->Remove(texture);
        m_Device->events.clear();
    }

    CustomRenderTexture& passes = MakeTexture("Passes");
    passes.defaultPass = 0;
    AddZones(passes, 1, -1);
    AddZones(passes, 1, 0);
    AddZones(passes, 1, 1);
    // The list is rebuilt directly, with no step, because the material has a single pass and pass
    // 1 is of interest only for the grouping. The zones resolve to passes 0, 0 and 1, so the first
    // two share a draw.
    passes.RebuildUpdateZones();
    EXPECT_EQ(DrawCounts(passes), (std::vector<int32_t> { 2, 1 })) << "-1 and the default pass share a draw";
}

TEST_F(CustomRenderTextureTest, WrappedZonesRepeatOnTheOppositeSide)
{
    struct Case
    {
        int32_t space;
        Vector3f center;
        Vector3f size;
        std::vector<std::pair<float, float>> centers;
    };
    // A zone at 0.95 of size 0.2 runs from 0.85 to 1.05, so a copy appears one texture to the
    // left, at -0.05. The third zone runs from 0 to 0.1 in x and 0.9 to 1 in y; reaching an edge
    // is enough, so it gets a copy in x, one in y and one in both. In the pixel case x = 32 is the
    // middle of 64 and gets no copy, while y = 0.2 gets one at 0.2 + 32.
    const Case cases[] = {
        { CustomRenderTexture::kZoneSpaceNormalized, { 0.95f, 0.5f, 0.5f }, { 0.2f, 0.2f, 1.0f }, { { 0.95f, 0.5f }, { -0.05f, 0.5f } } },
        { CustomRenderTexture::kZoneSpaceNormalized, { 0.5f, 0.5f, 0.5f }, { 0.2f, 0.2f, 1.0f }, { { 0.5f, 0.5f } } },
        { CustomRenderTexture::kZoneSpaceNormalized, { 0.05f, 0.95f, 0.5f }, { 0.1f, 0.1f, 1.0f },
            { { 0.05f, 0.95f }, { 1.05f, 0.95f }, { 0.05f, -0.05f }, { 1.05f, -0.05f } } },
        // 64 × 32 texels: the centre is compared in texture units, the shift is a whole texture.
        { CustomRenderTexture::kZoneSpacePixel, { 32.0f, 0.2f, 0.5f }, { 0.2f, 0.2f, 1.0f }, { { 32.0f, 0.2f }, { 32.0f, 32.2f } } },
    };
    for (const Case& test : cases)
    {
        CustomRenderTexture& texture = MakeTexture("Wrapped");
        texture.wrapUpdateZones = true;
        texture.updateZoneSpace = test.space;
        CustomRenderTextureUpdateZone zone;
        zone.center = test.center;
        zone.size = test.size;
        texture.updateZones.push_back(zone);
        texture.RebuildUpdateZones();
        ASSERT_EQ(texture.zoneCenters.size(), test.centers.size()) << test.center.x;
        for (size_t index = 0; index < test.centers.size(); ++index)
        {
            // A tolerance is needed because shifted centres such as 0.95 - 1 are not exact in
            // floating point.
            EXPECT_NEAR(texture.zoneCenters[index].x, test.centers[index].first, 1e-6f) << index;
            EXPECT_NEAR(texture.zoneCenters[index].y, test.centers[index].second, 1e-6f) << index;
        }
        // Copies add to the zone count of the same draw and do not start one of their own.
        EXPECT_EQ(DrawCounts(texture), std::vector<int32_t>(1, int32_t(test.centers.size())));
        m_Manager->Remove(texture);
    }
}

// Textures are made and queued with the reader first, the reverse of the expected order, so
// neither creation nor queue order can produce the right result by chance.
TEST_F(CustomRenderTextureTest, ATextureReadingAnotherIsUpdatedAfterIt)
{
    CustomRenderTexture& reader = MakeTexture("Reader");
    CustomRenderTexture& middle = MakeTexture("Middle");
    CustomRenderTexture& source = MakeTexture("Source");
    Reads(reader, middle);
    Reads(middle, source);
    // This step finds the dependencies from the materials; the one after it is checked for order.
    m_Manager->Step(0.0f);
    ASSERT_EQ(reader.dependencies.size(), 1u);
    EXPECT_EQ(reader.dependencies[0], middle.GetInstanceID());
    EXPECT_EQ(source.dependents.size(), 1u);

    m_Device->events.clear();
    m_Manager->QueueUpdate(reader, 1);
    m_Manager->QueueUpdate(middle, 1);
    m_Manager->QueueUpdate(source, 1);
    m_Manager->Step(0.0f);
    const std::vector<std::string> expected = { "target Source -1 0", "target Middle -1 0", "target Reader -1 0" };
    std::vector<std::string> targets = m_Device->With("target");
    // Returns to the back buffer between updates say nothing about the order of the textures, so
    // they are taken out before the comparison.
    targets.erase(std::remove(targets.begin(), targets.end(), "target back -1 0"), targets.end());
    EXPECT_EQ(targets, expected);
}

// In a volume of 4 slices, centre 0.25 is slice 1 and size 1 reaches 2 slices to either side, from
// -1 up to 3. Clipped to the volume, that leaves slices 0, 1 and 2.
TEST_F(CustomRenderTextureTest, VolumeZonesUpdateOnlyTheSlicesInsideTheVolume)
{
    CustomRenderTexture& volume = MakeTexture("Volume", CustomRenderTexture::kDimension3D, 4);
    CustomRenderTextureUpdateZone zone;
    zone.center = Vector3f(0.5f, 0.5f, 0.25f);
    zone.size = Vector3f(1.0f, 1.0f, 1.0f);  // slices -1 up to 3
    volume.updateZones.push_back(zone);
    m_Manager->Step(0.0f);
    const std::vector<std::string> expected = { "target Volume -1 0", "target Volume -1 1", "target Volume -1 2" };
    std::vector<std::string> targets = m_Device->With("target Volume");
    // Guards the end() - 3 below. Only the last three targets are compared, since the volume may
    // have been bound earlier in the step; the draw count then shows that exactly three slices
    // were drawn.
    ASSERT_GE(targets.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(targets.end() - 3, targets.end()), expected) << ::testing::PrintToString(m_Device->events);
    EXPECT_EQ(m_Device->With("draw").size(), 3u);
}

// The texture is put into each list the manager offers and is also a dependency of another
// texture, so a list that Remove forgot would show up either in the checks or as a "target
// Leaving" event in the last step.
TEST_F(CustomRenderTextureTest, ATextureLeavingTheManagerLeavesEveryList)
{
    CustomRenderTexture& leaving = MakeTexture("Leaving");
    CustomRenderTexture& reader = MakeTexture("Reader");
    Reads(reader, leaving);
    m_Manager->Step(0.0f);
    ASSERT_EQ(reader.dependencies.size(), 1u);

    m_Manager->AddRealtimeUpdate(leaving);
    m_Manager->AddRealtimeInitialization(leaving);
    m_Manager->QueueMaterialRefresh(leaving);
    m_Manager->QueueUpdate(leaving, 2);
    m_Manager->QueueInitialize(leaving);
    m_Manager->Remove(leaving);
    // The removed CustomRenderTexture is still owned by the fixture, so asking for its id here is
    // valid.
    EXPECT_EQ(m_Manager->Find(leaving.GetInstanceID()), nullptr);
    EXPECT_TRUE(m_Manager->GetUpdateRequests().empty());
    EXPECT_TRUE(m_Manager->GetInitializationRequests().empty());
    EXPECT_TRUE(reader.dependencies.empty());

    m_Device->events.clear();
    m_Manager->Step(0.0f);
    EXPECT_TRUE(m_Device->With("target Leaving").empty());
}

TEST_F(CustomRenderTextureTest, ADoubleBufferedTextureDrawsIntoItsSecondBufferAndCopiesItBack)
{
    CustomRenderTexture& texture = MakeTexture("Doubled");
    texture.doubleBuffered = true;
    // Queued before the first step, so that one step holds both the initialisation and the first
    // update. The colour is left at its default, which is the 1 1 1 1 in the expected clears.
    m_Manager->QueueInitialize(texture);
    m_Manager->Step(0.0f);
    RenderTexture* second = texture.GetSecondBuffer();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->GetName(), "Doubled_2");
    EXPECT_EQ(second->GetHideFlags(), 61u);
    EXPECT_EQ(second->GetDataWidth(), 64);
    EXPECT_EQ(texture.GetRenderTarget(), second);
    // Both buffers start from the initialisation colour, then the update reads the texture's
    // last contents from a copy.
    const std::vector<std::string> expected = { "target Doubled_2 -1 0", "clear 1 1 1 1", "target Doubled -1 0", "clear 1 1 1 1",
        FormatString("copy %u %u", second->GetTextureID().m_ID, texture.GetTexture().GetTextureID().m_ID).c_str(), "target Doubled_2 -1 0",
        "draw 0 6 1" };
    std::vector<std::string> events = m_Device->events;
    events.erase(std::remove(events.begin(), events.end(), "target back -1 0"), events.end());
    EXPECT_EQ(events, expected);

    // Once the flag is off, the next step must give the second buffer up.
    texture.doubleBuffered = false;
    m_Manager->Step(0.0f);
    EXPECT_EQ(texture.GetSecondBuffer(), nullptr);
}
