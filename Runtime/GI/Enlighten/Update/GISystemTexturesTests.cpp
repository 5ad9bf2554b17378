/*
 * Checks the texture builder's result per type, the sharing of one atlas record between two
 * systems, and who frees what among kit textures and records. The tests work on global state,
 * namely the graphics caps and the Enlighten runtime. Leaks are found by comparing the kit's live
 * allocation count with a baseline, so the objects under test live in an inner block or are
 * released before the comparison.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/GIKit/GeoAllocator.h"
#include "Runtime/GI/AtlasedSystem.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDataTesting.h"
#include "Runtime/GI/Enlighten/Update/GISystemTextures.h"
#include "Runtime/GI/Enlighten/OutputTextureRecord.h"
#include "Runtime/GI/Enlighten/Update/VorelGPUTexture.h"
#include "Runtime/Graphics/Textures/SharedTextureData.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Rendering/ScopedGraphicsCaps.h"

namespace
{
// Changes only bit 0 of the entry, the usage CanSampleRGB9e5 asks about, and leaves the other
// usages of the format alone.
void SetRGB9e5Sampling(bool sampled)
{
    uint32_t& usage = GetGraphicsCaps().formatUsage[73];
    usage = sampled ? (usage | 1u) : (usage & ~1u);
}

// Called before the baseline count is taken, so that allocations made by creating the runtime do
// not look like leaks. The runtime stays for later tests.
void EnsureRuntime()
{
    if (!IsEnlightenRuntimeCreated())
        CreateEnlightenRuntime();
}
}

TEST(GISystemTextures, EachTypeHasItsNameFormatAndColourSpace)
{
    ScopedCaps caps;
    // Irradiance appears twice because its format follows the caps. Types 8 and 14 have no style
    // of their own, one a gap in the enum and the other past its end, and must log and still give
    // a plain texture.
    const struct
    {
        bool rgb9e5;
        int32_t type;
        const char* name;
        int32_t format;
        int32_t lightmapFormat;
        int32_t colorSpace;
        int32_t filterMode;
        bool logged;
    } cases[] = {
        { false, 3, "Vorel GI (64x32) Irradiance RGBM", 4, 9, 0, 1, false },
        { true, 3, "Vorel GI (64x32) Irradiance RGB9e5", 22, 0, 0, 1, false },
        { false, 4, "Vorel GI (64x32) Realtime Directionality", 4, 0, 0, 1, false },
        { false, 1, "Vorel GI (64x32) Albedo", 4, 0, 1, 0, false },
        { false, 5, "Vorel GI (64x32) Baked", 4, 2, 1, 1, false },
        { false, 8, "Vorel GI (64x32)", 4, 0, 1, 1, true },
        { false, 14, "Vorel GI (64x32)", 4, 0, 1, 1, true },
    };
    for (const auto& c : cases)
    {
        // Set before the build, since the style is chosen from the caps at that moment.
        SetRGB9e5Sampling(c.rgb9e5);
        // A recorder per case keeps one case's error out of the next one's count.
        LogRecorder log;
        Texture2D* texture = BuildSystemTexture(64, 32, c.type);
        ASSERT_NE(texture, nullptr) << c.type;
        EXPECT_EQ(std::string(texture->GetName()), c.name);
        EXPECT_EQ(texture->GetTextureFormat(), c.format) << c.name;
        EXPECT_EQ(texture->GetLightmapFormat(), c.lightmapFormat) << c.name;
        EXPECT_EQ(texture->GetColorSpace(), c.colorSpace) << c.name;
        EXPECT_EQ(texture->GetSettings().m_FilterMode, c.filterMode) << c.name;
        EXPECT_EQ(texture->GetHideFlags(), 61u) << c.name;
        EXPECT_EQ(log.WithPrefix("Explicitly handle all the GI texture types in BuildSystemTexture.").size(), c.logged ? 1u : 0u) << c.type;
        Object::DestroySingleObject(texture);
    }
}

TEST(GISystemTextures, SystemsOfOneAtlasShareItsRecordAtTheirOffsets)
{
    EnsureRuntime();
    const int64_t live = GeoLiveAllocationCount();
    {
        // Declared first and so destroyed last in this block, after the systems have given back
        // their uses.
        EnlightenRuntimeManager manager;
        GISceneSource source = MakeTwoSystemGIScene();
        EnlightenSceneMapping mapping;
        FillEnlightenSceneMapping(source, 1, mapping);
        AtlasedSystem first(source.systems[0].guid);
        AtlasedSystem second(source.systems[1].guid);
        uint8_t* firstTexels = static_cast<uint8_t*>(AcquireSystemOutputTexture(manager, ToHash128(source.systems[0].guid), 0, first, mapping));
        uint8_t* secondTexels = static_cast<uint8_t*>(AcquireSystemOutputTexture(manager, ToHash128(source.systems[1].guid), 0, second, mapping));
        ASSERT_NE(first.m_OutputTextureRecord, nullptr);
        EXPECT_EQ(first.m_OutputTextureRecord, second.m_OutputTextureRecord);
        // One use from making the record and one from joining it.
        EXPECT_EQ(first.m_OutputTextureRecord->userCount.load(), 2);
        EXPECT_EQ(manager.GetOutputTextureRecords().size(), 1u);
        // The second system sits 32 texels to the right on the same row, so 128 bytes apart.
        EXPECT_EQ(secondTexels - firstTexels, 32 * 4);  // both output formats have 4-byte texels
        // Kind 1 was never acquired here; the pitch needs only the mapping.
        EXPECT_EQ(GetSystemOutputRowPitch(ToHash128(source.systems[0].guid), 1, mapping), 64 * 4);

        // Outside the mapping: no address and no record.
        AtlasedSystem stranger({ 99, 99 });
        // Given a record on purpose, to show that the failed call clears it. With the pointer
        // gone, the stranger's destruction cannot lower the shared count.
        stranger.m_OutputTextureRecord = first.m_OutputTextureRecord;
        EXPECT_EQ(AcquireSystemOutputTexture(manager, GITestHash(99, 99), 0, stranger, mapping), nullptr);
        EXPECT_EQ(stranger.m_OutputTextureRecord, nullptr);
        EXPECT_EQ(GetSystemOutputRowPitch(GITestHash(99, 99), 0, mapping), 0);
    }
    EXPECT_EQ(GeoLiveAllocationCount(), live);
}

TEST(GISystemTextures, KitTexturesOwnTheirUpdaterAndSystemsGiveBackTheirUses)
{
    EnsureRuntime();
    const int64_t live = GeoLiveAllocationCount();
    // Without an updater no texture is made and nothing is allocated.
    EXPECT_EQ(CreateVorelGPUTexture(nullptr), nullptr);
    EXPECT_EQ(GeoLiveAllocationCount(), live);

    uint32_t texels[4] = {};
    VorelGPUTextureUpdater* updater = CreateVorelGPUTextureUpdater(3, 16, texels, 2, 2, 0, 1);
    VorelGPUTexture* texture = CreateVorelGPUTexture(updater);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetTextureUpdater(), updater);
    EXPECT_EQ(updater->GetTexelData(0), texels);
    EXPECT_EQ(updater->GetRowPitch(), 16);
    EXPECT_FALSE(updater->IsFormat(11));
    EXPECT_TRUE(updater->IsFormat(3));
    // Two allocations, the updater and the texture. Releasing the texture alone must bring the
    // count back, which shows that it owns its updater.
    EXPECT_EQ(GeoLiveAllocationCount(), live + 2);
    texture->Release();
    EXPECT_EQ(GeoLiveAllocationCount(), live);

    // A system whose textures were never set gives back only the uses of the record it holds.
    OutputTextureRecord record;
    // Destroying the system gives back two uses, so 3 becomes 1. The count never reaches zero for
    // this record, which lives on the stack.
    record.userCount.store(3);
    {
        AtlasedSystem system({ 5, 5 });
        system.m_OutputTextureRecord = &record;
    }
    EXPECT_EQ(record.userCount.load(), 1);
    {
        // Without a record there is nothing to give back, so the count below stays at 1.
        AtlasedSystem withoutRecord({ 6, 6 });
    }
    EXPECT_EQ(record.userCount.load(), 1);
}
