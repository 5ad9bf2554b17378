/*
 * Checks that the first result cached for a light wins and that Clear empties the cache. The
 * results carry no texture, so Clear has nothing to hand back to the pool.
 */
#include "Runtime/Camera/Lighting/Shadows/ShadowMapCache.h"

#include <gtest/gtest.h>

TEST(ShadowMapCache, ALightKeepsTheFirstShadowMapCachedForIt)
{
    ShadowMapCache cache;
    EXPECT_EQ(nullptr, cache.Find(7));
    ShadowMapResult first;
    first.cascadeCount = 2;
    first.splitDistances = Vector4f(1.0f, 2.0f, 3.0f, 4.0f);
    cache.Insert(7, first);
    ShadowMapResult second;
    second.cascadeCount = 4;
    cache.Insert(7, second);
    cache.Insert(9, second);
    ASSERT_NE(nullptr, cache.Find(7));
    EXPECT_EQ(2, cache.Find(7)->cascadeCount) << "an id already present keeps its old entry";
    EXPECT_EQ(3.0f, cache.Find(7)->splitDistances.z);
    EXPECT_EQ(4, cache.Find(9)->cascadeCount);
    cache.Clear();
    EXPECT_EQ(0u, cache.GetCount());
    EXPECT_EQ(nullptr, cache.Find(9));
}
