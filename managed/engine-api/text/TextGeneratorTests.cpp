/*
 * Runs the managed text generator against the engine's own generator on a small bitmap font. A
 * shared fixture starts the scripting runtime, wraps the font and creates one generator; each test
 * then feeds it settings and strings and checks what it lays out, stores or logs. Whether a
 * request reached the engine is judged from state left behind: the fetched flag of the vertex
 * list, list versions, the engine's character count and the allocation counter. Many expected
 * numbers come from the font's fixed metrics, so another font would change them.
 */
#include "managed/engine-api/text/TextGenerator.h"

#include <gtest/gtest.h>

#include "Modules/TextRendering/TextGenerator.h"
#include "Platform/ManagedRuntime/Memory/OrvaneCollector.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Modules/TextRendering/TextGeneratorBindings.h"
#include "Modules/TextRendering/TextLayoutTestFont.h"
#include "Runtime/Export/DebugBindings.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/text/Font.h"

namespace
{
using VorelEngine::TextGenerationSettings;
using ManagedGenerator = VorelEngine::TextGenerator;

// Requests on the size-16 bitmap test font: white text in a 100 x 100 box, font size 0.
class ManagedTextGeneratorTest : public ::testing::Test
{
protected:
    // Members are initialised in declaration order, so the runtime and the font already exist when
    // the wrapper is requested here.
    ManagedTextGeneratorTest() : fontWrapper(reinterpret_cast<VorelEngine::Font*>(GetOrCreateScriptingWrapper(font.font)))
    {
        RegisterTextRenderingBindings();
        RegisterDebugBindings();
        // Created only after both sets of bindings are registered, so engine calls made from here
        // on can find them.
        generator = ManagedGenerator::New();
    }
    // The destructor body runs before any member is destroyed, so the generator is disposed while
    // the font and the runtime are still alive.
    ~ManagedTextGeneratorTest() override { generator->Dispose(); }

    // Value initialisation leaves every field not set here at zero or false: font size, style,
    // overflow modes, rich text and best fit. Each call returns a fresh copy that a test can alter
    // freely.
    TextGenerationSettings Settings() const
    {
        TextGenerationSettings settings {};
        settings.font = fontWrapper;
        settings.color = VorelEngine::Color { 1.0f, 1.0f, 1.0f, 1.0f };
        settings.lineSpacing = 1.0f;
        settings.scaleFactor = 1.0f;
        settings.generationExtents = VorelEngine::Vector2 { 100.0f, 100.0f };
        return settings;
    }
    // Asks the engine's generator behind m_Ptr, which can differ from the size the caller
    // requested and m_LastSettings records.
    int32_t FontSizeUsed() const { return static_cast<::TextGenerator*>(generator->m_Ptr)->GetFontSizeUsed(); }
    // A generation resets the fetched flags; a cached answer leaves them.
    bool Regenerated()
    {
        // Must be read before get_verts, because that getter fetches the list and sets the flag.
        const bool regenerated = !generator->m_CachedVerts;
        // Fetching here arms the next check: without it the flag would stay clear and a later
        // cached answer would look like a new generation.
        generator->get_verts();
        return regenerated;
    }

    // Declared first, so it is built before the font and destroyed after it.
    ScopedFixtureMonoManager scripting;
    LayoutTestFont font;
    VorelEngine::Font* fontWrapper;
    ManagedGenerator* generator;
};
}

TEST_F(ManagedTextGeneratorTest, RepeatedRequestsAreAnsweredFromTheCacheUntilSomethingThatCountsChanges)
{
    EXPECT_EQ(-1, generator->get_visibleCharacterCount()) << "nothing generated yet";
    OrvaneString* text = OrvaneNewString("abc");
    TextGenerationSettings settings = Settings();
    ASSERT_TRUE(generator->Populate(text, settings));
    EXPECT_TRUE(Regenerated());
    // Four vertices for each letter and four more for the end: 4 * (3 + 1) = 16. With "abcd" below
    // it becomes 20.
    EXPECT_EQ(16, generator->get_verts()->get_Count());

    // An equal text in another string, a colour within float tolerance, and the one field that
    // takes no part in equality.
    settings.color.r = 1.0f - 1e-7f;
    settings.generateOutOfBounds = true;
    EXPECT_TRUE(generator->Populate(OrvaneNewString("abc"), settings));
    EXPECT_FALSE(Regenerated());

    // A single differing field is enough to miss the cache; the text is the same as before.
    settings.textAnchor = 4;
    generator->Populate(text, settings);
    EXPECT_TRUE(Regenerated());
    generator->Populate(OrvaneNewString("abcd"), settings);
    EXPECT_TRUE(Regenerated());
    EXPECT_EQ(20, generator->get_verts()->get_Count());
    // The next request repeats the last text and settings exactly, so only this call can explain
    // the regeneration.
    generator->Invalidate();
    generator->Populate(OrvaneNewString("abcd"), settings);
    EXPECT_TRUE(Regenerated());
}

TEST_F(ManagedTextGeneratorTest, AFixedGlyphFontDropsSizeStyleAndBestFitWithOneWarningPerGeneration)
{
    LogRecorder log;
    TextGenerationSettings settings = Settings();
    // Size, style and best fit are three wishes that a font with fixed glyphs cannot honour.
    settings.fontSize = 14;
    settings.fontStyle = 1;
    settings.resizeTextForBestFit = true;
    OrvaneString* text = OrvaneNewString("ab");
    ASSERT_TRUE(generator->PopulateAndLogErrors(text, settings, nullptr));
    EXPECT_EQ(0, FontSizeUsed()) << "size 0 asks for the font's own size";
    // If the reduced settings were stored instead, the repeat below would compare 14 with 0, miss
    // the cache and warn again.
    EXPECT_EQ(14, generator->m_LastSettings.fontSize) << "the caller's copy is kept for the cache";
    EXPECT_TRUE(generator->PopulateAndLogErrors(text, settings, nullptr));
    EXPECT_EQ(2u, log.OfType(kLogTypeWarning).size()) << "size and style, then best fit; the cached repeat is quiet";
    EXPECT_EQ(0u, log.OfType(kLogTypeError).size());

    // Without a font: false, error 4, nothing logged.
    settings.font = nullptr;
    EXPECT_FALSE(generator->PopulateAndLogErrors(text, settings, nullptr));
    EXPECT_EQ(static_cast<uint32_t>(VorelEngine::TextGenerationError_NoFont), generator->m_LastValid);
    // Counts entries of every type, so still 2 means the request without a font added no message
    // at all.
    EXPECT_EQ(2u, log.entries.size());
}

TEST_F(ManagedTextGeneratorTest, PreferredHeightKeepsTheHorizontalOverflowAndPreferredWidthLiftsBoth)
{
    TextGenerationSettings settings = Settings();
    // The width of 25 is what wraps the text; the height of 0 would leave no room for a line if it
    // were enforced.
    settings.generationExtents = VorelEngine::Vector2 { 25.0f, 0.0f };
    OrvaneString* text = OrvaneNewString("abcdef");
    // Glyphs advance 10 and lines are 16 tall: unbounded, one line 60 wide; wrapped at 25, three lines.
    EXPECT_FLOAT_EQ(60.0f, generator->GetPreferredWidth(text, settings));
    // The lifted limit lives in the generator's copy only: the same settings object yields 0 again
    // in the height request below.
    EXPECT_EQ(1, generator->m_LastSettings.horizontalOverflow);
    // Two glyphs take 20 of the 25 and a third would need 30, so the lines are "ab", "cd" and
    // "ef": 3 * 16 = 48.
    EXPECT_FLOAT_EQ(48.0f, generator->GetPreferredHeight(text, settings));
    EXPECT_EQ(0, generator->m_LastSettings.horizontalOverflow);
    EXPECT_EQ(1, generator->m_LastSettings.verticalOverflow);
    EXPECT_TRUE(generator->m_LastSettings.updateBounds);
}

TEST_F(ManagedTextGeneratorTest, ARepeatMakesNoEngineCallNorAllocationAndEachListIsFetchedOncePerGeneration)
{
    OrvaneString* text = OrvaneNewString("abc");
    // Both strings are made up front, so the stretch measured below contains no allocation of the
    // test's own.
    OrvaneString* sameText = OrvaneNewString("abc");
    const TextGenerationSettings settings = Settings();
    ASSERT_TRUE(generator->Populate(text, settings));
    auto* vertices = generator->get_verts();
    auto* characters = generator->get_characters();
    auto* lines = generator->get_lines();
    // The backing array and version are kept to tell a refill in place from a replaced array or a
    // repeated fetch.
    OrvaneArrayOf<VorelEngine::UIVertex>* vertexArray = vertices->_items;
    const int32_t vertexVersion = vertices->_version;

    // Lay something else out behind the managed cache's back: a repeat that reached the engine
    // would lay "abc" out again.
    TextGenerationRequest request;
    request.font = font.font;
    request.extents = Vector2f(100.0f, 100.0f);
    uint32_t error = 0;
    ASSERT_TRUE(static_cast<::TextGenerator*>(generator->m_Ptr)->Populate(u"x", 1, request, error));
    // Taken after the direct engine call, so only the cached request and the two getters are
    // measured.
    const uint64_t allocationsBefore = OrvaneThreadAllocationCount();
    EXPECT_TRUE(generator->Populate(sameText, settings));
    EXPECT_EQ(vertices, generator->get_verts());
    EXPECT_EQ(characters, generator->get_characters());
    EXPECT_EQ(allocationsBefore, OrvaneThreadAllocationCount()) << "a cached request allocates no managed memory";
    // One letter plus the end gives 2; laying "abc" out again would have given 4.
    EXPECT_EQ(2, generator->get_characterCount()) << "the engine still holds the other layout";
    EXPECT_EQ(vertexVersion, vertices->_version) << "not fetched again within one generation";

    // A new generation refills the same lists in the same arrays, each once however often read.
    ASSERT_TRUE(generator->Populate(OrvaneNewString("abcd"), settings));
    EXPECT_EQ(vertices, generator->get_verts());
    // The count grows from 16 to 20, yet the array from the first fetch has room for it.
    EXPECT_EQ(vertexArray, vertices->_items);
    EXPECT_EQ(20, vertices->get_Count());
    // One fetch raises the version by exactly one, which makes it a fetch counter here.
    EXPECT_EQ(vertexVersion + 1, vertices->_version);
    generator->get_verts();
    EXPECT_EQ(vertexVersion + 1, vertices->_version);
    EXPECT_EQ(characters, generator->get_characters());
    EXPECT_EQ(5, characters->get_Count());
    EXPECT_EQ(lines, generator->get_lines());
    EXPECT_EQ(1, lines->get_Count());
}

TEST_F(ManagedTextGeneratorTest, LayoutErrorsAreLoggedAgainstTheContextWithTheFont)
{
    ::GameObject* context = CreateGameObject("Label", "Transform", nullptr);
    auto* contextWrapper = reinterpret_cast<VorelEngine::GameObject*>(GetOrCreateScriptingWrapper(context));
    TextGenerationSettings settings = Settings();
    // Without rich text the tags would be plain characters and ask for nothing.
    settings.richText = true;
    LogRecorder log;
    // The bitmap font has one size and no bold: each tag asks for what it cannot draw.
    EXPECT_FALSE(generator->PopulateAndLogErrors(OrvaneNewString("<size=20>a</size><b>b</b>"), settings, contextWrapper));
    // Two error bits, 1 and 2, are set together: one for the size tag, one for the bold tag.
    EXPECT_EQ(3u, generator->m_LastValid);
    const std::vector<RecordedLogEntry> errors = log.OfType(kLogTypeError);
    // Fatal on mismatch, because the entries are indexed as 0 and 1 below.
    ASSERT_EQ(2u, errors.size());
    for (const RecordedLogEntry& entry : errors)
        EXPECT_EQ(context->GetInstanceID(), entry.instanceID) << entry.message;
    EXPECT_NE(errors[0].message, errors[1].message) << "one message per error bit";
    DestroyObjectImmediate(context);
}

TEST_F(ManagedTextGeneratorTest, TheSimpleUIVertexIsWhiteFacingTheViewerWithTheDefaultTangent)
{
    // Reading a plain C++ static does not run the managed static constructor, so it is triggered
    // by hand; before it has run, simpleVert is all zeros.
    OrvaneEnsureClassInitialized(OrvaneClassOf<VorelEngine::UIVertex>());
    const VorelEngine::UIVertex& simple = VorelEngine::UIVertex::simpleVert;
    EXPECT_TRUE(simple.normal.x == 0.0f && simple.normal.y == 0.0f && simple.normal.z == -1.0f);
    EXPECT_TRUE(simple.tangent.x == 1.0f && simple.tangent.y == 0.0f && simple.tangent.z == 0.0f && simple.tangent.w == -1.0f);
    EXPECT_TRUE(simple.color.r == 255 && simple.color.g == 255 && simple.color.b == 255 && simple.color.a == 255);
    EXPECT_TRUE(simple.position.x == 0.0f && simple.uv0.x == 0.0f && simple.uv3.y == 0.0f);
}
