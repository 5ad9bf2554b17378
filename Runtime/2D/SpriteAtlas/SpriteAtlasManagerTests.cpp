/*
 * Runs the atlas manager against a managed fixture that records requests and registrations and can
 * be told not to listen or to throw. The manager tests build tagged sprites and atlases, resolve
 * and register them by instance id, and call FrameUpdate by hand where a frame has to pass. The
 * last test leaves the manager out and sends an atlas through the serializers. Objects made here
 * have to be destroyed explicitly, by the fixture or by the test itself.
 */
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/SpriteAtlasFixture.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
// The caller owns the result: the fixture's helpers list it in m_Objects, other callers destroy it
// themselves.
template<class T>
T* Make(MemLabelId label)
{
    return static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, label, kCreateObjectDefault));
}

// Spreads one number over the four guid words, so Key(9, ...) holds 9, 10, 11, 12 and differs from
// Key(20, ...) in each word.
SpriteRenderDataKey Key(uint32_t word, int64_t id)
{
    SpriteRenderDataKey key;
    key.guid = GUID { { word, word + 1, word + 2, word + 3 } };
    key.id = id;
    return key;
}

// Each test gets a fresh manager: the process-wide one is left alone.
class SpriteAtlasManagerTest : public ::testing::Test
{
protected:
    ~SpriteAtlasManagerTest() override
    {
        // This body runs before the members are destroyed, so the scripting fixture and the
        // manager still exist while the objects go.
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
    }

    // Creates the atlas without registering it. textureX lets a test tell whose data a sprite
    // ended up with.
    SpriteAtlas* Atlas(const char* tag, const SpriteRenderDataKey& key, float textureX)
    {
        SpriteAtlas* atlas = Make<SpriteAtlas>(kMemSpriteAtlas);
        atlas->m_Tag = tag;
        SpriteAtlasData data;
        data.textureRect = Rectf(textureX, 0.0f, 8.0f, 8.0f);
        atlas->AddPackedRenderData(key, data);
        m_Objects.push_back(atlas);
        return atlas;
    }

    Sprite* TaggedSprite(const char* name, std::vector<const char*> tags, const SpriteRenderDataKey& key)
    {
        Sprite* sprite = Make<Sprite>(kMemSprites);
        sprite->SetName(name);
        for (const char* tag : tags)
            sprite->m_AtlasTags.push_back(core::string(tag));
        sprite->m_RenderDataKey = key;
        m_Objects.push_back(sprite);
        return sprite;
    }

    // Declared before the manager, so scripting is up before the manager is built and goes down
    // after it.
    ScopedFixtureMonoManager m_Scripting;
    SpriteAtlasManager m_Manager;
    std::vector<Object*> m_Objects;
};

TEST_F(SpriteAtlasManagerTest, SeveralMatchingAtlasesWarnAndTheLowestIdWins)
{
    const SpriteRenderDataKey key = Key(1, int64_t(5) << 33);
    SpriteAtlas* first = Atlas("ui", key, 16.0f);
    SpriteAtlas* second = Atlas("ui", key, 32.0f);
    // The atlas made second is registered first, so taking the first one registered would not pass
    // for taking the lowest id.
    m_Manager.Register(second->GetInstanceID());
    m_Manager.Register(first->GetInstanceID());
    m_Manager.Register(first->GetInstanceID());  // registering twice lists it once
    // The repeated call adds no list entry but still notifies managed code, hence three.
    EXPECT_EQ(GetSpriteAtlasFixtureCalls().registered, 3);

    Sprite* sprite = TaggedSprite("Button", { "ui" }, key);
    LogRecorder log;
    // Computed rather than assumed, as the test does not rely on ids growing with creation.
    SpriteAtlas* lower = first->GetInstanceID() < second->GetInstanceID() ? first : second;
    EXPECT_EQ(m_Manager.ResolveAtlasForSprite(sprite->GetInstanceID()), lower);
    ASSERT_EQ(log.entries.size(), 1u);
    // Each match adds its tag and a comma, so two atlases tagged "ui" give "ui,ui,".
    EXPECT_EQ(log.entries[0].message, "Sprite Button matches more than one atlases (ui,ui,). Default to first atlas.");
}

TEST_F(SpriteAtlasManagerTest, WaitingSpritesAreRequestedOnceAndBoundWhenTheAtlasRegisters)
{
    const SpriteRenderDataKey key = Key(7, 3);
    std::vector<Sprite*> sprites;
    for (const char* name : { "a", "b", "c" })
    {
        sprites.push_back(TaggedSprite(name, { "world" }, key));
        // The first miss queues "world"; the other two sprites only join its waiting list, which
        // is why a single request follows.
        EXPECT_EQ(m_Manager.ResolveAtlasForSprite(sprites.back()->GetInstanceID()), nullptr);
    }
    SpriteAtlasFixtureCalls& calls = GetSpriteAtlasFixtureCalls();
    // Resolving only queues; nothing reaches managed code before the frame update.
    EXPECT_TRUE(calls.requests.empty());
    m_Manager.FrameUpdate();
    EXPECT_EQ(calls.requests, std::vector<std::string> { "world" });
    EXPECT_TRUE(m_Manager.GetRequestedTags().empty());
    // The first update lowered the pending flag and no new tag came in, so this one sends nothing.
    m_Manager.FrameUpdate();
    EXPECT_EQ(calls.requests.size(), 1u);

    SpriteAtlas* atlas = Atlas("world", key, 40.0f);
    m_Manager.Register(atlas->GetInstanceID());
    for (Sprite* sprite : sprites)
    {
        EXPECT_EQ(static_cast<SpriteAtlas*>(sprite->m_SpriteAtlas), atlas);
        // 40 is the x given to the atlas, so the sprite now reads the packed data rather than its
        // own.
        EXPECT_EQ(sprite->GetRenderData().textureRect.x, 40.0f);
    }
    EXPECT_EQ(calls.registered, 1);
}

TEST_F(SpriteAtlasManagerTest, UnansweredRequestWarnsStopsAndKeepsTheTags)
{
    SpriteAtlasFixtureCalls& calls = GetSpriteAtlasFixtureCalls();
    SetFixtureAtlasListening(false);
    // Given as beta, alpha but sent in sorted order, so the warning names alpha and beta is never
    // tried.
    Sprite* sprite = TaggedSprite("s", { "beta", "alpha" }, Key(1, 1));
    EXPECT_EQ(m_Manager.ResolveAtlasForSprite(sprite->GetInstanceID()), nullptr);
    LogRecorder log;
    m_Manager.FrameUpdate();
    EXPECT_TRUE(calls.requests.empty());
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "SpriteAtlasManager.atlasRequested wasn't listened to while alpha requested.");
    // Both tags stay, including the one that was refused.
    EXPECT_EQ(m_Manager.GetRequestedTags().size(), 2u);

    // A new tag sends the kept ones again; a raising listener is logged with its prefix, stops
    // the requests and nothing propagates.
    SetFixtureAtlasListening(true);
    calls.throwingTag = "beta";
    Sprite* again = TaggedSprite("t", { "gamma" }, Key(1, 1));
    m_Manager.ResolveAtlasForSprite(again->GetInstanceID());
    m_Manager.FrameUpdate();
    // The kept tags and the new one go out sorted: alpha is answered, beta throws and gamma is not
    // reached.
    EXPECT_EQ(calls.requests, (std::vector<std::string> { "alpha", "beta" }));
    EXPECT_EQ(log.WithPrefix("Sprite Atlas : Exception triggering SpriteAtlasManager.atlasRequested callback.").size(), 1u);
    // Even the answered alpha stays, because the list is cleared as a whole or not at all.
    EXPECT_EQ(m_Manager.GetRequestedTags().size(), 3u);
}

TEST_F(SpriteAtlasManagerTest, AtlasesThatWentAwayArePrunedAndRaisingRegistrationIsLogged)
{
    const SpriteRenderDataKey key = Key(3, 3);
    SpriteAtlas* gone = Atlas("pack", key, 1.0f);
    m_Manager.Register(gone->GetInstanceID());
    // Taken off the list so the fixture does not destroy it a second time. This works only while
    // it is the last object made.
    m_Objects.pop_back();
    Object::DestroySingleObject(gone);
    Sprite* sprite = TaggedSprite("s", { "pack" }, key);
    // Meets the dead id: the lookup fails, pruning is flagged and the sprite waits under "pack".
    EXPECT_EQ(m_Manager.ResolveAtlasForSprite(sprite->GetInstanceID()), nullptr);
    m_Manager.FrameUpdate();

    GetSpriteAtlasFixtureCalls().registeredThrows = true;
    LogRecorder log;
    SpriteAtlas* replacement = Atlas("pack", key, 2.0f);
    m_Manager.Register(replacement->GetInstanceID());
    EXPECT_EQ(log.WithPrefix("Sprite Atlas : Exception triggering SpriteAtlasManager.onAtlasRegistered callback.").size(), 1u);
    // Binding comes before the managed call in Register, so the exception does not prevent it.
    EXPECT_EQ(static_cast<SpriteAtlas*>(sprite->m_SpriteAtlas), replacement);
    EXPECT_EQ(m_Manager.ResolveAtlasForSprite(sprite->GetInstanceID()), replacement);
}

TEST(SpriteAtlas, StoredFormReadsBackEveryEntry)
{
    SpriteAtlas* atlas = Make<SpriteAtlas>(kMemSpriteAtlas);
    atlas->SetName("Packed");
    atlas->m_Tag = "tag";
    atlas->m_IsVariant = true;
    atlas->m_PackedSpriteNamesToIndex.push_back(core::string("one"));
    atlas->m_PackedSpriteNamesToIndex.push_back(core::string("two"));
    SpriteAtlasData data;
    data.textureRect = Rectf(1.0f, 2.0f, 3.0f, 4.0f);
    data.uvTransform = Vector4f(5.0f, 6.0f, 7.0f, 8.0f);
    data.settingsRaw = 0x1234;
    // The id needs more than 32 bits, so a stored form that cut it short would lose this entry.
    atlas->AddPackedRenderData(Key(9, (int64_t(1) << 40) + 3), data);
    // The map holds its own copy, so the first entry keeps a multiplier of 1 while the second gets
    // 0.25.
    data.downscaleMultiplier = 0.25f;
    atlas->AddPackedRenderData(Key(20, -1), data);

    Sprite* probe = Make<Sprite>(kMemSprites);
    // Turns an atlas into text so that copies can be compared. The first entry reads
    // 4.000000/8.000000/1.000000/4660, the last number being 0x1234; height and w are the last
    // parts of their values, so a shifted read shows up.
    auto describe = [probe](SpriteAtlas& copy) {
        std::string text = std::string(copy.GetName()) + " " + copy.m_Tag.c_str() + (copy.m_IsVariant ? " variant" : "");
        for (const core::string& name : copy.m_PackedSpriteNamesToIndex)
            text += std::string(" ") + name.c_str();
        // The third key equals the first in the low 32 bits of its id only and must give "none".
        for (const SpriteRenderDataKey& key : { Key(9, (int64_t(1) << 40) + 3), Key(20, -1), Key(9, 3) })
        {
            probe->m_RenderDataKey = key;
            const SpriteAtlasData* found = copy.FindPackedRenderData(probe);
            text += found == nullptr ? " none"
                                     : " " + std::to_string(found->textureRect.height) + "/" + std::to_string(found->uvTransform.w) + "/" +
                    std::to_string(found->downscaleMultiplier) + "/" + std::to_string(found->settingsRaw);
        }
        return text;
    };
    CheckObjectThroughEverySerializer(*atlas, [] { return Make<SpriteAtlas>(kMemSpriteAtlas); }, describe);
    Object::DestroySingleObject(atlas);
    Object::DestroySingleObject(probe);
}
}
