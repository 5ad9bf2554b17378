/*
 * Checks how shader property names turn into ids and back: equal texts share one id, built-in
 * names carry kind bits, new names count up, and a hash leads back to its name. All tests work on
 * the one process-wide table, so those that expect fresh ids use texts of their own. One name is
 * recorded during static construction to cover the time before the table exists. The restart test
 * drops the table, so it runs in a child process whose printed line the parent compares.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/LogRecorder.h"

namespace
{
// Interned during static construction, before the engine has created the table.
struct StaticallyInternedName
{
    // With no table yet, Init records the addresses of the member and of the text, and
    // StaticInitialize later writes the id through them. The object must not move or die before
    // that.
    StaticallyInternedName() { name.Init("_InternedBeforeStartUp"); }
    FastPropertyName name;
};
StaticallyInternedName s_StaticName;
}

TEST(FastPropertyName, EqualNamesShareOneIdAndNullIsMinusOne)
{
    FastPropertyName first, again, other, empty, none;
    first.Init("_ProbeColor");
    again.Init("_ProbeColor");
    // Differs only in case; look-ups compare with strcmp, so it gets an id of its own.
    other.Init("_probecolor");
    empty.Init("");
    none.Init(nullptr);
    EXPECT_GT(first.index, 0);
    EXPECT_EQ(again.index, first.index);
    EXPECT_NE(other.index, first.index);
    EXPECT_EQ(empty.index, 0);
    EXPECT_EQ(none.index, -1);
    FastPropertyName noninit;
    // Any value but -1 will do: it shows that Init overwrites the id and does not merely leave the
    // default.
    noninit.index = 5;
    noninit.Init("<noninit>");
    EXPECT_EQ(noninit.index, -1);
    EXPECT_STREQ(FastPropertyName::GetName(0), "");
    // Neither kind bit is set, so this is looked up as an ordinary id, far past the end of the
    // names.
    EXPECT_STREQ(FastPropertyName::GetName(0x3FFFFFF0), "<noninit>");
    EXPECT_STREQ(FastPropertyName::GetName(first.index), "_ProbeColor");
    EXPECT_STREQ(FastPropertyName::GetName(-1), "<noninit>");
}

TEST(FastPropertyName, BuiltinNamesCarryTheirKindInTheTopBits)
{
    struct Case
    {
        const char* name;
        uint32_t id;
    };
    // An id is the kind bits plus an index within that kind: 0x4000004A is vector 74, 0x80000008
    // matrix 8, 0xC0000015 texture 21. Several texts may share an id, as three do here for vector
    // 0.
    const Case cases[] = {
        { "_Time", 0x4000004Au },
        { "glstate_light0_diffuse", 0x40000000u },
        { "_World2Shadow2", 0x80000008u },
        { "vorel_LightColor0", 0x40000000u },
        { "glstate_light2_position", 0x4000000Au },
        { "vorel_LightColor", 0x40000000u },
        { "vorel_MatrixVP", 0x80000003u },
        { "vorel_World2Shadow2", 0x80000008u },
        { "white", 0xC0000000u },
        { "vorel_SpecCube1", 0xC0000015u },
    };
    for (const Case& c : cases)
    {
        FastPropertyName property;
        property.Init(c.name);
        EXPECT_EQ(uint32_t(property.index), c.id) << c.name;
        EXPECT_TRUE(IsBuiltinPropertyName(property.index)) << c.name;
    }
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0x4000004Au)), "_Time");
    // An id leads back to a single name, not to the alias that was interned: _World2Shadow2 and
    // vorel_World2Shadow2 both come back as this one.
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0x80000008u)), "vorel_WorldToShadow2");
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0x80000003u)), "vorel_MatrixVP");
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0xC0000000u)), "white");
    EXPECT_STREQ(FastPropertyName::GetName(int32_t(0x40000000u | 120)), "<noninit>");

    // The per-object matrices are no device values: they get ordinary ids.
    FastPropertyName objectToWorld;
    objectToWorld.Init("vorel_ObjectToWorld");
    EXPECT_FALSE(IsBuiltinPropertyName(objectToWorld.index));
    // -1 has both top bits set and would pass for a texture id without its explicit exclusion.
    EXPECT_FALSE(IsBuiltinPropertyName(-1));
}

TEST(FastPropertyName, NewNamesTakeConsecutiveIdsAndRepeatsDoNotAdvance)
{
    // The steps of one hold only while these texts are new to the table and nothing else interns a
    // new name in between.
    FastPropertyName first, second, firstAgain, third;
    first.Init("_ConsecutiveFirst");
    second.Init("_ConsecutiveSecond");
    firstAgain.Init("_ConsecutiveFirst");
    third.Init("_ConsecutiveThird");
    EXPECT_EQ(second.index, first.index + 1);
    EXPECT_EQ(firstAgain.index, first.index);
    EXPECT_EQ(third.index, second.index + 1);
}

TEST(FastPropertyName, NameInternedDuringStaticConstructionGetsItsIdAtStartUp)
{
    EXPECT_GT(s_StaticName.name.index, 0);
    EXPECT_STREQ(FastPropertyName::GetName(s_StaticName.name.index), "_InternedBeforeStartUp");
    FastPropertyName again;
    again.Init("_InternedBeforeStartUp");
    EXPECT_EQ(again.index, s_StaticName.name.index);
}

// Enough texts that the look-up index is outgrown (twice) while readers probe it.
TEST(FastPropertyName, ThreadsInterningTheSameTextsAgreeOnTheirIdsWhileTheIndexGrows)
{
    // The index starts with 1024 slots and is kept at most half full: it takes 512 texts, then
    // 1024 after growing once, so 1500 names push it to 4096 slots.
    const int kThreads = 6;
    const int kNames = 1500;
    std::vector<std::string> texts;
    for (int i = 0; i < kNames; ++i)
        texts.push_back("_RaceName" + std::to_string(i));
    std::vector<std::vector<int32_t>> ids(kThreads, std::vector<int32_t>(kNames, -1));
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread waits here for all six, so that they intern at the same time and not one
            // after another.
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (int i = 0; i < kNames; ++i)
            {
                FastPropertyName name;
                // Starting points lie 37 names apart, from 0 to 185, so threads meet texts that
                // others have just added as well as new ones. Each thread writes only its own row
                // of ids, which therefore needs no lock.
                name.Init(texts[size_t((i + t * 37) % kNames)].c_str());
                ids[size_t(t)][size_t((i + t * 37) % kNames)] = name.index;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kNames; ++i)
    {
        EXPECT_GT(ids[0][size_t(i)], 0);
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(ids[size_t(t)][size_t(i)], ids[0][size_t(i)]) << texts[size_t(i)];
        EXPECT_STREQ(FastPropertyName::GetName(ids[0][size_t(i)]), texts[size_t(i)].c_str());
    }
}

TEST(FastPropertyName, FindByNameHashFindsInternedTextsBuiltinOnesIncluded)
{
    // The CRC-32 of this customary check text is 0xCBF43926; keeping the low 28 bits drops the
    // leading C.
    EXPECT_EQ(ShaderPropertyNameHash("123456789"), 0x0BF43926u);
    FastPropertyName interned;
    interned.Init("_HashedProperty");
    FastPropertyName found;
    found.FindByNameHash(ShaderPropertyNameHash("_HashedProperty"));
    EXPECT_EQ(found.index, interned.index);
    FastPropertyName time;
    // Needed before the search, which walks only the texts already in the index, built-in ones
    // included.
    time.Init("_Time");
    found.FindByNameHash(ShaderPropertyNameHash("_Time"));
    EXPECT_EQ(uint32_t(found.index), 0x4000004Au);
    // The variable still holds the id of _Time, so -1 also shows that a miss overwrites it.
    found.FindByNameHash(ShaderPropertyNameHash("_NeverInternedAnywhere"));
    EXPECT_EQ(found.index, -1);
}

// Restarts the table: names recorded while it is missing are interned after "" in their order,
// and those beyond the pending capacity are reported.
TEST(FastPropertyName, DISABLED_ChildRestartInternsPendingNames)
{
    FastPropertyName::StaticCleanup();
    // Static because the pending list keeps the addresses of these objects and texts, and
    // StaticInitialize does not empty it: another restart would write through them again.
    static FastPropertyName first, second, overflow[600];
    first.Init("_PendingFirst");
    second.Init("_PendingSecond");
    static std::string texts[600];
    // With the two names above, 602 are recorded against a capacity of 512, so at least 90 are
    // dropped.
    for (int i = 0; i < 600; ++i)
    {
        texts[i] = "_PendingOverflow" + std::to_string(i);
        overflow[i].Init(texts[i].c_str());
    }
    LogRecorder log;
    FastPropertyName::StaticInitialize();
    FastPropertyName empty;
    empty.Init("");
    int kept = 0;
    for (const FastPropertyName& name : overflow)
        kept += name.index > 0 ? 1 : 0;
    // Names this binary records during static construction come before these two.
    printf("empty=%d first>0=%d consecutive=%d dropped=%d errors=%zu\n", empty.index, int(first.index > 0), int(second.index == first.index + 1),
        int(600 - kept > 0 && overflow[599].index == -1), log.OfType(kLogTypeError).size());
}

TEST(FastPropertyName, RestartedTableInternsPendingNamesAfterTheEmptyName)
{
    ChildProcessResult child = RunTestInChildProcess("FastPropertyName.DISABLED_ChildRestartInternsPendingNames", { "-runtime-only" });
    EXPECT_EQ(child.exitCode, 0) << child.output;
    // Must match the child's printf format exactly. The child states no expectations itself, so
    // its exit code alone would not reveal a wrong id.
    EXPECT_NE(child.output.find("empty=0 first>0=1 consecutive=1 dropped=1 errors=1"), std::string::npos) << child.output;
}
