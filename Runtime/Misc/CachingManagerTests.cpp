/*
 * Checks that releasing both lists drops one reference per entry, using a cache that counts its
 * destructions.
 */
#include <gtest/gtest.h>

#include "Runtime/Allocator/Memory.h"
#include "Runtime/Misc/CachingManager.h"

namespace
{
int s_Freed = 0;

class CountedCache : public Cache
{
public:
    CountedCache() : Cache(kMemTest) {}

protected:
    ~CountedCache() override { ++s_Freed; }
};

TEST(CachingManager, ReleaseAtExitDropsOneReferenceOfEveryListedCache)
{
    s_Freed = 0;
    CountedCache* onlyListed = NewObjectWithLabel<CountedCache>(kMemTest);
    CountedCache* alsoHeld = NewObjectWithLabel<CountedCache>(kMemTest);
    CountedCache* pending = NewObjectWithLabel<CountedCache>(kMemTest);
    alsoHeld->Retain();
    GetSharedCacheList().push_back(onlyListed);
    GetSharedCacheList().push_back(alsoHeld);
    GetPendingCacheReleaseList().push_back(pending);

    ReleaseSharedCachesAtExit();
    // onlyListed and pending had one reference each and are gone; alsoHeld went from 2 to 1.
    EXPECT_EQ(s_Freed, 2);
    EXPECT_EQ(alsoHeld->GetReferenceCount(), 1);
    // The old list was freed, so this call creates a new, empty one.
    EXPECT_TRUE(GetSharedCacheList().empty());
    alsoHeld->Release();
    EXPECT_EQ(s_Freed, 3);
}
}
