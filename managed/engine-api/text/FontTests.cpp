#include "managed/engine-api/text/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/TextRendering/TextGeneratorBindings.h"
#include "Modules/TextRendering/TextLayoutTestFont.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Managed/ScopedEmptiedField.h"

namespace
{
using FontListener = System::Action1<VorelEngine::Font*>;

// What the listeners heard, in order: "static" with the font's wrapper (or null), "own".
std::vector<std::pair<std::string, VorelEngine::Font*> > s_Heard;

void HearStatic(VorelEngine::Font* font) { s_Heard.emplace_back("static", font); }
void HearOwn() { s_Heard.emplace_back("own", nullptr); }

// A native bitmap font with its managed wrapper, which must be of the engine API's Font class for
// the engine to reach the managed members; the static listener field is empty while the test runs
// and gets back the subscribers of earlier code (the UI's font tracker) afterwards.
class ManagedFontTest : public ::testing::Test
{
protected:
    ManagedFontTest() : wrapper(reinterpret_cast<VorelEngine::Font*>(GetOrCreateScriptingWrapper(font.font)))
    {
        RegisterTextRenderingBindings();
        s_Heard.clear();
    }

    static FontListener* Listener() { return OrvaneNewDelegate<FontListener>(nullptr, &HearStatic); }

    ScopedFixtureMonoManager scripting;
    LayoutTestFont font;
    VorelEngine::Font* wrapper;
    ScopedEmptiedField<FontListener> listeners { VorelEngine::Font::textureRebuilt };
};
}

TEST_F(ManagedFontTest, RebuildTellsEachSubscriptionThenTheFontsOwnCallback)
{
    ASSERT_NE(wrapper, nullptr);
    ASSERT_EQ(wrapper->klass, OrvaneClassOf<VorelEngine::Font>());
    FontListener* listener = Listener();
    VorelEngine::Font::add_textureRebuilt(listener);
    VorelEngine::Font::add_textureRebuilt(listener);
    wrapper->m_RebuildCallback = OrvaneNewDelegate<VorelEngine::Font::RebuildCallback>(nullptr, &HearOwn);
    // The engine finds the notification by name and passes the font's wrapper.
    font.font->RaiseTextureRebuilt();
    const std::vector<std::pair<std::string, VorelEngine::Font*> > twice = { { "static", wrapper }, { "static", wrapper }, { "own", nullptr } };
    EXPECT_EQ(twice, s_Heard);

    s_Heard.clear();
    VorelEngine::Font::remove_textureRebuilt(listener);
    font.font->RaiseTextureRebuilt();
    const std::vector<std::pair<std::string, VorelEngine::Font*> > once = { { "static", wrapper }, { "own", nullptr } };
    EXPECT_EQ(once, s_Heard);
    VorelEngine::Font::remove_textureRebuilt(listener);
    EXPECT_EQ(nullptr, VorelEngine::Font::textureRebuilt);
}

TEST_F(ManagedFontTest, NullFontIsAnnouncedToListenersThenRaisesNullReference)
{
    VorelEngine::Font::add_textureRebuilt(Listener());
    const std::string raised = DescribeRaised([] { VorelEngine::Font::InvokeTextureRebuilt_Internal(nullptr); });
    EXPECT_EQ("System.NullReferenceException", raised.substr(0, raised.find(':')));
    const std::vector<std::pair<std::string, VorelEngine::Font*> > heard = { { "static", nullptr } };
    EXPECT_EQ(heard, s_Heard);
    // Without listeners nor a callback a rebuild is quiet.
    VorelEngine::Font::textureRebuilt = nullptr;
    EXPECT_EQ("", DescribeRaised([&] { VorelEngine::Font::InvokeTextureRebuilt_Internal(wrapper); }));
}

// Into an empty field the combination is the other delegate itself, which the class check refuses.
TEST_F(ManagedFontTest, SubscribingADelegateOfAnotherClassRaisesInvalidCastAndKeepsTheField)
{
    System::Action* other = OrvaneNewDelegate<System::Action>(nullptr, &HearOwn);
    const std::string raised = DescribeRaised([&] { VorelEngine::Font::add_textureRebuilt(reinterpret_cast<FontListener*>(other)); });
    EXPECT_EQ("System.InvalidCastException", raised.substr(0, raised.find(':')));
    EXPECT_EQ(nullptr, VorelEngine::Font::textureRebuilt);
}

TEST_F(ManagedFontTest, QueriesAnswerFromTheNativeFontAndRefuseADestroyedOne)
{
    EXPECT_EQ(16, wrapper->get_fontSize());
    EXPECT_FALSE(wrapper->get_dynamic());
    EXPECT_EQ(nullptr, wrapper->get_material());
    EXPECT_TRUE(wrapper->HasCharacter(u'A'));
    EXPECT_FALSE(wrapper->HasCharacter(u'\u0100'));

    LayoutTestFont* gone = new LayoutTestFont;
    VorelEngine::Font* goneWrapper = reinterpret_cast<VorelEngine::Font*>(GetOrCreateScriptingWrapper(gone->font));
    delete gone;
    const std::string raised = DescribeRaised([&] { goneWrapper->get_fontSize(); });
    EXPECT_EQ("System.NullReferenceException", raised.substr(0, raised.find(':')));
}
