/*
 * Times GUI label text two ways over the same strings and font. SetUp fills the shared labels,
 * creates a null graphics device if there is none, and makes the font; both benchmarks then only
 * read that state. The cached path warms the text-mesh cache before timing, while the other runs
 * the generator for each label in every iteration. TearDown clears the cache before it destroys
 * the font and the device.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/TextRendering/BenchmarkFonts.h"
#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/TextMeshCache.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"

// One frame of immediate-mode GUI text: 200 labels through the text-mesh cache, every one a hit,
// against laying out each label with the text generator every frame.
namespace
{
const int32_t kLabelCount = 200;
const int32_t kLabelSize = 14;

std::vector<std::u16string> s_Labels;
TextRendering::Font* s_Font = nullptr;
// Set only when SetUp created the device, so TearDown leaves a device that already existed alone.
bool s_OwnsDevice = false;

// The index at the end keeps labels with the same caption distinct: 0 gives "Continue 0" and 8
// gives "Continue 8". The captions are plain ASCII, so widening char by char yields valid UTF-16.
std::u16string MakeLabel(int32_t index)
{
    static const char* const kCaptions[] = { "Continue", "New game", "Settings", "Volume", "Lantern oil", "Chapter", "Return to the shore", "Quit" };
    std::string text = std::string(kCaptions[index % 8]) + " " + std::to_string(index);
    return std::u16string(text.begin(), text.end());
}

// The request points into text without copying it, so the string must outlive the request. The
// entries of s_Labels do, as the list is not changed after SetUp.
TextRendering::TextMeshRequest LabelRequest(const std::u16string& text)
{
    TextRendering::TextMeshRequest request;
    request.text = text.data();
    request.length = static_cast<int32_t>(text.size());
    request.font = s_Font;
    return request;
}

void GuiLabels_CacheHits(benchmark::State& state)
{
    // Starting from an empty cache makes the entry count below equal to the number of labels
    // generated by this run.
    TextRendering::ClearTextMeshGeneratorCache();
    for (const std::u16string& label : s_Labels)
        TextRendering::GetTextMeshEntry(LabelRequest(label));
    const int32_t generated = TextRendering::GetTextMeshCacheEntryCount();
    {
        // The inner scope limits the watch to the timed frames, leaving out the warm-up and the
        // final clearing. PrintSummary asks for the result under this same name.
        AllocatorCounterWatch watch("GuiLabels_CacheHits");
        for (auto _ : state)
        {
            for (const std::u16string& label : s_Labels)
                benchmark::DoNotOptimize(TextRendering::GetTextMeshEntry(LabelRequest(label)));
            // Runs once per simulated frame, so its cost is part of the measured time.
            TextRendering::CleanupTextMeshCache();
        }
    }
    // The first count shows that each label got its own entry in the warm-up. The second shows
    // that the timed frames left the number of entries at 200.
    if (generated != kLabelCount || TextRendering::GetTextMeshCacheEntryCount() != kLabelCount)
        state.SkipWithError("the labels were not all generated once and then found");
    state.counters["entries"] = TextRendering::GetTextMeshCacheEntryCount();
    TextRendering::ClearTextMeshGeneratorCache();
}

// What a GUI without the cache does: lay each label out anew, every frame.
void GuiLabels_GenerateEveryFrame(benchmark::State& state)
{
    TextMeshGenerationSettings settings;
    settings.pixelRounding = true;
    settings.tabSize = 16;
    float width = 0.0f;
    for (auto _ : state)
    {
        for (const std::u16string& label : s_Labels)
        {
            dynamic_array<UIVertex> vertices(kMemTempAlloc);
            // Room for four vertices per character and four more: "Continue 0" has 10 characters
            // and gets 44 vertices.
            vertices.resize_initialized(4 * (label.size() + 1), UIVertex());
            TextMeshGenerator generator(label.data(), int32_t(label.size()), *s_Font, settings, vertices);
            generator.Prepare();
            generator.Generate();
            width = generator.GetBounds().width;
            benchmark::DoNotOptimize(vertices.data());
        }
    }
    // Width of the last label laid out, "Quit 199", since 199 % 8 is 7.
    state.counters["lastWidth"] = width;
}

BENCHMARK(GuiLabels_CacheHits)->Unit(benchmark::kMicrosecond);
BENCHMARK(GuiLabels_GenerateEveryFrame)->Unit(benchmark::kMicrosecond);

void SetUp()
{
    for (int32_t i = 0; i < kLabelCount; ++i)
        s_Labels.push_back(MakeLabel(i));
    if (!IsGfxDevice())
    {
        InitializeGfxDevice(NewObjectWithLabel<GfxDeviceNull>(kMemGfxDevice, false));
        s_OwnsDevice = true;
    }
    s_Font = NewBenchmarkDynamicFont(ReadBenchmarkFontFile(kBenchmarkFontPath), kLabelSize);
}

void TearDown()
{
    // The cached entries were requested with s_Font, so they are cleared while the font is still
    // alive.
    TextRendering::ClearTextMeshGeneratorCache();
    if (s_Font != nullptr)
        DestroyBenchmarkFont(s_Font);
    if (s_OwnsDevice)
        DestroyGfxDevice();
}

void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("200 labels per frame: cache hits vs generating every label", "GuiLabels_GenerateEveryFrame", "GuiLabels_CacheHits");
    std::printf("      allocator counters during the cache hits: %s\n", AllocatorCountersMoved("GuiLabels_CacheHits") ? "MOVED" : "unchanged");
}

// The limit is a share of the generating time: if generating took 1000 microseconds, the cache
// hits may take at most 50.
void PrintLimits(const MedianCollector& times)
{
    // At least 20 times faster.
    times.PrintRatioWithinLimit("200 labels per frame: cache hits vs generating every label", "GuiLabels_GenerateEveryFrame", "GuiLabels_CacheHits", 0.05);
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
