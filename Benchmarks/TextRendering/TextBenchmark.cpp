/*
 * Measures what the engine's text layout and glyph preparation cost compared with bare FreeType
 * loops. SetUp loads one font file, builds a fixed 2,000-character paragraph and opens a FreeType
 * face; the benchmarks share these as globals until TearDown. The layout benchmark is checked as
 * well as timed: its final pen position must equal the one the FreeType loop reaches. Because the
 * face is shared and keeps its last size, each routine that uses it sets the character size first.
 */
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/TextRendering/BenchmarkFonts.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"

// Text layout and glyph preparation of dynamic fonts against FreeType doing the same work alone.
namespace
{
// Pixel sizes used by both sides of each comparison. The labels in PrintSummary and PrintLimits
// spell out 24 and 32 as text, so they have to change together with these.
const int32_t kLayoutSize = 24;
const int32_t kPrepareSize = 32;

// Backs s_Face, which reads from this buffer without copying it, so it must stay unchanged until
// TearDown has closed the face.
std::vector<char> s_FontFile;
std::u16string s_Paragraph;
FT_Library s_Library = nullptr;
FT_Face s_Face = nullptr;
bool s_OwnsDevice = false;

std::u16string MakeParagraph()
{
    static const char* const kWords[] = { "The", "lantern", "swayed", "over", "quiet", "water,", "and", "Vorel", "listened", "for",
        "a", "voice", "beyond", "the", "reeds.", "Every", "story", "begins", "with", "touch;", "AV", "To", "Wave" };
    std::u16string text;
    for (size_t i = 0; text.size() < 2000; ++i)
    {
        // 7 shares no factor with the 23 words, so every word appears once before the sequence
        // repeats: indices 0, 7, 14, 21, 5 give "The Vorel reeds. To water,".
        const char* word = kWords[(i * 7) % (sizeof(kWords) / sizeof(kWords[0]))];
        for (const char* c = word; *c != 0; ++c)
            text.push_back(static_cast<char16_t>(*c));
        text.push_back(u' ');
    }
    // The loop ends at the first word that reaches 2,000 characters, so the surplus is cut,
    // possibly inside a word.
    text.resize(2000);
    return text;
}

// Kerning pairs of the paragraph in pixels at the layout size, as a stored font would carry them.
void AddKerningPairs(TextRendering::Font& font)
{
    FT_Set_Char_Size(s_Face, 0, kLayoutSize * 64, 72, 72);
    std::vector<TextRendering::KerningEntry> pairs;
    for (size_t i = 1; i < s_Paragraph.size(); ++i)
    {
        FT_Vector kerning;
        FT_Get_Kerning(s_Face, FT_Get_Char_Index(s_Face, s_Paragraph[i - 1]), FT_Get_Char_Index(s_Face, s_Paragraph[i]), FT_KERNING_UNFITTED, &kerning);
        // Unfitted kerning comes in 1/64 pixel, so -96 is stored as -1.5. Pairs without kerning
        // are left out.
        if (kerning.x != 0)
            pairs.push_back({ s_Paragraph[i - 1], s_Paragraph[i], kerning.x / 64.0f });
    }
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first != b.first ? a.first < b.first : a.second < b.second; });
    // std::unique drops only neighbouring duplicates, so the sort by both characters has to come
    // first.
    pairs.erase(std::unique(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first == b.first && a.second == b.second; }), pairs.end());
    for (const TextRendering::KerningEntry& pair : pairs)
        font.GetCore().kerningValues.push_back(pair);
}

// The pen position after the paragraph: each advance and kerning rounded to whole pixels, as the
// layout rounds them.
float FreeTypePenAfterParagraph(bool loadGlyphs)
{
    FT_Set_Char_Size(s_Face, 0, kLayoutSize * 64, 72, 72);
    float pen = 0.0f;
    FT_UInt previous = 0;
    for (char16_t c : s_Paragraph)
    {
        const FT_UInt index = FT_Get_Char_Index(s_Face, c);
        // Index 0 is FreeType's missing glyph, so kerning is skipped after one as well as before
        // the first character.
        if (previous != 0)
        {
            FT_Vector kerning;
            FT_Get_Kerning(s_Face, previous, index, FT_KERNING_UNFITTED, &kerning);
            // Rounds to the nearest pixel with halves going up, also for negative kerning: -1.5
            // becomes -1.
            pen += std::floor(kerning.x / 64.0f + 0.5f);
        }
        FT_Fixed advance = 0;
        if (loadGlyphs)
        {
            FT_Load_Glyph(s_Face, index, FT_LOAD_NO_HINTING);
            advance = s_Face->glyph->metrics.horiAdvance;
        }
        else
        {
            FT_Get_Advance(s_Face, index, FT_LOAD_NO_HINTING, &advance);
            // An advance of 13.5 pixels arrives as 884736 and becomes 864, the unit that
            // horiAdvance uses; both branches then round it to 14.
            advance >>= 10;  // 16.16 to 26.6
        }
        pen += std::floor(advance / 64.0f + 0.5f);
        previous = index;
    }
    return pen;
}

void Paragraph_FreeTypeLoadGlyph(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FreeTypePenAfterParagraph(true));
    // Computed once more after the timed loop, so that the reported pen can be compared across the
    // paragraph benchmarks.
    state.counters["pen"] = FreeTypePenAfterParagraph(true);
}

void Paragraph_FreeTypeGetAdvance(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FreeTypePenAfterParagraph(false));
    state.counters["pen"] = FreeTypePenAfterParagraph(false);
}

void Paragraph_TextMeshGenerator(benchmark::State& state)
{
    TextRendering::Font* font = NewBenchmarkDynamicFont(s_FontFile, kLayoutSize);
    AddKerningPairs(*font);
    dynamic_array<UIVertex> vertices;
    // Four vertices per character plus four spare, 8,004 in total, allocated once so that the
    // timing excludes it.
    vertices.resize_initialized(4 * (s_Paragraph.size() + 1), UIVertex());
    TextMeshGenerationSettings settings;
    settings.pixelRounding = true;
    float pen = 0.0f;
    for (auto _ : state)
    {
        TextMeshGenerator generator(s_Paragraph.data(), int32_t(s_Paragraph.size()), *font, settings, vertices);
        generator.Prepare();
        generator.Generate();
        // Entry n of the cursor positions lies after the last of n characters, the same point at
        // which the FreeType loop stops.
        pen = generator.GetCursorPositions()[s_Paragraph.size()].x;
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["pen"] = pen;
    // Exact float comparison works here because both pens are expected to be sums of whole pixels,
    // which a float holds exactly at this magnitude.
    if (pen != FreeTypePenAfterParagraph(true))
        state.SkipWithError("the layout's advances differ from FreeType's");
    DestroyBenchmarkFont(font);
}

void Prepare95_FreeTypeRender(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Clears any transform on the shared face; the size is set again because the paragraph
        // loops leave it at 24 pixels.
        FT_Set_Transform(s_Face, nullptr, nullptr);
        FT_Set_Char_Size(s_Face, 0, kPrepareSize * 64, 72, 72);
        for (char16_t c = 32; c < 127; ++c)
        {
            FT_Load_Glyph(s_Face, FT_Get_Char_Index(s_Face, c), FT_LOAD_NO_HINTING);
            FT_Render_Glyph(s_Face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(s_Face->glyph->bitmap.buffer);
        }
    }
}

void Prepare95_FontPrepareGlyphs(benchmark::State& state)
{
    std::u16string text;
    for (char16_t c = 32; c < 127; ++c)
        text.push_back(c);
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new font each iteration keeps this a first preparation, with no glyphs left from the
        // previous round. Creating and destroying it happens while the timer is paused.
        TextRendering::Font* font = NewBenchmarkDynamicFont(s_FontFile, kPrepareSize);
        state.ResumeTiming();
        font->PrepareGlyphs(text.data(), int32_t(text.size()), 0, 0, nullptr, 0, 1.0f);
        state.PauseTiming();
        const bool packed = font->GetCore().characterRects.size() == text.size();
        DestroyBenchmarkFont(font);
        if (!packed)
        {
            // The benchmark library permits breaking out of this loop only once an error has been
            // reported. The font is already destroyed by then.
            state.SkipWithError("not every printable glyph was packed");
            break;
        }
        state.ResumeTiming();
    }
}

BENCHMARK(Paragraph_FreeTypeLoadGlyph)->Unit(benchmark::kMicrosecond);
BENCHMARK(Paragraph_FreeTypeGetAdvance)->Unit(benchmark::kMicrosecond);
BENCHMARK(Paragraph_TextMeshGenerator)->Unit(benchmark::kMicrosecond);
BENCHMARK(Prepare95_FreeTypeRender)->Unit(benchmark::kMicrosecond);
BENCHMARK(Prepare95_FontPrepareGlyphs)->Unit(benchmark::kMicrosecond);

void SetUp()
{
    s_FontFile = ReadBenchmarkFontFile(kBenchmarkFontPath);
    s_Paragraph = MakeParagraph();
    FT_Init_FreeType(&s_Library);
    FT_New_Memory_Face(s_Library, reinterpret_cast<const FT_Byte*>(s_FontFile.data()), FT_Long(s_FontFile.size()), 0, &s_Face);
    // A device that already exists is used as it is; s_OwnsDevice stays false and TearDown leaves
    // that device alone.
    if (IsGfxDevice())
        return;
    InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice, false));
    s_OwnsDevice = true;
}

void TearDown()
{
    // The face goes before the library, because FT_Done_FreeType also frees the faces still open
    // in it.
    if (s_Face != nullptr)
        FT_Done_Face(s_Face);
    if (s_Library != nullptr)
        FT_Done_FreeType(s_Library);
    if (s_OwnsDevice)
        DestroyGfxDevice();
}

void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("2,000-character paragraph at 24 px: layout vs FreeType load-glyph loop", "Paragraph_FreeTypeLoadGlyph", "Paragraph_TextMeshGenerator");
    times.PrintSpeedUp("2,000-character paragraph at 24 px: layout vs FreeType get-advance loop", "Paragraph_FreeTypeGetAdvance", "Paragraph_TextMeshGenerator");
}

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("First preparation of 95 glyphs at 32 px vs FreeType rendering them", "Prepare95_FreeTypeRender", "Prepare95_FontPrepareGlyphs", 1.5);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.afterStart = SetUp;
    program.beforeStop = TearDown;
    program.summary = PrintSummary;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
