/*
 * Checks that a font texture rebuild whose text refresh sets off further rebuilds reaches a
 * managed textureRebuilt listener just once.
 */
#include "Modules/TextRendering/Public/FontTestFixtures.h"

#include "managed/engine-api/text/Font.h"

using namespace FontTesting;

namespace
{
int32_t s_TextureRebuiltCalls = 0;
void CountTextureRebuilt(VorelEngine::Font*) { ++s_TextureRebuiltCalls; }
}

TEST_F(FontTextureTest, OneRebuildTellsScriptsOnceHoweverDeepTheRefreshNests)
{
    ScopedFixtureMonoManager scripting;
    s_TextureRebuiltCalls = 0;
    System::Action1<VorelEngine::Font*>* listener = OrvaneNewDelegate<System::Action1<VorelEngine::Font*> >(nullptr, &CountTextureRebuilt);
    VorelEngine::Font::add_textureRebuilt(listener);
    ScopedFont font;
    MakeFont(font, 16);
    // Each refresh prepares larger glyphs than the texture holds, so it rebuilds inside the
    // refresh of the rebuild before, three deep.
    struct Nesting
    {
        Font* font;
        int32_t refreshes = 0;
    } nesting { font.font };
    // The lambda captures nothing and gets its state through the data pointer. The first refresh
    // asks for size 180 and the second for 260; the third returns at once, which ends the chain.
    SetTextMeshRefreshHook([](void* data) {
        Nesting& nesting = *static_cast<Nesting*>(data);
        if (++nesting.refreshes >= 3)
            return;
        const std::u16string text = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        nesting.font->PrepareGlyphs(text.data(), int32_t(text.size()), 100 + 80 * nesting.refreshes, 0, nullptr, 0, 1.0f);
    }, &nesting);
    const bool prepared = Prepare(*font.font, u"abcdefghijklmnopqrstuvwxyz", 100);
    // The hook holds the address of the local nesting, so it is cleared before the assertion can
    // leave the test.
    SetTextMeshRefreshHook(nullptr, nullptr);
    ASSERT_TRUE(prepared);
    VorelEngine::Font::remove_textureRebuilt(listener);
    EXPECT_EQ(3, nesting.refreshes);
    EXPECT_EQ(1, s_TextureRebuiltCalls);
}
