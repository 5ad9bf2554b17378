/*
 * Checks how sprite renderers size themselves, build meshes, store their fields, become render
 * nodes and reach the graphics device. The fixture installs a device that records draws, stencil
 * states and instanced batches instead of rendering them, then builds sprites and renderers in
 * memory by writing fields directly and calling AwakeFromLoad. Most drawing tests go from
 * renderers through a visible list into a RenderNodeQueue, call a static draw function on that
 * queue and read the device's records. The device must be installed before objects are made and
 * destroyed after them. The last test feeds the renderer class a recording animation module to
 * obtain its binding.
 */
#include "Runtime/GfxDevice/Drawing/Instancing.h"
#include "Runtime/Graphics/Sprites/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/Testing/Objects/NullAnimation.h"
#include "Runtime/Animation/Bindings/IAnimationBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/ModuleInterfaceSlots.h"
#include "Runtime/Camera/RenderNodePreparation.h"
#include "Runtime/GfxDevice/Drawing/DynamicBatching.h"
#include "Runtime/GfxDevice/Drawing/InstanceBufferFill.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/Vertices/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/Sprites/MaskInteractionStencil.h"
#include "Runtime/Graphics/Sprites/SpriteRenderData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Scripting/ClassHandles/CoreScriptingClasses.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/Rendering/DrawRecordingDevice.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Testing/Rendering/VisibleRendererLists.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Keeps every stencil state set, with its reference.
class StencilRecordingDevice : public DrawRecordingDevice
{
public:
    // The returned handle is no real pointer but the one-based position in descriptions: the first
    // state is 1, the second 2. Starting at one keeps a created state distinct from null. Equal
    // descriptions are not merged, so handles count creations.
    const DeviceStencilState* CreateStencilState(const StencilStateDesc& desc) override
    {
        descriptions.push_back(desc);
        return reinterpret_cast<const DeviceStencilState*>(descriptions.size());
    }
    // Takes only handles returned by CreateStencilState, since the pointer value minus one is used
    // as an index: handle 2 reads descriptions[1]. The description is copied, so tests can compare
    // it by value later.
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override
    {
        applied.push_back({ descriptions[reinterpret_cast<size_t>(state) - 1], stencilRef });
    }
    void SetShaderPropertiesShared(ShaderPropertySheet* properties) override { sharedSheet = properties; }
    // Notes the current sheet beside the draw the base class records, so sheetsAtDraws[i] belongs
    // to draws[i]. Tests that clear one list must clear the other, or the pairing is lost.
    void DrawBuffers(GfxBuffer* indexBuffer, int32_t indexSize, const VertexStreamSource* streams, int32_t streamCount, const DrawBuffersRange* ranges,
        int32_t rangeCount, VertexDeclaration* declaration) override
    {
        DrawRecordingDevice::DrawBuffers(indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, declaration);
        sheetsAtDraws.push_back(sharedSheet);
    }
    // Copies the batch record only. Pointers inside it, such as entries, still refer to the
    // caller's arrays and are valid only while those live.
    void DrawInstancedBatch(const GfxInstancedBatch& batch) override { instanced.push_back(batch); }
    std::vector<StencilStateDesc> descriptions;
    std::vector<GfxInstancedBatch> instanced;
    std::vector<std::pair<StencilStateDesc, int32_t>> applied;
    ShaderPropertySheet* sharedSheet = nullptr;       // the renderer properties set last
    std::vector<ShaderPropertySheet*> sheetsAtDraws;  // per draw
};

// Owns the objects a test makes through its helpers. Sprites and game objects are noted on
// creation and destroyed in TearDown, so tests never free them.
class SpriteRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The device goes in before any texture or mesh exists. The fixture keeps its own pointer
        // to read the records, but does not delete it; DestroyGfxDevice ends its use.
        device = new StencilRecordingDevice();
        InitializeGfxDevice(device);
        m_Texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        ASSERT_TRUE(m_Texture->InitTexture(64, 32, kTexFormatRGBA32));
    }
    void TearDown() override
    {
        // Users go before what they use: renderers refer to sprites, and sprites refer to the
        // texture. The device comes last because the objects may hold resources made through it.
        for (GameObject* gameObject : m_Created)
            DestroyObjectImmediate(gameObject);
        for (Object* object : m_Assets)
            Object::DestroySingleObject(object);
        Object::DestroySingleObject(m_Texture);
        DestroyGfxDevice();
    }

    // A 64 x 32 pixel sprite at 32 pixels per unit (2 x 1 units), pivot in the centre, drawn
    // from vertexCount vertices and six indices.
    Sprite* MakeSprite(uint32_t vertexCount = 4, Vector2f pivot = Vector2f(0.5f, 0.5f))
    {
        Sprite* sprite = static_cast<Sprite*>(Object::Produce(&Sprite::s_TypeRecord, &Sprite::s_TypeRecord, 0, kMemSprites, kCreateObjectDefault));
        sprite->m_Rect = Rectf(0.0f, 0.0f, 64.0f, 32.0f);
        sprite->m_PixelsToUnits = 32.0f;
        sprite->m_Pivot = pivot;
        SpriteRenderData& data = sprite->GetRenderData();
        data.texture = m_Texture;
        data.textureRect = sprite->m_Rect;
        // Matches the mesh below, with 32 pixels per unit and the centre at pixel (32, 16). Corner
        // (-1, -0.5) gives (0, 0), and corner (1, 0.5) gives (64, 32). Neither this nor the
        // positions follow the pivot argument, which changes m_Pivot alone.
        data.uvTransform = Vector4f(32.0f, 32.0f, 32.0f, 16.0f);
        // The acquired mesh must be given back with Release once it is filled; the render data
        // keeps it alive after that.
        SharedMeshData* mesh = data.AcquireUniqueMeshData();
        ResizeSpriteVertices(*mesh, vertexCount);
        ResizeSpriteIndices(*mesh, 6);
        // Two triangles over the first four vertices, so vertexCount must be at least 4. Indices
        // are 16 bits wide while the index buffer is sized in bytes, which is why they are copied
        // with memcpy.
        const uint16_t indices[6] = { 0, 1, 3, 1, 2, 3 };
        std::memcpy(mesh->indexBuffer.data(), indices, sizeof(indices));
        uint32_t stride = 0;
        Vector3f* positions = reinterpret_cast<Vector3f*>(mesh->vertexData.GetChannelPointer(kVertexChannelPosition, 0, stride));
        // Vertices 0 to 3 run lower left, upper left, upper right, lower right. Further vertices
        // all land on (-1, -0.5) and no index uses them; they only raise the vertex count for the
        // batching test. Indexing as a Vector3f array requires tightly packed positions.
        for (uint32_t i = 0; i < vertexCount; ++i)
            positions[i] = Vector3f((i == 2 || i == 3) ? 1.0f : -1.0f, (i == 1 || i == 2) ? 0.5f : -0.5f, 0.0f);
        SubMesh subMesh;
        subMesh.indexCount = 6;
        subMesh.vertexCount = vertexCount;
        mesh->subMeshes.push_back(subMesh);
        mesh->Release();
        // Comes after the rectangle, pivot and mesh are complete, so that waking the sprite sees
        // its final data.
        sprite->AwakeFromLoad(4);
        m_Assets.push_back(sprite);
        return sprite;
    }

    // Imitates a loaded component: the fields are written directly and AwakeFromLoad then derives
    // the rest, such as the size taken from the sprite. A null sprite is allowed and leaves the
    // renderer without an assigned sprite.
    SpriteRenderer* MakeRenderer(Sprite* sprite, int32_t drawMode = 0)
    {
        GameObject* gameObject = MakeGameObject("Sprite");
        m_Created.push_back(gameObject);
        SpriteRenderer* renderer = static_cast<SpriteRenderer*>(AddComponentByType(*gameObject, &SpriteRenderer::s_TypeRecord, nullptr, nullptr));
        renderer->m_Sprite = sprite;
        renderer->m_DrawMode = drawMode;
        renderer->AwakeFromLoad(0);
        return renderer;
    }

    // The renderers' nodes, in order, for a camera of no particular kind.
    void PrepareNodesOf(std::initializer_list<SpriteRenderer*> renderers, RenderNodeQueue& queue)
    {
        VisibleRendererLists visible;
        for (SpriteRenderer* renderer : renderers)
            visible.Add(renderer);
        PrepareRenderNodes(visible.Get(), 0, queue);
    }

    Transform& TransformOf(SpriteRenderer& renderer)
    {
        return *static_cast<Transform*>(renderer.GetGameObject().QueryComponentByType(&Transform::s_TypeRecord));
    }

    StencilRecordingDevice* device = nullptr;
    Texture2D* m_Texture = nullptr;
    std::vector<GameObject*> m_Created;
    std::vector<Object*> m_Assets;
};

TEST_F(SpriteRendererTest, ANewRendererTakesItsSizeFromTheSpriteAndBoundsFollowFlipsAndMode)
{
    SpriteRenderer* renderer = MakeRenderer(MakeSprite());
    EXPECT_EQ(renderer->m_DrawMode, 0);
    EXPECT_EQ(renderer->m_AdaptiveModeThreshold, 0.5f);
    EXPECT_EQ(renderer->m_MaskInteraction, 0);
    EXPECT_EQ(renderer->m_SpriteSortPoint, 0);
    EXPECT_EQ(renderer->m_Color.g, 1.0f);
    // 64 x 32 pixels at 32 pixels per unit give 2 x 1 units.
    EXPECT_EQ(renderer->m_Size.x, 2.0f);
    EXPECT_EQ(renderer->m_Size.y, 1.0f);
    EXPECT_TRUE(renderer->m_WasSpriteAssigned);
    EXPECT_EQ(renderer->GetCachedSprite(), renderer->GetSprite());

    // A stored size of an assigned sprite stays.
    renderer->m_Size = Vector2f(5.0f, 5.0f);
    renderer->AwakeFromLoad(0);
    EXPECT_EQ(renderer->m_Size.x, 5.0f);

    renderer->m_FlipX = true;
    Sprite* corner = MakeSprite(4, Vector2f(0.0f, 0.0f));
    renderer->m_Sprite = corner;
    renderer->m_Size = Vector2f(2.0f, 1.0f);
    // The mode is passed in, so the bounds are those of a sliced sprite although m_DrawMode is
    // still 0. With the pivot in the lower left corner a width of 2 spans 0 to 2, and the
    // horizontal flip mirrors that about the pivot to -2 to 0. The flat sprite still gets a depth
    // extent of 0.1.
    const AABB sliced = renderer->ComputeLocalBounds(1);
    EXPECT_FLOAT_EQ(sliced.m_Center.x - sliced.m_Extent.x, -2.0f);
    EXPECT_FLOAT_EQ(sliced.m_Center.x + sliced.m_Extent.x, 0.0f);
    EXPECT_FLOAT_EQ(sliced.m_Extent.z, 0.1f);

    // A sprite whose texture is gone counts as none.
    corner->GetRenderData().texture = PPtr<Texture2D>();
    renderer->SpriteContentChanged();
    EXPECT_FALSE(renderer->m_WasSpriteAssigned);
}

// Entering sliced mode moves the difference between the sprite's natural size and m_Size into the
// transform's scale, so the object looks as large as before.
TEST_F(SpriteRendererTest, SwitchingToSlicedKeepsTheWorldSize)
{
    Sprite* sprite = MakeSprite();
    SpriteRenderer* renderer = MakeRenderer(sprite);
    Transform& transform = TransformOf(*renderer);
    transform.SetLocalScale(Vector3f(1.0f, 1.0f, 3.0f));
    renderer->m_Size = Vector2f(4.0f, 0.0f);  // twice as wide, and no height
    renderer->m_DrawMode = 1;
    renderer->AwakeFromLoad(0);
    const Vector3f scale = transform.GetLocalScale();
    // The sprite is 2 units wide and the stored size 4, so the scale becomes 1 * 2 / 4 = 0.5, and
    // 4 * 0.5 is again 2 units. Depth has no part in the conversion and keeps its 3.
    EXPECT_FLOAT_EQ(scale.x, 0.5f);
    EXPECT_FLOAT_EQ(scale.y, 1.0f);  // a zero extent leaves the axis as it is
    EXPECT_FLOAT_EQ(scale.z, 3.0f);
    EXPECT_EQ(renderer->m_AppliedDrawMode, 1);

    // The sliced mesh: nine quads written by the job into the renderer's own data.
    renderer->m_Size = Vector2f(2.0f, 1.0f);
    // Borders of 8 pixels are 0.25 units each, which leaves a 1.5 x 0.5 centre in a 2 x 1 sprite.
    // All nine cells therefore have an area: 9 * 4 = 36 vertices and 9 * 6 = 54 indices of two
    // bytes.
    sprite->m_Border = Vector4f(8.0f, 8.0f, 8.0f, 8.0f);
    renderer->RebuildDrawData(false);
    SpriteRenderData* drawn = renderer->GetDrawRenderData();
    // The sliced mesh depends on this renderer's size, so it must not be written into the sprite's
    // data, which other renderers share.
    ASSERT_EQ(drawn, &renderer->GetOwnedRenderData());
    EXPECT_EQ(drawn->GetMeshData()->vertexData.vertexCount, 36u);
    EXPECT_EQ(drawn->GetMeshData()->indexBuffer.size(), 54u * 2);
}

TEST_F(SpriteRendererTest, StoredFormReadsBackEveryField)
{
    SpriteRenderer* renderer = MakeRenderer(MakeSprite());
    // The values differ from the defaults, so a field that is lost in storage shows up. Only one
    // flip is set, which also reveals the two being swapped.
    renderer->m_Color = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    renderer->m_FlipY = true;
    renderer->m_DrawMode = 2;
    renderer->m_Size = Vector2f(3.0f, 4.0f);
    renderer->m_AdaptiveModeThreshold = 0.25f;
    renderer->m_SpriteTileMode = 1;
    renderer->m_MaskInteraction = 2;
    renderer->m_SpriteSortPoint = 1;
    // Turns a renderer into text so that the original and the copies read back can be compared. A
    // stored field missing here goes unchecked; of the colour only blue is compared, and of the
    // size only the height. The fractions used are exact in binary and short enough for
    // to_string's six decimals.
    auto describe = [](SpriteRenderer& copy) {
        return std::to_string(copy.m_Sprite.GetInstanceID()) + " " + std::to_string(copy.m_Color.b) + (copy.m_FlipX ? " x" : "") + (copy.m_FlipY ? " y" : "") + " " +
            std::to_string(copy.m_DrawMode) + " " + std::to_string(copy.m_Size.y) + " " + std::to_string(copy.m_AdaptiveModeThreshold) + " " +
            std::to_string(copy.m_SpriteTileMode) + (copy.m_WasSpriteAssigned ? " assigned " : " ") + std::to_string(copy.m_MaskInteraction) + " " +
            std::to_string(copy.m_SpriteSortPoint);
    };
    CheckObjectThroughEverySerializer(*renderer,
        [] { return static_cast<SpriteRenderer*>(Object::Produce(&SpriteRenderer::s_TypeRecord, &SpriteRenderer::s_TypeRecord, 0, kMemRenderer, kCreateObjectDefault)); },
        describe);
}

TEST_F(SpriteRendererTest, ColourSetByScriptsReachesTheNextNodeWithoutARebuild)
{
    // The managed environment has to exist before the bindings are registered, and the bindings
    // before the call is looked up by its full signature.
    ScopedFixtureMonoManager manager;
    RegisterSpriteRendererBindings();
    typedef void (*SetColor)(ScriptingObjectPtr, const ColorRGBAf*);
    const SetColor setColor = ResolveInternalCallAs<SetColor>("VorelEngine.SpriteRenderer::set_color_Injected(VorelEngine.Color&)");
    ASSERT_NE(setColor, nullptr);
    SpriteRenderer* renderer = MakeRenderer(MakeSprite());
    // Kept to show that a colour change leaves the mesh alone: the same mesh pointer afterwards
    // means that nothing was rebuilt.
    SharedMeshData* before = renderer->GetDrawRenderData()->GetMeshData();
    const ColorRGBAf red(1.0f, 0.0f, 0.0f, 1.0f);
    // A component wrapper stands in for the managed sprite renderer.
    ScriptingObjectPtr wrapper = CreateScriptingWrapperForObject(GetCoreScriptingClasses().Class(kCoreComponent), renderer);
    ASSERT_NE(wrapper, nullptr);
    setColor(wrapper, &red);
    EXPECT_EQ(renderer->m_Color.g, 0.0f);
    EXPECT_EQ(renderer->GetDrawRenderData()->GetMeshData(), before);

    RenderNodeQueue queue(kMemRenderer);
    RenderNodeContext context;
    // The queue slot is reserved first, because AddAsRenderNode fills the node named in the
    // context and takes its allocations from the queue's own allocator. A negative result means
    // that no node was made.
    context.nodeIndex = static_cast<int32_t>(queue.AddNode());
    context.allocator = &queue.GetAllocator();
    const int32_t index = renderer->AddAsRenderNode(queue, context);
    ASSERT_GE(index, 0);
    EXPECT_TRUE(SpriteRenderer::DrawNode(queue, static_cast<uint32_t>(index), 0, 0));
    ASSERT_EQ(device->draws.size(), 1u);
    // Position, colour, coordinate: the colour word follows the position.
    uint32_t colour = 0;
    // The position takes three floats, or 12 bytes, so the colour starts at byte 12. Opaque red is
    // stored as bytes FF 00 00 FF, which a little-endian word reads as 0xFF0000FF; an unchanged
    // white would give 0xFFFFFFFF.
    std::memcpy(&colour, device->draws[0].Vertex(0, 12), 4);
    EXPECT_EQ(colour, 0xFF0000FFu);
}

TEST_F(SpriteRendererTest, MaskInteractionSetsItsStencilStateAndBatchingFollowsTheChannelProduct)
{
    Sprite* big = MakeSprite(200);
    SpriteRenderer* outside = MakeRenderer(big);
    outside->m_MaskInteraction = kSpriteMaskVisibleOutside;
    SpriteRenderer* plain = MakeRenderer(big);
    plain->m_MaskInteraction = kSpriteMaskNone;
    SpriteRenderer* second = MakeRenderer(big);
    second->m_MaskInteraction = kSpriteMaskVisibleOutside;

    VisibleRendererLists visible;
    // The two masked renderers are placed next to each other, with the unmasked one last, so that
    // a shared stencil state allows the first two to be merged.
    visible.Add(outside);
    visible.Add(second);
    visible.Add(plain);
    RenderNodeQueue queue(kMemRenderer);
    PrepareRenderNodes(visible.Get(), 0, queue);
    ASSERT_EQ(queue.nodeCount, 3u);

    struct Case
    {
        uint32_t channels;
        size_t draws;
    };
    // Colour and the second coordinate widen to colour and both coordinates.
    const uint32_t four = (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << (kVertexChannelTexCoord0 + 1));
    const uint32_t five = four | (1u << kVertexChannelNormal);
    // The product is vertices times channels for each renderer. 200 * 4 = 800 still batches, so
    // the masked pair is one draw and the plain renderer another. 200 * 5 = 1000 is too much, and
    // each of the three draws alone. The pair's joint 1600 does not prevent merging, so the limit
    // applies per renderer.
    for (const Case& test : { Case { four, 2 }, Case { five, 3 } })
    {
        device->draws.clear();
        device->applied.clear();
        device->sheetsAtDraws.clear();
        // Cleared so that a draw which sets no properties records null instead of the sheet left
        // over from the previous case.
        device->sharedSheet = nullptr;
        const std::vector<BatchDrawEntry> entries = { { 0, 0 }, { 1, 0 }, { 2, 0 } };
        RenderNodeBatch batch;
        batch.entries = entries.data();
        batch.entryCount = 3;
        batch.dynamicBatching = true;
        SpriteRenderer::DrawNodesBatched(queue, batch, test.channels);
        EXPECT_EQ(device->draws.size(), test.draws) << std::hex << test.channels;
        ASSERT_FALSE(device->applied.empty());
        const StencilStateDesc& state = device->applied[0].first;
        EXPECT_EQ(state.stencilEnable, 1);
        EXPECT_EQ(state.readMask, 255);
        // A write mask of zero lets the sprite test the mask without altering it for later draws.
        EXPECT_EQ(state.writeMask, 0);
        EXPECT_EQ(state.front.func, 5);
        EXPECT_EQ(device->applied[0].second, 1);
        // The unmasked renderer sets nothing.
        EXPECT_EQ(device->applied.size(), test.draws == 2 ? 1u : 2u);
        // Every draw, batched or not, has its renderer's texture properties.
        ASSERT_EQ(device->sheetsAtDraws.size(), test.draws);
        for (ShaderPropertySheet* sheet : device->sheetsAtDraws)
            EXPECT_NE(sheet, nullptr);
    }
}

TEST_F(SpriteRendererTest, InstanceFillsWriteEachSpritesFlipsAndColour)
{
    Sprite* sprite = MakeSprite();
    SpriteRenderer* plain = MakeRenderer(sprite);
    SpriteRenderer* flipped = MakeRenderer(sprite);
    flipped->m_FlipX = true;
    flipped->m_Color = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
    RenderNodeQueue queue(kMemRenderer);
    PrepareNodesOf({ plain, flipped }, queue);
    ASSERT_EQ(queue.nodeCount, 2u);

    Instancing::RenderLoopArgs args;
    args.nodeQueue = &queue;
    args.entries.resize_initialized(2, Instancing::InstanceEntry {});
    args.entries[1].node.nodeIndex = 1;
    const auto record = [](Instancing::Builtin builtin, uint16_t offset) {
        const Instancing::BuiltinProperty& entry = Instancing::GetBuiltinProperty(builtin);
        // Each instance takes 24 bytes: two floats of flip at offset 0, then four floats of colour
        // at offset 8. The format packs the data type in the low bits and the kind from bit 4 up.
        return Instancing::InstancedProperty { entry.nameId, 0, builtin, Instancing::kDataFloat32 | (Instancing::kKindVector << 4), entry.components, offset, 24 };
    };
    dynamic_array<Instancing::InstancedProperty> properties(kMemTempAlloc);
    properties.push_back(record(Instancing::kBuiltinSpriteFlip, 0));
    properties.push_back(record(Instancing::kBuiltinSpriteColor, 8));
    // Filled as the group and member by member, the bytes agree.
    for (uint32_t splitMask : { 0u, 1u << Instancing::kBuiltinSpriteFlip })
    {
        args.splitMask = splitMask;
        // Zeroed on each pass, so the second way of filling cannot succeed on values left by the
        // first. Two instances of 24 bytes are 12 floats.
        float values[12] = {};
        uint8_t* staging[1] = { reinterpret_cast<uint8_t*>(values) };
        // Only the flip's bit is passed as the mask, yet the colour is expected to be filled along
        // with it.
        Instancing::FillRenderLoopInstances(properties, 1u << Instancing::kBuiltinSpriteFlip, staging, 0, 2, nullptr, args);
        // The first instance is unflipped and white. The second has -1 for its horizontal flip,
        // followed by its own colour.
        const float expected[12] = { 1, 1, 1, 1, 1, 1, -1, 1, 0.25f, 0.5f, 0.75f, 1 };
        for (int i = 0; i < 12; ++i)
            EXPECT_FLOAT_EQ(values[i], expected[i]) << splitMask << " " << i;
    }
}

TEST_F(SpriteRendererTest, AnInstancingPassHandsTheNodesToTheDeviceWhichGetsEachSpriteMeshFromTheFiller)
{
    Sprite* sprite = MakeSprite();
    SpriteRenderer* first = MakeRenderer(sprite);
    SpriteRenderer* second = MakeRenderer(sprite);
    second->m_FlipX = true;
    RenderNodeQueue queue(kMemRenderer);
    PrepareNodesOf({ first, second }, queue);
    ASSERT_EQ(queue.nodeCount, 2u);

    const std::vector<BatchDrawEntry> entries = { { 0, 0 }, { 1, 0 } };
    Instancing::PropsLayout layout;
    RenderNodeBatch batch;
    batch.entries = entries.data();
    batch.entryCount = 2;
    batch.dynamicBatching = true;
    // Setting a layout is what selects instancing. The nodes then go to the device as one batch
    // and no ordinary draw is issued, even though dynamic batching is also allowed.
    batch.instancingLayout = &layout;
    const uint32_t channels = (1u << kVertexChannelPosition) | (1u << kVertexChannelTexCoord0);
    SpriteRenderer::DrawNodesBatched(queue, batch, channels);
    EXPECT_TRUE(device->draws.empty());
    ASSERT_EQ(device->instanced.size(), 1u);
    const GfxInstancedBatch& instanced = device->instanced[0];
    EXPECT_EQ(instanced.entryCount, 2);
    // The entries are handed on by address, not copied, so the caller's array must outlive the
    // device call.
    EXPECT_EQ(instanced.entries, entries.data());
    EXPECT_EQ(instanced.propsLayout, &layout);
    EXPECT_EQ(instanced.channels, channels);
    ASSERT_EQ(instanced.prepareSubMesh, &SpriteRenderer::FillSpriteInstanceDraw);

    // The device asks for each node's buffers: the sprite's uploaded mesh, its one submesh.
    const SharedMeshRenderingData* gpu = sprite->GetRenderData().GetGpuMesh();
    ASSERT_NE(gpu, nullptr);
    MeshBuffers buffers;
    DrawBuffersRange range;
    // Node 1 is the flipped renderer, yet it gets the sprite's ordinary buffers. The mesh can be
    // shared because flips and colours travel as instance data.
    ASSERT_TRUE(instanced.prepareSubMesh(*queue.nodes[1].meshData, int32_t(channels), 0, buffers, range));
    EXPECT_EQ(buffers.indexBuffer, gpu->indexBuffer);
    ASSERT_GE(buffers.streamCount, 1u);
    EXPECT_EQ(buffers.streams[0].buffer, gpu->streams[0].buffer);
    EXPECT_NE(buffers.declaration, nullptr);
    EXPECT_EQ(range.indexCount, 6);
    EXPECT_EQ(range.vertexCount, 4);

    // Without uploaded data or vertices there is nothing to draw.
    MeshRenderingData record = *queue.nodes[0].meshData;
    record.renderingData = nullptr;
    EXPECT_FALSE(SpriteRenderer::FillSpriteInstanceDraw(record, int32_t(channels), 0, buffers, range));
    SharedMeshData empty;
    record = *queue.nodes[0].meshData;
    record.sharedData = &empty;
    EXPECT_FALSE(SpriteRenderer::FillSpriteInstanceDraw(record, int32_t(channels), 0, buffers, range));
}

TEST_F(SpriteRendererTest, MaskInteractionStatesTestTheMaskReadOnlyAndAreSetWithReferenceOne)
{
    struct Case { int32_t interaction; uint8_t enable, writeMask, func; };
    // Columns are the interaction, then the expected enable flag, write mask and comparison.
    // Interaction 0 leaves the stencil test off with a full write mask. The reference is 1 in all
    // three cases, even where the test is off.
    const Case cases[] = { { 0, 0, 255, 8 }, { 1, 1, 0, 4 }, { 2, 1, 0, 5 } };
    for (const Case& c : cases)
    {
        ApplyMaskInteractionStencilState(*device, CreateMaskInteractionStencilState(*device, c.interaction));
        const auto& [state, reference] = device->applied.back();
        EXPECT_EQ(c.enable, state.stencilEnable) << c.interaction;
        EXPECT_EQ(255, state.readMask) << c.interaction;
        EXPECT_EQ(c.writeMask, state.writeMask) << c.interaction;
        EXPECT_EQ(c.func, state.front.func) << c.interaction;
        EXPECT_EQ(c.func, state.back.func) << c.interaction;
        EXPECT_EQ(1, reference) << c.interaction;
    }
}

TEST_F(SpriteRendererTest, IncompleteMeshesAndExtraMaterialsDrawNothingAndWarn)
{
    Sprite* sprite = MakeSprite();
    SpriteRenderer* renderer = MakeRenderer(sprite);
    SharedMeshData* mesh = sprite->GetRenderData().AcquireUniqueMeshData();
    // A sprite's mesh must have exactly one submesh; a second one makes it incomplete. The change
    // is made after the renderer awoke, so it is the node preparation that has to notice it.
    mesh->subMeshes.push_back(mesh->subMeshes[0]);
    mesh->Release();

    LogRecorder log;
    VisibleRendererLists visible;
    visible.Add(renderer);
    RenderNodeQueue queue(kMemRenderer);
    PrepareRenderNodes(visible.Get(), 0, queue);
    EXPECT_EQ(queue.nodeCount, 0u);
    EXPECT_EQ(log.WithPrefix("Incomplete mesh data in Sprite. Please reimport or recreate the Sprite.").size(), 1u);

    renderer->SetMaterialCount(2);
    RenderNodeContext context;
    context.nodeIndex = static_cast<int32_t>(queue.AddNode());
    context.allocator = &queue.GetAllocator();
    // The material check refuses the renderer by returning -1, so the caller knows the reserved
    // slot was not filled.
    EXPECT_EQ(renderer->AddAsRenderNode(queue, context), -1);
    EXPECT_EQ(log.WithPrefix("Sprite has more than 1 material attached to its SpriteRenderer.").size(), 1u);
}

TEST_F(SpriteRendererTest, JobPreparationDefersUnpreparedSlicedRenderersAndPivotSortingCentresBounds)
{
    Sprite* sprite = MakeSprite(4, Vector2f(0.0f, 0.0f));
    SpriteRenderer* sliced = MakeRenderer(sprite, 1);
    SpriteRenderer* pivoted = MakeRenderer(sprite);
    pivoted->m_SpriteSortPoint = kSpriteSortPivot;
    // Readies the sprite's own mesh beforehand, so the simple renderer can be handled inside the
    // job. The sliced renderer's own mesh is left unprepared on purpose.
    sprite->PrepareRenderData(true);

    VisibleRendererLists visible;
    visible.Add(sliced);
    visible.Add(pivoted);
    RenderNodeQueue queue(kMemRenderer);
    RenderNodeJobContext* context = ScheduleRenderNodePreparation(queue, visible.Get(), 0);
    ASSERT_NE(context, nullptr);
    // The rows are written by jobs and may be read only after the fence completes. Finishing then
    // handles the deferred renderers and must come last, as the context is not used after it.
    CompleteJobFence(context->fence);
    EXPECT_EQ(context->rows[0].deferred.size(), 1u);
    EXPECT_FALSE(FinishRenderNodePreparation(context)) << "every renderer made its node";
    ASSERT_EQ(queue.nodeCount, 2u);
    // The sliced renderer was first in the visible list but comes second here, because deferred
    // nodes are added after those made by the jobs.
    EXPECT_EQ(queue.nodes[0].instanceID, pivoted->GetInstanceID());
    EXPECT_EQ(queue.nodes[1].instanceID, sliced->GetInstanceID());
    EXPECT_FALSE(sliced->GetOwnedRenderData().m_GpuDirty);
    // Pivot (0, 0): the symmetric bounds reach twice the sprite's size around the pivot.
    EXPECT_FLOAT_EQ(queue.nodes[0].localAABB.m_Center.x, 0.0f);
    // The sprite spans 0 to 2 from its pivot. Bounds centred on the pivot must reach as far to the
    // other side, so they run from -2 to 2.
    EXPECT_FLOAT_EQ(queue.nodes[0].localAABB.m_Extent.x, 2.0f);
}

// Keeps the binding the class registers with the animation module.
class RecordingAnimation : public NullAnimation
{
public:
    void RegisterBindingInterface(const TypeRecord* type, int32_t kind, IAnimationBinding* registered) override
    {
        EXPECT_EQ(type, &SpriteRenderer::s_TypeRecord);
        EXPECT_EQ(kind, kSpriteRendererBindingKind);
        binding = registered;
    }
    // Borrowed from the renderer class and not freed here. It stays null if the class registers
    // nothing.
    IAnimationBinding* binding = nullptr;
};

// Registration happens while the class initializes, so the class is torn down and started again
// with the given module in place. The module is removed straight afterwards; passing null leaves
// the class initialized without one.
void ReinitializeSpriteRendererClassWith(IAnimation* animation)
{
    SpriteRenderer::CleanupClass();
    SetIAnimation(animation);
    SpriteRenderer::InitializeClass();
    SetIAnimation(nullptr);
}

TEST_F(SpriteRendererTest, AnAnimatedFirstSpriteSeedsTheSizeAndOnlyTheSpriteBinds)
{
    RecordingAnimation animation;
    ReinitializeSpriteRendererClassWith(&animation);
    ASSERT_NE(animation.binding, nullptr);
    const IAnimationBinding& binding = *animation.binding;
    GenericBinding generic;
    EXPECT_FALSE(binding.GenerateBinding("m_Color.r", false, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Sprite", false, generic));
    // Starts from a wrong value to prove that GenerateBinding writes the attribute itself. The two
    // refusals above show that a colour channel does not bind, and that the sprite binds only as
    // an object reference.
    generic.attribute = 7;
    generic.isPPtrCurve = 1;
    ASSERT_TRUE(binding.GenerateBinding("m_Sprite", true, generic));
    EXPECT_EQ(generic.attribute, 0u);

    SpriteRenderer* renderer = MakeRenderer(nullptr);
    // An arbitrary size that must be lost: since no sprite was assigned before, the first one set
    // through the binding replaces 9 x 9 with its own 2 x 1. The cached sprite is updated as well,
    // without another AwakeFromLoad.
    renderer->m_Size = Vector2f(9.0f, 9.0f);
    BoundValue bound;
    EXPECT_EQ(binding.BindValue(*renderer, generic, bound), &Sprite::s_TypeRecord);
    Sprite* sprite = MakeSprite();
    binding.SetPPtrValue(bound, sprite->GetInstanceID());
    EXPECT_EQ(binding.GetPPtrValue(bound), sprite->GetInstanceID());
    EXPECT_EQ(renderer->m_Size.x, 2.0f);
    EXPECT_EQ(renderer->GetCachedSprite(), sprite);
    // The recording module is a local of this test, so the class is initialized again without it
    // before it goes out of scope.
    ReinitializeSpriteRendererClassWith(nullptr);
}
}

