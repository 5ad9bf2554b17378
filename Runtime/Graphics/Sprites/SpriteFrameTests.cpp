/*
 * Checks sprites against hand-worked numbers: bounds, padding and UVs, the handling of bad
 * pixels-per-unit values, atlas binding, the list of users, id reuse and the stored form. The
 * fixture gives each test a fresh 100x50 sprite and destroys it afterwards. Tests of the user list
 * watch callbacks through RecordingUser, while the serialization test reduces a sprite to text
 * with DescribeSprite. Ids and the atlas manager are shared by the whole process, so tests using
 * them compare with values they obtained or tags they added themselves.
 */
#include "Runtime/Graphics/Sprites/SpriteFrame.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// Goes through the type record, as any other object is created, and does not wake the sprite: it
// has no id until a test calls AwakeFromLoad.
Sprite* ProduceSprite()
{
    return static_cast<Sprite*>(Object::Produce(&Sprite::s_TypeRecord, &Sprite::s_TypeRecord, 0, kMemSprites, kCreateObjectDefault));
}

void ExpectVector(const Vector3f& actual, float x, float y, float z)
{
    // The tolerance absorbs the rounding of divisions such as 10 / 100, which have no exact float
    // value.
    EXPECT_NEAR(actual.x, x, 1e-6f);
    EXPECT_NEAR(actual.y, y, 1e-6f);
    EXPECT_NEAR(actual.z, z, 1e-6f);
}

void ExpectVector(const Vector4f& actual, float x, float y, float z, float w)
{
    EXPECT_NEAR(actual.x, x, 1e-6f);
    EXPECT_NEAR(actual.y, y, 1e-6f);
    EXPECT_NEAR(actual.z, z, 1e-6f);
    EXPECT_NEAR(actual.w, w, 1e-6f);
}

class SpriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Sprite = ProduceSprite();
        ASSERT_NE(m_Sprite, nullptr);
        // At the default 100 pixels per unit this is 1 by 0.5 world units, hence the extents 0.5
        // and 0.25 expected below.
        m_Sprite->m_Rect = Rectf(0.0f, 0.0f, 100.0f, 50.0f);
        m_Sprite->m_Pivot = Vector2f(0.5f, 0.5f);
    }
    void TearDown() override
    {
        // A test that destroys the sprite itself sets the pointer to null so that it is not
        // destroyed twice.
        if (m_Sprite != nullptr)
            Object::DestroySingleObject(m_Sprite);
    }

    Sprite* m_Sprite = nullptr;
};

TEST_F(SpriteTest, BoundsFollowPivotOffsetAndFlips)
{
    // In the symmetric rows pivot 0 doubles the half size, giving extents 1 and 0.5, and flips
    // change nothing. An offset of 10 pixels moves the centre to -0.1, and flipping X turns that
    // into 0.1. An offset of 5 pixels in Y with a Y flip gives 0.05 in the same way.
    struct Case
    {
        Vector2f pivot, offset;
        bool flipX, flipY, symmetric;
        Vector3f center, extent;
    } cases[] = {
        { { 0.5f, 0.5f }, { 0.0f, 0.0f }, false, false, false, { 0.0f, 0.0f, 0.0f }, { 0.5f, 0.25f, 0.1f } },
        { { 0.0f, 0.0f }, { 0.0f, 0.0f }, false, false, true, { 0.0f, 0.0f, 0.0f }, { 1.0f, 0.5f, 0.1f } },
        { { 0.0f, 0.0f }, { 0.0f, 0.0f }, true, true, true, { 0.0f, 0.0f, 0.0f }, { 1.0f, 0.5f, 0.1f } },
        { { 0.5f, 0.5f }, { 10.0f, 0.0f }, false, false, false, { -0.1f, 0.0f, 0.0f }, { 0.5f, 0.25f, 0.1f } },
        { { 0.5f, 0.5f }, { 10.0f, 0.0f }, true, false, false, { 0.1f, 0.0f, 0.0f }, { 0.5f, 0.25f, 0.1f } },
        { { 0.5f, 0.5f }, { 0.0f, 5.0f }, false, true, false, { 0.0f, 0.05f, 0.0f }, { 0.5f, 0.25f, 0.1f } },
    };
    for (const Case& test : cases)
    {
        // Pivot and offset are both set for each row because the rows share one sprite and would
        // otherwise inherit the last values.
        m_Sprite->m_Pivot = test.pivot;
        m_Sprite->m_Offset = test.offset;
        const AABB bounds = m_Sprite->GetBounds(test.flipX, test.flipY, test.symmetric);
        ExpectVector(bounds.m_Center, test.center.x, test.center.y, test.center.z);
        ExpectVector(bounds.m_Extent, test.extent.x, test.extent.y, test.extent.z);
    }
}

TEST_F(SpriteTest, UnusablePixelsPerUnitGiveEmptyBoundsLoggedOnce)
{
    // Zero and the negative value fail the test for being positive, while NaN and infinity fail
    // the finite test.
    for (float ppu : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        // A new sprite is needed for each value because the record of having logged belongs to the
        // object.
        Sprite* sprite = ProduceSprite();
        sprite->m_Rect = Rectf(0.0f, 0.0f, 100.0f, 50.0f);
        sprite->m_PixelsToUnits = ppu;
        LogRecorder log;
        // The second pass asks for the symmetric form, so both forms are shown to return empty
        // bounds while sharing one log entry.
        for (int i = 0; i < 2; ++i)
        {
            const AABB bounds = sprite->GetBounds(true, false, i == 1);
            EXPECT_TRUE(std::isfinite(bounds.m_Center.x) && std::isfinite(bounds.m_Extent.x) && std::isfinite(bounds.m_Extent.y));
            EXPECT_EQ(bounds.m_Extent.x, 0.0f);
            EXPECT_EQ(bounds.m_Extent.y, 0.0f);
        }
        EXPECT_EQ(log.entries.size(), 1u) << ppu;
        Object::DestroySingleObject(sprite);
    }
}

TEST_F(SpriteTest, PaddingAndUVsComeFromTheTextureRectangle)
{
    SpriteRenderData& data = m_Sprite->GetRenderData();
    // Trimmed 4 pixels on the left and 2 on the top.
    data.textureRect = Rectf(20.0f, 30.0f, 96.0f, 48.0f);
    data.textureRectOffset = Vector2f(4.0f, 0.0f);
    // Right is 100 - (4 + 96) = 0 and top is 50 - (0 + 48) = 2.
    ExpectVector(m_Sprite->GetPadding(), 4.0f, 0.0f, 0.0f, 2.0f);

    // Without a texture both UV rectangles are the unit one.
    ExpectVector(m_Sprite->GetOuterUVs(), 0.0f, 0.0f, 1.0f, 1.0f);
    ExpectVector(m_Sprite->GetInnerUVs(), 0.0f, 0.0f, 1.0f, 1.0f);

    // The free functions take the texel size as an argument, so the arithmetic can be checked
    // without creating a texture.
    SpriteRenderData full;
    full.textureRect = Rectf(0.0f, 0.0f, 256.0f, 128.0f);
    const Vector2f texel(1.0f / 256.0f, 1.0f / 128.0f);
    ExpectVector(ComputeSpriteOuterUVs(full, texel), 0.0f, 0.0f, 1.0f, 1.0f);
    const Rectf rect(0.0f, 0.0f, 256.0f, 128.0f);
    // Nothing is trimmed here, so the borders count in full: the right edge is 256 - 32 = 224 and
    // the top edge is 128 - 4 = 124.
    ExpectVector(ComputeSpriteInnerUVs(full, rect, Vector4f(16.0f, 8.0f, 32.0f, 4.0f), texel), 16.0f / 256.0f, 8.0f / 128.0f,
        224.0f / 256.0f, 124.0f / 128.0f);
    full.downscaleMultiplier = 0.5f;
    ExpectVector(ComputeSpriteOuterUVs(full, texel), 0.0f, 0.0f, 0.5f, 0.5f);

    // A trimmed border side moves into the texture rectangle by the trim.
    SpriteRenderData trimmed;
    trimmed.textureRect = Rectf(0.0f, 0.0f, 96.0f, 48.0f);
    trimmed.textureRectOffset = Vector2f(4.0f, 0.0f);
    // Left is 10 - 4 = 6 pixels and right is 96 - 10 = 86. At the top 2 pixels were trimmed, so
    // the edge is 48 - (10 - 2) = 40, which at 0.02 per texel is 0.8.
    ExpectVector(ComputeSpriteInnerUVs(trimmed, Rectf(0.0f, 0.0f, 100.0f, 50.0f), Vector4f(10.0f, 10.0f, 10.0f, 10.0f), Vector2f(0.01f, 0.02f)),
        0.06f, 0.2f, 0.86f, 0.8f);
}

// Records callbacks without acting on them. DropSprite leaves the link in place on purpose of the
// test: the sprite has to detach the user itself. The vector is held by reference, so several
// users write into one list and their order shows.
struct RecordingUser : SpriteUser
{
    RecordingUser(std::vector<int>& drops, int name) : drops(drops), name(name) {}
    void DropSprite() override { drops.push_back(name); }
    void SpriteContentChanged() override { ++changes; }
    std::vector<int>& drops;
    int name;
    int changes = 0;
};

TEST_F(SpriteTest, AtlasEntriesReplaceThePackedRenderDataByKey)
{
    SpriteAtlas* atlas = static_cast<SpriteAtlas*>(Object::Produce(&SpriteAtlas::s_TypeRecord, &SpriteAtlas::s_TypeRecord, 0, kMemSpriteAtlas, kCreateObjectDefault));
    ASSERT_NE(atlas, nullptr);
    SpriteRenderDataKey key;
    key.guid = GUID { { 1, 2, 3, 4 } };
    // The id uses both 32-bit halves, so a comparison that looked at the low word alone would
    // wrongly accept the id 7 tried below.
    key.id = (int64_t(1) << 32) + 7;
    SpriteAtlasData packed;
    packed.textureRect = Rectf(64.0f, 0.0f, 96.0f, 48.0f);
    packed.settingsRaw = SpriteRenderData::kSettingPacked;
    packed.downscaleMultiplier = 0.5f;
    atlas->AddPackedRenderData(key, packed);
    SpriteAtlasData ignored = packed;
    ignored.textureRect = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    atlas->AddPackedRenderData(key, ignored);  // a repeated key keeps its first data

    EXPECT_FALSE(atlas->CanBindTo(nullptr));
    m_Sprite->m_RenderDataKey = key;
    m_Sprite->m_RenderDataKey.id = 7;  // only the low word matches
    EXPECT_FALSE(atlas->CanBindTo(m_Sprite));
    m_Sprite->m_RenderDataKey = key;
    EXPECT_TRUE(atlas->CanBindTo(m_Sprite));

    // Without a named atlas the stored data stays.
    m_Sprite->GetRenderData().textureRect = Rectf(1.0f, 2.0f, 3.0f, 4.0f);
    // Cleared first, so a refresh that touched the data would show up as a set flag.
    m_Sprite->GetRenderData().m_UVsDirty = false;
    m_Sprite->AwakeFromLoad(4);
    EXPECT_EQ(m_Sprite->GetRenderData().textureRect.x, 1.0f);
    EXPECT_FALSE(m_Sprite->GetRenderData().m_UVsDirty);

    std::vector<int> drops;
    RecordingUser user(drops, 1);
    // The user is destroyed when the test body ends, before TearDown, so it unlinks from a sprite
    // that is still alive.
    user.LinkToSprite(m_Sprite);
    m_Sprite->BindSpriteAtlas(atlas);
    EXPECT_EQ(user.changes, 1);
    const SpriteRenderData& data = m_Sprite->GetRenderData();
    // The value 64 comes from the first entry; the repeated one would have given 0.
    EXPECT_EQ(data.textureRect.x, 64.0f);
    EXPECT_EQ(data.textureRect.width, 96.0f);
    EXPECT_EQ(data.settingsRaw, SpriteRenderData::kSettingPacked);
    EXPECT_EQ(data.downscaleMultiplier, 0.5f);
    EXPECT_TRUE(data.m_UVsDirty && data.m_GpuDirty);
    Object::DestroySingleObject(atlas);
}

TEST_F(SpriteTest, DestroyTellsUsersInLinkOrderAndFreesTheId)
{
    // Declared before the users, which hold a reference to it and are destroyed first.
    std::vector<int> drops;
    RecordingUser first(drops, 1), second(drops, 2), third(drops, 3), moved(drops, 4);
    // Linked first and then again last, so the order becomes first, second, third, moved.
    // Unlinking it leaves three users, and its name 4 must be absent from the drops.
    moved.LinkToSprite(m_Sprite);
    first.LinkToSprite(m_Sprite);
    second.LinkToSprite(m_Sprite);
    third.LinkToSprite(m_Sprite);
    moved.LinkToSprite(m_Sprite);  // relinking moves it to the end
    moved.UnlinkFromSprite();
    moved.UnlinkFromSprite();  // a second unlink changes nothing

    m_Sprite->AwakeFromLoad(0);
    const uint32_t id = m_Sprite->GetSpriteID();
    EXPECT_NE(id, 0u);
    // A second awake must not take another id, or the first would never be returned.
    m_Sprite->AwakeFromLoad(0);
    EXPECT_EQ(m_Sprite->GetSpriteID(), id);

    Object::DestroySingleObject(m_Sprite);
    m_Sprite = nullptr;
    EXPECT_EQ(drops, (std::vector<int> { 1, 2, 3 }));
    EXPECT_FALSE(second.IsLinkedToSprite());
    second.UnlinkFromSprite();  // already dropped by the sprite: a no-op

    // The returned id is the next one handed out.
    m_Sprite = ProduceSprite();
    // The id is assigned here and not at creation. TearDown destroys this replacement sprite.
    m_Sprite->AwakeFromLoad(0);
    EXPECT_EQ(m_Sprite->GetSpriteID(), id);
}

// Turns the sprite into text so that two sprites can be compared as strings. Some vectors are
// sampled by one or two components, and a field left out here goes unchecked, so a newly stored
// field needs an entry.
std::string DescribeSprite(Sprite& sprite)
{
    std::string text = std::string(sprite.GetName()) + " ";
    for (float value : { sprite.m_Rect.x, sprite.m_Rect.width, sprite.m_Offset.y, sprite.m_Border.x, sprite.m_Border.w, sprite.m_Pivot.x,
             sprite.m_PixelsToUnits, sprite.GetRenderData().textureRect.height, sprite.GetRenderData().uvTransform.z })
        text += std::to_string(value) + " ";
    const SpriteRenderDataKey key = sprite.GetRenderDataKey();
    text += std::to_string(sprite.m_Extrude) + (sprite.m_IsPolygon ? " polygon " : " ") + std::to_string(key.guid.data[3]) + " " +
        std::to_string(key.id) + " " + std::to_string(sprite.GetRenderData().settingsRaw);
    for (const core::string& tag : sprite.m_AtlasTags)
        text += std::string(" tag:") + tag.c_str();
    for (const dynamic_array<Vector2f>& path : sprite.m_PhysicsShape)
    {
        text += " path";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
        for (const Vector2f& point : path)
            text += " " + std::to_string(point.x) + "," + std::to_string(point.y);
#pragma GCC diagnostic pop
    }
    for (const SpriteBone& bone : sprite.m_Bones)
        text += " bone[" + std::string(bone.name.c_str()) + "] " + std::to_string(bone.rotation.w) + " " + std::to_string(bone.length) + " " +
            std::to_string(bone.parentId);
    // Only the mesh's counts are included, and the mesh data must exist because the pointer is
    // dereferenced directly.
    const SharedMeshData& mesh = *sprite.GetRenderData().GetMeshData();
    text += " mesh " + std::to_string(mesh.vertexData.vertexCount) + " " + std::to_string(mesh.indexBuffer.size()) + " " +
        std::to_string(mesh.subMeshes.size());
    return text;
}

TEST_F(SpriteTest, StoredFormReadsBackEveryField)
{
    // The values mostly differ from the defaults and from each other, so a field that is skipped
    // or swapped with another changes the text.
    m_Sprite->SetName("Hero");
    m_Sprite->m_Rect = Rectf(2.0f, 4.0f, 64.0f, 32.0f);
    m_Sprite->m_Offset = Vector2f(0.0f, -3.0f);
    m_Sprite->m_Border = Vector4f(1.0f, 2.0f, 3.0f, 4.0f);
    m_Sprite->m_PixelsToUnits = 32.0f;
    m_Sprite->m_Extrude = 1;
    m_Sprite->m_IsPolygon = true;
    m_Sprite->m_RenderDataKey.guid = GUID { { 10, 11, 12, 13 } };
    // The id needs more than 32 bits, so a serializer that cut it short would give 1.
    m_Sprite->m_RenderDataKey.id = (int64_t(3) << 32) + 1;
    m_Sprite->m_AtlasTags.push_back(core::string("ui"));
    m_Sprite->m_AtlasTags.push_back(core::string("hud"));
    dynamic_array<Vector2f> path;
    path.push_back(Vector2f(0.5f, 1.5f));
    path.push_back(Vector2f(-2.0f, 3.0f));
    m_Sprite->m_PhysicsShape.push_back(path);
    SpriteBone root;
    root.length = 2.0f;
    // A unit rotation, since 0.36 + 0.64 = 1. The root keeps its empty name and parent -1, while
    // the child names the root by index 0.
    root.rotation = Quaternionf(0.0f, 0.0f, 0.6f, 0.8f);
    SpriteBone child;
    child.name = "arm";
    child.parentId = 0;
    m_Sprite->m_Bones.push_back(root);
    m_Sprite->m_Bones.push_back(child);
    // The mesh's round trip is the render data's own test: its index bytes do not swap as bytes.
    SpriteRenderData& data = m_Sprite->GetRenderData();
    data.textureRect = Rectf(0.0f, 0.0f, 64.0f, 30.0f);
    data.uvTransform = Vector4f(32.0f, 32.0f, 32.0f, 16.0f);
    data.settingsRaw = 0x10f;

    // The lambda supplies blank sprites for reading back, so what they hold afterwards came from
    // the stored data or the defaults.
    CheckObjectThroughEverySerializer(*m_Sprite, [] { return ProduceSprite(); }, DescribeSprite);
}

TEST_F(SpriteTest, ReadingWithExactlyTheInPlaceFlagWordDirtiesTheRenderData)
{
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*m_Sprite);
    // The second word contains the first one's bit plus another. It must not dirty the data, which
    // shows that the whole word is compared and not just that bit.
    for (TransferFlags flags : { TransferFlags(0x4000), TransferFlags(0x4001) })
    {
        Sprite* copy = ProduceSprite();
        // Both flags start cleared, so one found set afterwards was set by the read.
        copy->GetRenderData().m_UVsDirty = false;
        copy->GetRenderData().m_GpuDirty = false;
        EXPECT_TRUE(ReadBinaryBytes(*copy, bytes, flags));
        EXPECT_EQ(copy->GetRenderData().m_UVsDirty, flags == 0x4000) << flags;
        EXPECT_EQ(copy->GetRenderData().m_GpuDirty, flags == 0x4000) << flags;
        Object::DestroySingleObject(copy);
    }
}

TEST_F(SpriteTest, AwakeConsultsTheAtlasManagerUnlessTold)
{
    // The manager outlives this test, so a tag used nowhere else here keeps the counts independent
    // of other requests.
    m_Sprite->m_AtlasTags.push_back(core::string("awake-test-tag"));
    auto requested = [] {
        const dynamic_array<core::string>& tags = GetSpriteAtlasManager().GetRequestedTags();
        return std::count(tags.begin(), tags.end(), core::string("awake-test-tag"));
    };
    m_Sprite->AwakeFromLoad(4);
    // Mode 4 skips the manager, so the tag is not requested yet. Mode 0 then asks for it, as the
    // sprite has a tag and still no atlas.
    EXPECT_EQ(requested(), 0);
    m_Sprite->AwakeFromLoad(0);
    EXPECT_EQ(requested(), 1);
}
}

