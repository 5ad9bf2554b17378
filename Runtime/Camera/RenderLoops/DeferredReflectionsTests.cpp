/*
 * Checks how a probe's box is matched to a covering shape, how the blend distance is floored, and
 * in which order probes blend. Both tests call the functions with plain values, so no camera
 * object or device is needed.
 */
#include "Runtime/Camera/RenderLoops/DeferredReflections.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"

// A camera at the origin looking down +z with near 0.3 and far 100 sees boxes along its axis.
TEST(DeferredReflections, ProbeBoxesCoverTheirPixelsAsTheirReachOfTheClipPlanesAllows)
{
    // The radius is the half size times the square root of 3. In the last case 1 + 2 gives 3, a
    // radius of about 5.2 and a near edge of -1.2; without the blend the edge would lie at 2.27
    // and the box would be marked.
    const struct
    {
        const char* what;
        float centreZ;
        float halfExtent;
        float blendDistance;
        ProbeVolumeChoice expected;   // asQuad, marked, frontFaces
    } cases[] = {
        { "a box between the planes is marked first", 20.0f, 2.0f, 0.0f, { false, true, false } },
        { "a box around the camera is seen from inside", 0.0f, 5.0f, 0.0f, { false, false, true } },
        { "a box reaching the far plane alone is drawn unmarked", 99.0f, 2.0f, 0.0f, { false, false, false } },
        { "a box reaching both planes is a quad", 50.0f, 60.0f, 0.0f, { true, false, false } },
        { "the blend distance grows the box to the near plane", 4.0f, 1.0f, 2.0f, { false, false, true } },
    };
    for (const auto& test : cases)
    {
        const AABB box(Vector3f(0.0f, 0.0f, test.centreZ), Vector3f(test.halfExtent, test.halfExtent, test.halfExtent));
        const ProbeVolumeChoice choice = ChooseProbeVolume(box, test.blendDistance, Vector3f(0, 0, 0), Vector3f(0, 0, 1), 0.3f, 100.0f);
        EXPECT_EQ(choice.asQuad, test.expected.asQuad) << test.what;
        EXPECT_EQ(choice.marked, test.expected.marked) << test.what;
        EXPECT_EQ(choice.frontFaces, test.expected.frontFaces) << test.what;
    }
    // Exact comparison works because the function returns one of its two inputs unchanged.
    EXPECT_EQ(GetProbeBlendWeight(0.0f), 0.001f);
    EXPECT_EQ(GetProbeBlendWeight(1.5f), 1.5f);
}

// Lower importance first; of equal importance the larger box first, so smaller ones blend over.
TEST(DeferredReflections, ProbesBlendFromLowImportanceAndLargeBoxesUp)
{
    ReflectionProbeDataSet probes;
    const struct
    {
        int32_t importance;
        float extent;
    } entries[] = { { 2, 1.0f }, { 1, 1.0f }, { 1, 4.0f }, { 0, 0.5f }, { 1, 2.0f } };
    dynamic_array<int32_t> order(kMemTempAlloc);
    for (const auto& entry : entries)
    {
        ReflectionProbeData data;
        data.importance = entry.importance;
        probes.data.push_back(data);
        probes.bounds.push_back(AABB(Vector3f(0, 0, 0), Vector3f(entry.extent, entry.extent, entry.extent)));
        // The size is read before the push, so each entry receives its own position in the probe
        // arrays.
        order.push_back(static_cast<int32_t>(order.size()));
    }
    SortReflectionProbesForBlending(order, probes);
    // Importance 0 puts index 3 first; the three probes of importance 1 follow by extent 4, 2, 1
    // as indices 2, 4, 1; importance 2 leaves index 0 last, blended over the rest.
    const int32_t expected[] = { 3, 2, 4, 1, 0 };
    ASSERT_EQ(order.size(), 5u);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], expected[i]) << i;
}
