/*
 * Checks how canvases are ordered, queued for cameras and drawn as overlays, using a scene of
 * canvases, renderers and cameras built per test. The fixture brings up a draw-recording device
 * when none exists yet, and its destructor takes things down in dependency order. Camera tests
 * emit through the player-loop function, the camera hook or a cull, then inspect that camera's
 * intermediate renderer list. Overlay tests run a display pass and read the recorded draws or the
 * global depth-test float, which shows whether a pass reached a canvas.
 */
#include "Runtime/UI/CanvasManager.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/IntermediateRendererList.h"
#include "Runtime/Camera/Culling/IntermediateRendererRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Testing/Rendering/OnePassShader.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/UI/Batching/CanvasBatchIntermediateRenderer.h"
#include "Runtime/UI/UITestScene.h"

namespace
{
using UI::Canvas;
using UI::CanvasManager;

// Records draws and makes a plain program of every kind, so that test passes apply.
class OverlayTestDevice : public DrawRecordingDevice
{
public:
    // The arguments are ignored and nothing is compiled, so a pass applies whatever program bytes
    // its shader carries.
    GpuProgram* CreateGpuProgram(int32_t, const dynamic_array<uint8_t>&, GpuProgramCreationParams&) override { return new GpuProgram(); }
};

// Reads back what SetGUIZTestMode stored in the global pass properties. The result is -1 when
// there is no pass context or the float was never set, which no test expects, so a missing write
// cannot pass for 0, 4 or 8.
float GUIZTestMode()
{
    ShaderPassContext* context = GetGlobalShaderPassContext();
    FastPropertyName name;
    name.Init("vorel_GUIZTestMode");
    const int32_t index = context != nullptr ? context->properties.FindPropertyIndex(name.index, kShaderPropertyFloat) : -1;
    return index >= 0 ? context->properties.GetFloatAt(index) : -1.0f;
}

class CanvasManagerTest : public UITestScene
{
protected:
    // A device that already exists is left alone and m_Device stays null, so tests that read
    // recorded draws have to check for that. The pass context is only made here together with the
    // fixture's own device.
    CanvasManagerTest()
    {
        RegisterCanvasBindings();
        if (IsGfxDevice())
            return;
        m_Device = NewObjectWithLabel<OverlayTestDevice>(kMemGfxDevice);
        InitializeGfxDevice(m_Device);
        if (GetGlobalShaderPassContext() == nullptr)
            InitializeGlobalShaderPassContext();
    }
    // Teardown order matters: cameras and their queued renderers go first, then the canvases, then
    // the assets those canvases drew with, and the device last.
    ~CanvasManagerTest() override
    {
        for (int32_t id : m_Cameras)
        {
            // The camera's list is dropped from the registry by id, before the camera itself goes.
            // The registry may be absent, hence the test.
            if (IntermediateRendererRegistry* registry = GetIntermediateRendererManager())
                registry->RemoveCamera(id);
            // Looked up by id because a test may already have destroyed the camera; a stored
            // pointer would dangle then.
            if (Object* camera = Object::IDToPointer(id))
                DestroyGameObjectHierarchy(static_cast<Camera*>(camera)->GetGameObject());
        }
        // The canvases free their buffers through the device, so they go before it.
        DestroyElements();
        // QuadOn adds material, mesh, shader in that order, so each material is destroyed before
        // the shader it was created from.
        for (Object* object : m_Assets)
            Object::DestroySingleObject(object);
        if (m_Device != nullptr)
            DestroyGfxDevice();
    }

    // A renderer of a 10 by 10 quad at (x, y) on a one-pass material, below the canvas.
    UI::CanvasRenderer& QuadOn(Canvas& canvas, float x, float y)
    {
        Shader* shader = MakeOnePassShader("Test/Canvas");
        Material* material = Material::CreateMaterial(shader, 0);
        Mesh* mesh = CreateTestQuad(x, y, 10);
        // The fixture owns all three assets; the renderer refers to them, so they are freed after
        // the scene elements.
        m_Assets.insert(m_Assets.end(), { material, mesh, shader });
        UI::CanvasRenderer& renderer = Add<UI::CanvasRenderer>(Element("Quad", &canvas.GetGameObject()));
        renderer.SetMesh(mesh);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material->GetInstanceID(), 0);
        return renderer;
    }

    Canvas& MakeCanvas(const char* name, int32_t mode, GameObject* parent = nullptr)
    {
        GameObject& gameObject = Element(name, parent);
        Canvas& canvas = Add<Canvas>(gameObject);
        canvas.SetRenderMode(mode);
        return canvas;
    }

    // The id is recorded so that the destructor can clear both the camera and its renderer list.
    Camera& MakeCamera()
    {
        GameObject* gameObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        Camera* camera = static_cast<Camera*>(gameObject->QueryComponentByType(&Camera::s_TypeRecord));
        m_Cameras.push_back(camera->GetInstanceID());
        return *camera;
    }

    // One draw batch with bounds, as a build would leave it; the canvas is up to date.
    static void GiveOneBatch(Canvas& canvas, const MinMaxAABB& bounds)
    {
        // The update runs before the batch is pushed by hand, so that work still pending on the
        // canvas is done first. The bounds are marked dirty last, after the new box is in place.
        canvas.UpdateCanvas();
        CanvasBatchSet& batchSet = canvas.GetBatchSet();
        batchSet.batches.push_back(CanvasBatch());
        batchSet.bounds = bounds;
        canvas.MarkBoundsDirty();
    }

    // Counts every node in the camera's list, including ones whose draw records were emptied. A
    // camera that never had anything queued has no list and counts as 0.
    static uint32_t QueuedFor(const Camera& camera)
    {
        IntermediateRendererList* list = GetIntermediateRendererManager()->FindList(camera.GetInstanceID());
        return list != nullptr ? list->GetCount() : 0;
    }

    // The queued canvas batches that still hold draw records: those the camera will draw.
    static uint32_t DrawableFor(const Camera& camera)
    {
        IntermediateRendererList* list = GetIntermediateRendererManager()->FindList(camera.GetInstanceID());
        uint32_t count = 0;
        for (uint32_t index = 0; list != nullptr && index < list->GetCount(); ++index)
        {
            // The downcast holds because these scenes queue nothing but canvas batches for their
            // cameras. A renderer that was replaced can stay in the list with no records, and such
            // a node adds 0.
            const auto& renderer = static_cast<const UI::CanvasBatchIntermediateRenderer&>(*list->GetNodes()[index].renderer);
            count += renderer.GetDrawRecords().empty() ? 0 : 1;
        }
        return count;
    }

    // Needs the canvas class to be initialised, as the pointer is null before that.
    static CanvasManager& Manager() { return *UI::GetCanvasManagerPtr(); }

    // Null when the device was there before the fixture; otherwise the fixture destroys it.
    OverlayTestDevice* m_Device = nullptr;
    std::vector<Object*> m_Assets;
    std::vector<int32_t> m_Cameras;
};

TEST_F(CanvasManagerTest, OverlayCanvasesDrawByOrderThenByInstanceID)
{
    Canvas& later = MakeCanvas("Later", UI::kRenderModeScreenSpaceOverlay);
    Canvas& first = MakeCanvas("First", UI::kRenderModeScreenSpaceOverlay);
    later.SetSortingOrder(5);
    first.SetSortingOrder(-3);
    // No SortCanvases call precedes this check, so setting the order must itself move the canvas:
    // -3 comes before 5 although "Later" was added first.
    EXPECT_LT(Manager().GetRenderOrder(&first), Manager().GetRenderOrder(&later));

    first.SetSortingOrder(5);
    Manager().SortCanvases();
    // Creation order does not promise id order, so the test asks which canvas has the lower id
    // instead of assuming it.
    Canvas& lowerID = first.GetInstanceID() < later.GetInstanceID() ? first : later;
    Canvas& higherID = &lowerID == &first ? later : first;
    EXPECT_LT(Manager().GetRenderOrder(&lowerID), Manager().GetRenderOrder(&higherID)) << "ties fall back to the instance id";

    Canvas& world = MakeCanvas("World", UI::kRenderModeWorldSpace);
    Manager().SortCanvases();
    EXPECT_LT(Manager().GetRenderOrder(&first), Manager().GetRenderOrder(&world)) << "overlays before world canvases";
}

TEST_F(CanvasManagerTest, SortingValueKeepsNoSortingGroupAboveLayerAndOrder)
{
    const uint64_t value = UI::ComputeCanvasSortingValue(-1, 0);
    // Layer -1 gives 0x7fff in bits 16-31 and order 0 gives 0x8000 in the low half. Layer 1 with
    // order -2 gives 0x8001 and 0x7ffe below. The offset of 0x8000 makes negative values compare
    // below positive ones as unsigned numbers.
    EXPECT_EQ(0x7fff8000u, static_cast<uint32_t>(value));
    EXPECT_EQ(0xFFFFFu, static_cast<uint32_t>(value >> 44));
    EXPECT_EQ(0x80017ffeu, static_cast<uint32_t>(UI::ComputeCanvasSortingValue(1, -2)));
}

TEST_F(CanvasManagerTest, OverlayCanvasesDrawOnlyInTheirDisplaysPass)
{
    ASSERT_TRUE(IsGfxDevice());
    ASSERT_NE(nullptr, GetGlobalShaderPassContext());
    Canvas& second = MakeCanvas("Second", UI::kRenderModeScreenSpaceOverlay);
    second.SetTargetDisplay(1);
    Canvas& seventh = MakeCanvas("Seventh", UI::kRenderModeScreenSpaceOverlay);
    seventh.SetTargetDisplay(7);
    // Zero is a marker: the pass for display 0 finds no canvas and must leave it untouched, while
    // the pass for display 1 replaces it with 8.
    UI::SetGUIZTestMode(0.0f);
    UI::RenderOverlayCanvases(0);
    EXPECT_EQ(0.0f, GUIZTestMode()) << "nothing for display 0";
    UI::RenderOverlayCanvases(1);
    EXPECT_EQ(8.0f, GUIZTestMode());
}

TEST_F(CanvasManagerTest, PlayerLoopEmissionSkipsInactiveCamerasAndTheCameraCallbackDoesNot)
{
    Camera& camera = MakeCamera();
    Canvas& canvas = MakeCanvas("World", UI::kRenderModeWorldSpace);
    GiveOneBatch(canvas, MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)));
    camera.SetEnabled(false);

    dynamic_array<int32_t> cameras;
    cameras.push_back(camera.GetInstanceID());
    UI::EmitCanvasGeometry(cameras);
    EXPECT_EQ(0u, QueuedFor(camera));
    // The mode is switched to 4 even though the only camera was skipped.
    EXPECT_EQ(4.0f, GUIZTestMode());

    // The hook forces emission, so the same disabled camera now receives the batch.
    GetGlobalCallbacks().cameraCanvasHook.Invoke(&camera);
    ASSERT_EQ(1u, QueuedFor(camera));
    // This reference is used again after the canvas is destroyed, so it relies on the camera's
    // list keeping the renderer alive while its draw records are cleared.
    const UI::CanvasBatchIntermediateRenderer& renderer =
        static_cast<const UI::CanvasBatchIntermediateRenderer&>(*GetIntermediateRendererManager()->FindList(camera.GetInstanceID())->GetNodes()[0].renderer);
    EXPECT_EQ(static_cast<uint32_t>(UI::ComputeCanvasSortingValue(0, 0)), renderer.m_SortingKey);
    EXPECT_EQ(1, renderer.GetSubOrder());
    EXPECT_EQ(1u, canvas.GetBatchRendererCount());

    DestroyObjectImmediate(&canvas);
    EXPECT_TRUE(renderer.GetDrawRecords().empty()) << "a canvas that goes takes its draw records along";
}

TEST_F(CanvasManagerTest, ACameraCullQueuesItsCanvasBatchesFirstUnlessItsTypeDrawsNoCanvases)
{
    Camera& camera = MakeCamera();
    Canvas& canvas = MakeCanvas("World", UI::kRenderModeWorldSpace);
    GiveOneBatch(canvas, MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0)));
    // Type 4 is refused even when the canvases are prepared directly; with type 1 the cull alone,
    // without a separate prepare call, is enough to queue the batch.
    camera.SetCameraType(4);
    camera.PrepareCanvasesForRender();
    EXPECT_EQ(0u, QueuedFor(camera));
    camera.SetCameraType(1);
    {
        CullResults results;
        camera.CullDefault(results, 0);
    }
    EXPECT_EQ(1u, QueuedFor(camera));
}

// The player loop queues a world canvas' batch for each camera, and a camera about to render
// queues it again: the later one stands, so that the frame draws the batch once (a see-through
// box drawn twice would show darker), and each camera keeps its own.
TEST_F(CanvasManagerTest, AWorldCanvasQueuedTwiceBeforeARenderDrawsItsBatchOnce)
{
    Camera& camera = MakeCamera();
    Camera& other = MakeCamera();
    Canvas& canvas = MakeCanvas("World", UI::kRenderModeWorldSpace);
    // A real quad is built here, unlike GiveOneBatch, because DrawableFor counts draw records and
    // a hand-made empty batch would not show which renderer still draws.
    QuadOn(canvas, 0, 0);
    canvas.UpdateCanvas();
    canvas.CompleteBatchJobs();
    ASSERT_EQ(1u, canvas.GetBatchSet().batches.size());

    dynamic_array<int32_t> cameras;
    cameras.push_back(camera.GetInstanceID());
    cameras.push_back(other.GetInstanceID());
    UI::EmitCanvasGeometry(cameras);
    GetGlobalCallbacks().cameraCanvasHook.Invoke(&camera);
    EXPECT_EQ(1u, DrawableFor(camera));
    EXPECT_EQ(1u, DrawableFor(other));
    // One renderer per camera is what the canvas still tracks: the hook's renderer took the place
    // of the first one for this camera, and the other camera's was not touched.
    EXPECT_EQ(2u, canvas.GetBatchRendererCount());

    // Frames emitted without a render between them leave one drawable batch too.
    UI::EmitCanvasGeometry(cameras);
    EXPECT_EQ(1u, DrawableFor(camera));
    EXPECT_EQ(1u, DrawableFor(other));
}

TEST_F(CanvasManagerTest, ACanvasTreeWithoutBoundsQueuesNothing)
{
    Camera& camera = MakeCamera();
    Canvas& canvas = MakeCanvas("World", UI::kRenderModeWorldSpace);
    // The batch exists but the box is empty, so it is the bounds that stop the emission, not a
    // lack of batches.
    GiveOneBatch(canvas, EmptyMinMaxAABB());
    UI::EmitCanvasesForCamera(&camera);
    EXPECT_EQ(0u, QueuedFor(camera));
}

TEST_F(CanvasManagerTest, AnOverlayCanvasIsUpdatedInThePlayerLoopAndDrawnInItsDisplayPass)
{
    if (m_Device == nullptr)
        GTEST_SKIP() << "the engine runtime owns the device";
    ScopedScreenManager screen(200, 100);
    Canvas& canvas = MakeCanvas("Overlay", UI::kRenderModeScreenSpaceOverlay);
    QuadOn(canvas, 20, 30).SetColor(ColorRGBAf(1, 0, 0, 1));

    // Hook numbers start at kFrameHookFirstSlot, so it is subtracted to index the table. The test
    // calls no canvas update itself; everything goes through the installed hooks.
    GetPlayerLoopStepTable().frameHooks[226 - kFrameHookFirstSlot]();
    // The table stores its entries under one function type, so the display hook is cast back to
    // the type that takes a display index before it is called.
    const DisplayFrameHook overlayHook = reinterpret_cast<DisplayFrameHook>(GetPlayerLoopStepTable().frameHooks[kFrameHookCanvasDisplay - kFrameHookFirstSlot]);
    ASSERT_NE(nullptr, overlayHook);
    overlayHook(1);
    EXPECT_TRUE(m_Device->draws.empty()) << "display 1 has no canvas";
    overlayHook(0);
    ASSERT_EQ(1u, m_Device->draws.size());
    const DrawRecordingDevice::Draw& draw = m_Device->draws[0];
    ASSERT_EQ(1u, draw.ranges.size());
    // A quad is two triangles: six indices over four shared vertices.
    EXPECT_EQ(6, draw.ranges[0].indexCount);
    EXPECT_EQ(4, draw.ranges[0].vertexCount);
    ASSERT_GE(draw.vertices.size(), 4u * 24u);
    EXPECT_EQ(24u, draw.stride);
    const float* first = draw.Vertex(0);
    // The mesh corner at (20, 30) reaches the device with its coordinates unchanged.
    EXPECT_FLOAT_EQ(20.0f, first[0]);
    EXPECT_FLOAT_EQ(30.0f, first[1]);
    // The colour starts at byte 12, right after three position floats, as one byte per channel:
    // red 1 becomes 255 and green 0 stays 0.
    const uint8_t* color = reinterpret_cast<const uint8_t*>(draw.Vertex(0, 12));
    EXPECT_EQ(255, color[0]);
    EXPECT_EQ(0, color[1]);
    EXPECT_EQ(8.0f, GUIZTestMode());
}

TEST_F(CanvasManagerTest, ACanvasFadedToNothingKeepsItsRenderersButBuildsNoBatches)
{
    Canvas& canvas = MakeCanvas("Overlay", UI::kRenderModeScreenSpaceOverlay);
    UI::CanvasRenderer& renderer = QuadOn(canvas, 0, 0);
    canvas.UpdateCanvas();
    canvas.CompleteBatchJobs();
    EXPECT_EQ(1u, canvas.GetBatchSet().batches.size());

    // The group is added after a first build that did give a batch, so the empty set below comes
    // from the alpha of 0. The render record and the depth of 0 remain, so the renderer need not
    // register again.
    Add<UI::CanvasGroup>(canvas.GetGameObject()).SetAlpha(0.0f);
    canvas.UpdateCanvas();
    canvas.CompleteBatchJobs();
    EXPECT_TRUE(canvas.GetBatchSet().batches.empty());
    EXPECT_EQ(1u, canvas.GetRenderData().records.size());
    EXPECT_EQ(0, renderer.GetAbsoluteDepth()) << "still registered";
}

TEST_F(CanvasManagerTest, TheDefaultMaterialIsMadeOnce)
{
    Material* material = UI::GetDefaultCanvasMaterial();
    ASSERT_NE(nullptr, material);
    EXPECT_STREQ("Default UI Material", material->GetName());
    EXPECT_EQ(61u, material->GetHideFlags());
    EXPECT_EQ(material, UI::GetDefaultCanvasMaterial());
    // The scripting call must hand out the wrapper of the very same material, not of a second
    // copy.
    auto getDefault = ResolveInternalCallAs<ScriptingObjectPtr (*)()>("VorelEngine.Canvas::GetDefaultCanvasMaterial");
    EXPECT_EQ(GetOrCreateScriptingWrapper(material), getDefault());
    Material* etc1 = UI::GetETC1SupportedCanvasMaterial();
    ASSERT_NE(nullptr, etc1);
    EXPECT_STREQ("ETC1 Supported UI Material", etc1->GetName());
}
}
