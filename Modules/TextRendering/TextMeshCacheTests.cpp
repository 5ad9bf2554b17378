/*
 * Exercises the text mesh cache through its public functions with the fixed-metric test font. The
 * fixture supplies a time manager, so tests can advance frames one by one, and empties the cache
 * around every test. Covered are reuse, expiry, the key's colour and size handling, placement
 * queries and the full flush.
 */
#include "Modules/TextRendering/TextMeshCache.h"

#include <gtest/gtest.h>

#include <string>

#include "Modules/TextRendering/TextLayoutTestFont.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managers/ScopedManager.h"

using namespace TextRendering;

namespace
{
class TextMeshCacheTest : public ::testing::Test
{
protected:
    // The cache is static and would carry entries from one test into the next. The destructor's
    // body runs before the members are destroyed, so entries are cleared while the font and time
    // manager still exist.
    TextMeshCacheTest() { ClearTextMeshGeneratorCache(); }
    ~TextMeshCacheTest() override { ClearTextMeshGeneratorCache(); }

    // The text may be a temporary that dies right after the call; repeated hits therefore also
    // depend on the entry keeping its own copy.
    TextMeshEntry* Label(const std::u16string& text, PackedColorRGBA color = PackedColorRGBA(255, 255, 255, 255), int32_t size = 0)
    {
        TextMeshRequest request;
        request.text = text.data();
        request.length = static_cast<int32_t>(text.size());
        request.font = font.font;
        request.color = color;
        request.fontSize = size;
        return GetTextMeshEntry(request);
    }

    void NextFrameAndCleanup()
    {
        // The frame has to advance first, since clean-up measures age against the current frame
        // count.
        time.Get().Update();
        CleanupTextMeshCache();
    }

    ScopedManager<TimeManager, kTimeManagerSlot> time;
    LayoutTestFont font;
};

TEST_F(TextMeshCacheTest, LabelAskedEveryFrameIsGeneratedOnce)
{
    TextMeshEntry* first = Label(u"Hello");
    ASSERT_NE(nullptr, first);
    Mesh* mesh = first->mesh;
    ASSERT_NE(nullptr, mesh);
    // Five letters and the closing position, four vertices each.
    EXPECT_EQ(24u, mesh->GetVertexCount());
    EXPECT_EQ(1, mesh->GetSubMeshCount());
    EXPECT_EQ(61u, mesh->GetHideFlags());
    // Ten frames exceed the default lifetime of 5, so the entry survives only because each hit
    // renews its last-used frame.
    for (int32_t frame = 0; frame < 10; ++frame)
    {
        NextFrameAndCleanup();
        EXPECT_EQ(first, Label(u"Hello"));
    }
    EXPECT_EQ(1, GetTextMeshCacheEntryCount());
    EXPECT_EQ(mesh, first->mesh);
}

TEST_F(TextMeshCacheTest, UnusedEntrySurvivesFiveFramesAndGoesOnTheSixth)
{
    Label(u"stale");
    const int32_t lastUsed = time.Get().GetFrameCount();
    // Checks each of the five frames in which the entry is still within its lifetime; the clean-up
    // after the loop is the sixth.
    while (time.Get().GetFrameCount() < lastUsed + 5)
    {
        NextFrameAndCleanup();
        EXPECT_EQ(1, GetTextMeshCacheEntryCount()) << time.Get().GetFrameCount();
    }
    NextFrameAndCleanup();
    EXPECT_EQ(0, GetTextMeshCacheEntryCount());
}

TEST_F(TextMeshCacheTest, OnlyAColourChangeMakesANewEntry)
{
    TextMeshEntry* white = Label(u"Score");
    TextMeshEntry* red = Label(u"Score", PackedColorRGBA(255, 0, 0, 255));
    EXPECT_NE(white, red);
    EXPECT_EQ(255, red->color.r);
    EXPECT_EQ(0, red->color.g);
    EXPECT_EQ(white, Label(u"Score"));
    EXPECT_EQ(2, GetTextMeshCacheEntryCount());
}

TEST_F(TextMeshCacheTest, BitmapFontIgnoresASizeWithOneWarningPerNewEntry)
{
    LogRecorder log;
    TextMeshEntry* sized = Label(u"Title", PackedColorRGBA(255, 255, 255, 255), 20);
    EXPECT_EQ(sized, Label(u"Title", PackedColorRGBA(255, 255, 255, 255), 20));
    // No size at all finds the same entry, because size 20 was reduced to 0 before the lookup.
    // Three requests thus make one entry and one warning.
    EXPECT_EQ(sized, Label(u"Title"));
    EXPECT_EQ(1u, log.WithPrefix("Font size and style overrides are only supported for dynamic fonts.").size());
    EXPECT_EQ(0, sized->fontSize);
    // Laid out at the font's own 16 pixels: five advances of 10.
    EXPECT_FLOAT_EQ(50.0f, sized->cursorPositions[5].x);
}

TEST_F(TextMeshCacheTest, CursorAndCharacterQueriesPlaceTheTextInTheRectangle)
{
    TextMeshEntry* entry = Label(u"abc");
    const Rectf rect(5.0f, 7.0f, 200.0f, 50.0f);
    // Index 10 is clamped to 3, the cursor after "c": three advances of 10 plus the rectangle's x
    // of 5 give 35.
    const Vector2f after = GetTextMeshCursorPosition(*entry, rect, 10);
    EXPECT_FLOAT_EQ(35.0f, after.x);
    EXPECT_FLOAT_EQ(7.0f, after.y);
    EXPECT_FLOAT_EQ(15.0f, GetTextMeshCursorPosition(*entry, rect, 1).x);
    EXPECT_FLOAT_EQ(5.0f, GetTextMeshCursorPosition(*entry, rect, -3).x);

    struct Case { float x; int32_t index; };
    // In the rectangle the cursors stand at 5, 15, 25 and 35, so the answer changes at the
    // midpoints 10, 20 and 30. Points far to either side keep the first or last index.
    const Case cases[] = { { 0.0f, 0 }, { 9.0f, 0 }, { 11.0f, 1 }, { 21.0f, 2 }, { 31.0f, 3 }, { 500.0f, 3 } };
    for (const Case& c : cases)
        EXPECT_EQ(c.index, GetTextMeshCharacterIndex(*entry, rect, Vector2f(c.x, 10.0f))) << c.x;
}

TEST_F(TextMeshCacheTest, RefreshFlushesTheCache)
{
    Label(u"one");
    Label(u"two");
    RefreshAllTextMeshes();
    EXPECT_EQ(0, GetTextMeshCacheEntryCount());
}
}
