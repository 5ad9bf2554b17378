#include "Runtime/Misc/Resources/AssetReferenceStorage.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Misc/GenericSlowGarbageCollector.h"
#include "Runtime/Testing/ChildProcess.h"

namespace
{
TEST(AssetReferenceStorage, StartUpCreatesTheGlobalStorage)
{
    EXPECT_NE(GetAssetReferenceStorage(), nullptr);
}

TEST(AssetReferenceStorage, ReleasesCountDownAndIgnoreIdsWithoutEntry)
{
    AssetReferenceStorage storage;
    storage.Retain(8);
    storage.Retain(8);
    storage.Retain(12);
    storage.Retain(0);
    EXPECT_EQ(storage.size(), 2u);

    storage.Release(0);
    storage.Release(40);
    EXPECT_EQ(storage.size(), 2u);
    EXPECT_EQ(storage.GetReferenceCount(8), 2);

    storage.Release(8);
    EXPECT_EQ(storage.GetReferenceCount(8), 1);
    storage.Release(8);
    EXPECT_EQ(storage.GetReferenceCount(8), 0);
    EXPECT_EQ(storage.size(), 1u);
    storage.Release(8);
    EXPECT_EQ(storage.GetReferenceCount(12), 1);
    EXPECT_EQ(storage.size(), 1u);
}

bool Alive(InstanceID id)
{
    return Object::IDToPointerThreadSafe(id, kIDToPointerNoLoad) != nullptr;
}

Object* MakeAsset()
{
    const TypeRecord* type = FindTypeByName("Texture2D", 0);
    Object* asset = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
    asset->SetIsPersistent(true);
    return asset;
}

TEST(AssetReferenceStorage, DISABLED_ChildKeepsCountedAssetsThroughUnusedAssetCollection)
{
    if (!IsChildTestProcess())
        return;
    const InstanceID counted = MakeAsset()->GetInstanceID();
    const InstanceID released = MakeAsset()->GetInstanceID();
    const InstanceID uncounted = MakeAsset()->GetInstanceID();
    {
        AssetReferenceStorage storage;
        storage.Retain(counted);
        storage.Retain(released);
        storage.Release(released);
        UnloadUnusedAssets(false, false);
    }
    const bool alive[] = { Alive(counted), Alive(released), Alive(uncounted) };
    {
        AssetReferenceStorage empty;
        UnloadUnusedAssets(false, false);
    }
    printf("alive=%d%d%d after-empty=%d\n", alive[0], alive[1], alive[2], Alive(counted));
}

TEST(AssetReferenceStorage, CountedAssetsSurviveUnusedAssetCollection)
{
    ChildProcessResult child = RunTestInChildProcess("AssetReferenceStorage.DISABLED_ChildKeepsCountedAssetsThroughUnusedAssetCollection");
    EXPECT_EQ(child.exitCode, 0) << child.output;
    // Only the counted asset stays; once no storage counts it, it goes too.
    EXPECT_NE(child.output.find("alive=100 after-empty=0"), std::string::npos) << child.output;
}
}
