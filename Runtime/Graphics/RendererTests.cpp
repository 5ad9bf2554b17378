/*
 * Tests the renderer's stored state, sorting keys, material slots, property sheets, scene node and
 * render node fill, through a MeshRenderer on a fresh game object. Make and MakeMaterial record
 * what they create, and TearDown destroys it. Material instances come from the renderer instead,
 * so a test adds them to m_Objects itself, once each. Shared ownership is checked through
 * reference counts, which a test raises by hand where it plays a second holder.
 */
#include "Runtime/Graphics/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Camera/Settings/RenderSettingsSnapshot.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/RendererScripting.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/LightProbeTessellationFixtures.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class RendererTest : public ::testing::Test
{
protected:
    // Game objects go first, so that no renderer is left naming a material that has been
    // destroyed.
    void TearDown() override
    {
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject);
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
    }

    GameObject* Make(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        m_Created.push_back(gameObject);
        return gameObject;
    }

    static Renderer* AddRenderer(GameObject& gameObject)
    {
        return static_cast<Renderer*>(AddComponentByType(gameObject, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
    }

    Material* MakeMaterial(const char* name)
    {
        Material* material = Material::CreateMaterial(nullptr, 0);
        material->SetName(name);
        m_Objects.push_back(material);
        return material;
    }

    std::vector<GameObject*> m_Created;
    std::vector<Object*> m_Objects;
};

// Puts the stored fields into one line of text, so two renderers compare as strings and a mismatch
// is readable. Only what is printed is checked: of the tiling vectors that is x and w of the first
// and y of the dynamic one.
std::string DescribeStoredState(Renderer& renderer)
{
    std::ostringstream out;
    out << renderer.GetEnabled() << " cast " << renderer.GetCastShadows() << " receive " << renderer.GetReceiveShadows() << " occludee "
        << renderer.GetDynamicOccludee() << " motion " << renderer.GetMotionVectors() << " light " << renderer.GetLightProbeUsage() << " reflection "
        << renderer.GetReflectionProbeUsage() << " mask " << renderer.m_RenderingLayerMask << " lightmaps " << renderer.m_LightmapIndex << ","
        << renderer.m_LightmapIndexDynamic << " st " << renderer.m_LightmapTilingOffset.x << "," << renderer.m_LightmapTilingOffset.w << ","
        << renderer.m_LightmapTilingOffsetDynamic.y << " materials";
    for (int32_t i = 0; i < renderer.GetMaterialCount(); ++i)
        out << " " << renderer.GetMaterialID(i);
    out << " batch " << renderer.m_StaticBatchFirstSubMesh << "+" << renderer.m_StaticBatchSubMeshCount << " sorting " << renderer.GetSortingLayer()
        << "/" << renderer.GetSortingOrder();
    return out.str();
}

TEST_F(RendererTest, NewRendererHasTheDocumentedDefaults)
{
    Renderer* renderer = AddRenderer(*Make("Holder"));
    EXPECT_EQ(renderer->GetCastShadows(), 1u);
    EXPECT_TRUE(renderer->GetReceiveShadows());
    EXPECT_EQ(renderer->GetMotionVectors(), 1u);
    EXPECT_EQ(renderer->GetReflectionProbeUsage(), 1u);
    EXPECT_EQ(renderer->GetLightProbeUsage(), 1u);
    EXPECT_TRUE(renderer->GetDynamicOccludee());
    EXPECT_FALSE(renderer->IsVisibleInScene());
    EXPECT_EQ(renderer->m_RenderingLayerMask, 0xFFFFFFFFu);
    EXPECT_EQ(renderer->m_LightmapIndex, 0xFFFF);
    EXPECT_EQ(renderer->m_LightmapIndexDynamic, 0xFFFF);
    EXPECT_EQ(renderer->m_LightmapTilingOffset, Vector4f(1, 1, 0, 0));
    EXPECT_EQ(renderer->m_LightmapTilingOffsetDynamic, Vector4f(1, 1, 0, 0));
    // Each 16-bit half is 0x8000, the middle of the unsigned range, which leaves room below it for
    // negative layers and orders.
    EXPECT_EQ(renderer->m_SortingKey, 0x80008000u);
    EXPECT_EQ(renderer->GetSortingGroupID(0), 0xFFFFFu);
    // The key fills the upper 32 bits. Below it the 20-bit group ID 0xFFFFF is shifted up by 12,
    // which gives 0xFFFFF000 and leaves the low 12 bits zero.
    EXPECT_EQ(renderer->GetSortingWords(0), (uint64_t(0x80008000u) << 32) | 0xFFFFF000u);
    EXPECT_TRUE(renderer->IsInScene());
}

TEST_F(RendererTest, SortingKeysOrderByLayerThenOrder)
{
    struct Case
    {
        int16_t layer, order;
    };
    // Ascending as the keys must sort.
    const Case cases[] = { { -32768, 0 }, { -1, 32767 }, { 0, -32768 }, { 0, -1 }, { 0, 0 }, { 0, 1 }, { 1, -5 }, { 32767, 32767 } };
    // Comparing neighbours is enough, because a strict order carries over from pair to pair. The
    // pair -1/32767 before 0/-32768 shows that the layer outranks the order, and 0/-1 before 0/0
    // crosses the sign change, where a plain unsigned cast would put -1 last.
    for (size_t i = 1; i < std::size(cases); ++i)
    {
        EXPECT_LT(MakeSortingKey(cases[i - 1].layer, cases[i - 1].order), MakeSortingKey(cases[i].layer, cases[i].order))
            << cases[i - 1].layer << "/" << cases[i - 1].order << " before " << cases[i].layer << "/" << cases[i].order;
    }
    Renderer* renderer = AddRenderer(*Make("Holder"));
    renderer->SetSortingLayer(-1);
    renderer->SetSortingOrder(7);
    EXPECT_EQ(renderer->m_SortingKey, MakeSortingKey(-1, 7));
}

TEST_F(RendererTest, MaterialCountClampsTheStaticBatchAndResizesPerMaterialSheets)
{
    Renderer* renderer = AddRenderer(*Make("Holder"));
    renderer->SetMaterialCount(3);
    renderer->SetStaticBatchInfo(0, 3);
    // Three batched submeshes no longer fit in zero slots, so the count drops to 0. Growing to
    // four slots afterwards must not bring the 3 back.
    renderer->SetMaterialCount(0);
    EXPECT_EQ(renderer->m_StaticBatchSubMeshCount, 0);
    renderer->SetMaterialCount(4);
    EXPECT_EQ(renderer->m_StaticBatchSubMeshCount, 0);

    std::vector<ShaderPropertySheet*> sheets;
    for (int32_t i = 0; i < 4; ++i)
        sheets.push_back(renderer->EnsurePerMaterialCustomProperties(i));
    // Sheets 2 and 3 are still held by someone else, so their release is visible in the count.
    sheets[2]->Retain();
    sheets[3]->Retain();
    // Sheets 2 and 3 count 2 here, one for the renderer and one for this test. Shrinking to two
    // slots gives up the renderer's share and leaves 1.
    renderer->SetMaterialCount(2);
    ASSERT_EQ(renderer->GetPerMaterialCustomProperties().size(), 2u);
    EXPECT_EQ(sheets[2]->GetRefCount(), 1);
    EXPECT_EQ(sheets[3]->GetRefCount(), 1);
    sheets[2]->Release();
    sheets[3]->Release();
    // Growing from two to five keeps sheet 1 and fills slots 2 to 4 with null, so a released sheet
    // does not come back.
    renderer->SetMaterialCount(5);
    ASSERT_EQ(renderer->GetPerMaterialCustomProperties().size(), 5u);
    EXPECT_EQ(renderer->GetPerMaterialCustomProperties()[1], sheets[1]);
    for (size_t i = 2; i < 5; ++i)
        EXPECT_EQ(renderer->GetPerMaterialCustomProperties()[i], nullptr) << i;
}

TEST_F(RendererTest, MaterialInstanceGrowsTheListAndIsKeptByItsRenderer)
{
    Renderer* renderer = AddRenderer(*Make("Holder"));
    Material* shared = MakeMaterial("Stone");
    renderer->SetMaterialCount(2);
    renderer->SetMaterialIDRaw(shared->GetInstanceID(), 0);

    // Asking for slot 5 of a two-slot list makes it six long: slots 2 to 4 hold ID 0 and slot 5
    // takes the new instance, although no material was there to copy.
    Material* past = renderer->GetMaterialInstance(5, true);
    ASSERT_NE(past, nullptr);
    m_Objects.push_back(past);
    ASSERT_EQ(renderer->GetMaterialCount(), 6);
    for (int32_t i = 2; i < 5; ++i)
        EXPECT_EQ(renderer->GetMaterialID(i), 0) << i;
    EXPECT_EQ(renderer->GetMaterialID(5), past->GetInstanceID());

    // Slot 0 holds the shared material, so this call makes a copy, marks its name and stores its
    // ID in the slot. The repeated call below finds the renderer's own instance and returns it
    // without copying again.
    Material* first = renderer->GetMaterialInstance(0, true);
    ASSERT_NE(first, nullptr);
    m_Objects.push_back(first);
    EXPECT_NE(first, shared);
    EXPECT_STREQ(first->GetName(), "Stone (Instance)");
    EXPECT_EQ(renderer->GetMaterialID(0), first->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterialInstance(0, true), first);
}

TEST_F(RendererTest, ScriptSetMaterialFillsSlotZeroAndKeepsTheOtherSlots)
{
    Material* stone = MakeMaterial("Stone");
    Material* moss = MakeMaterial("Moss");
    struct Case
    {
        int32_t slots;
        Material* set;
        int32_t expectedSlots;
    };
    // With two slots and no material, slot 0 is cleared to ID 0 and moss stays in slot 1. With no
    // slots and no material, the list still grows to one.
    const Case cases[] = { { 0, stone, 1 }, { 3, stone, 3 }, { 2, nullptr, 2 }, { 0, nullptr, 1 } };
    for (const Case& c : cases)
    {
        Renderer* renderer = AddRenderer(*Make("Holder"));
        renderer->SetMaterialCount(c.slots);
        for (int32_t i = 0; i < c.slots; ++i)
            renderer->SetMaterialIDRaw(moss->GetInstanceID(), i);
        RendererScripting::SetMaterial(*renderer, PPtr<Material>(c.set));
        ASSERT_EQ(renderer->GetMaterialCount(), c.expectedSlots) << c.slots;
        EXPECT_EQ(renderer->GetMaterialID(0), c.set != nullptr ? c.set->GetInstanceID() : 0) << c.slots;
        // Starts at 1 because slot 0 was just replaced; with one expected slot the loop does not
        // run.
        for (int32_t i = 1; i < c.expectedSlots; ++i)
            EXPECT_EQ(renderer->GetMaterialID(i), moss->GetInstanceID()) << c.slots << " slot " << i;
    }
}

TEST_F(RendererTest, ScriptMaterialArrayInstantiatesEverySlotInOrder)
{
    Renderer* renderer = AddRenderer(*Make("Holder"));
    renderer->SetMaterialCount(2);
    renderer->SetMaterialIDRaw(MakeMaterial("A")->GetInstanceID(), 0);
    renderer->SetMaterialIDRaw(MakeMaterial("B")->GetInstanceID(), 1);

    const dynamic_array<Material*> materials = RendererScripting::GetMaterialArray(*renderer);
    ASSERT_EQ(materials.size(), 2u);
    for (Material* material : materials)
    {
        ASSERT_NE(material, nullptr);
        m_Objects.push_back(material);
    }
    EXPECT_STREQ(materials[0]->GetName(), "A (Instance)");
    EXPECT_STREQ(materials[1]->GetName(), "B (Instance)");
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_EQ(renderer->GetMaterialID(i), materials[i]->GetInstanceID()) << i;
    // The first call stored its instances in the slots, so the single and array forms now return
    // them instead of copying the copies.
    EXPECT_EQ(RendererScripting::GetMaterial(*renderer), materials[0]);
    EXPECT_EQ(RendererScripting::GetMaterialArray(*renderer)[1], materials[1]);
}

TEST_F(RendererTest, CustomPropertiesAreCopiedWhileARenderNodeHoldsThem)
{
    Renderer* renderer = AddRenderer(*Make("Holder"));
    ShaderPropertySheet* sheet = renderer->EnsureCustomProperties();
    EXPECT_EQ(renderer->EnsureCustomProperties(), sheet);
    sheet->Retain();   // as a render node in flight does
    // With a count of 2, a write would reach the other holder's data. The renderer therefore moves
    // to a copy and gives up its reference, leaving both sheets at 1.
    ShaderPropertySheet* copy = renderer->EnsureCustomProperties();
    EXPECT_NE(copy, sheet);
    EXPECT_EQ(sheet->GetRefCount(), 1);
    EXPECT_EQ(copy->GetRefCount(), 1);
    sheet->Release();
}

TEST_F(RendererTest, StoredStateSurvivesEverySerializer)
{
    Renderer* source = AddRenderer(*Make("Holder"));
    // The values set here differ from those of a new renderer, such as shadow mode 2 instead of 1,
    // so a field lost in transfer changes the description.
    source->SetShadowCastingMode(2);
    source->SetFlagBits(kReceiveShadowsShift, 1, 0);
    // The arguments are the field's shift, its mask before shifting and the new value: 7 covers
    // three bits, into which 3 is written.
    source->SetFlagBits(kLightProbeUsageShift, 7, 3);
    source->SetFlagBits(kReflectionProbeUsageShift, 3, 2);
    source->m_RenderingLayerMask = 0x5;
    source->m_LightmapIndex = 3;
    source->m_LightmapTilingOffset = Vector4f(0.5f, 1, 0, 0.25f);
    source->SetMaterialCount(3);
    // Slots 0 and 2 stay empty around the filled one, so a shifted or shortened list would show.
    source->SetMaterialIDRaw(MakeMaterial("A")->GetInstanceID(), 1);
    source->SetStaticBatchInfo(1, 2);
    source->SetSortingLayer(-2);
    source->SetSortingOrder(9);
    CheckObjectThroughEverySerializer<Renderer>(
        *source, [] { return static_cast<Renderer*>(Object::Produce(&MeshRenderer::s_TypeRecord, &MeshRenderer::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault)); },
        DescribeStoredState);
}

TEST_F(RendererTest, TwoRenderersShareTheParentHierarchyInterest)
{
    GameObject* gameObject = Make("Holder");
    Renderer* first = AddRenderer(*gameObject);
    // A second renderer is refused by the component rules, so it is attached directly.
    Renderer* second = static_cast<Renderer*>(Object::Produce(&MeshRenderer::s_TypeRecord, &MeshRenderer::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->AddComponentInternal(second);
    ASSERT_TRUE(second->IsInScene());
    first->SetSortingGroupID(7, 0);
    second->SetSortingGroupID(8, 0);

    first->SetEnabled(false);
    GameObject* parent = Make("Parent");
    // Reparenting resets the sorting groups of both renderers, that of the disabled first one too,
    // since the interest is held by the game object they share.
    gameObject->QueryTransform()->SetParent(parent->QueryTransform(), true);
    // The second renderer keeps the game object interested.
    EXPECT_EQ(first->GetSortingGroupID(0), kNoSortingGroup);
    EXPECT_EQ(second->GetSortingGroupID(0), kNoSortingGroup);

    second->SetSortingGroupID(8, 0);
    second->SetEnabled(false);
    // With both renderers disabled nothing is interested in the parent any more, so this change
    // goes unnoticed and group 8 stays. A reset here would mean that one of the two had left its
    // interest behind.
    gameObject->QueryTransform()->SetParent(nullptr, true);
    EXPECT_EQ(second->GetSortingGroupID(0), 8u);
}

TEST_F(RendererTest, SceneNodeFollowsLayerAndShadowMode)
{
    GameObject* gameObject = Make("Holder");
    Renderer* renderer = AddRenderer(*gameObject);
    ASSERT_TRUE(renderer->IsInScene());
    // The reference is kept across the changes below, so each check reads the scene's own node:
    // the setters must write through to it without an update call.
    const SceneNode& node = GetRendererScene().GetNode(renderer->GetSceneHandle());
    // No mask follows the shift, so the shadow mode has to be the highest field in use in the
    // flags.
    EXPECT_EQ(node.flags >> kSceneNodeShadowModeShift, 1u);
    EXPECT_EQ(node.dynamicOccludee, 1);
    EXPECT_EQ(node.sceneCullingMask, gameObject->GetCullSceneMask());

    gameObject->SetLayer(9);
    EXPECT_EQ(node.layer, 9);
    renderer->SetShadowCastingMode(3);
    EXPECT_EQ(node.flags >> kSceneNodeShadowModeShift, 3u);
    EXPECT_EQ(renderer->GetCastShadows(), 3u);
}

TEST_F(RendererTest, NodeFillCopiesTheRendererAndHoldsItsSheets)
{
    Renderer* renderer = AddRenderer(*Make("Holder"));
    renderer->SetMaterialCount(3);
    renderer->SetMaterialIDRaw(MakeMaterial("A")->GetInstanceID(), 0);
    renderer->SetMaterialIDRaw(12345678, 2);   // names nothing loaded
    ShaderPropertySheet* single = renderer->EnsureCustomProperties();
    ShaderPropertySheet* perMaterial = renderer->EnsurePerMaterialCustomProperties(1);
    renderer->SetFlagBits(kLightProbeUsageShift, 7, 2);
    renderer->m_LightmapIndex = 4;

    {
        // The queue gets its own block so that the reference counts can be checked again after its
        // destruction.
        RenderNodeQueue queue(kMemRenderer);
        RenderNodeContext context;
        context.lodFade = 0.5f;
        context.nodeIndex = static_cast<int32_t>(queue.AddNode());
        context.allocator = &queue.GetAllocator();
        // The renderer part of the fill, as every renderer type runs it.
        ASSERT_EQ(renderer->Renderer::AddAsRenderNode(queue, context), context.nodeIndex);
        const RenderNode& node = queue.nodes[context.nodeIndex];

        EXPECT_EQ(node.renderer, static_cast<const BaseRenderer*>(renderer));
        EXPECT_EQ(node.instanceID, renderer->GetInstanceID());
        EXPECT_EQ(node.lightmapIndex, 4);
        EXPECT_EQ(node.sortingKey, 0x80008000u);
        EXPECT_EQ(node.lodFade, 0.5f);
        EXPECT_EQ(node.layer, 0u);
        // Usage 2 without a proxy volume is filled as usage 1.
        EXPECT_EQ((node.rendererFlags >> kLightProbeUsageShift) & 7, 1u);
        EXPECT_EQ(renderer->GetLightProbeUsage(), 2u);

        ASSERT_EQ(node.sheetFlags & RenderNode::kSheetPerSubMesh, RenderNode::kSheetPerSubMesh);
        ASSERT_EQ(node.sheetCount, 3);
        EXPECT_EQ(node.sheets[0], single);
        EXPECT_EQ(node.sheets[1], perMaterial);
        EXPECT_EQ(node.sheets[2], single);
        // The renderer holds one reference and entries 0 and 2, which fall back to the single
        // sheet, hold one each, which makes 3. The per-material sheet is held by the renderer and
        // entry 1, which makes 2.
        EXPECT_EQ(single->GetRefCount(), 3);
        EXPECT_EQ(perMaterial->GetRefCount(), 2);

        ASSERT_EQ(node.materialCount, 3);
        EXPECT_EQ(node.materials[0].materialID, renderer->GetMaterialID(0));
        // The empty slot and the unresolved ID both end up as ID 0, so 12345678 does not reach the
        // node.
        EXPECT_EQ(node.materials[1].materialID, 0);
        EXPECT_EQ(node.materials[2].materialID, 0);
        EXPECT_EQ(node.materials[2].customRenderQueue, -1);
        // The node holds the material's built record; a change leaves it untouched.
        Material* material = static_cast<Material*>(PPtr<Material>(renderer->GetMaterialID(0)));
        ASSERT_NE(node.materials[0].sharedData, nullptr);
        EXPECT_EQ(node.materials[0].sharedData, material->GetSharedMaterialData());
        EXPECT_EQ(node.materials[0].sharedData->GetRefCount(), 2);
        // Enabling a keyword makes the material drop this record and use another. The node, now
        // its sole holder, still sees the keywords as they were at fill time: none.
        material->EnableKeyword("NODE_HELD");
        EXPECT_NE(node.materials[0].sharedData, material->GetSharedMaterialData());
        EXPECT_EQ(node.materials[0].sharedData->GetRefCount(), 1);
        EXPECT_TRUE(node.materials[0].sharedData->keywords.IsEmpty());
    }
    // The queue released its references with itself.
    EXPECT_EQ(single->GetRefCount(), 1);
    EXPECT_EQ(perMaterial->GetRefCount(), 1);
}
}

TEST_F(RendererTest, NodeFillLooksTheProbesUpFromTheRenderersLastCell)
{
    // Two probe cells sharing the face x + y + z = 1; the renderer's bounds sit in the second.
    LightProbeData data;
    // Probes 1, 2 and 3 span the shared face; probe 0 at the origin lies on one side of it and
    // probe 4 on the other.
    for (const Vector3f& position : { Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(1, 1, 1) })
        data.m_Positions.push_back(position);
    AddInnerTetrahedron(data, 1, 2, 3, 0);
    AddInnerTetrahedron(data, 1, 2, 3, 4);
    // Neighbour 3 lies across the face opposite corner 3, the one corner the two cells do not
    // share, so this entry of each cell links to the other.
    data.m_Tetrahedralization.m_Tetrahedra[0].neighbors[3] = 1;
    data.m_Tetrahedralization.m_Tetrahedra[1].neighbors[3] = 0;
    RenderSettingsSnapshot snapshot;
    snapshot.lightProbeData = &data;

    Renderer* renderer = AddRenderer(*Make("Holder"));
    // The centre's coordinates add up to 1.5, past the plane at 1 and on probe 4's side. It lies
    // inside the second cell with a weight of 0.25 for each corner: x is 0.25 from probe 1 plus
    // 0.25 from probe 4, and y and z follow alike.
    renderer->m_WorldAABB = AABB(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.1f, 0.1f, 0.1f));
    struct Case
    {
        const RenderSettingsSnapshot* context;
        int32_t cell;
    };
    // The order matters: the first case leaves the hint at 1, so the second shows that a fill
    // without settings puts it back to -1.
    for (const Case& c : { Case { &snapshot, 1 }, Case { nullptr, -1 } })
    {
        RenderNode node;
        renderer->FlattenBasicData(node, 0.0f);
        BaseRenderer::FlattenProbeData(0, renderer->m_LightProbeIndex, -1, c.context, node);
        EXPECT_EQ(node.lightProbeSample.cell, c.cell);
        EXPECT_EQ(node.lightProbeSample.interpolated, c.context != nullptr);
        EXPECT_EQ(renderer->m_LightProbeIndex, c.cell);   // the next fill's hint
    }
}
