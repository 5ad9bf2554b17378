/*
 * Exercises the native side of text generation through the managed handle, and in the last two
 * tests through engine calls resolved by name. The fixture sets up a scripting runtime, a fixed
 * 16-pixel font and its wrapper, and the tests pass varied Layout values to Populate_Internal.
 * They then read counts, extents and lists back from the engine, covering best fit, alignment,
 * list reuse and the failure paths.
 */
#include "Modules/TextRendering/TextGeneratorBindings.h"

#include <gtest/gtest.h>

#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/TextRendering/TextLayoutTestFont.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/text/TextGenerator.h"

namespace
{
using System::Collections::Generic::List;
using ManagedGenerator = VorelEngine::TextGenerator;

// What a populate request varies in these tests; the rest is white 16-pixel text in a 100 x 100
// box, upper left, no best fit.
struct Layout
{
    // Left null, it makes the request fail with error 4, so each test that wants a layout sets it.
    VorelEngine::Object* font = nullptr;
    VorelEngine::Vector2 extents { 100.0f, 100.0f };
    int32_t fontSize = 16;
    bool bestFit = false;
    int32_t minimum = 10, maximum = 40;
    int32_t overflow = 0;  // both directions
    int32_t anchor = 0;
    VorelEngine::Vector2 pivot { 0.0f, 0.0f };
};

class TextGeneratorBindingsTest : public ::testing::Test
{
protected:
    TextGeneratorBindingsTest() : fontWrapper(reinterpret_cast<VorelEngine::Object*>(GetOrCreateScriptingWrapper(font.font)))
    {
        RegisterTextRenderingBindings();
    }

    // Calls Populate_Internal directly, past PopulateCached and ValidateSettings. A repeated
    // request therefore reaches the engine again, and a custom size or best fit is not cleared
    // although the font is fixed.
    bool Populate(ManagedGenerator* generator, const char* text, const Layout& layout, uint32_t& error)
    {
        return generator->Populate_Internal(OrvaneNewString(text), layout.font, VorelEngine::Color { 1.0f, 1.0f, 1.0f, 1.0f }, layout.fontSize,
            1.0f, 1.0f, 0, false, layout.bestFit, layout.minimum, layout.maximum, layout.overflow, layout.overflow, false, layout.anchor,
            layout.extents, layout.pivot, false, false, error);
    }

    // Reads the native generator behind m_Ptr, so it must run before Dispose. The leading ::
    // selects the engine's class and not the managed one of the same name.
    static int32_t FontSizeUsed(ManagedGenerator* generator) { return static_cast<::TextGenerator*>(generator->m_Ptr)->GetFontSizeUsed(); }

    // Members are built in this order: the wrapper needs both the runtime and the native font to
    // exist, and destruction runs the other way round.
    ScopedFixtureMonoManager scripting;
    LayoutTestFont font;
    VorelEngine::Object* fontWrapper;
};
}

TEST_F(TextGeneratorBindingsTest, BestFitEndsAtTheLargestSizeThatFitsUnlessBothOverflowsAreSet)
{
    ManagedGenerator* generator = ManagedGenerator::New();
    Layout layout;
    layout.font = fontWrapper;
    // One line of size s is s tall: 24.5 pixels fit sizes up to 24.
    layout.extents = VorelEngine::Vector2 { 1000.0f, 24.5f };
    layout.bestFit = true;
    // 33 lies inside the 10 to 40 range but is not the best fit of 24, so the size used tells
    // whether the search or the plain request decided.
    layout.fontSize = 33;
    uint32_t error = 0;
    EXPECT_TRUE(Populate(generator, "ab", layout, error));
    EXPECT_EQ(24, FontSizeUsed(generator));
    layout.overflow = 1;
    EXPECT_TRUE(Populate(generator, "ab", layout, error));
    EXPECT_EQ(33, FontSizeUsed(generator));
    generator->Dispose();
}

TEST_F(TextGeneratorBindingsTest, WithoutAFontFailsWithErrorFourAndKeepsTheLists)
{
    ManagedGenerator* generator = ManagedGenerator::New();
    Layout layout;
    layout.font = fontWrapper;
    uint32_t error = 0;
    ASSERT_TRUE(Populate(generator, "abc", layout, error));
    // The managed check refuses this request before the engine sees it, so the native layout of
    // "abc" survives: three letters and the closing record make 4.
    layout.font = nullptr;
    EXPECT_FALSE(Populate(generator, "abc", layout, error));
    EXPECT_EQ(4u, error);
    generator->GetCharacters(generator->m_Characters);
    EXPECT_EQ(4, generator->m_Characters->get_Count());
    EXPECT_EQ(4, generator->get_characterCount());
    generator->Dispose();
}

TEST_F(TextGeneratorBindingsTest, MiddleCentreWithCentredPivotPutsTheBlockAroundTheOrigin)
{
    ManagedGenerator* generator = ManagedGenerator::New();
    Layout layout;
    layout.font = fontWrapper;
    layout.anchor = 4;
    layout.pivot = VorelEngine::Vector2 { 0.5f, 0.5f };
    uint32_t error = 0;
    ASSERT_TRUE(Populate(generator, "ab", layout, error));
    EXPECT_EQ(0u, error);
    EXPECT_EQ(3, generator->get_characterCount());
    EXPECT_EQ(2, generator->get_visibleCharacterCount());
    EXPECT_EQ(1, generator->get_lineCount());
    // The expected width lies just above the box's 100. The float comparison allows about 0.00003
    // at this magnitude, so a plain 100 would not pass.
    EXPECT_FLOAT_EQ(100.0001f, generator->get_rectExtents().m_Width);

    generator->GetCharacters(generator->m_Characters);
    generator->GetLines(generator->m_Lines);
    generator->GetVertices(generator->m_Verts);
    const VorelEngine::UICharInfo* characters = generator->m_Characters->_items->Elements();
    // The two letters span 20 pixels, from -10 to 10, and the single line is 16 tall, from 8 down
    // to -8; both are centred on the origin.
    EXPECT_FLOAT_EQ(-10.0f, characters[0].cursorPos.x);
    EXPECT_FLOAT_EQ(10.0f, characters[1].cursorPos.x + characters[1].charWidth);
    ASSERT_EQ(1, generator->m_Lines->get_Count());
    const VorelEngine::UILineInfo line = generator->m_Lines->get_Item(0);
    EXPECT_FLOAT_EQ(8.0f, line.topY);
    EXPECT_FLOAT_EQ(-8.0f, line.topY - line.height);
    // Three character records, the closing one included, with four vertices each.
    ASSERT_EQ(12, generator->m_Verts->get_Count());
    EXPECT_FLOAT_EQ(-10.0f, generator->m_Verts->get_Item(0).position.x) << "the first vertex sits on the first cursor";
    generator->Dispose();
}

TEST_F(TextGeneratorBindingsTest, ListsAreReusedWhenLongEnoughAndReplacedWhenShort)
{
    // A capacity of 1 gives the generator's own lists room for 8 vertices and 2 characters, fewer
    // than "abcdef" needs. The checks below use separate lists.
    ManagedGenerator* generator = ManagedGenerator::New(1);
    Layout layout;
    layout.font = fontWrapper;
    uint32_t error = 0;
    ASSERT_TRUE(Populate(generator, "abcdef", layout, error));

    // Six letters and the closing record need 7 * 4 = 28 vertices, which do not fit in 4; the 7
    // characters further down do fit in 64. The version must go up by exactly one for the whole
    // fill.
    List<VorelEngine::UIVertex>* vertices = List<VorelEngine::UIVertex>::New(4);
    const int32_t version = vertices->_version;
    generator->GetVertices(vertices);
    EXPECT_EQ(28, vertices->get_Count());
    EXPECT_EQ(28, vertices->get_Capacity()) << "a short array is replaced by one of exactly the count";
    EXPECT_EQ(version + 1, vertices->_version);

    List<VorelEngine::UICharInfo>* characters = List<VorelEngine::UICharInfo>::New(64);
    OrvaneArrayOf<VorelEngine::UICharInfo>* items = characters->_items;
    generator->GetCharacters(characters);
    EXPECT_EQ(items, characters->_items) << "a long enough array is kept";
    EXPECT_EQ(7, characters->get_Count());
    generator->Dispose();
}

TEST_F(TextGeneratorBindingsTest, NullListsAndDisposedGeneratorsRaise)
{
    ManagedGenerator* generator = ManagedGenerator::New();
    EXPECT_EQ(0, generator->get_characterCount()) << "nothing generated yet";
    EXPECT_EQ("System.ArgumentException: The vertices list cannot be null", DescribeRaised([&] { generator->GetVertices(nullptr); }));
    EXPECT_EQ("System.ArgumentException: The characters list cannot be null", DescribeRaised([&] { generator->GetCharacters(nullptr); }));
    EXPECT_EQ("System.ArgumentException: The lines list cannot be null", DescribeRaised([&] { generator->GetLines(nullptr); }));

    generator->Dispose();
    // The second call finds m_Ptr already null and returns without an engine call.
    generator->Dispose();
    EXPECT_EQ(nullptr, generator->m_Ptr);
    const std::string raised = DescribeRaised([&] { generator->get_lineCount(); });
    EXPECT_NE(std::string::npos, raised.find("_vorel_self")) << raised;
}

TEST_F(TextGeneratorBindingsTest, FontQueriesAnswerFromTheNativeFont)
{
    typedef bool (*BoolCall)(ScriptingObjectPtr);
    typedef int32_t (*IntCall)(ScriptingObjectPtr);
    typedef ScriptingObjectPtr (*ObjectCall)(ScriptingObjectPtr);
    typedef bool (*CharacterCall)(ScriptingObjectPtr, char16_t);
    // The methods are looked up without a parameter list, and the typedefs supply the signature,
    // so these must match the bindings exactly.
    const BoolCall dynamic = ResolveInternalCallAs<BoolCall>("VorelEngine.Font::get_dynamic");
    const IntCall fontSize = ResolveInternalCallAs<IntCall>("VorelEngine.Font::get_fontSize");
    const ObjectCall material = ResolveInternalCallAs<ObjectCall>("VorelEngine.Font::get_material");
    const CharacterCall hasCharacter = ResolveInternalCallAs<CharacterCall>("VorelEngine.Font::HasCharacter");
    ASSERT_TRUE(dynamic && fontSize && material && hasCharacter);

    ScriptingObjectPtr wrapper = reinterpret_cast<ScriptingObjectPtr>(fontWrapper);
    EXPECT_FALSE(dynamic(wrapper));
    EXPECT_EQ(16, fontSize(wrapper));
    EXPECT_EQ(nullptr, material(wrapper));
    EXPECT_TRUE(hasCharacter(wrapper, u'A'));
    // U+0141 has the low byte 0x41, the code of 'A', and is found; U+0100 has the low byte 0 and
    // is not.
    EXPECT_TRUE(hasCharacter(wrapper, u'\u0141')) << "only the low byte counts";
    EXPECT_FALSE(hasCharacter(wrapper, u'\u0100'));
    // 29 is the length of the expected exception name, so the message after it is cut off.
    EXPECT_EQ("System.NullReferenceException", DescribeRaised([&] { fontSize(nullptr); }).substr(0, 29));
}

// Managed code checks the font first; the binding must not read a null or destroyed one either.
TEST_F(TextGeneratorBindingsTest, TheBindingAnswersErrorFourForANullOrDestroyedFontWithoutReadingIt)
{
    // Repeats the binding's parameter list, with the flags as 32-bit integers.
    typedef bool (*PopulateCall)(ScriptingObjectPtr, ScriptingObjectPtr, ScriptingObjectPtr, const ColorRGBAf*, int32_t, float, float, int32_t,
        int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, float, float, float, float, int32_t, int32_t, uint32_t*);
    const PopulateCall populate = ResolveInternalCallAs<PopulateCall>("VorelEngine.TextGenerator::Populate_Internal_Injected");
    ASSERT_NE(nullptr, populate);
    ManagedGenerator* generator = ManagedGenerator::New();
    LayoutTestFont* gone = new LayoutTestFont;
    // The wrapper has to be made while the font is alive; deleting the font afterwards leaves a
    // wrapper that is not null but has no native font behind it.
    ScriptingObjectPtr goneWrapper = GetOrCreateScriptingWrapper(gone->font);
    delete gone;
    const ColorRGBAf white(1, 1, 1, 1);
    for (ScriptingObjectPtr fontArgument : { static_cast<ScriptingObjectPtr>(nullptr), goneWrapper })
    {
        // Starts at 0 in each round, so the 4 must come from the call itself and not from the
        // round before.
        uint32_t error = 0;
        EXPECT_FALSE(populate(reinterpret_cast<ScriptingObjectPtr>(generator), reinterpret_cast<ScriptingObjectPtr>(OrvaneNewString("ab")), fontArgument,
            &white, 16, 1.0f, 1.0f, 0, 0, 0, 10, 40, 0, 0, 0, 0, 100.0f, 100.0f, 0.0f, 0.0f, 0, 0, &error));
        EXPECT_EQ(4u, error);
        // No layout was ever generated here, so a count other than 0 would mean that one of the
        // refused requests was laid out.
        EXPECT_EQ(0, generator->get_characterCount());
    }
    generator->Dispose();
}
