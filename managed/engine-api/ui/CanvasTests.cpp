/*
 * Exercises the managed canvas API against live native UI objects. Most tests build a small tree
 * of game objects, wrap the native components, change state through one side and read it back
 * through the other. The fixture registers the canvas and renderer bindings before a test body
 * runs and keeps the canvas subscriber field empty for the length of the test. Listeners are plain
 * functions turned into delegates, so whatever they record travels through file-level variables
 * that have to be reset for each use. The remaining tests check ray and layout arithmetic, the
 * splitting of vertices into streams, and subscribing from two threads at once.
 */
#include "managed/engine-api/ui/Canvas.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/PlayerLoop/FramePresentation.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/Scripting/ClassHandles/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Managed/ScopedEmptiedField.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/CanvasRendererBindings.h"
#include "Runtime/UI/UITestScene.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/graphics/Camera.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/graphics/Mesh.h"
#include "managed/engine-api/math/Plane.h"
#include "managed/engine-api/text/Font.h"
#include "managed/engine-api/ui/CanvasGroup.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/engine-api/ui/ICanvasHitFilter.h"
#include "managed/engine-api/ui/RectTransformUtility.h"
#include "managed/engine-api/ui/UISystemProfilerApi.h"

namespace
{
using VorelEngine::Vector2;
using VorelEngine::Vector3;

// The listeners are free functions without a target object, so a global is their only way to
// report. The order of the entries is the order in which they were called.
std::vector<std::string> s_Heard;
void HearFirst() { s_Heard.push_back("first"); }
void HearSecond() { s_Heard.push_back("second"); }

class ManagedCanvasTest : public UITestScene
{
protected:
    // The bindings have to be registered before a wrapper is used, because the wrappers find their
    // native functions by name. The listener field is already emptied when this body runs, since
    // members are initialised first. Clearing the record here keeps names heard by one test out of
    // the next.
    ManagedCanvasTest()
    {
        RegisterCanvasBindings();
        RegisterCanvasRendererBindings();
        s_Heard.clear();
    }

    template<class Managed>
    static Managed* Wrap(Object& native)
    {
        // The cast is unchecked: the caller has to name a managed type that fits the native
        // object. An interface such as ICanvasHitFilter works too, because its calls are
        // dispatched through the class of the object itself.
        return reinterpret_cast<Managed*>(GetOrCreateScriptingWrapper(&native));
    }

    using Listener = VorelEngine::Canvas::WillRenderCanvases;
    static Listener* Make(void (*function)()) { return OrvaneNewDelegate<Listener>(nullptr, function); }

    // As the canvas manager does once per frame: the method found by name, invoked without arguments.
    static void EngineSendsWillRender()
    {
        // Index 0 of the UI method table has to stay the will-render notification; if the table
        // were reordered, the tests that send it this way would hear nothing.
        ScriptingInvocation invocation(GetOrBuildUIScriptingClasses().Method(0));
        InvokeScriptingTableMethod(invocation, nullptr);
    }

    // Empty while the test runs; the subscribers of earlier code come back afterwards.
    ScopedEmptiedField<Listener> m_Listeners { VorelEngine::Canvas::willRenderCanvases };
};
}

TEST_F(ManagedCanvasTest, EngineNotificationReachesSubscribersInOrderUntilRemoved)
{
    // Kept in a variable because the removal below has to name this subscription again.
    Listener* first = Make(&HearFirst);
    VorelEngine::Canvas::add_willRenderCanvases(first);
    VorelEngine::Canvas::add_willRenderCanvases(Make(&HearSecond));
    EngineSendsWillRender();
    VorelEngine::Canvas::remove_willRenderCanvases(first);
    VorelEngine::Canvas::ForceUpdateCanvases();
    // The engine's send reaches both listeners in the order they were added. After the removal,
    // ForceUpdateCanvases reaches only the second one, which accounts for the third entry.
    const std::vector<std::string> expected = { "first", "second", "second" };
    EXPECT_EQ(expected, s_Heard);
}

TEST_F(ManagedCanvasTest, WrappersReadAndWriteTheNativeCanvasGroupAndRenderer)
{
    GameObject& rootObject = Element("Root");
    UI::Canvas& root = Add<UI::Canvas>(rootObject);
    root.SetRenderMode(UI::kRenderModeScreenSpaceOverlay);
    GameObject& childObject = Element("Child", &rootObject);
    UI::Canvas& child = Add<UI::Canvas>(childObject);
    UI::CanvasGroup& group = Add<UI::CanvasGroup>(childObject);
    UI::CanvasRenderer& renderer = Add<UI::CanvasRenderer>(childObject);

    auto* managedChild = Wrap<VorelEngine::Canvas>(child);
    // Checked with ASSERT because the calls that follow treat the wrapper as a managed canvas;
    // with another class behind the pointer their results would mean nothing.
    ASSERT_EQ(managedChild->klass, OrvaneClassOf<VorelEngine::Canvas>());
    // Comparing pointers works only while one native canvas yields the same wrapper each time it
    // is asked for.
    EXPECT_EQ(Wrap<VorelEngine::Canvas>(root), managedChild->get_rootCanvas());
    EXPECT_FALSE(managedChild->get_isRootCanvas());
    managedChild->set_overrideSorting(true);
    // Written through the wrapper and read from the native component, which shows that the value
    // went across and was not just kept on the managed side.
    EXPECT_TRUE(child.GetOverrideSorting());
    EXPECT_EQ(VorelEngine::RenderMode_ScreenSpaceOverlay, Wrap<VorelEngine::Canvas>(root)->get_renderMode());

    // The group answers the hit filter with its blocks-raycasts flag, whatever the point.
    auto* filter = Wrap<VorelEngine::ICanvasHitFilter>(group);
    group.SetBlocksRaycasts(false);
    // This goes through the interface slot and not a direct method, so it also shows that the
    // class of the group implements the hit filter.
    EXPECT_FALSE(filter->AcceptsHit(Vector2 { 1.0f, 2.0f }, nullptr));
    group.SetBlocksRaycasts(true);
    EXPECT_TRUE(filter->AcceptsHit(Vector2 { -5.0f, 9.0f }, nullptr));

    auto* managedRenderer = Wrap<VorelEngine::CanvasRenderer>(renderer);
    const VorelEngine::Color red { 1.0f, 0.0f, 0.0f, 0.5f };
    managedRenderer->SetColor(red);
    // 0.5 has an exact binary form, so plain equality is enough while the color stays in floats. A
    // trip through 8-bit channels would come back as 127/255 or 128/255 and fail.
    EXPECT_EQ(0.5f, managedRenderer->GetColor().a);
    managedRenderer->set_cull(true);
    EXPECT_TRUE(renderer.GetCull());
    // The texture form makes room for one material and fills slot 0.
    managedRenderer->SetMaterial(static_cast<VorelEngine::Material*>(nullptr), static_cast<VorelEngine::Texture*>(nullptr));
    EXPECT_EQ(1, managedRenderer->get_materialCount());
}

// Each member reaches a registered binding by its name: none raises on live objects.
TEST_F(ManagedCanvasTest, EveryMemberReachesItsBinding)
{
    GameObject& canvasObject = Element("Canvas");
    auto* canvas = Wrap<VorelEngine::Canvas>(Add<UI::Canvas>(canvasObject));
    GameObject& elementObject = Element("Element", &canvasObject);
    auto* group = Wrap<VorelEngine::CanvasGroup>(Add<UI::CanvasGroup>(elementObject));
    auto* renderer = Wrap<VorelEngine::CanvasRenderer>(Add<UI::CanvasRenderer>(elementObject));
    // Each row pairs a label with a call. Setters mostly receive the value their getter has just
    // returned, so one row goes through two bindings without having to pick a valid value. In the
    // pop row the count is set to one before slot 0 is written.
    const struct
    {
        const char* member;
        std::function<void()> call;
    } members[] = {
        { "Canvas.scaleFactor", [&] { canvas->set_scaleFactor(canvas->get_scaleFactor()); } },
        { "Canvas.referencePixelsPerUnit", [&] { canvas->set_referencePixelsPerUnit(canvas->get_referencePixelsPerUnit()); } },
        { "Canvas.pixelPerfect", [&] { canvas->get_pixelPerfect(); } },
        { "Canvas.renderOrder", [&] { canvas->get_renderOrder(); } },
        { "Canvas.targetDisplay", [&] { canvas->get_targetDisplay(); } },
        { "Canvas.sortingLayerID", [&] { canvas->set_sortingLayerID(canvas->get_sortingLayerID()); } },
        { "Canvas materials", [&] { VorelEngine::Canvas::GetDefaultCanvasMaterial(); VorelEngine::Canvas::GetETC1SupportedCanvasMaterial(); } },
        { "CanvasGroup.alpha", [&] { group->set_alpha(group->get_alpha()); } },
        { "CanvasGroup flags", [&] { group->get_interactable(); group->get_ignoreParentGroups(); group->IsRaycastLocationValid(Vector2 {}, nullptr); } },
        { "CanvasRenderer pop", [&] { renderer->set_popMaterialCount(1); renderer->SetPopMaterial(nullptr, 0); renderer->set_hasPopInstruction(true); } },
        { "CanvasRenderer textures", [&] { renderer->SetTexture(nullptr); renderer->SetAlphaTexture(nullptr); } },
        { "CanvasRenderer clipping", [&] { renderer->EnableRectClipping(VorelEngine::Rect { 0, 0, 10, 10 }); renderer->DisableRectClipping(); } },
        { "CanvasRenderer state", [&] { renderer->get_hasMoved(); renderer->get_cull(); renderer->Clear(); } },
    };
    // DescribeRaised gives an empty string when nothing was raised. EXPECT lets the loop carry on
    // after a failing row, and the label says which row it was.
    for (const auto& member : members)
        EXPECT_EQ("", DescribeRaised(member.call)) << member.member;
}

TEST_F(ManagedCanvasTest, OverlayScreenPointMeetsARectangleFacingTheScreen)
{
    GameObject& element = Element("Element");
    auto* rect = Wrap<VorelEngine::RectTransform>(*element.QueryTransform());
    // With no camera the screen point itself becomes the origin, 100 units in front of the plane z
    // = 0, and the ray runs along +z.
    const VorelEngine::Ray ray = VorelEngine::RectTransformUtility::ScreenPointToRay(nullptr, Vector2 { 10.0f, 20.0f });
    EXPECT_TRUE(ray.m_Origin.x == 10.0f && ray.m_Origin.y == 20.0f && ray.m_Origin.z == -100.0f);
    EXPECT_TRUE(ray.m_Direction.x == 0.0f && ray.m_Direction.y == 0.0f && ray.m_Direction.z == 1.0f);
    // This is the plane the utility builds for an unrotated rect at the origin: normal (0, 0, -1)
    // through zero. A ray from z = -100 along +z meets it after 100 units.
    VorelEngine::Plane facing {};
    facing.ctor(Vector3 { 0.0f, 0.0f, -1.0f }, Vector3 { 0.0f, 0.0f, 0.0f });
    float distance = 0.0f;
    ASSERT_TRUE(facing.Raycast(ray, &distance));
    EXPECT_EQ(100.0f, distance);
    Vector3 world {};
    ASSERT_TRUE(VorelEngine::RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, Vector2 { 10.0f, 20.0f }, nullptr, &world));
    EXPECT_EQ(10.0f, world.x);
    EXPECT_EQ(20.0f, world.y);
    // Follows from the ray: -100 + 100 * 1 = 0, while x and y stay as they were on the screen.
    EXPECT_EQ(0.0f, world.z);
    Vector2 local {};
    // The local x equals the world x because the new element has no offset, turn or scale of its
    // own.
    EXPECT_TRUE(VorelEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2 { 10.0f, 20.0f }, nullptr, &local));
    EXPECT_EQ(10.0f, local.x);
    // A null rect raises and does not return false. The text before the first colon is the class
    // name of the exception; if there were no colon, find would give npos and the whole text would
    // be compared.
    const std::string raised = DescribeRaised([&] {
        VorelEngine::RectTransformUtility::ScreenPointToWorldPointInRectangle(nullptr, Vector2 {}, nullptr, &world);
    });
    EXPECT_EQ("System.NullReferenceException", raised.substr(0, raised.find(':')));
}

TEST_F(ManagedCanvasTest, MirroringKeepsTheRootsPositionButMirrorsEveryRectChild)
{
    GameObject& rootObject = Element("Root");
    GameObject& childObject = Element("Child", &rootObject);
    auto* root = Wrap<VorelEngine::RectTransform>(*rootObject.QueryTransform());
    auto* child = Wrap<VorelEngine::RectTransform>(*childObject.QueryTransform());
    // Root and child get identical values, so a difference between them after the call can only
    // come from how the call treats the rect it was given and its children.
    for (VorelEngine::RectTransform* rect : { root, child })
    {
        rect->set_anchorMin(Vector2 { 0.2f, 0.1f });
        rect->set_anchorMax(Vector2 { 0.5f, 0.3f });
        rect->set_anchoredPosition(Vector2 { 4.0f, 6.0f });
        rect->set_pivot(Vector2 { 0.25f, 0.5f });
    }
    // Mirrors x, keeping the position of the root only. Both pivots go from 0.25 to 1 - 0.25 =
    // 0.75. The child also has its position negated, 4 to -4, and its anchors turned from 0.2..0.5
    // into 1 - 0.5 = 0.5 and 1 - 0.2 = 0.8. The last subtraction can round, hence the float
    // comparison.
    VorelEngine::RectTransformUtility::MirrorLayoutAlongAxis(root, 0, true, true);
    EXPECT_EQ(root->get_pivot().x, 0.75f);
    EXPECT_EQ(root->get_anchoredPosition().x, 4.0f);
    EXPECT_EQ(root->get_anchorMin().x, 0.2f);
    EXPECT_EQ(child->get_pivot().x, 0.75f);
    EXPECT_EQ(child->get_anchoredPosition().x, -4.0f);
    EXPECT_FLOAT_EQ(child->get_anchorMin().x, 0.5f);
    EXPECT_FLOAT_EQ(child->get_anchorMax().x, 0.8f);
    // The y axis was not the one mirrored, so its anchor has to be untouched.
    EXPECT_EQ(child->get_anchorMin().y, 0.1f);

    // Starts from the mirrored child and exchanges x with y: pivot (0.75, 0.5) becomes (0.5,
    // 0.75), position (-4, 6) becomes (6, -4), and the lower anchor (0.5, 0.1) becomes (0.1, 0.5).
    VorelEngine::RectTransformUtility::SwapLayoutAxes(child, false, false);
    EXPECT_EQ(child->get_pivot().y, 0.75f);
    EXPECT_EQ(child->get_anchoredPosition().x, 6.0f);
    EXPECT_EQ(child->get_anchorMin().y, 0.5f);

    // An axis other than 0 or 1 raises at the first pivot read, before anything changed.
    const Vector2 rootPivot = root->get_pivot();
    const Vector2 childPivot = child->get_pivot();
    // Without recursion the pivot read of the root raises. With recursion the child is visited
    // first and raises there, before the root is reached. Both paths must leave both rects as they
    // were.
    for (bool recursive : { false, true })
    {
        const std::string raised = DescribeRaised([&] { VorelEngine::RectTransformUtility::MirrorLayoutAlongAxis(root, 2, false, recursive); });
        EXPECT_EQ("System.IndexOutOfRangeException", raised.substr(0, raised.find(':')));
    }
    EXPECT_TRUE(root->get_pivot() == rootPivot && root->get_anchoredPosition().x == 4.0f);
    EXPECT_TRUE(child->get_pivot() == childPivot);
}

TEST_F(ManagedCanvasTest, SortingRenderModeAndDepthAnswerFromTheCanvasTree)
{
    GameObject& rootObject = Element("Root");
    UI::Canvas& root = Add<UI::Canvas>(rootObject);
    root.SetRenderMode(UI::kRenderModeScreenSpaceCamera);
    GameObject& nestedObject = Element("Nested", &rootObject);
    UI::Canvas& nested = Add<UI::Canvas>(nestedObject);
    auto* managedRoot = Wrap<VorelEngine::Canvas>(root);
    auto* managedNested = Wrap<VorelEngine::Canvas>(nested);

    managedRoot->set_sortingOrder(3);
    // The nested canvas does not override sorting yet, so it answers with the 3 set on the root.
    EXPECT_EQ(3, managedNested->get_sortingOrder()) << "without override sorting the parent's order";
    managedNested->set_overrideSorting(true);
    managedNested->set_sortingOrder(9);
    EXPECT_EQ(9, managedNested->get_sortingOrder());
    // Once the nested canvas overrides sorting, its own 9 must not leak up to the root.
    EXPECT_EQ(3, managedRoot->get_sortingOrder());
    // 40000 is above the signed 16-bit maximum of 32767, so it wraps: 40000 - 65536 = -25536.
    managedNested->set_sortingOrder(40000);
    EXPECT_EQ(-25536, managedNested->get_sortingOrder()) << "kept as a signed 16-bit number";

    // Render mode 1 without a camera that resolves reads as an overlay; the nested canvas reads its root.
    EXPECT_EQ(VorelEngine::RenderMode_ScreenSpaceOverlay, managedRoot->get_renderMode());
    EXPECT_EQ(VorelEngine::RenderMode_ScreenSpaceOverlay, managedNested->get_renderMode());
    EXPECT_EQ(nullptr, managedNested->get_worldCamera());

    UI::CanvasRenderer& outside = Add<UI::CanvasRenderer>(Element("Outside"));
    // This element has no canvas above it, so there is no depth to report and the answer is -1.
    EXPECT_EQ(-1, Wrap<VorelEngine::CanvasRenderer>(outside)->get_absoluteDepth());

    GameObject* gone = CreateGameObject("Gone", "RectTransform", nullptr);
    auto* goneCanvas = Wrap<VorelEngine::Canvas>(*static_cast<UI::Canvas*>(AddComponentByType(*gone, &UI::Canvas::s_TypeRecord, nullptr, nullptr)));
    // The wrapper was taken before the destruction and outlives the native canvas. A call through
    // it has to end in a managed null reference exception.
    DestroyObjectImmediate(gone);
    const std::string raised = DescribeRaised([&] { goneCanvas->get_sortingOrder(); });
    EXPECT_EQ("System.NullReferenceException", raised.substr(0, raised.find(':')));
}

TEST_F(ManagedCanvasTest, RendererSettersMarkOnlyWhatChangesAndRefuseWhatTheyCannotHold)
{
    GameObject& canvasObject = Element("Canvas");
    UI::Canvas& canvas = Add<UI::Canvas>(canvasObject);
    UI::CanvasRenderer& renderer = Add<UI::CanvasRenderer>(Element("Element", &canvasObject));
    auto* managed = Wrap<VorelEngine::CanvasRenderer>(renderer);

    // Going from no slots to two marks the renderer, and UpdateCanvas takes those marks away. Only
    // from a clean state can the repeated call show that an equal count marks nothing, which is
    // why the zero is asserted first.
    managed->set_materialCount(2);
    canvas.UpdateCanvas();
    ASSERT_EQ(0, renderer.GetDirtyFlags()) << "the update took every change";
    managed->set_materialCount(2);
    EXPECT_EQ(0, renderer.GetDirtyFlags()) << "the same count changes nothing";

    LogRecorder log;
    // With two slots the valid indices are 0 and 1, so 2 is the first one refused. The refusal is
    // a logged message, not an exception.
    managed->SetMaterial(static_cast<VorelEngine::Material*>(nullptr), 2);
    EXPECT_EQ(1u, log.WithPrefix("Failed setting material. Index is out of bounds.").size());

    // Nine submeshes are more than a renderer draws; a null mesh lets go of the geometry.
    std::vector<uint16_t> indices;
    std::vector<SubMesh> subMeshes;
    // Builds nine triangles over the same three vertices, one more than the limit of eight.
    for (int32_t s = 0; s < 9; ++s)
    {
        SubMesh subMesh;
        // The offset counts bytes and an index takes two of them, so submesh 1 starts at 6 and
        // submesh 8 at 48. It has to be taken before the indices of this submesh are appended.
        subMesh.firstByte = static_cast<uint32_t>(indices.size() * 2);
        subMesh.indexCount = 3;
        subMesh.vertexCount = 3;
        indices.insert(indices.end(), { 0, 1, 2 });
        subMeshes.push_back(subMesh);
    }
    Mesh* mesh = CreateTestMesh(MakeTestVertices(3), indices, subMeshes);
    mesh->SetName("Nine");
    // The bounds are set before the mesh is handed over, because the renderer is expected to
    // report non-empty bounds right after SetMesh.
    mesh->SetBounds(TestVertexBounds(MakeTestVertices(3), 0, 3));
    managed->SetMesh(Wrap<VorelEngine::Mesh>(*mesh));
    // Too many submeshes bring a single message, but the mesh is still accepted: the renderer
    // holds its data and bounds afterwards.
    EXPECT_EQ(1u, log.WithPrefix("Mesh 'Nine' has more than the 8 submeshes. Extra submeshes will be ignored.").size());
    EXPECT_NE(nullptr, renderer.GetMeshData());
    EXPECT_FALSE(IsEmptyMinMaxAABB(renderer.GetMeshBounds()));
    managed->SetMesh(nullptr);
    EXPECT_EQ(nullptr, renderer.GetMeshData());
    EXPECT_TRUE(IsEmptyMinMaxAABB(renderer.GetMeshBounds()));
    // Destroyed only after the renderer has let go of it, so the renderer is not left with the
    // geometry of a dead mesh.
    Object::DestroySingleObject(mesh);

    // The texture form on a renderer without slots makes one.
    managed->set_materialCount(0);
    managed->SetMaterial(static_cast<VorelEngine::Material*>(nullptr), static_cast<VorelEngine::Texture*>(nullptr));
    EXPECT_EQ(1, renderer.GetMaterialCount());
}

TEST_F(ManagedCanvasTest, AQuadSplitIntoStreamsComesBackWhole)
{
    using System::Collections::Generic::List;
    // The loop copies the static simpleVert straight from C++, so the class has to be initialised
    // before that read.
    OrvaneEnsureClassInitialized(OrvaneClassOf<VorelEngine::UIVertex>());
    List<VorelEngine::UIVertex>* quad = List<VorelEngine::UIVertex>::New();
    // Corners run bottom left, top left, top right, bottom right. Dividing them by 10 gives
    // texture coordinates from 0 to 1, and the red channel becomes 0, 60, 120 and 180, so no two
    // vertices are alike and a mix-up in order would show.
    const float corners[4][2] = { { 0, 0 }, { 0, 10 }, { 10, 10 }, { 10, 0 } };
    for (int32_t i = 0; i < 4; ++i)
    {
        // Starting from the default vertex gives the fields that are not set here defined values,
        // which the byte comparison at the end needs.
        VorelEngine::UIVertex vertex = VorelEngine::UIVertex::simpleVert;
        vertex.position = Vector3 { corners[i][0], corners[i][1], 0.0f };
        vertex.uv0 = Vector2 { corners[i][0] / 10.0f, corners[i][1] / 10.0f };
        vertex.color = VorelEngine::Color32 { static_cast<uint8_t>(i * 60), 0, 0, 255 };
        quad->Add(vertex);
    }
    List<Vector3>* positions = List<Vector3>::New();
    List<VorelEngine::Color32>* colors = List<VorelEngine::Color32>::New();
    List<Vector2>* uv0 = List<Vector2>::New();
    List<Vector2>* uv1 = List<Vector2>::New();
    List<Vector2>* uv2 = List<Vector2>::New();
    List<Vector2>* uv3 = List<Vector2>::New();
    List<Vector3>* normals = List<Vector3>::New();
    List<VorelEngine::Vector4>* tangents = List<VorelEngine::Vector4>::New();
    List<int32_t>* indices = List<int32_t>::New();
    VorelEngine::CanvasRenderer::SplitUIVertexStreams(quad, positions, colors, uv0, uv1, uv2, uv3, normals, tangents, indices);
    ASSERT_EQ(4, positions->get_Count());
    // The split gives one index per vertex, 0 to 3, and not the six that two triangles would take.
    ASSERT_EQ(4, indices->get_Count());
    // Item 2 is the top right corner, (10, 10).
    EXPECT_EQ(10.0f, positions->get_Item(2).x);

    List<VorelEngine::UIVertex>* rebuilt = List<VorelEngine::UIVertex>::New();
    // The streams are passed in the same order as for the split. Several lists share a type, so
    // swapping two of them, such as uv0 and uv1, would still compile.
    VorelEngine::CanvasRenderer::CreateUIVertexStream(rebuilt, positions, colors, uv0, uv1, uv2, uv3, normals, tangents, indices);
    ASSERT_EQ(4, rebuilt->get_Count());
    for (int32_t i = 0; i < 4; ++i)
    {
        const VorelEngine::UIVertex& back = rebuilt->get_Item(i);
        const VorelEngine::UIVertex& original = quad->get_Item(i);
        // Comparing the raw bytes also covers the fields the loop above left at their defaults, so
        // a stream lost or swapped on the way back is noticed if its values differ.
        EXPECT_EQ(0, std::memcmp(&back, &original, sizeof(VorelEngine::UIVertex))) << i;
        EXPECT_EQ(i, indices->get_Item(i));
    }
}

TEST_F(ManagedCanvasTest, ACameraLookingAlongTheRectanglesPlaneFindsNoPoint)
{
    // On a screen of 200 by 100 the point (100, 50) used below is the centre.
    ScopedScreenManager screen(200, 100);
    GameObject& element = Element("Element");
    auto* rect = Wrap<VorelEngine::RectTransform>(*element.QueryTransform());
    GameObject* cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    ::Camera* camera = static_cast<::Camera*>(cameraObject->QueryComponentByType(&::Camera::s_TypeRecord));
    camera->SetOrthographic(true);
    auto* managedCamera = Wrap<VorelEngine::Camera>(*camera);
    // Turned to look along +x: every ray of an orthographic camera runs parallel to the plane z = 0.
    managedCamera->get_transform()->set_rotation(VorelEngine::Quaternion { 0.0f, 0.70710678f, 0.0f, 0.70710678f });
    // Seeded with ones so that the zeros checked below can only have been written by the call.
    Vector3 world { 1.0f, 1.0f, 1.0f };
    EXPECT_FALSE(VorelEngine::RectTransformUtility::ScreenPointToWorldPointInRectangle(rect, Vector2 { 100.0f, 50.0f }, managedCamera, &world));
    EXPECT_TRUE(world.x == 0.0f && world.y == 0.0f && world.z == 0.0f);
    Vector2 local { 1.0f, 1.0f };
    EXPECT_FALSE(VorelEngine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, Vector2 { 100.0f, 50.0f }, managedCamera, &local));
    EXPECT_TRUE(local.x == 0.0f && local.y == 0.0f);
    // The camera object was created directly in this test, so the test destroys it as well.
    DestroyGameObjectHierarchy(*cameraObject);
}

TEST_F(ManagedCanvasTest, UtilityCallsTakeNullOrDestroyedObjectsAsNone)
{
    GameObject* gone = CreateGameObject("Gone", "RectTransform", nullptr);
    // The wrapper has to be taken while the object still lives; afterwards it is a non-null
    // pointer with no native transform behind it, the second case of the loop.
    auto* goneRect = Wrap<VorelEngine::RectTransform>(*gone->QueryTransform());
    DestroyObjectImmediate(gone);
    for (VorelEngine::RectTransform* rect : { static_cast<VorelEngine::RectTransform*>(nullptr), goneRect })
    {
        EXPECT_FALSE(VorelEngine::RectTransformUtility::RectangleContainsScreenPoint(rect, Vector2 { 0.0f, 0.0f }, nullptr));
        const VorelEngine::Rect adjusted = VorelEngine::RectTransformUtility::PixelAdjustRect(rect, nullptr);
        EXPECT_TRUE(adjusted.m_Width == 0.0f && adjusted.m_Height == 0.0f);
        // The managed side starts from a zero result, so getting (1.5, 2.5) back means the binding
        // wrote the input out unchanged even with no element to adjust to.
        const Vector2 point = VorelEngine::RectTransformUtility::PixelAdjustPoint(Vector2 { 1.5f, 2.5f }, rect, nullptr);
        EXPECT_TRUE(point.x == 1.5f && point.y == 2.5f);
    }
    // The profiler hooks accept anything and do nothing.
    EXPECT_EQ("", DescribeRaised([] {
        VorelEngine::UISystemProfilerApi::BeginSample(VorelEngine::UISystemProfilerApi::SampleType {});
        VorelEngine::UISystemProfilerApi::AddMarker(OrvaneNewString("marker"), nullptr);
        VorelEngine::UISystemProfilerApi::EndSample(VorelEngine::UISystemProfilerApi::SampleType {});
    }));
    // s_Corners is null until the static constructor has run, and reading the field from C++ does
    // not run it.
    OrvaneEnsureClassInitialized(OrvaneClassOf<VorelEngine::RectTransformUtility>());
    ASSERT_NE(nullptr, VorelEngine::RectTransformUtility::s_Corners);
    EXPECT_EQ(4, VorelEngine::RectTransformUtility::s_Corners->Length());
}

namespace
{
// RecordDirtyFlags follows this pointer without a check, so it has to be set before the canvas
// step runs.
UI::CanvasRenderer* s_Watched = nullptr;
std::vector<uint16_t> s_DirtyWhenTold;
void RecordDirtyFlags() { s_DirtyWhenTold.push_back(s_Watched->GetDirtyFlags()); }
}

// The frame's canvas step tells the subscribers first, so what they change is drawn that frame.
TEST_F(ManagedCanvasTest, TheCanvasStepNotifiesOnceBeforeItUpdatesTheCanvases)
{
    GameObject& canvasObject = Element("Canvas");
    Add<UI::Canvas>(canvasObject).SetRenderMode(UI::kRenderModeScreenSpaceOverlay);
    UI::CanvasRenderer& renderer = Add<UI::CanvasRenderer>(Element("Element", &canvasObject));
    // Leaves the renderer dirty on purpose: flags that are still set when the listener runs show
    // that the canvases have not been updated yet.
    renderer.SetColor(ColorRGBAf(1, 0, 0, 1));
    s_Watched = &renderer;
    s_DirtyWhenTold.clear();
    VorelEngine::Canvas::add_willRenderCanvases(Make(&RecordDirtyFlags));
    // "PostLateUpdate/PlayerUpdateCanvases": the canvas manager's hook in the step's second slot.
    PlayerLoopFrameHook updateCanvases = GetPlayerLoopStepTable().frameHooks[226 - kFrameHookFirstSlot];
    ASSERT_NE(nullptr, updateCanvases);
    updateCanvases();
    // Exactly one entry means one notification in the step. The size is asserted before the entry
    // is read.
    ASSERT_EQ(1u, s_DirtyWhenTold.size());
    EXPECT_NE(0, s_DirtyWhenTold[0]) << "told before the canvases took the change";
    EXPECT_EQ(0, renderer.GetDirtyFlags()) << "and the canvases updated after";
    // The renderer belongs to the scene of this test, so the pointer must not stay behind.
    s_Watched = nullptr;
}

namespace
{
// One listener for each delegate signature. The bodies are empty because the test below counts
// subscriptions and does not fire the notifications.
void Nothing() {}
void NothingWithRect(VorelEngine::RectTransform*) {}
void NothingWithFont(VorelEngine::Font*) {}

// Two threads each add a kept delegate and add and remove a passing one, many times; every kept
// subscription must survive.
template<class Listener, class Add, class Remove>
void SubscribeConcurrently(Listener* (*make)(), Add add, Remove remove)
{
    // Two threads with 200 kept delegates each make the 400 expected at the end.
    constexpr int kPerThread = 200;
    // If adding read the field, combined and wrote it back without guarding against the other
    // thread, both could start from the same list and one addition would vanish. Repeating the
    // steps makes such an overlap likely.
    auto work = [&] {
        // A thread made by std::thread has to be attached to the managed runtime before it creates
        // delegates.
        orvane_thread_attach(orvane_domain_get());
        for (int i = 0; i < kPerThread; ++i)
        {
            // All delegates of one run share a function and have no target. Whichever equal entry
            // a removal takes out, each round still adds exactly one subscription.
            Listener* passing = make();
            add(make());
            add(passing);
            remove(passing);
        }
    };
    std::thread first(work);
    std::thread second(work);
    // Both threads have to finish before the caller may count the subscribers.
    first.join();
    second.join();
}
}

TEST_F(ManagedCanvasTest, ConcurrentSubscriptionsToTheEngineNotificationsAreNeverLost)
{
    using RectListener = VorelEngine::RectTransform::ReapplyDrivenProperties;
    using FontListener = System::Action1<VorelEngine::Font*>;
    // The fixture empties only the canvas field, so the other two are emptied here; a subscriber
    // left from earlier code would push the count past 400.
    const ScopedEmptiedField<RectListener> rectListeners(VorelEngine::RectTransform::reapplyDrivenProperties);
    const ScopedEmptiedField<FontListener> fontListeners(VorelEngine::Font::textureRebuilt);

    SubscribeConcurrently<Listener>([]() { return OrvaneNewDelegate<Listener>(nullptr, &Nothing); },
        [](Listener* l) { VorelEngine::Canvas::add_willRenderCanvases(l); }, [](Listener* l) { VorelEngine::Canvas::remove_willRenderCanvases(l); });
    SubscribeConcurrently<RectListener>([]() { return OrvaneNewDelegate<RectListener>(nullptr, &NothingWithRect); },
        [](RectListener* l) { VorelEngine::RectTransform::add_reapplyDrivenProperties(l); },
        [](RectListener* l) { VorelEngine::RectTransform::remove_reapplyDrivenProperties(l); });
    SubscribeConcurrently<FontListener>([]() { return OrvaneNewDelegate<FontListener>(nullptr, &NothingWithFont); },
        [](FontListener* l) { VorelEngine::Font::add_textureRebuilt(l); }, [](FontListener* l) { VorelEngine::Font::remove_textureRebuilt(l); });

    const OrvaneDelegate* fields[] = { VorelEngine::Canvas::willRenderCanvases, VorelEngine::RectTransform::reapplyDrivenProperties,
        VorelEngine::Font::textureRebuilt };
    for (const OrvaneDelegate* field : fields)
    {
        ASSERT_NE(nullptr, field);
        ASSERT_NE(nullptr, field->invocationList);
        // A lost addition would give fewer than 400, and a lost removal more.
        EXPECT_EQ(400, field->invocationList->Length());
    }
}
