/*
 * Tests loading and looking up string literals with real files in a temporary folder. FileOf
 * builds a sound file image in memory, Store writes it where the loader looks, and the tests load
 * it and fetch literals by index. Log messages are captured in s_Logged, so a test can tell a
 * silent failure from a reported one. The literal table is shared by the whole process, which is
 * why TearDown empties it again.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Metadata/OrvaneMetadata.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneMetadataFormat.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
// Global because the log callback is a plain function pointer and cannot carry the fixture along.
std::vector<std::string> s_Logged;
void RecordLog(const char* message) { s_Logged.emplace_back(message); }

// A data folder holding a metadata file made from literals, which a test may then damage.
class OrvaneMetadataTests : public testing::Test
{
protected:
    void SetUp() override
    {
        StartTestRuntime();
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a literal.
        char pattern[] = "/tmp/orvane-metadata-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Folder = pattern;
        std::filesystem::create_directories(m_Folder + "/Metadata");
        s_Logged.clear();
        // Installed last, so messages from starting the runtime are not counted by the tests.
        orvane_set_log_callback(&RecordLog);
    }

    void TearDown() override
    {
        orvane_set_log_callback(nullptr);
        // An empty folder name loads nothing but still drops the literals, so the next test does
        // not see those of this one.
        OrvaneLoadMetadata(std::string());
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(m_Folder, ignored);
    }

    template<class T>
    static void Append(std::vector<unsigned char>& bytes, const T& value)
    {
        const unsigned char* raw = reinterpret_cast<const unsigned char*>(&value);
#pragma GCC diagnostic push
// GCC 12 misreads the bounds of std::vector's inlined insert.
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#pragma GCC diagnostic ignored "-Wstringop-overread"
        bytes.insert(bytes.end(), raw, raw + sizeof(T));
#pragma GCC diagnostic pop
    }

    // Lays out header, table and payload in file order. For "alpha" and "beta" the payload is 5 +
    // 4 = 9 bytes, the second entry has offset 5 and length 4, and the file is 16 + 2 * 8 + 9 = 41
    // bytes long.
    static std::vector<unsigned char> FileOf(const std::vector<std::string>& literals)
    {
        std::vector<unsigned char> bytes;
        uint32_t payloadSize = 0;
        for (const std::string& literal : literals)
            payloadSize += static_cast<uint32_t>(literal.size());
        Append(bytes, OrvaneMetadataHeader { kOrvaneMetadataMagic, kOrvaneMetadataVersion, static_cast<uint32_t>(literals.size()), payloadSize });
        uint32_t offset = 0;
        for (const std::string& literal : literals)
        {
            Append(bytes, OrvaneMetadataLiteral { offset, static_cast<uint32_t>(literal.size()) });
            offset += static_cast<uint32_t>(literal.size());
        }
        for (const std::string& literal : literals)
            bytes.insert(bytes.end(), literal.begin(), literal.end());
        return bytes;
    }

    void Store(const std::vector<unsigned char>& bytes) const
    {
        // Mode "wb" cuts off an earlier file, so storing a shorter one leaves no old bytes behind
        // it.
        FILE* file = std::fopen((m_Folder + "/Metadata/global-metadata.dat").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    static std::string Text(OrvaneString* string) { return OrvaneStringToUTF8(string); }

    std::string m_Folder;
};

TEST_F(OrvaneMetadataTests, Literals_AreReadByIndexAndInternedOncePerIndex)
{
    // Covers an empty literal, a two-byte UTF-8 character that becomes one UTF-16 unit, and a
    // repeated text.
    Store(FileOf({ "Player", "", "h\xC3\xA9llo", "Player" }));
    ASSERT_TRUE(OrvaneLoadMetadata(m_Folder));

    OrvaneString* first = orvane_string_literal(0);
    EXPECT_EQ(Text(first), "Player");
    EXPECT_EQ(orvane_string_literal(0), first);
    ASSERT_NE(orvane_string_literal(1), nullptr);
    EXPECT_EQ(orvane_string_length(orvane_string_literal(1)), 0);
    EXPECT_EQ(std::u16string(orvane_string_chars(orvane_string_literal(2))), u"h\u00E9llo");
    // Equal texts at two indices are two literals.
    EXPECT_NE(orvane_string_literal(3), first);
    // The zero-length literal is a valid string, not a failure, so nothing may be logged for it.
    EXPECT_TRUE(s_Logged.empty());
}

TEST_F(OrvaneMetadataTests, Literals_SurviveCollectionWithoutOtherReferences)
{
    Store(FileOf({ "kept alive" }));
    ASSERT_TRUE(OrvaneLoadMetadata(m_Folder));
    const uintptr_t address = reinterpret_cast<uintptr_t>(orvane_string_literal(0));
    orvane_gc_collect();
    orvane_gc_collect();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(orvane_string_literal(0)), address);
    // The slot would hand out the same address even if the memory behind it had been reused, so
    // the contents are compared as well.
    EXPECT_EQ(Text(orvane_string_literal(0)), "kept alive");
}

TEST_F(OrvaneMetadataTests, IndexPastTheLastLiteral_IsLoggedAndNull)
{
    Store(FileOf({ "only" }));
    ASSERT_TRUE(OrvaneLoadMetadata(m_Folder));
    EXPECT_EQ(orvane_string_literal(1), nullptr);
    // The largest index checks the same bound at its extreme. Each of the two lookups logs one
    // message, hence the count of two.
    EXPECT_EQ(orvane_string_literal(UINT32_MAX), nullptr);
    ASSERT_EQ(s_Logged.size(), 2u);
    EXPECT_NE(s_Logged[0].find("string literal 1 does not exist"), std::string::npos);
}

TEST_F(OrvaneMetadataTests, MissingFileOrFolder_LeavesNoLiteralsSilently)
{
    EXPECT_FALSE(OrvaneLoadMetadata(m_Folder));
    EXPECT_FALSE(OrvaneLoadMetadata(std::string()));
    // Checked before the lookup below, because asking for a literal that does not exist does log.
    EXPECT_TRUE(s_Logged.empty());
    EXPECT_EQ(orvane_string_literal(0), nullptr);
}

TEST_F(OrvaneMetadataTests, DamagedFiles_AreLoggedAndLeaveNoLiterals)
{
    const std::vector<unsigned char> good = FileOf({ "alpha", "beta" });
    // The table starts at byte 16. Entry 0 has its offset at 16 and its length at 20, and entry 1
    // has its offset at 24.
    const size_t tableAt = sizeof(OrvaneMetadataHeader);
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* logged;
    };
    // Overwrites four bytes of a copy, leaving the sound image as it is for the other cases.
    auto patched = [&](size_t at, uint32_t value) {
        std::vector<unsigned char> bytes = good;
        std::memcpy(bytes.data() + at, &value, sizeof(value));
        return bytes;
    };
    // Each case breaks one rule of the layout. Writing 8 at byte 24 moves "beta" to end at 8 + 4 =
    // 12 in a payload of 9. The huge count is caught by the size check, so it is reported as
    // truncated.
    const Case cases[] = {
        { "empty", {}, "shorter than its header" },
        { "half a header", std::vector<unsigned char>(good.begin(), good.begin() + 7), "shorter than its header" },
        { "wrong magic", patched(0, 0x12345678), "not a metadata file" },
        { "future version", patched(4, kOrvaneMetadataVersion + 1), "unsupported version" },
        { "cut payload", std::vector<unsigned char>(good.begin(), good.end() - 1), "truncated" },
        { "trailing bytes", [&] { auto bytes = good; bytes.push_back(0); return bytes; }(), "truncated" },
        { "huge count", patched(8, UINT32_MAX), "truncated" },
        { "offset past payload", patched(tableAt + 8, 8), "outside its payload" },
        { "length past payload", patched(tableAt + 4, UINT32_MAX), "outside its payload" },
    };
    for (const Case& c : cases)
    {
        // A sound file is loaded first, so that the null literal at the end proves the damaged
        // load dropped the earlier ones.
        Store(FileOf({ "previous" }));
        ASSERT_TRUE(OrvaneLoadMetadata(m_Folder));
        Store(c.bytes);
        // Cleared after the sound load, so the single message expected below belongs to the
        // damaged file.
        s_Logged.clear();
        EXPECT_FALSE(OrvaneLoadMetadata(m_Folder)) << c.what;
        ASSERT_EQ(s_Logged.size(), 1u) << c.what;
        EXPECT_NE(s_Logged[0].find(c.logged), std::string::npos) << c.what << ": " << s_Logged[0];
        EXPECT_EQ(orvane_string_literal(0), nullptr) << c.what;
    }
}
}
