/*
 * Checks what an intermediate renderer holds after Initialize, the render node it produces, and
 * how property sheets are shared by reference count. The last two tests take such renderers
 * through a scene's own list: one on a local scene with the callback lock raised, one on the
 * engine's scene with the play-mode callback invoked.
 */
#include "Runtime/Camera/Culling/IntermediateRenderer.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/Culling/IntermediateRendererList.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// The offset goes into the last column of an identity matrix, so there is no rotation or scale.
Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.Get(0, 3) = x;
    matrix.Get(1, 3) = y;
    matrix.Get(2, 3) = z;
    return matrix;
}
}

TEST(IntermediateRenderer, InitializeKeepsALayerIn0To31AndOwnsTheShadowMotionAndVisibleBits)
{
    IntermediateRenderer renderer;
    // Bits 9-11 set beforehand must end cleared; bits outside 6-12 keep their value.
    renderer.SetFlagBits(9, 7, 7);
    // Light probe usage lies outside the bits Initialize writes, so the 3 must still be there
    // afterwards.
    renderer.SetFlagBits(kLightProbeUsageShift, 7, 3);
    // Layer 40 is out of range and must end as 0.
    renderer.Initialize(Translation(1.0f, 2.0f, 3.0f), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 77, 40, 3, true);

    EXPECT_EQ(renderer.GetLayer(), 0);
    EXPECT_EQ(renderer.GetMaterialCount(), 1);
    // The index is ignored: with a single material, asking for number 5 still gives 77.
    EXPECT_EQ(renderer.GetMaterialID(5), 77);
    EXPECT_EQ(renderer.GetCastShadows(), 3u);
    EXPECT_TRUE(renderer.GetReceiveShadows());
    EXPECT_TRUE(renderer.IsVisibleInScene());
    EXPECT_EQ(renderer.GetFlagBits(9, 7), 0u);
    EXPECT_EQ(renderer.GetLightProbeUsage(), 3u);
    EXPECT_EQ(renderer.GetRendererType(), kRendererIntermediate);
    // The local centre (0, 0, 0) moved by the translation lands on (1, 2, 3).
    EXPECT_EQ(renderer.m_WorldAABB.m_Center, Vector3f(1, 2, 3));
    EXPECT_EQ(renderer.m_TransformType, uint32_t(kNoScale));

    IntermediateRenderer layered;
    // 31 is the highest layer that is kept.
    layered.Initialize(Translation(0, 0, 0), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 1, 31, 0, false);
    EXPECT_EQ(layered.GetLayer(), 31);
    EXPECT_EQ(layered.GetCastShadows(), 0u);
    EXPECT_FALSE(layered.GetReceiveShadows());
}

TEST(IntermediateRenderer, ItsNodeHasOneMaterialNoLODFadeAndNoProbes)
{
    IntermediateRenderer renderer;
    renderer.Initialize(Translation(0, 0, 0), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0, 4, 1, false);
    // Both probe usages are set after Initialize, so the zero bits found in the node below must
    // come from AddAsRenderNode.
    renderer.SetFlagBits(kReflectionProbeUsageShift, 3, 1);
    renderer.SetFlagBits(kLightProbeUsageShift, 7, 1);
    renderer.m_CustomProperties = NewObjectWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);

    RenderNodeQueue queue(kMemRenderer);
    RenderNodeContext context;
    context.lodFade = 0.5f;
    // The slot has to exist before the call, because the context passes its index and the renderer
    // fills that node.
    context.nodeIndex = static_cast<int32_t>(queue.AddNode());
    context.allocator = &queue.GetAllocator();
    ASSERT_EQ(renderer.AddAsRenderNode(queue, context), context.nodeIndex);

    const RenderNode& node = queue.nodes[context.nodeIndex];
    EXPECT_EQ(node.materialCount, 1);
    EXPECT_EQ(node.layer, 4u);
    EXPECT_EQ(node.lodFade, 0.0f);
    EXPECT_EQ(node.instanceID, 0);
    EXPECT_EQ(node.reflectionProbeIndices[0], -1);
    EXPECT_EQ(node.reflectionProbeIndices[1], -1);
    // Five bits from the reflection probe shift are tested: its own two and the next three.
    EXPECT_EQ((node.rendererFlags >> kReflectionProbeUsageShift) & 0x1F, 0u);
    EXPECT_EQ(node.sheet, renderer.m_CustomProperties);
    EXPECT_EQ(renderer.m_CustomProperties->GetRefCount(), 2);   // the node holds one until the queue goes
    queue.Clear(false);
    EXPECT_EQ(renderer.m_CustomProperties->GetRefCount(), 1);
}

TEST(IntermediateRenderer, ASharedSheetIsCopiedForTheRendererAskingAndTheOtherKeepsIt)
{
    ShaderPropertySheet* shared = NewObjectWithLabel<ShaderPropertySheet>(kMemShader, kMemShader);
    shared->SetFloat(7, 2.5f, 0);
    // The sheet now counts two references, one for each pointer below.
    shared->Retain();
    ShaderPropertySheet* first = shared;
    ShaderPropertySheet* second = shared;

    // The pointer is passed by reference: first is redirected to a copy and its claim on the
    // shared sheet dropped, which leaves each sheet with one reference.
    ShaderPropertySheet* unique = MakePropertySheetUnique(first, kMemShader);
    EXPECT_EQ(unique, first);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetRefCount(), 1);
    EXPECT_EQ(second->GetRefCount(), 1);
    EXPECT_EQ(first->GetFloatAt(first->FindPropertyIndex(7, kShaderPropertyFloat)), 2.5f);
    // Already unique: kept as it is.
    EXPECT_EQ(MakePropertySheetUnique(second, kMemShader), shared);

    // A null pointer is given a new sheet without properties.
    ShaderPropertySheet* empty = nullptr;
    ASSERT_NE(MakePropertySheetUnique(empty, kMemShader), nullptr);
    EXPECT_EQ(empty->GetPropertyCount(), 0);
    // Each of the three sheets has one reference left, so a single Release apiece is right.
    for (ShaderPropertySheet* sheet : { first, second, empty })
        sheet->Release();
}

TEST(IntermediateRenderer, TheScenesListRefusesDrawsWhileCamerasSendTheirCallbacks)
{
    RendererScene scene;
    IntermediateRendererList& list = scene.GetIntermediateRenderers();
    IntermediateRenderer* first = new IntermediateRenderer();
    first->Initialize(Translation(0, 0, 0), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0, 2, 2, false);
    list.Add(first);
    ASSERT_EQ(list.GetCount(), 1u);
    EXPECT_EQ(list.GetNodes()[0].flags >> kSceneNodeShadowModeShift, 2u);

    // One call raises both the scene's nesting count and the list's lock.
    scene.SetCallbackLock(true);
    EXPECT_TRUE(scene.IsAddRemovePrevented());
    // A refused renderer stays with the caller, so it can live on the stack.
    IntermediateRenderer refused;
    LogRecorder log;
    list.Add(&refused);
    scene.SetCallbackLock(false);
    EXPECT_EQ(log.WithPrefix("Unable to add Renderer to the Scene after Culling.\nPossible cause: A Camera callback").size(), 1u);
    EXPECT_EQ(list.GetCount(), 1u);
    EXPECT_FALSE(scene.IsAddRemovePrevented());

    // This deletes first, which the list has owned since Add.
    scene.ClearIntermediateRenderers();
    EXPECT_EQ(list.GetCount(), 0u);
}

TEST(IntermediateRenderer, TheEnginesSceneDropsItsDrawsWhenPlayEnds)
{
    IntermediateRendererList& list = GetRendererScene().GetIntermediateRenderers();
    // Initialize is not needed here, as only the draw's lifetime is tested.
    list.Add(new IntermediateRenderer());
    ASSERT_EQ(list.GetCount(), 1u);
    // Reaches the scene through the callback that RendererScene.cpp registers at engine start-up.
    GetGlobalCallbacks().exitingPlayMode.Invoke();
    EXPECT_EQ(list.GetCount(), 0u);
}
