/*
 * Exercises the managed sprite classes against native sprites and atlases made for each test. The
 * fixture starts the scripting runtime, registers the bindings and silences the shared atlas
 * listeners, so that a test attaches its own. Native objects are produced through Make, reached
 * from managed code through Wrap, and destroyed with the fixture. What the listeners hear is
 * collected in two file-level vectors, whose order the tests compare.
 */
#include "managed/engine-api/sprites/SpriteAtlasManager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Runtime/2D/Common/ScriptBindings/SpritesMarshalling.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/Graphics/Sprites/SpriteFrame.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/SpriteAtlasFixture.h"
#include "managed/engine-api/sprites/Sprite.h"
#include "managed/engine-api/sprites/SpriteDataUtility.h"

namespace
{
using VorelEngine::Rect;
using VorelEngine::SpriteDataUtility;
using VorelEngine::Vector2;
using VorelEngine::Vector4;
using ManagedAtlasManager = VorelEngine::U2D::SpriteAtlasManager;
using ManagedSprite = VorelEngine::Sprite;
using ManagedAtlas = VorelEngine::U2D::SpriteAtlas;

// Kept at file level because the delegates are bound to plain functions, which have no object to
// store results in. The constructor empties both vectors.
std::vector<std::string> s_Heard;
std::vector<ManagedAtlasManager::AtlasCallback*> s_Callbacks;

void HearRequest(OrvaneString* tag, ManagedAtlasManager::AtlasCallback* callback)
{
    s_Heard.push_back("request " + OrvaneStringToUTF8(tag));
    s_Callbacks.push_back(callback);
}

void HearRegistered(ManagedAtlas*) { s_Heard.push_back("registered"); }

// Native sprites and atlases with their managed wrappers; the atlas manager's fields start empty.
class ManagedSpriteTest : public ::testing::Test
{
protected:
    // The member m_Scripting is built before this body runs, so the runtime is up when the
    // bindings are registered. It also switches the shared atlas listeners on, which is undone
    // here.
    ManagedSpriteTest()
    {
        RegisterSpriteBindings();
        RegisterSpriteAtlasBindings();
        SetFixtureAtlasListening(false);
        // The static outlives a test; a delegate left from an earlier one would break the check
        // that an unheard request creates none.
        ManagedAtlasManager::s_RegisterCallback = nullptr;
        s_Heard.clear();
        s_Callbacks.clear();
    }
    ~ManagedSpriteTest() override
    {
        ManagedAtlasManager::s_RegisterCallback = nullptr;
        // Runs before the members are destroyed, so the native objects go while m_Scripting is
        // still alive.
        for (::Object* object : m_Objects)
            ::Object::DestroySingleObject(object);
    }

    template<class T>
    T* Make(MemLabelId label)
    {
        T* object = static_cast<T*>(::Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, label, kCreateObjectDefault));
        // The fixture owns the object from here on. A test that destroys one itself must take it
        // out of this list first.
        m_Objects.push_back(object);
        return object;
    }
    template<class Managed>
    static Managed* Wrap(::Object* native)
    {
        // The cast is unchecked: the caller has to name the managed class that matches the native
        // object.
        return reinterpret_cast<Managed*>(GetOrCreateScriptingWrapper(native));
    }

    ScopedFixtureMonoManager m_Scripting;
    std::vector<::Object*> m_Objects;
};
}

TEST_F(ManagedSpriteTest, TightlyPackedSpriteHasNoTextureRectangle)
{
    struct Case
    {
        uint32_t settings;
        float expectedX;
    };
    // The three cases are packed tightly, packed as a rectangle, and not packed. The first alone
    // must hide the rectangle stored below.
    const Case cases[] = {
        { SpriteRenderData::kSettingPacked, 0.0f },
        { SpriteRenderData::kSettingPacked | SpriteRenderData::kSettingPackingModeRect, 5.0f },
        { 0, 5.0f },
    };
    for (const Case& test : cases)
    {
        Sprite* native = Make<Sprite>(kMemSprites);
        native->GetRenderData().textureRect = Rectf(5.0f, 6.0f, 7.0f, 8.0f);
        native->GetRenderData().settingsRaw = test.settings;
        const Rect rect = Wrap<ManagedSprite>(native)->get_textureRect();
        EXPECT_EQ(rect.m_XMin, test.expectedX) << test.settings;
        // Width is checked too, so a result with just x cleared would fail: 0 for the tight case,
        // 7 for the others.
        EXPECT_EQ(rect.m_Width, test.expectedX == 0.0f ? 0.0f : 7.0f) << test.settings;
    }
}

TEST_F(ManagedSpriteTest, MinimumSizeAddsTheBordersAndANullSpriteRaises)
{
    Sprite* native = Make<Sprite>(kMemSprites);
    native->m_Border = Vector4f(1.0f, 2.0f, 3.0f, 4.0f);
    const Vector2 size = SpriteDataUtility::GetMinSize(Wrap<ManagedSprite>(native));
    EXPECT_EQ(size.x, 4.0f);
    EXPECT_EQ(size.y, 6.0f);
    EXPECT_EQ(RaisedExceptionClass([] { SpriteDataUtility::GetMinSize(nullptr); }), "System.NullReferenceException");
    EXPECT_EQ(RaisedExceptionClass([] { SpriteDataUtility::GetOuterUV(nullptr); }), "System.NullReferenceException");
    const Vector4 outer = SpriteDataUtility::GetOuterUV(Wrap<ManagedSprite>(native));
    EXPECT_EQ(outer.z, 1.0f) << "a sprite without texture covers the whole UV square";
}

TEST_F(ManagedSpriteTest, RequestsReachListenersWithOneReusedCallbackThatRegisters)
{
    EXPECT_FALSE(ManagedAtlasManager::RequestAtlas(OrvaneNewString("ui")));
    // Without listeners the call must return before it makes the callback.
    EXPECT_EQ(ManagedAtlasManager::s_RegisterCallback, nullptr);

    ManagedAtlasManager::atlasRequested = OrvaneNewDelegate<ManagedAtlasManager::AtlasRequest>(nullptr, &HearRequest);
    EXPECT_TRUE(ManagedAtlasManager::RequestAtlas(OrvaneNewString("ui")));
    EXPECT_TRUE(ManagedAtlasManager::RequestAtlas(OrvaneNewString("world")));
    ASSERT_EQ(s_Callbacks.size(), 2u);
    EXPECT_NE(s_Callbacks[0], nullptr);
    EXPECT_EQ(s_Callbacks[0], s_Callbacks[1]);

    // The callback hands the atlas to the engine, which announces it to the registered listeners.
    ManagedAtlasManager::AtlasCallback* listener = OrvaneNewDelegate<ManagedAtlasManager::AtlasCallback>(nullptr, &HearRegistered);
    ManagedAtlasManager::add_atlasRegistered(listener);
    // The second subscription of the same listener is deliberate: the next registration must be
    // heard twice.
    ManagedAtlasManager::add_atlasRegistered(listener);
    SpriteAtlas* atlas = Make<SpriteAtlas>(kMemSpriteAtlas);
    atlas->m_Tag = "ui";
    s_Callbacks[0]->Invoke(Wrap<ManagedAtlas>(atlas));
    ManagedAtlasManager::remove_atlasRegistered(listener);
    // One of the two subscriptions is left, so this adds a single "registered" to the two from the
    // callback, three in total.
    ManagedAtlasManager::PostRegisteredAtlas(Wrap<ManagedAtlas>(atlas));
    ManagedAtlasManager::Register(nullptr);  // nothing to register, nobody told
    const std::vector<std::string> heard = { "request ui", "request world", "registered", "registered", "registered" };
    EXPECT_EQ(s_Heard, heard);
    ManagedAtlasManager::remove_atlasRegistered(listener);
    // Removing the last entry leaves null, which is what PostRegisteredAtlas tests for.
    EXPECT_EQ(ManagedAtlasManager::atlasRegistered, nullptr);
}

TEST_F(ManagedSpriteTest, AtlasAnswersFalseForMissingSpritesWithoutReadingThem)
{
    SpriteRenderDataKey key;
    // The same key goes into the atlas and the sprite, which is what makes the first answer true.
    key.id = 9;
    SpriteAtlas* atlas = Make<SpriteAtlas>(kMemSpriteAtlas);
    atlas->AddPackedRenderData(key, SpriteAtlasData());
    Sprite* packed = Make<Sprite>(kMemSprites);
    packed->m_RenderDataKey = key;
    ManagedAtlas* managed = Wrap<ManagedAtlas>(atlas);
    ManagedSprite* sprite = Wrap<ManagedSprite>(packed);
    EXPECT_TRUE(managed->CanBindTo(sprite));
    EXPECT_FALSE(managed->CanBindTo(nullptr));

    // The sprite was the last object made, so this takes it off the list; otherwise the fixture
    // would destroy it a second time.
    m_Objects.pop_back();
    ::Object::DestroySingleObject(packed);
    // The managed wrapper is still held although its native sprite is gone: the atlas answers
    // false, while a getter on the sprite raises.
    EXPECT_FALSE(managed->CanBindTo(sprite)) << "a destroyed sprite";
    EXPECT_EQ(RaisedExceptionClass([&] { sprite->get_rect(); }), "System.NullReferenceException");
}
