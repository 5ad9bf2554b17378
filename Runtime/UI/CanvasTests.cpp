/*
 * Tests Canvas together with CanvasManager, and how canvases and canvas groups are stored. Scene
 * tests build small hierarchies, call UpdateCanvas on the root and then check the record block,
 * the child list and the dirty flags it leaves. Getters and setters are often reached through
 * registered internal calls, because some of them answer for the root canvas and not for the one
 * asked. The CanvasStoredTests need no scene: they produce bare objects, write them, read them
 * back and compare a canvas as one line of text made by Describe.
 */
#include "Runtime/UI/Canvas.h"

#include <cmath>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Managers/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/NativePluginList.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/SerializedData/PersistentManager.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/UITestScene.h"
#include "Tools/DataBuilder/Files/SerializedFileWriter.h"

namespace
{
using UI::Canvas;
using UI::CanvasManager;
using Wrapper = ScriptingTests::CachedPtrWrapper;

class CanvasTest : public UITestScene
{
protected:
    // Registered before a test body runs, since the tests look the calls up by name.
    CanvasTest() { RegisterCanvasBindings(); }

    Canvas& MakeCanvas(const char* name, GameObject* parent = nullptr, int32_t mode = UI::kRenderModeScreenSpaceOverlay)
    {
        GameObject& gameObject = Element(name, parent);
        Canvas& canvas = Add<Canvas>(gameObject);
        canvas.SetRenderMode(mode);
        return canvas;
    }

    static CanvasManager& Manager() { return *UI::GetCanvasManagerPtr(); }
    static Wrapper* Wrap(Object* object) { return ScriptingTests::WrapNativeObject(object); }
};

// Gives a bare canvas without a game object. The caller owns it and has to destroy it with
// DestroySingleObject.
Canvas* ProduceCanvas()
{
    return static_cast<Canvas*>(Object::Produce(&Canvas::s_TypeRecord, &Canvas::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

// The root records one placeholder for each nested canvas and numbers them from 0 in hierarchy
// order. A canvas that overrides sorting keeps its parent canvas but gets no placeholder, is
// listed by the manager and has the injection order -1.
TEST_F(CanvasTest, NestedCanvasesTakeOnePlaceholderEachInHierarchyOrderUnlessTheyOverrideSorting)
{
    Canvas& root = MakeCanvas("Root");
    GameObject& rootObject = root.GetGameObject();
    Canvas& first = MakeCanvas("First", &rootObject);
    GameObject& between = Element("Between", &rootObject);
    Canvas& deep = MakeCanvas("Deep", &between);
    Canvas& separate = MakeCanvas("Separate", &rootObject);
    separate.SetOverrideSorting(true);

    EXPECT_EQ(&root, first.GetParentCanvas());
    EXPECT_EQ(&root, deep.GetParentCanvas());
    EXPECT_EQ(&root, separate.GetParentCanvas());
    EXPECT_TRUE(Manager().ContainsCanvas(&root));
    EXPECT_TRUE(Manager().ContainsCanvas(&separate)) << "an overriding canvas is drawn as a top-level one";
    EXPECT_FALSE(Manager().ContainsCanvas(&first));
    EXPECT_FALSE(Manager().ContainsCanvas(&deep));

    // The update fills in records, injection orders and the child list, so they are read only
    // after it.
    root.UpdateCanvas();
    const CanvasRenderDataBlock& block = root.GetRenderData();
    ASSERT_EQ(2u, block.records.size()) << "one placeholder per nested canvas, none for the overriding one";
    EXPECT_EQ(1, block.records[0].nestedCanvas);
    EXPECT_EQ(1, block.records[1].nestedCanvas);
    EXPECT_EQ(0.0f, first.GetInjectionOrder());
    EXPECT_EQ(1.0f, deep.GetInjectionOrder());
    EXPECT_EQ(-1.0f, separate.GetInjectionOrder());
    ASSERT_EQ(2u, root.GetChildCanvases().size());
    EXPECT_EQ(&first, root.GetChildCanvases()[0]);
    EXPECT_EQ(&deep, root.GetChildCanvases()[1]);
    EXPECT_EQ(0, root.GetRenderFlags() & kCanvasOrderDirty);

    // The manager drops the canvas at once, while its placeholder is looked for only after the
    // next update.
    separate.SetOverrideSorting(false);
    EXPECT_FALSE(Manager().ContainsCanvas(&separate));
    root.UpdateCanvas();
    EXPECT_EQ(3u, root.GetRenderData().records.size());
}

// Records belong to one canvas each, while absolute depth counts renderers over the whole tree.
// The root holds First, the placeholder and Last; Inner is in the nested block. Last has depth 2
// and not 3, because the placeholder takes no depth of its own.
TEST_F(CanvasTest, RenderersAndNestedCanvasesAreRecordedDepthFirstWithAbsoluteDepthsOverTheTree)
{
    Canvas& root = MakeCanvas("Root");
    GameObject& rootObject = root.GetGameObject();
    UI::CanvasRenderer& first = Add<UI::CanvasRenderer>(Element("First", &rootObject));
    Canvas& nested = MakeCanvas("Nested", &rootObject);
    UI::CanvasRenderer& inner = Add<UI::CanvasRenderer>(Element("Inner", &nested.GetGameObject()));
    UI::CanvasRenderer& last = Add<UI::CanvasRenderer>(Element("Last", &rootObject));
    EXPECT_EQ(-1, last.GetAbsoluteDepth()) << "not inserted yet";

    root.UpdateCanvas();
    const CanvasRenderDataBlock& block = root.GetRenderData();
    ASSERT_EQ(3u, block.records.size());
    EXPECT_EQ(0, block.records[0].nestedCanvas);
    EXPECT_EQ(1, block.records[1].nestedCanvas);
    EXPECT_EQ(0, block.records[2].nestedCanvas);
    ASSERT_EQ(1u, nested.GetRenderData().records.size());
    EXPECT_EQ(&root, first.GetCanvas());
    EXPECT_EQ(&nested, inner.GetCanvas());
    EXPECT_EQ(0, first.GetAbsoluteDepth());
    EXPECT_EQ(1, inner.GetAbsoluteDepth());
    EXPECT_EQ(2, last.GetAbsoluteDepth());

    // The pop instruction gives the same renderer a second record, so 3 records become 4.
    last.SetHasPopInstruction(true);
    root.UpdateCanvas();
    EXPECT_EQ(4u, root.GetRenderData().records.size()) << "a pop entry after the renderer's children";
}

// Scale goes to the root from whichever canvas is asked. A sorting order set on a nested canvas
// does not reach the root, and without an override the nested canvas reads the root's: still 0
// after the first call, 7 once the root is given 7.
TEST_F(CanvasTest, SettersFollowTheRootAndTheSortingRoot)
{
    Canvas& root = MakeCanvas("Root", nullptr, UI::kRenderModeWorldSpace);
    Canvas& nested = MakeCanvas("Nested", &root.GetGameObject());
    auto setScale = ResolveInternalCallAs<void (*)(Wrapper*, float)>("VorelEngine.Canvas::set_scaleFactor");
    auto getScale = ResolveInternalCallAs<float (*)(Wrapper*)>("VorelEngine.Canvas::get_scaleFactor");
    auto setLayer = ResolveInternalCallAs<void (*)(Wrapper*, int32_t)>("VorelEngine.Canvas::set_sortingLayerID");
    auto setOrder = ResolveInternalCallAs<void (*)(Wrapper*, int32_t)>("VorelEngine.Canvas::set_sortingOrder");
    auto getOrder = ResolveInternalCallAs<int32_t (*)(Wrapper*)>("VorelEngine.Canvas::get_sortingOrder");

    setScale(Wrap(&nested), 0.0f);
    EXPECT_FLOAT_EQ(0.0001f, getScale(Wrap(&root))) << "the setter works on the root and clamps";
    setScale(Wrap(&root), std::nanf(""));
    EXPECT_FLOAT_EQ(0.0001f, root.GetScaleFactor()) << "NaN is ignored";
    // 0.0005 passes the setter, whose floor is 0.0001, but CheckConsistency has the higher floor
    // of 0.001 and raises it.
    setScale(Wrap(&root), 0.0005f);
    root.CheckConsistency();
    EXPECT_FLOAT_EQ(0.001f, root.GetScaleFactor());

    setOrder(Wrap(&nested), 7);
    EXPECT_EQ(0, getOrder(Wrap(&nested))) << "a nested canvas without override sorting reads its root";
    setOrder(Wrap(&root), 7);
    EXPECT_EQ(7, getOrder(Wrap(&nested)));

    ScopedManager<TagManager, kTagManagerSlot> tags;
    tags.Get().Reset();
    setLayer(Wrap(&root), 987654);
    EXPECT_EQ(0, root.GetSortingLayerID()) << "an unknown layer id stores 0";

    EXPECT_EQ("NullReferenceException", RaisedException([&] { getScale(Wrap(nullptr)); }));
    EXPECT_EQ("NullReferenceException", RaisedException([&] { setOrder(Wrap(nullptr), 1); }));
}

// Layer 17 is set, yet both the native getter and the internal call give 0 for an overlay canvas.
TEST_F(CanvasTest, OverlayCanvasesIgnoreTheSortingLayer)
{
    ScopedManager<TagManager, kTagManagerSlot> tags;
    tags.Get().Reset();
    Canvas& overlay = MakeCanvas("Overlay");
    overlay.SetSortingLayerID(17);
    EXPECT_EQ(0, overlay.GetSortingLayerID());
    auto getLayer = ResolveInternalCallAs<int32_t (*)(Wrapper*)>("VorelEngine.Canvas::get_sortingLayerID");
    EXPECT_EQ(0, getLayer(Wrap(&overlay)));
}

TEST_F(CanvasTest, ACameraCanvasWithoutItsCameraCountsAsOverlay)
{
    Canvas& canvas = MakeCanvas("CameraCanvas", nullptr, UI::kRenderModeScreenSpaceCamera);
    GameObject* cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    Camera* camera = static_cast<Camera*>(cameraObject->QueryComponentByType(&Camera::s_TypeRecord));
    canvas.SetCamera(camera);
    auto getMode = ResolveInternalCallAs<int32_t (*)(Wrapper*)>("VorelEngine.Canvas::get_renderMode");
    auto getCamera = ResolveInternalCallAs<ScriptingObjectPtr (*)(Wrapper*)>("VorelEngine.Canvas::get_worldCamera");
    EXPECT_EQ(UI::kRenderModeScreenSpaceCamera, getMode(Wrap(&canvas)));
    EXPECT_NE(nullptr, getCamera(Wrap(&canvas)));
    // Nothing is changed on the canvas itself here, so the new answers for mode and camera come
    // from the missing camera alone.
    DestroyGameObjectHierarchy(*cameraObject);
    EXPECT_EQ(UI::kRenderModeScreenSpaceOverlay, getMode(Wrap(&canvas)));
    EXPECT_EQ(nullptr, getCamera(Wrap(&canvas)));
}

// An alpha of 0 stops the batches only. The nested canvas' placeholder is still recorded, so the
// record count is 1.
TEST_F(CanvasTest, AnAlphaOfZeroBuildsNoBatchesButKeepsTheEntries)
{
    Canvas& root = MakeCanvas("Root");
    MakeCanvas("Nested", &root.GetGameObject());
    Add<UI::CanvasGroup>(root.GetGameObject()).SetAlpha(0.0f);
    root.UpdateCanvas();
    EXPECT_EQ(0.0f, root.GetCanvasAlpha());
    EXPECT_EQ(1u, root.GetRenderData().records.size()) << "entries stay registered";
    EXPECT_TRUE(root.GetBatchSet().batches.empty());
}

// Render order behaves like an index into the manager's list: a listed canvas is below the list
// size, and an unlisted one gets exactly that size.
TEST_F(CanvasTest, ManagerListFollowsEnablingAndDestruction)
{
    Canvas& canvas = MakeCanvas("Canvas");
    auto getRenderOrder = ResolveInternalCallAs<int32_t (*)(Wrapper*)>("VorelEngine.Canvas::get_renderOrder");
    const int32_t listed = getRenderOrder(Wrap(&canvas));
    EXPECT_LT(listed, static_cast<int32_t>(Manager().GetCanvases().size()));
    canvas.SetEnabled(false);
    EXPECT_FALSE(Manager().ContainsCanvas(&canvas));
    EXPECT_EQ(static_cast<int32_t>(Manager().GetCanvases().size()), getRenderOrder(Wrap(&canvas)));
    canvas.SetEnabled(true);
    EXPECT_TRUE(Manager().ContainsCanvas(&canvas));
    // Destroys the component alone. The canvas reference must not be used from here on, so the
    // check goes over what the manager still lists.
    DestroyObjectImmediate(&canvas);
    for (Canvas* listedCanvas : Manager().GetCanvases())
        EXPECT_NE(listedCanvas->GetGameObjectPtr(), nullptr);
}

// A shutdown must leave order and batches dirty on the root and the nested canvas alike. Both are
// first shown to have neither flag set, or the flags after the event would prove nothing.
TEST_F(CanvasTest, ADeviceShutdownReleasesEveryCanvasSoTheNextUpdateRebuilds)
{
    Canvas& root = MakeCanvas("Root");
    Canvas& nested = MakeCanvas("Nested", &root.GetGameObject());
    root.UpdateCanvas();
    ASSERT_EQ(0, root.GetRenderFlags() & (kCanvasOrderDirty | kCanvasBatchesDirty));
    ASSERT_EQ(0, nested.GetRenderFlags() & (kCanvasOrderDirty | kCanvasBatchesDirty));
    GetGlobalCallbacks().gfxDeviceEvent.Invoke(kGfxDeviceEventShutdown);
    EXPECT_EQ(kCanvasOrderDirty | kCanvasBatchesDirty, root.GetRenderFlags() & (kCanvasOrderDirty | kCanvasBatchesDirty));
    EXPECT_EQ(kCanvasOrderDirty | kCanvasBatchesDirty, nested.GetRenderFlags() & (kCanvasOrderDirty | kCanvasBatchesDirty));
}

// Only the component goes, not its game object, so the nested canvas survives without a parent
// canvas and is listed by the manager. The final update has no check of its own; it must merely
// run without the former parent.
TEST_F(CanvasTest, ANestedCanvasWhoseParentCanvasGoesBecomesTopLevel)
{
    Canvas& root = MakeCanvas("Root");
    Canvas& nested = MakeCanvas("Nested", &root.GetGameObject());
    ASSERT_EQ(&root, nested.GetParentCanvas());
    DestroyObjectImmediate(&root);
    EXPECT_EQ(nullptr, nested.GetParentCanvas());
    EXPECT_TRUE(Manager().ContainsCanvas(&nested));
    nested.UpdateCanvas();
}

// Puts the fields into one line, so a single comparison covers them. The four joined digits are
// pixel perfect, receives events, override sorting and override pixel perfect: 0100 means that
// only events are on. Floats print with six decimals.
std::string Describe(Canvas& canvas)
{
    return std::to_string(canvas.GetRenderMode()) + " " + std::to_string(canvas.GetPlaneDistance()) + " " + std::to_string(canvas.GetPixelPerfect()) +
        std::to_string(canvas.GetReceivesEvents()) + std::to_string(canvas.GetOverrideSorting()) + std::to_string(canvas.GetOverridePixelPerfect()) + " " +
        std::to_string(canvas.GetSortingBucketNormalizedSize()) + " " + std::to_string(canvas.GetAdditionalShaderChannels()) + " " +
        std::to_string(canvas.GetSortingLayerID()) + " " + std::to_string(canvas.GetSortingOrder()) + " " + std::to_string(canvas.GetTargetDisplay());
}

// Writes both objects to a real file and loads them through the persistent manager by path and
// local id, 1 for the canvas and 2 for the group.
TEST(CanvasStoredTests, ACanvasAndAGroupWrittenByTheDataBuilderLoadFromTheirFile)
{
    TemporaryFolder folder;
    const std::string path = folder.Child("canvas.assets");
    {
        Canvas* canvas = ProduceCanvas();
        canvas->SetRenderMode(UI::kRenderModeScreenSpaceCamera);
        canvas->SetPlaneDistance(12.5f);
        canvas->SetSortingOrder(-4);
        canvas->SetTargetDisplay(3);
        canvas->SetAdditionalShaderChannels(UI::kCanvasChannelNormal);
        UI::CanvasGroup* group = static_cast<UI::CanvasGroup*>(
            Object::Produce(&UI::CanvasGroup::s_TypeRecord, &UI::CanvasGroup::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        group->SetAlpha(0.25f);
        group->SetIgnoreParentGroups(true);
        SerializedFileWriter writer;
        writer.AddObject(1, *canvas);
        writer.AddObject(2, *group);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        // The originals are destroyed before loading, so the values compared below come from the
        // file.
        Object::DestroySingleObject(canvas);
        Object::DestroySingleObject(group);
    }
    Object* loadedCanvas = Object::IDToPointer(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), 1));
    Object* loadedGroup = Object::IDToPointer(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), 2));
    ASSERT_NE(nullptr, loadedCanvas);
    ASSERT_NE(nullptr, loadedGroup);
    ASSERT_TRUE(loadedCanvas->IsDerivedFrom(&Canvas::s_TypeRecord));
    // Mode 1, distance 12.5, channel flags 8, order -4 and display 3 were set above; the other
    // fields keep their defaults.
    EXPECT_EQ("1 12.500000 0100 0.000000 8 0 -4 3", Describe(*static_cast<Canvas*>(loadedCanvas)));
    ASSERT_TRUE(loadedGroup->IsDerivedFrom(&UI::CanvasGroup::s_TypeRecord));
    EXPECT_EQ(0.25f, static_cast<UI::CanvasGroup*>(loadedGroup)->GetAlpha());
    EXPECT_TRUE(static_cast<UI::CanvasGroup*>(loadedGroup)->GetIgnoreParentGroups());
    Object::DestroySingleObject(loadedCanvas);
    Object::DestroySingleObject(loadedGroup);
}

// After the round trip the same bytes are read again as version 2. Such data gets channel flags 25
// in place of the stored 8, while the sorting order still comes from the bytes.
TEST(CanvasStoredTests, FieldsRoundTripAndVersionTwoGetsChannelFlags25)
{
    Canvas* canvas = ProduceCanvas();
    // A fresh canvas has mode 2, distance 100 and events on; the rest is 0.
    EXPECT_EQ("2 100.000000 0100 0.000000 0 0 0 0", Describe(*canvas));
    canvas->SetRenderMode(UI::kRenderModeScreenSpaceCamera);
    canvas->SetPlaneDistance(12.5f);
    canvas->SetPixelPerfect(true);
    canvas->SetOverridePixelPerfect(true);
    canvas->SetAdditionalShaderChannels(UI::kCanvasChannelNormal);
    canvas->SetSortingOrder(-4);
    canvas->SetTargetDisplay(3);
    CheckObjectThroughEverySerializer(*canvas, ProduceCanvas, [](Canvas& value) { return Describe(value); });

    TypeTree tree;
    BuildTypeTree(*canvas, tree);
    EXPECT_EQ(3, tree.Root().GetNode().m_Version);
    EXPECT_EQ(0x800001u, FindTypeTreeNode(tree, "m_SortingLayerID").GetNode().m_MetaFlag & 0x800001u);
    const dynamic_array<uint8_t> bytes = WriteBinaryBytes(*canvas);
    // Only the version number is altered. The tree still describes the layout in which the bytes
    // were written, so the converting read can find the fields while treating the data as older.
    const_cast<TypeTreeNode&>(tree.Root().GetNode()).m_Version = 2;
    Canvas* old = ProduceCanvas();
    ASSERT_TRUE(ReadConvertingBytes(*old, bytes, tree));
    EXPECT_EQ(25, old->GetAdditionalShaderChannels());
    EXPECT_EQ(-4, old->GetSortingOrder());
    Object::DestroySingleObject(old);
    Object::DestroySingleObject(canvas);
}
}
