/*
 * Tests CanvasRenderer and its script bindings without a real canvas manager. The fixture installs
 * FakeCanvasHost, so record blocks, queued syncs, parent lookups and group alpha come from plain
 * maps and fields that a test can set or read. A typical test changes the renderer, lets
 * InsertAndSync give it a record in the canvas' block, then compares dirty flags, the record and
 * the block's totals. The host must be in place before the canvas is built and stay until the
 * objects are destroyed. The last two tests go through registered internal calls instead.
 */
#include "Runtime/UI/CanvasRenderer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/InternalCallTestSupport.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/ManagedModuleFixture.h"
#include "Runtime/Testing/ManagedTestClasses.h"
#include "Runtime/Testing/MeshFixtures.h"
#include "Runtime/Testing/RecordingComponent.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRendererBindings.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/engine-api/text/UIVertex.h"

namespace
{
using UI::Canvas;
using UI::CanvasRenderer;

// Stands in for the canvas and its manager: one record block per canvas, and a count of the
// queued syncs per renderer.
struct FakeCanvasHost
{
    std::map<Canvas*, std::unique_ptr<CanvasRenderDataBlock>> blocks;
    // Counts syncs asked for, not performed: the fake never runs them, so tests call SyncToCanvas
    // themselves.
    std::map<CanvasRenderer*, int> queued;
    std::map<CanvasRenderer*, int> dropped;
    std::map<Canvas*, Canvas*> parents;
    float groupAlpha = 1.0f;

    // The host's functions get no context argument, so they find the running test's data here.
    // SetUp sets it and TearDown clears it.
    static FakeCanvasHost* current;

    CanvasRenderDataBlock& Block(Canvas& canvas)
    {
        std::unique_ptr<CanvasRenderDataBlock>& block = blocks[&canvas];
        if (!block)
            block = std::make_unique<CanvasRenderDataBlock>();
        return *block;
    }

    // The entries are matched to CanvasRendererHost by position alone, so their order has to
    // follow that struct. The table is shared by all tests; only current changes between them.
    static const UI::CanvasRendererHost* Host()
    {
        static const UI::CanvasRendererHost host = {
            [](Canvas& canvas) { return &current->Block(canvas); },
            [](Canvas& canvas) { return current->parents.count(&canvas) ? current->parents[&canvas] : nullptr; },
            [](Canvas&) {},
            [](Canvas&) { return false; },
            [](Canvas&, CanvasRenderer& renderer) { ++current->queued[&renderer]; },
            [](Canvas&, CanvasRenderer& renderer) { ++current->dropped[&renderer]; },
            [](Transform&, Transform*) { return current->groupAlpha; },
        };
        return &host;
    }
};
FakeCanvasHost* FakeCanvasHost::current = nullptr;

// Each test starts with a canvas object and a child element that carries the renderer. The fixture
// has not inserted or synced it, so a test picks its own starting point.
class CanvasRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before any component exists, since adding or waking one may already call the
        // host.
        FakeCanvasHost::current = &host;
        UI::SetCanvasRendererHost(FakeCanvasHost::Host());
        canvasObject = MakeGameObject("Canvas");
        canvas = static_cast<Canvas*>(AddComponentUnchecked(*canvasObject, &Canvas::s_TypeRecord));
        canvas->AwakeFromLoad(0);
        elementObject = MakeGameObject("Element", canvasObject);
        renderer = static_cast<CanvasRenderer*>(AddComponentByType(*elementObject, &CanvasRenderer::s_TypeRecord, nullptr, nullptr));
    }
    void TearDown() override
    {
        // Takes the child element and its renderer along. The host is removed last because a
        // renderer updates its canvas' block while it is destroyed.
        DestroyObjectImmediate(canvasObject);
        for (Mesh* mesh : meshes)
            Object::DestroySingleObject(mesh);
        UI::SetCanvasRendererHost(nullptr);
        FakeCanvasHost::current = nullptr;
    }

    // A mesh of submeshCount submeshes of 4 vertices and 6 indices each.
    Mesh* MakeMesh(int32_t submeshCount)
    {
        std::vector<uint16_t> indices;
        std::vector<SubMesh> subMeshes;
        for (int32_t s = 0; s < submeshCount; ++s)
        {
            SubMesh subMesh;
            // Byte offset into 16-bit indices: submesh 1 starts after 6 indices, at byte 12.
            subMesh.firstByte = static_cast<uint32_t>(indices.size() * 2);
            subMesh.indexCount = 6;
            subMesh.firstVertex = static_cast<uint32_t>(s * 4);
            subMesh.vertexCount = 4;
            // Two triangles over four vertices, shifted to the submesh's own range: submesh 1 gets
            // 4, 5, 6, 4, 6, 7.
            for (uint16_t index : { 0, 1, 2, 0, 2, 3 })
                indices.push_back(static_cast<uint16_t>(index + s * 4));
            subMeshes.push_back(subMesh);
        }
        Mesh* mesh = CreateTestMesh(MakeTestVertices(submeshCount * 4), indices, subMeshes);
        mesh->SetName("Quads");
        mesh->SetBounds(TestVertexBounds(MakeTestVertices(submeshCount * 4), 0, static_cast<uint32_t>(submeshCount * 4)));
        meshes.push_back(mesh);
        return mesh;
    }

    // Inserts the renderer's main entry as the canvas' order rebuild would, and syncs it.
    CanvasRenderData& InsertAndSync()
    {
        // Insertion must come first, as the sync writes to the record it makes. The returned
        // reference points into the block's record list, so it holds only while that list is not
        // rebuilt.
        CanvasRenderer::InsertIntoCanvas(*renderer, *canvas, false);
        renderer->SyncToCanvas();
        return host.Block(*canvas).records[0];
    }

    FakeCanvasHost host;
    GameObject* canvasObject = nullptr;
    GameObject* elementObject = nullptr;
    Canvas* canvas = nullptr;
    CanvasRenderer* renderer = nullptr;
    std::vector<Mesh*> meshes;
};

// Each colour set asks for a sync, even with the value already held, whereas a cull is acted on
// only if it differs.
TEST_F(CanvasRendererTest, ColourQueuesOnEverySetWhileAnUnchangedCullQueuesNothing)
{
    // One sync and an emptied count remove what setup left behind, so the flags and counts below
    // can be compared exactly.
    CanvasRenderer::InsertIntoCanvas(*renderer, *canvas, false);
    renderer->SyncToCanvas();
    host.queued.clear();

    renderer->SetColor(ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(renderer->GetDirtyFlags(), UI::kColorChangeMask);
    renderer->SetColor(ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(host.queued[renderer], 2);

    renderer->SyncToCanvas();
    host.queued.clear();
    renderer->SetCull(false);
    EXPECT_EQ(renderer->GetDirtyFlags(), 0);
    // The map's operator[] adds a zero for a renderer that queued nothing, so this compares
    // against 0.
    EXPECT_EQ(host.queued[renderer], 0);
    renderer->SetCull(true);
    EXPECT_EQ(renderer->GetDirtyFlags(), UI::kCullChangeMask);
}

// Valid indices run from 0 to count - 1. With a count of 2, material 41 goes into slot 1 while
// slot 2 is refused.
TEST_F(CanvasRendererTest, MaterialIndexAtTheCountIsRefusedWithAnError)
{
    renderer->SetMaterialCount(2);
    renderer->SetMaterial(41, 1);
    LogRecorder log;
    renderer->SetMaterial(42, 2);
    // Refused even at index 0, because the pop material count was never raised.
    renderer->SetPopMaterial(42, 0);
    const std::vector<RecordedLogEntry> errors = log.WithPrefix("Failed setting material. Index is out of bounds.");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].type, kLogTypeError);
    EXPECT_EQ(renderer->GetMaterialCount(), 2);
    EXPECT_EQ(renderer->GetMaterial(1), 41);
    EXPECT_EQ(renderer->GetMaterial(2), 0);
}

// At most eight submeshes count, so nine give 8 * 4 = 32 vertices and 8 * 6 = 48 indices. The
// surplus is reported when the mesh is set, before any sync.
TEST_F(CanvasRendererTest, MeshOfNineSubmeshesWarnsOnceAndCountsEight)
{
    Mesh* mesh = MakeMesh(9);
    // One material per submesh, so that the material count is not what limits the record to 8.
    renderer->SetMaterialCount(9);
    LogRecorder log;
    renderer->SetMesh(mesh);
    const std::vector<RecordedLogEntry> warnings = log.WithPrefix("Mesh 'Quads' has more than the 8 submeshes. Extra submeshes will be ignored.");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].type, kLogTypeWarning);

    const CanvasRenderData& record = InsertAndSync();
    EXPECT_EQ(record.subMeshCount, 8);
    EXPECT_EQ(renderer->GetCountedVertices(), 32);
    EXPECT_EQ(renderer->GetCountedIndices(), 48);
    EXPECT_EQ(host.Block(*canvas).vertexTotal, 32u);
    EXPECT_EQ(record.meshData, &mesh->GetSharedData());
}

// Two submeshes hold 8 vertices and 12 indices; with the pop instruction they count twice, as 16
// and 24.
TEST_F(CanvasRendererTest, PopInstructionDoublesTheCountedGeometryAndTotalsFollowChanges)
{
    renderer->SetMesh(MakeMesh(2));
    renderer->SetHasPopInstruction(true);
    InsertAndSync();
    EXPECT_EQ(renderer->GetCountedVertices(), 16);
    EXPECT_EQ(renderer->GetCountedIndices(), 24);
    EXPECT_EQ(host.Block(*canvas).indexTotal, 24u);

    // A cull takes the whole share out of the totals; the cleared mesh keeps it out.
    renderer->SetCull(true);
    renderer->SyncToCanvas();
    EXPECT_EQ(host.Block(*canvas).vertexTotal, 0u);
    renderer->SetCull(false);
    renderer->SyncToCanvas();
    EXPECT_EQ(host.Block(*canvas).vertexTotal, 16u);
    renderer->Clear();
    renderer->SyncToCanvas();
    EXPECT_EQ(host.Block(*canvas).vertexTotal, 0u);
}

// The record gets two submeshes: the smaller of the mesh's three and the material count of two.
// Slots past the material count hold 0.
TEST_F(CanvasRendererTest, SyncCopiesTheRendererIntoItsRecord)
{
    EXPECT_EQ(renderer->GetAbsoluteDepth(), -1);
    Mesh* mesh = MakeMesh(3);
    renderer->SetMesh(mesh);
    renderer->SetMaterialCount(2);
    renderer->SetMaterial(7, 0);
    renderer->SetColor(ColorRGBAf(0.5f, 0.25f, 1, 0.75f));
    const float clip[4] = { 1, 2, 30, 40 };
    renderer->EnableRectClipping(clip);
    host.groupAlpha = 0.5f;
    elementObject->QueryTransform()->SetLocalPosition(Vector3f(10, 20, 0));

    const CanvasRenderData& record = InsertAndSync();
    EXPECT_EQ(renderer->GetDirtyFlags(), 0);
    EXPECT_EQ(record.subMeshCount, 2);
    EXPECT_EQ(record.materials[0], 7);
    EXPECT_EQ(record.materials[2], 0);
    EXPECT_EQ(record.subMeshes[1].firstVertex, 4u);
    EXPECT_EQ(record.color.g, 0.25f);
    EXPECT_EQ(record.inheritedAlpha, 0.5f);
    EXPECT_EQ(record.clipping, 1);
    EXPECT_EQ(record.clipRect[3], 40.0f);
    // The test mesh lies along x from 0 to 11; the element sits at (10, 20).
    EXPECT_FLOAT_EQ(record.canvasBounds.m_Min.x, 10.0f);
    EXPECT_FLOAT_EQ(record.canvasBounds.m_Max.x, 21.0f);
    // The upper bound is stored negated: a maximum x of 21 appears as -21 in lanes[2], while
    // lanes[1] holds the plain minimum y of 20.
    EXPECT_FLOAT_EQ(record.lanes[1], 20.0f);
    EXPECT_FLOAT_EQ(record.lanes[2], -21.0f);
    EXPECT_EQ(record.flat, 1);
    EXPECT_NE(host.Block(*canvas).flags & kCanvasBatchesDirty, 0);

    // No materials: no submesh is drawn, yet the vertices count.
    renderer->SetMaterialCount(0);
    renderer->SyncToCanvas();
    EXPECT_EQ(record.subMeshCount, 0);
    EXPECT_EQ(host.Block(*canvas).vertexTotal, 12u);
}

// Destruction has to undo insertion and sync: the record lets go of the mesh, the vertex total
// returns to 0 and the canvas is marked for a new order. The emptied record itself is still in the
// list.
TEST_F(CanvasRendererTest, DestroyingARendererReleasesItsRecordAndShare)
{
    Mesh* mesh = MakeMesh(1);
    renderer->SetMesh(mesh);
    InsertAndSync();
    const int32_t referencesWhileInserted = mesh->GetSharedData().GetRefCount();

    DestroyObjectImmediate(elementObject);
    const CanvasRenderDataBlock& block = host.Block(*canvas);
    EXPECT_EQ(block.records[0].meshData, nullptr);
    EXPECT_EQ(block.vertexTotal, 0u);
    EXPECT_NE(block.flags & kCanvasOrderDirty, 0);
    EXPECT_EQ(mesh->GetSharedData().GetRefCount(), referencesWhileInserted - 2);
    EXPECT_FALSE(block.handles[0]->IsAttached());
}

// A group change only marks the renderer. A hierarchy change makes it leave its canvas and drop
// its queued sync at once; searching up the hierarchy still finds the canvas.
TEST_F(CanvasRendererTest, CanvasGroupAndHierarchyMessagesMarkAndLeave)
{
    CanvasRenderer::InsertIntoCanvas(*renderer, *canvas, false);
    renderer->SyncToCanvas();
    renderer->OnCanvasGroupChanged();
    EXPECT_EQ(renderer->GetDirtyFlags(), UI::kGroupChangeMask);
    renderer->OnCanvasHierarchyChanged();
    EXPECT_EQ(renderer->GetCanvas(), nullptr);
    EXPECT_EQ(host.dropped[renderer], 1);
    EXPECT_EQ(renderer->FindNearestCanvas(), canvas);
}

// Moves are gathered and reach the renderer at FlushTransformChanges, which marks it and queues
// one sync. A change of parent is noticed there too, and both the old and the new canvas are told
// to reorder.
TEST_F(CanvasRendererTest, TransformChangesReachTheRendererAtTheFlush)
{
    renderer->AwakeFromLoad(0);
    EXPECT_EQ(renderer->GetCanvas(), canvas);
    CanvasRenderer::InsertIntoCanvas(*renderer, *canvas, false);
    renderer->SyncToCanvas();
    // Flushes what setup left pending and syncs it away, so the flags checked below come from the
    // one move.
    CanvasRenderer::FlushTransformChanges();
    renderer->SyncToCanvas();
    host.queued.clear();

    elementObject->QueryTransform()->SetLocalPosition(Vector3f(1, 2, 0));
    CanvasRenderer::FlushTransformChanges();
    EXPECT_EQ(renderer->GetDirtyFlags(), UI::kTransformChangeMask);
    EXPECT_EQ(host.queued[renderer], 1);

    // Moved under another canvas: found at the flush, and the canvas holding its entry reorders.
    GameObject* otherObject = MakeGameObject("Other");
    Canvas* other = static_cast<Canvas*>(AddComponentUnchecked(*otherObject, &Canvas::s_TypeRecord));
    other->AwakeFromLoad(0);
    // Cleared so that the order flag seen later can only come from the reparenting.
    host.Block(*canvas).flags = 0;
    elementObject->QueryTransform()->SetParent(otherObject->QueryTransform(), true);
    CanvasRenderer::FlushTransformChanges();
    EXPECT_EQ(renderer->GetCanvas(), other);
    EXPECT_NE(host.Block(*canvas).flags & kCanvasOrderDirty, 0);
    EXPECT_NE(host.Block(*other).flags & kCanvasOrderDirty, 0);
    // The element now hangs under this object, which TearDown does not reach, so both are
    // destroyed here.
    DestroyObjectImmediate(otherObject);
}

// Deactivation picks up the pending move itself: the flags are set without a flush, and the flush
// that follows finds nothing left to queue.
TEST_F(CanvasRendererTest, DeactivationTakesItsOwnPendingMoveAtOnce)
{
    CanvasRenderer::InsertIntoCanvas(*renderer, *canvas, false);
    CanvasRenderer::FlushTransformChanges();
    renderer->SyncToCanvas();
    elementObject->QueryTransform()->SetLocalPosition(Vector3f(3, 4, 0));
    renderer->Deactivate(0);
    EXPECT_EQ(renderer->GetDirtyFlags(), UI::kTransformChangeMask);
    host.queued.clear();
    CanvasRenderer::FlushTransformChanges();
    EXPECT_EQ(host.queued[renderer], 0);
}

// Calls the registered functions with wrappers, as managed code would. The signatures given to
// ResolveInternalCallAs must match the bindings, since the lookup goes by name.
TEST_F(CanvasRendererTest, InternalCallsReachTheRendererAndRaiseOnAMissingOne)
{
    ScopedFixtureMonoManager scripting;
    RegisterCanvasRendererBindings();
    using Wrapper = ScriptingTests::CachedPtrWrapper;
    const auto setColor = ResolveInternalCallAs<void (*)(Wrapper*, const ColorRGBAf*)>("VorelEngine.CanvasRenderer::SetColor_Injected");
    const auto setMaterialCount = ResolveInternalCallAs<void (*)(Wrapper*, int32_t)>("VorelEngine.CanvasRenderer::set_materialCount");
    const auto absoluteDepth = ResolveInternalCallAs<int32_t (*)(Wrapper*)>("VorelEngine.CanvasRenderer::get_absoluteDepth");
    const auto hasMoved = ResolveInternalCallAs<int32_t (*)(Wrapper*)>("VorelEngine.CanvasRenderer::get_hasMoved");
    ASSERT_TRUE(setColor && setMaterialCount && absoluteDepth && hasMoved);

    Wrapper* self = ScriptingTests::WrapNativeObject(renderer);
    const ColorRGBAf red(1, 0, 0, 1);
    setColor(self, &red);
    EXPECT_EQ(renderer->GetColor().g, 0.0f);
    setMaterialCount(self, 3);
    EXPECT_EQ(renderer->GetMaterialCount(), 3);
    EXPECT_EQ(absoluteDepth(self), -1);
    // No sync has run in this test, so a movement bit is still set.
    EXPECT_EQ(hasMoved(self), 1);

    // A wrapper without a native object, as after its destruction. Setter and getter both have to
    // raise instead of touching a renderer.
    Wrapper* destroyed = ScriptingTests::WrapNativeObject(nullptr);
    EXPECT_EQ("NullReferenceException", RaisedException([&] { setColor(destroyed, &red); }));
    EXPECT_EQ("NullReferenceException", RaisedException([&] { absoluteDepth(destroyed); }));
}

// Joins streams by index, then splits the result. Element i holds position (i, 2i, 0), red 10i and
// uv0 (i / 2, 1), so each expected number tells which element was read.
TEST_F(CanvasRendererTest, VertexStreamsSplitAndJoinThroughManagedLists)
{
    using System::Collections::Generic::List;
    using VorelEngine::Vector2;
    using VorelEngine::Vector3;
    using VorelEngine::Vector4;
    using VorelEngine::Color32;
    ScopedFixtureMonoManager scripting;
    RegisterCanvasRendererBindings();
    using Object = ScriptingObjectPtr;
    const auto create = ResolveInternalCallAs<void (*)(Object, Object, Object, Object, Object, Object, Object, Object, Object, Object)>(
        "VorelEngine.CanvasRenderer::CreateUIVertexStreamInternal");
    const auto split = ResolveInternalCallAs<void (*)(Object, Object, Object, Object, Object, Object, Object, Object, Object)>(
        "VorelEngine.CanvasRenderer::SplitUIVertexStreamsInternal");
    const auto splitIndices = ResolveInternalCallAs<void (*)(Object, Object)>("VorelEngine.CanvasRenderer::SplitIndicesStreamsInternal");
    ASSERT_TRUE(create && split && splitIndices);
    auto managed = [](auto* list) { return reinterpret_cast<Object>(list); };

    List<Vector3>* positions = List<Vector3>::New();
    List<Color32>* colors = List<Color32>::New();
    List<Vector2>* uv0 = List<Vector2>::New();
    for (int32_t i = 0; i < 3; ++i)
    {
        positions->Add(Vector3{ float(i), float(i * 2), 0 });
        colors->Add(Color32{ uint8_t(i * 10), 0, 0, 255 });
        uv0->Add(Vector2{ float(i) / 2, 1 });
    }
    List<int32_t>* indices = List<int32_t>::New();
    for (int32_t index : { 2, 0, 1, 2 })
        indices->Add(index);
    List<VorelEngine::UIVertex>* vertices = List<VorelEngine::UIVertex>::New();
    List<Vector2>* uv1 = List<Vector2>::New();
    List<Vector3>* normals = List<Vector3>::New();
    List<Vector4>* tangents = List<Vector4>::New();
    // uv1, normals and tangents are empty lists while uv2 and uv3 are null; both kinds count as
    // missing streams.
    create(managed(vertices), managed(positions), managed(colors), managed(uv0), managed(uv1), nullptr, nullptr, managed(normals), managed(tangents),
        managed(indices));
    ASSERT_EQ(vertices->get_Count(), 4);
    // The first index is 2, so y is 2 * 2 = 4. The last index is 2 again, which gives red 2 * 10 =
    // 20.
    EXPECT_EQ(vertices->get_Item(0).position.y, 4.0f);
    EXPECT_EQ(vertices->get_Item(3).color.r, 20);
    EXPECT_EQ(vertices->get_Item(1).uv0.x, 0.0f);
    // Fields without a stream keep the vertex defaults.
    EXPECT_EQ(vertices->get_Item(1).normal.z, -1.0f);
    EXPECT_EQ(vertices->get_Item(1).tangent.w, -1.0f);

    // Created with room for one element, so the split has to enlarge the storage to hold four.
    List<Vector3>* splitPositions = List<Vector3>::New(1);
    List<Vector4>* splitTangents = List<Vector4>::New();
    const int32_t version = splitPositions->_version;
    split(managed(vertices), managed(splitPositions), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, managed(splitTangents));
    ASSERT_EQ(splitPositions->get_Count(), 4);
    // The whole resize counts as one change to the list, however many elements it adds.
    EXPECT_EQ(splitPositions->_version, version + 1);
    EXPECT_EQ(splitPositions->get_Item(2).x, 1.0f);
    EXPECT_EQ(splitTangents->get_Item(3).x, 1.0f);

    List<int32_t>* fresh = List<int32_t>::New();
    splitIndices(managed(vertices), managed(fresh));
    ASSERT_EQ(fresh->get_Count(), 4);
    EXPECT_EQ(fresh->get_Item(3), 3);
}
}
