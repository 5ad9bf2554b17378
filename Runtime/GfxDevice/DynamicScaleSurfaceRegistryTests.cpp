/*
 * Checks that a null device registers scaled surfaces on creation and drops them on destruction,
 * and that hint records are reused in a ring. The first test uses the shared registry, the second
 * a local one.
 */
#include "Runtime/GfxDevice/DynamicScaleSurfaceRegistry.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"

namespace
{
// A null device whose platform surfaces can be made to fail.
class ScaledSurfaceDevice : public GfxDeviceNull
{
public:
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return platformSucceeds; }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int32_t) override { return platformSucceeds; }
    bool platformSucceeds = true;
};
}

TEST(DynamicScaleSurfaceRegistry, ScaledSurfacesAreTrackedFromCreationToDestruction)
{
    // A surface is tracked only if it asks for scaling and its platform part succeeds.
    // kSurfaceNoDepthDynamicScale cancels the request for depth surfaces but leaves colour
    // surfaces alone.
    const struct { bool color; uint32_t flags; bool platformSucceeds; bool registered; } cases[] = {
        {true, kSurfaceDynamicScale, true, true},
        {true, 0, true, false},
        {true, kSurfaceDynamicScale, false, false},
        {false, kSurfaceDynamicScale, true, true},
        {false, kSurfaceDynamicScale | kSurfaceNoDepthDynamicScale, true, false},
        {true, kSurfaceDynamicScale | kSurfaceNoDepthDynamicScale, true, true},
    };
    DynamicScaleSurfaceRegistry& registry = GetDynamicScaleSurfaceRegistry();
    EXPECT_EQ(registry.GetWidthScale(), 1.0f);
    EXPECT_EQ(registry.GetHeightScale(), 1.0f);
    for (const auto& c : cases)
    {
        ScaledSurfaceDevice device;
        device.platformSucceeds = c.platformSucceeds;
        RenderSurfaceBase* surface = c.color ? device.CreateRenderColorSurface(TextureID{40}, 8, 8, 1, 1, 2, 8, c.flags)
                                             : device.CreateRenderDepthSurface(TextureID{40}, 8, 8, 1, 1, 2, 90, c.flags);
        EXPECT_EQ(registry.IsRegistered(surface), c.registered) << c.color << " " << c.flags;
        // An alias is registered under its own address, just as its source was.
        RenderSurfaceBase* alias = device.CreateRenderSurfaceAlias(TextureID{41}, surface);
        EXPECT_EQ(registry.IsRegistered(alias), c.registered) << c.color << " " << c.flags;
        // Keeps the address for the check after destruction; the lookup compares pointers and
        // never reads the surface.
        RenderSurfaceBase* const destroyed = surface;
        device.DestroyRenderSurface(surface);
        EXPECT_FALSE(registry.IsRegistered(destroyed));
        device.DestroyRenderSurface(alias);
    }
}

TEST(DynamicScaleSurfaceRegistry, HintRecordsFormARingOfFive)
{
    // With a device present the constructor has already used a record. The test works from any
    // start: after slot 1 come 2, 3, 4 and 0, then 1 again.
    DynamicScaleSurfaceRegistry registry;
    const GfxDynamicResolutionHint* first = registry.NextHintRecord();
    for (int32_t i = 1; i < DynamicScaleSurfaceRegistry::kHintRecordCount; ++i)
        EXPECT_NE(registry.NextHintRecord(), first);
    const GfxDynamicResolutionHint* sixth = registry.NextHintRecord();
    EXPECT_EQ(sixth, first);
    EXPECT_EQ(sixth->widthScale, 1.0f);
    EXPECT_EQ(sixth->heightScale, 1.0f);
}
