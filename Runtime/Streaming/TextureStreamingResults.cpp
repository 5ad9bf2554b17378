/*
 * Keeps the streaming job's result arrays in step with the number of textures, renderers and
 * slices. Setup() and SetRenderersPerFrame() both recompute the slice count and then add or drop
 * slices, while what earlier runs found is kept as far as it still fits. New entries start at the
 * greatest distance and the maximum reduction, so maxLevelReduction should be set before either
 * call.
 */
#include "Runtime/Streaming/TextureStreamingResults.h"

#include <cfloat>

TextureStreamingResults::TextureStreamingResults(MemLabelId label)
    : ThreadSharedObject<TextureStreamingResults>(label)
    , slices(label)
    , order(label)
    , textureResults(label)
    , loadList(label)
{
}

// Copies all values and arrays but builds the base class afresh from the label alone. The flag has
// no effect.
TextureStreamingResults::TextureStreamingResults(const TextureStreamingResults& source, bool)
    : ThreadSharedObject<TextureStreamingResults>(source.GetMemoryLabel())
    , maxLevelReduction(source.maxLevelReduction)
    , textureQuality(source.textureQuality)
    , slices(source.slices)
    , order(source.order)
    , textureResults(source.textureResults)
    , loadList(source.loadList)
    , rendererCount(source.rendererCount)
    , renderersPerFrame(source.renderersPerFrame)
    , sliceCount(source.sliceCount)
    , loadListLength(source.loadListLength)
    , figures(source.figures)
    , m_TextureCount(source.m_TextureCount)
{
}

void TextureStreamingResults::UpdateSliceCount()
{
    if (renderersPerFrame <= 0)
    {
        sliceCount = 1;
        return;
    }
    // Rounds up: 1000 renderers at 100 a frame give 10 slices, 1001 give 11. No renderers would
    // give 0, which is raised to 1.
    sliceCount = (rendererCount + renderersPerFrame - 1) / renderersPerFrame;
    if (sliceCount < 1)
        sliceCount = 1;
}

void TextureStreamingResults::FillSlice(dynamic_array<TextureStreamingSliceResult>& slice, size_t textureCount) const
{
    // Only entries past the old size are filled; a shrinking slice fills none.
    const size_t previous = slice.size() < textureCount ? slice.size() : textureCount;
    slice.resize_initialized(textureCount);
    for (size_t index = previous; index < textureCount; ++index)
        slice[index] = { FLT_MAX, maxLevelReduction };
}

void TextureStreamingResults::Setup(int32_t textureCount, int32_t renderers)
{
    rendererCount = renderers;
    UpdateSliceCount();
    const size_t count = textureCount > 0 ? static_cast<size_t>(textureCount) : 0;
    m_TextureCount = count;
    while (slices.size() > static_cast<size_t>(sliceCount))
        slices.pop_back();
    while (slices.size() < static_cast<size_t>(sliceCount))
        slices.emplace_back(GetMemoryLabel());
    // Slices keep what their last run saw: each frame evaluates only one of them.
    for (dynamic_array<TextureStreamingSliceResult>& slice : slices)
        FillSlice(slice, count);
    // With an unchanged count, the results and their priority order survive.
    if (textureResults.size() == count)
        return;
    const size_t previous = textureResults.size();
    textureResults.resize_initialized(count);
    for (size_t index = previous; index < count; ++index)
        textureResults[index] = { FLT_MAX, maxLevelReduction, maxLevelReduction, 0 };
    // The old order could name textures that are gone or lack new ones, so it restarts as 0, 1, 2
    // and so on.
    order.resize_initialized(count);
    for (size_t index = 0; index < count; ++index)
        order[index] = static_cast<int32_t>(index);
}

void TextureStreamingResults::SetRenderersPerFrame(int32_t count)
{
    if (count < 1)
        return;
    renderersPerFrame = count;
    UpdateSliceCount();
    while (slices.size() > static_cast<size_t>(sliceCount))
        slices.pop_back();
    while (slices.size() < static_cast<size_t>(sliceCount))
    {
        slices.emplace_back(GetMemoryLabel());
        // Uses the texture count from the last Setup(), so a new slice is as long as the others.
        FillSlice(slices.back(), m_TextureCount);
    }
}

void TextureStreamingResults::SetLoadListSize(int32_t size)
{
    loadList.resize_initialized(size > 0 ? static_cast<size_t>(size) : 0, 0);
}

