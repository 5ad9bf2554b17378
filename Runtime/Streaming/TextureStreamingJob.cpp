/*
 * Picks a mip level for the textures and lists which ones to load or unload next within a memory
 * budget. A run evaluates one slice of the renderers against the cameras and merges it with what
 * the other slices kept from earlier runs, so the renderers are covered over several runs. The
 * merged levels give the byte figures and the sort order; the budget step then moves targetLevel,
 * while computedLevel stays as merged. The load list comes last because it compares those targets
 * with the loaded levels.
 */
#include "Runtime/Streaming/TextureStreamingJob.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Math/Geometry/AABB.h"
#include "Runtime/Streaming/TextureStreamingData.h"
#include "Runtime/Streaming/TextureStreamingResults.h"

namespace
{
constexpr uint8_t kUnseenLevel = 127;

// Per axis, takes the distance beyond the half extent; an axis on which the point lies within the
// box adds nothing. A box centred 12 away along one axis with extent 2 gives 10, so 100 squared,
// and a point inside gives 0.
float SquaredDistanceToBounds(const Vector3f& point, const AABB& bounds)
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float outside = std::fabs(point[axis] - bounds.m_Center[axis]) - bounds.m_Extent[axis];
        if (outside > 0.0f)
            sum += outside * outside;
    }
    return sum;
}

// The quality limit is applied last and so wins a conflict: with a maximum reduction of 2 and a
// quality of 3 the result is 3. It also lifts negative levels to 0 or more before the cast to
// unsigned.
uint8_t ClampToAllowedLevels(int32_t level, const TextureStreamingJobData& job)
{
    level = std::min<int32_t>(level, job.maxLevelReduction);
    return static_cast<uint8_t>(std::max<int32_t>(level, job.textureQuality));
}

// The level a texture holds when no camera asks for it.
uint8_t GetUnseenLevel(const TextureStreamingData& data, size_t index, const TextureStreamingJobData& job)
{
    uint8_t level = kUnseenLevel;
    if (data.GetLive()[index] != 0)
        level = std::min(data.GetTextures()[index].forcedLevel, kUnseenLevel);
    return ClampToAllowedLevels(level, job);
}

// Refills one slice from scratch. Textures that no renderer of the slice shows keep the unseen
// level written first; a camera can make an automatic level finer but not coarser.
void EvaluateSlice(const TextureStreamingJobData& job, dynamic_array<TextureStreamingSliceResult>& slice)
{
    const TextureStreamingData& data = *job.data;
    const TextureStreamingResults& results = *job.results;
    for (size_t index = 0; index < slice.size(); ++index)
        slice[index] = { FLT_MAX, GetUnseenLevel(data, index, job) };

    const int32_t rendererCount = static_cast<int32_t>(data.GetRenderers().size());
    const int32_t begin = job.slice * results.renderersPerFrame;
    // The last slice may be short: 5 renderers at 2 per frame leave one for slice 2. A slice past
    // the end gets an empty range.
    const int32_t end = std::min(begin + results.renderersPerFrame, rendererCount);
    for (const TextureStreamingCamera& camera : job.cameras)
    {
        for (int32_t rendererIndex = begin; rendererIndex < end; ++rendererIndex)
        {
            const TextureStreamingRenderer& renderer = data.GetRenderers()[rendererIndex];
            if (renderer.firstEntry < 0 || !renderer.IsActive())
                continue;
            const TextureStreamingEntry* entries = data.GetEntries().data() + renderer.firstEntry;
            for (uint32_t entryIndex = 0; entryIndex < renderer.GetEntryCount(); ++entryIndex)
            {
                const int32_t textureIndex = entries[entryIndex].textureIndex;
                // An entry can still name a texture that has been removed. The index is
                // range-checked before it is used to read the live flag.
                if (textureIndex < 0 || static_cast<size_t>(textureIndex) >= slice.size() || data.GetLive()[textureIndex] == 0)
                    continue;
                const TextureStreamingTexture& texture = data.GetTextures()[textureIndex];
                TextureStreamingSliceResult& result = slice[textureIndex];
                if (texture.forcedLevel != kStreamingAutomaticLevel)
                {
                    result = { FLT_MAX, texture.forcedLevel };
                    continue;
                }
                const float level = CalculateStreamingMipLevel(camera, renderer.bounds, texture.texels, entries[entryIndex].metric);
                // Floors toward the finer level, so 3.45 gives 3 and -3.2 gives -4, which the
                // clamp then lifts. The lower bound keeps minus infinity, the logarithm for a zero
                // texel count, out of the integer cast.
                const uint8_t clamped = ClampToAllowedLevels(static_cast<int32_t>(std::floor(std::max(level, -1.0e6f))), job);
                result.level = std::min(result.level, clamped);
                result.distanceSquared = SquaredDistanceToBounds(camera.position, renderer.bounds);
            }
        }
    }
}

bool IsForced(const TextureStreamingData& data, size_t index)
{
    return data.GetLive()[index] != 0 && data.GetTextures()[index].forcedLevel != kStreamingAutomaticLevel;
}

void MergeSlices(const TextureStreamingJobData& job, TextureStreamingResults& results)
{
    const TextureStreamingData& data = *job.data;
    for (size_t index = 0; index < results.textureResults.size(); ++index)
    {
        // A forced level holds exactly, past the maximum reduction too.
        const uint8_t level = IsForced(data, index) ? std::min(data.GetTextures()[index].forcedLevel, kUnseenLevel) : GetUnseenLevel(data, index, job);
        results.textureResults[index] = { FLT_MAX, level, level, 0 };
    }
    // Includes slices that were not evaluated in this run. If slice 0 holds level 5 and slice 1
    // holds level 3, the merged level is 3, since the finest request has to be met.
    for (const dynamic_array<TextureStreamingSliceResult>& slice : results.slices)
    {
        const size_t count = std::min(slice.size(), results.textureResults.size());
        for (size_t index = 0; index < count; ++index)
        {
            if (IsForced(data, index))
                continue;
            TextureStreamingTextureResult& merged = results.textureResults[index];
            merged.distanceSquared = std::min(merged.distanceSquared, slice[index].distanceSquared);
            merged.computedLevel = std::min(merged.computedLevel, slice[index].level);
            merged.targetLevel = merged.computedLevel;
        }
    }
}

// Bytes of the level a texture holds; a negative 7-bit level counts as the full one.
int32_t GetLoadedSize(const TextureStreamingTexture& texture)
{
    const int32_t level = texture.GetLoadedLevel();
    // Bit 6 is the sign of a 7-bit number: a loaded level of 127 reads as -1 and is charged the
    // bytes of level 0.
    return texture.GetSize((level & 0x40) != 0 ? 0 : level);
}

// Sums the live textures at level 0, at the computed level and at the loaded level. The
// non-streamed bytes are part of the totals, so comparing a total with the budget leaves the
// textures just what the rest has not used.
void ComputeFigures(const TextureStreamingJobData& job, TextureStreamingResults& results)
{
    const TextureStreamingData& data = *job.data;
    uint64_t full = 0;
    uint64_t desired = 0;
    uint64_t loaded = 0;
    for (size_t index = 0; index < results.textureResults.size(); ++index)
    {
        if (data.GetLive()[index] == 0)
            continue;
        const TextureStreamingTexture& texture = data.GetTextures()[index];
        full += texture.GetSize(0);
        desired += texture.GetSize(results.textureResults[index].computedLevel);
        loaded += GetLoadedSize(texture);
    }
    TextureStreamingFigures& figures = results.figures;
    figures.nonStreamedBytes = job.nonStreamedBytes;
    figures.budget = job.budget;
    figures.currentBytes = job.nonStreamedBytes + loaded;
    figures.desiredBytes = job.nonStreamedBytes + desired;
    figures.fullResolutionBytes = job.nonStreamedBytes + full;
}

void SortByPriorityAndDistance(const TextureStreamingData& data, TextureStreamingResults& results)
{
    for (size_t index = 0; index < results.textureResults.size(); ++index)
    {
        TextureStreamingTextureResult& result = results.textureResults[index];
        // Priority fills the top 8 bits, turned round so that 127 ranks 0, 0 ranks 127 and -128
        // ranks 255. The smaller key sorts first, so priority 1 beats priority 0 at any distance.
        const uint32_t priorityRank = static_cast<uint32_t>(0x7F - data.GetTextures()[index].priority) & 0xFF;
        // The squared distance gets the low 24 bits, without its fraction. The cap of 2^24 - 1
        // keeps it out of the priority bits, so distances from 4096 units on tie, as do unseen
        // textures at FLT_MAX.
        const uint32_t distance = static_cast<uint32_t>(std::min(result.distanceSquared, 16777215.0f));
        result.sortKey = priorityRank << 24 | distance;
        results.order[index] = static_cast<int32_t>(index);
    }
    const TextureStreamingTextureResult* keys = results.textureResults.data();
    std::sort(results.order.begin(), results.order.end(), [keys](int32_t a, int32_t b) { return keys[a].sortKey < keys[b].sortKey; });
}

// Coarsens levels from the back of the order (lowest priority, farthest) until the total fits,
// letting higher priorities in one step at a time.
int64_t ReduceToBudget(const TextureStreamingJobData& job, TextureStreamingResults& results, int64_t total)
{
    const TextureStreamingData& data = *job.data;
    const int64_t budget = static_cast<int64_t>(job.budget);
    int32_t threshold = 256;
    for (size_t index = 0; index < data.GetTextures().size(); ++index)
    {
        if (data.GetLive()[index] != 0)
            threshold = std::min<int32_t>(threshold, data.GetTextures()[index].priority);
    }
    // A pass takes at most one level from a texture, and the threshold rises by one after it. From
    // a lowest priority of 0, a texture of priority 3 is left alone for three passes.
    while (total > budget)
    {
        bool skipped = false;
        bool changed = false;
        for (size_t position = results.order.size(); position-- > 0 && total > budget;)
        {
            const int32_t index = results.order[position];
            TextureStreamingTextureResult& result = results.textureResults[index];
            const TextureStreamingTexture& texture = data.GetTextures()[index];
            if (result.targetLevel > 7 || data.GetLive()[index] == 0)
                continue;
            if (texture.priority > threshold)
            {
                skipped = true;
                continue;
            }
            if (result.targetLevel >= job.maxLevelReduction)
                continue;
            // Sizes are sums down to level 8, so the difference is the bytes of one level: 349524
            // - 87380 = 262144 for a 256x256 RGBA texture.
            total -= texture.GetSize(result.targetLevel) - texture.GetSize(result.targetLevel + 1);
            ++result.targetLevel;
            changed = true;
        }
        // Nothing moved and nothing waits for a higher threshold, so the remaining textures are at
        // their limit. The loop gives up, and the returned total may still be over budget.
        if (!skipped && !changed)
            break;
        ++threshold;
    }
    return total;
}

// Lets textures keep the finer level they asked for while the budget allows, best first.
int64_t KeepWithinBudget(const TextureStreamingJobData& job, TextureStreamingResults& results, int64_t total)
{
    const TextureStreamingData& data = *job.data;
    const int64_t budget = static_cast<int64_t>(job.budget);
    for (int32_t index : results.order)
    {
        TextureStreamingTextureResult& result = results.textureResults[index];
        const TextureStreamingTexture& texture = data.GetTextures()[index];
        if (data.GetLive()[index] == 0 || texture.requestedLevel == kUnseenLevel || texture.requestedLevel >= result.targetLevel)
            continue;
        const int64_t grown = total + texture.GetSize(texture.requestedLevel) - texture.GetSize(result.targetLevel);
        // The first texture that does not fit ends the search, so a smaller one further back does
        // not get in ahead of it.
        if (grown > budget)
            break;
        total = grown;
        result.targetLevel = texture.requestedLevel;
    }
    return total;
}

bool IsSettled(const TextureStreamingTexture& texture)
{
    return texture.requestedLevel == texture.GetLoadedLevel();
}

// Loads best first while they fit; unloads from the back free room for more.
void FillLoadList(const TextureStreamingJobData& job, TextureStreamingResults& results)
{
    const TextureStreamingData& data = *job.data;
    const dynamic_array<TextureStreamingTexture>& textures = data.GetTextures();
    const int32_t textureCount = static_cast<int32_t>(results.order.size());
    int64_t headroom = static_cast<int64_t>(job.budget) - static_cast<int64_t>(results.figures.currentBytes);
    for (int32_t index = 0; index < textureCount; ++index)
    {
        // A request under way will change memory when it finishes, so its difference is booked
        // now: positive for a load, negative for an unload, which adds room.
        if (data.GetLive()[index] != 0 && !IsSettled(textures[index]))
            headroom -= textures[index].GetSize(textures[index].requestedLevel) - GetLoadedSize(textures[index]);
    }
    auto isCandidate = [&](int32_t position, bool load) {
        const int32_t index = results.order[position];
        if (data.GetLive()[index] == 0 || !IsSettled(textures[index]))
            return false;
        const int32_t target = results.textureResults[index].targetLevel;
        return load ? target < textures[index].GetLoadedLevel() : target > textures[index].GetLoadedLevel();
    };
    int32_t load = 0;
    while (load < textureCount && !isCandidate(load, true))
        ++load;
    int32_t unload = textureCount - 1;
    while (unload >= 0 && !isCandidate(unload, false))
        --unload;

    const int32_t steps = std::min(textureCount, static_cast<int32_t>(results.loadList.size()));
    int32_t length = 0;
    for (int32_t step = 0; step < steps; ++step)
    {
        if (load < textureCount)
        {
            const int32_t index = results.order[load];
            const int64_t cost = textures[index].GetSize(results.textureResults[index].targetLevel) - textures[index].GetSize(textures[index].GetLoadedLevel());
            // A load is taken if it fits, or if no unload is left to make room. With 0 bytes of
            // room and a load costing 327680, an unload goes in first and the load is tried again
            // in the next step.
            if (cost <= headroom || unload < 0)
            {
                results.loadList[length++] = index;
                headroom -= cost;
                for (++load; load < textureCount && !isCandidate(load, true);)
                    ++load;
                continue;
            }
        }
        if (unload < 0)
            break;
        const int32_t index = results.order[unload];
        results.loadList[length++] = index;
        headroom += textures[index].GetSize(textures[index].GetLoadedLevel()) - textures[index].GetSize(results.textureResults[index].targetLevel);
        for (--unload; unload >= 0 && !isCandidate(unload, false);)
            --unload;
    }
    results.loadListLength = length;
}
}

float CalculateStreamingCameraFactor(const TextureStreamingCamera& camera)
{
    // Converts degrees to radians and halves the angle. At 60 degrees and 1080 pixels the next
    // line gives 540 / tan(30 degrees), about 935.3, which squares to 874800.
    const double halfAngle = static_cast<double>(camera.fieldOfView) / 360.0 * 2.0 * 3.1415927 * 0.5;
    const double pixels = static_cast<double>(camera.viewportHeight) * 0.5 / std::tan(halfAngle);
    return static_cast<float>(pixels * pixels);
}

float CalculateStreamingMipLevel(const TextureStreamingCamera& camera, const AABB& bounds, float texels, float metric)
{
    const float distanceSquared = SquaredDistanceToBounds(camera.position, bounds);
    // On or inside the box the ratio would be 0 and its logarithm infinite. The level bias is not
    // added to this result.
    if (static_cast<double>(distanceSquared) < 1e-6)
        return 0.0f;
    // Compares texels with covered pixels as areas, hence the factor 0.5 on the logarithm: twice
    // the distance is four times the ratio and one level more. Distance 10, 1024x1024 texels and
    // metric 1 give a ratio of about 119.9 and level 3.45.
    const double ratio = static_cast<double>(distanceSquared) * texels / (static_cast<double>(CalculateStreamingCameraFactor(camera)) * metric);
    return static_cast<float>(0.5 * std::log2(ratio)) + static_cast<float>(camera.levelBias);
}

void RunTextureStreamingJob(TextureStreamingJobData& job)
{
    TextureStreamingResults& results = *job.results;
    // With a slice number out of range nothing is evaluated, and the run goes on with the results
    // the slices already hold.
    if (job.slice >= 0 && static_cast<size_t>(job.slice) < results.slices.size())
        EvaluateSlice(job, results.slices[job.slice]);
    MergeSlices(job, results);
    ComputeFigures(job, results);
    SortByPriorityAndDistance(*job.data, results);
    const int64_t desired = static_cast<int64_t>(results.figures.desiredBytes);
    const int64_t target = static_cast<int64_t>(job.budget) < desired ? ReduceToBudget(job, results, desired) : KeepWithinBudget(job, results, desired);
    results.figures.targetBytes = static_cast<uint64_t>(std::max<int64_t>(target, 0));
    FillLoadList(job, results);
}

void TextureStreamingJob(void* jobData)
{
    RunTextureStreamingJob(*static_cast<TextureStreamingJobData*>(jobData));
}
