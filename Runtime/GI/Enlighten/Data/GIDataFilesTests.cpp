/*
 * Checks the data file operations on real files in a temporary folder: path and platform names,
 * records that read back as written, and damaged, oversized or missing files, which must fail with
 * the expected log messages. Most tests write a piece through the typed Write helper or put raw
 * bytes on disk, then read it through the operation under test. The fixture compares the kit's
 * live allocation count at start and end, so a test has to free the records it reads and a failed
 * read must leave none.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/GIKit/GIKitRecordFiles.h"
#include "Platform/GIKit/GeoAllocator.h"
#include "Platform/GIKit/GeoRGBXTexture.h"
#include "Platform/GIKit/GeoStream.h"
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/Data/ChartMap.h"
#include "Runtime/GI/Enlighten/Data/GIDataFiles.h"
#include "Runtime/GI/Enlighten/Data/ProbeSetData.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
// Copies in memory order, so the path digits follow the list: 0x00, 0x01 gives "0001". A list of
// more than 16 bytes does not compile; a shorter one would be filled up with zeros.
Hash128 KeyFromBytes(const uint8_t (&bytes)[16])
{
    Hash128 key;
    std::memcpy(key.hashData.bytes, bytes, 16);
    return key;
}

// All bytes differ, so a wrong byte order would show in the file name. The digits below must stay
// in step with this list.
const Hash128 kKey = KeyFromBytes({ 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f });
const char* const kKeyDigits = "000102030405060708090a0b0c0d0e0f";

// A kit allocator that refuses everything, installed for a scope.
class RefusingAllocator : public Geo::IGeoAllocator
{
public:
    // Remembers the current allocator before replacing it, so the destructor can put it back; the
    // replacement is global and must not outlast the scope.
    RefusingAllocator() : m_Previous(GeoGetAllocator()) { GeoSetAllocator(this); }
    ~RefusingAllocator() override { GeoSetAllocator(m_Previous); }
    void* Allocate(size_t, size_t, const char*) override { return nullptr; }
    // Allocate hands out nothing, so there is nothing of its own to free. A block from the
    // previous allocator passed here would not be released, so none should be freed within the
    // scope.
    void Free(void*, const char*) override {}

private:
    Geo::IGeoAllocator* m_Previous;
};

// One record and its writer, as the untyped writer callback takes them.
template<class Record>
struct TypedWrite
{
    bool (*writer)(Geo::IGeoStream*, const Record&);
    const Record* record;

    // The callback has room for one untyped pointer only, so the writer and its record travel
    // together: Write passes the address of this struct as the record, and Run casts it back. That
    // holds only while both use the same Record type.
    static bool Run(Geo::IGeoStream* stream, const void* data)
    {
        const TypedWrite* write = static_cast<const TypedWrite*>(data);
        return write->writer(stream, *write->record);
    }
};

class GIDataFilesTest : public ::testing::Test
{
protected:
    GIDataFilesTest()
    {
        if (!IsEnlightenRuntimeCreated())
            CreateEnlightenRuntime();
        // The runtime's own allocations are made by now and stay out of the comparison.
        m_LiveAtStart = GeoLiveAllocationCount();
    }
    ~GIDataFilesTest() override { EXPECT_EQ(GeoLiveAllocationCount(), m_LiveAtStart); }

    core::string Folder() const { return core::string(m_Folder.Path().c_str()); }
    // Spelled out from the literal digits and not taken from the path builder. Files are thus
    // placed independently of the code under test, and a change in naming makes the reads miss
    // them.
    std::string RelativePath(const char* extension) const { return std::string(kKeyDigits, 2) + "/" + kKeyDigits + "." + extension; }

    template<class Record>
    void Write(const char* extension, bool (*writer)(Geo::IGeoStream*, const Record&), const Record& record)
    {
        // May live on the stack, as the write runs its writer before it returns and keeps neither
        // pointer.
        const TypedWrite<Record> write { writer, &record };
        ASSERT_TRUE(WriteGIDataFile(Folder(), core::string(RelativePath(extension).c_str()), TypedWrite<Record>::Run, &write));
    }
    std::string Read(const char* extension) const { return m_Folder.ReadFile(RelativePath(extension)); }
    void Replace(const char* extension, const std::string& contents) const { m_Folder.WriteFile(RelativePath(extension), contents); }

    // A system core of 2 x 1 texels whose four blocks hold distinct bytes.
    void WriteCore()
    {
        Enlighten::RadSystemCore core;
        core.guid = { 11, 12 };
        core.m_MetaData.outputWidth = 2;
        core.m_MetaData.outputHeight = 1;
        // 2 x 1 texels with one 32-bit index each make 8 bytes. The reader compares the output
        // size with this block, so the two must be changed together.
        Enlighten::SetBorrowedBlock(core.m_RadiosityPrecomp, m_TexelPoints, 8, 1);
        Enlighten::SetBorrowedBlock(core.m_SecondBlock, "second block", 12, 2);
        Enlighten::SetBorrowedBlock(core.m_ThirdBlock, m_TexelClusters, 8, 3);
        Enlighten::SetBorrowedBlock(core.m_FourthBlock, "fourth", 6, 4);
        // Written under the "neo" name because the tests read with platform -1.
        Write("rsc.neo", Enlighten::WriteRadSystemCore, core);
    }

    TemporaryFolder m_Folder;
    int64_t m_LiveAtStart = 0;
    const int32_t m_TexelPoints[2] = { 0, -1 };
    const int32_t m_TexelClusters[2] = { 5, 6 };
};

// The layout is a 32-bit count followed by 16 bytes per position, so 12 floats become a count of 3
// and 48 bytes. The stream answers with the items written, hence the comparison with counts and
// not bytes. An empty list ends after the count, without passing on a data pointer that may be
// null.
bool WritePositions(Geo::IGeoStream* stream, const std::vector<float>& values)
{
    const uint32_t count = static_cast<uint32_t>(values.size() / 4);
    return stream->Write(&count, 4, 1) == 1 && (count == 0 || stream->Write(values.data(), 16, count) == count);
}

// Overwrites four bytes in place and keeps the length, so the offset must leave at least four
// bytes before the end.
void PutInt(std::string& bytes, size_t offset, int32_t value)
{
    std::memcpy(&bytes[offset], &value, 4);
}
}

TEST(GIDataFilePaths, NamesFollowTheKeyAndThePlatform)
{
    EXPECT_EQ(std::string(BuildGIDataFilePath(kKey, GIDataPlatformExtension("iws", -1).c_str()).c_str()), "00/000102030405060708090a0b0c0d0e0f.iws.neo");
    EXPECT_EQ(std::string(BuildGIDataFilePath(kKey, "vis").c_str()), "00/000102030405060708090a0b0c0d0e0f.vis");
    // A key that starts with ff shows that the folder follows the key and that the digits are
    // lower case.
    const Hash128 reversed = KeyFromBytes({ 0xff, 0xee, 0xdd, 0xcc, 0xbb, 0xaa, 0x99, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00 });
    EXPECT_EQ(std::string(BuildGIDataFilePath(reversed, "pos").c_str()), "ff/ffeeddccbbaa99887766554433221100.pos");

    // The values between and beyond the named ones (2, 3, 4, 6, 99) show that 5 is a single case
    // and not the end of a range.
    const struct
    {
        int32_t platform;
        const char* name;
    } cases[] = { { -1, "neo" }, { 5, "neo" }, { 0, "ref" }, { 1, "sse" }, { 2, "nil" }, { 3, "nil" }, { 4, "nil" }, { 6, "nil" }, { 99, "nil" } };
    for (const auto& c : cases)
        EXPECT_STREQ(GetGIDataPlatformName(c.platform), c.name) << c.platform;
}

TEST_F(GIDataFilesTest, RecordsReadBackAsWritten)
{
    // Twelve floats are 48 bytes, which the workspace counts as two sample points of 24 bytes
    // each.
    const float points[12] = { 0, 1, 2, 0, 1, 0, 3, 4, 5, 0, -1, 0 };
    Enlighten::InputWorkspace workspace;
    workspace.guid = { 1, 2 };
    Enlighten::SetBorrowedBlock(workspace.m_InputWorkspacePrecomp, points, sizeof(points), 4);
    Enlighten::SetBorrowedBlock(workspace.m_FourthBlock, "four", 4, 9);
    Write("iws.neo", Enlighten::WriteInputWorkspace, workspace);
    WriteCore();

    Enlighten::InputWorkspace* readWorkspace = nullptr;
    ASSERT_TRUE(ReadInputWorkspaceFile(readWorkspace, Folder(), kKey, -1));
    EXPECT_EQ(readWorkspace->guid, (Geo::GeoGuid { 1, 2 }));
    EXPECT_EQ(Enlighten::GetSamplePointCount(*readWorkspace), 2);
    EXPECT_EQ(std::memcmp(Enlighten::GetSamplePoints(*readWorkspace), points, sizeof(points)), 0);
    EXPECT_EQ(readWorkspace->m_InputWorkspacePrecomp.m_Kind, 4);
    // A block of length 0 has no data.
    EXPECT_EQ(readWorkspace->m_ProjectedPointData.m_DataStart, nullptr);
    EXPECT_EQ(readWorkspace->m_ProjectedPointData.m_Length, 0);
    EXPECT_EQ(std::memcmp(readWorkspace->m_FourthBlock.m_DataStart, "four", 4), 0);
    // The read handed the record over, so it has to be deleted here for the allocation count to
    // return to its start.
    Enlighten::DeleteInputWorkspace(readWorkspace);

    // The core's second and fourth blocks are passed over; the third arrives intact after them.
    Enlighten::RadSystemCore* core = nullptr;
    ASSERT_TRUE(ReadSystemCoreFile(core, Folder(), kKey, -1));
    EXPECT_EQ(core->m_MetaData.outputWidth, 2);
    EXPECT_EQ(core->m_SecondBlock.m_DataStart, nullptr);
    EXPECT_EQ(core->m_SecondBlock.m_Length, 0);
    EXPECT_EQ(core->m_FourthBlock.m_DataStart, nullptr);
    ASSERT_NE(Enlighten::GetTexelClusters(*core), nullptr);
    // The value 6 is the second entry of the third block. It only arrives if the reader stepped
    // over exactly the 12 bytes of the second block.
    EXPECT_EQ(Enlighten::GetTexelClusters(*core)[1], 6);
    EXPECT_EQ(Enlighten::GetTexelSamplePoints(*core)[1], -1);
    Enlighten::DeleteRadSystemCore(core);
}

TEST_F(GIDataFilesTest, ProbePositionsHoldTheBytesAfterTheCount)
{
    const std::vector<float> values = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    Write("pos", WritePositions, values);
    ProbeSetPositions* positions = nullptr;
    ASSERT_TRUE(ReadProbeSetPositionsFile(positions, Folder(), kKey));
    EXPECT_EQ(positions->size(), 3u);
    // The capacity equals the count, so the array was sized once from the file and did not grow.
    EXPECT_EQ(positions->capacity(), 3u);
    EXPECT_EQ(std::memcmp(positions->data(), values.data(), 48), 0);
    FreeProbeSetPositions(positions);

    // A count of 0 is a valid file: the read succeeds with an empty array, not null, and that
    // array still has to be freed.
    Write("pos", WritePositions, std::vector<float>());
    ASSERT_TRUE(ReadProbeSetPositionsFile(positions, Folder(), kKey));
    EXPECT_TRUE(positions->empty());
    FreeProbeSetPositions(positions);
}

TEST_F(GIDataFilesTest, BadFilesLogTheKitsMessageThenTheFileAndLeaveNothing)
{
    WriteCore();
    const std::string good = Read("rsc.neo");
    std::string swapped = good;
    // Reverses the first four bytes, which is how the magic would look in the other byte order.
    std::swap(swapped[0], swapped[3]);
    std::swap(swapped[1], swapped[2]);
    std::string otherVersion = good;
    PutInt(otherVersion, 4, 36);
    std::string negativeBlock = good;
    // The 8 leading bytes and the 48-byte header put the first block at 56. Its length is the
    // second word there, at 60.
    PutInt(negativeBlock, 8 + 48 + 4, -8);
    std::string hugeSkippedBlock = good;
    // The first block takes 8 bytes of header and 8 of data, so the second starts at 72 and has
    // its length at 76. The reader skips this block, yet must still notice that 1 << 30 bytes are
    // not there.
    PutInt(hugeSkippedBlock, 8 + 48 + 8 + 8 + 4, 1 << 30);
    // The output size (header words at 16 and 20) against a texel block of two entries.
    const auto withOutputSize = [&](int32_t width, int32_t height) {
        // Works on a fresh copy, so each case differs from the good file only in its two sizes.
        std::string bytes = good;
        PutInt(bytes, 8 + 16, width);
        PutInt(bytes, 8 + 20, height);
        return bytes;
    };

    const std::string failed = "Failed reading from: '" + RelativePath("rsc.neo") + "'.\n";
    // The good block holds 2 texels. 65536 x 65536 is 2^32, which wraps to 0 in 32 bits; 1 x 1
    // gives one texel too few; -2 x -1 gives exactly 2, so only a check of the signs can refuse
    // it; 0 x 0 gives none.
    const struct
    {
        const char* name;
        std::string contents;
        const char* kitMessage;  // null: none
    } cases[] = {
        { "byte-swapped magic", swapped, "ReadRadSystemCore failed : invalid data format" },
        { "another version", otherVersion, nullptr },
        { "cut inside the third block", good.substr(0, good.size() - 12), "ReadRadSystemCore failed : corrupt data" },
        { "cut inside the header", good.substr(0, 20), "ReadRadSystemCore failed : corrupt data" },
        { "negative block length", negativeBlock, "ReadRadSystemCore failed : corrupt data" },
        { "skipped block beyond the end", hugeSkippedBlock, "ReadRadSystemCore failed : corrupt data" },
        { "output far beyond its texel block", withOutputSize(1 << 16, 1 << 16), "ReadRadSystemCore failed : corrupt data" },
        { "output short of its texel block", withOutputSize(1, 1), "ReadRadSystemCore failed : corrupt data" },
        { "negative output of the block's texel count", withOutputSize(-2, -1), "ReadRadSystemCore failed : corrupt data" },
        { "empty output", withOutputSize(0, 0), "ReadRadSystemCore failed : corrupt data" },
    };
    for (const auto& c : cases)
    {
        Replace("rsc.neo", c.contents);
        LogRecorder log;
        // Starts as a non-null value that is never followed, so the null found afterwards proves
        // that the failed read cleared the slot.
        Enlighten::RadSystemCore* core = reinterpret_cast<Enlighten::RadSystemCore*>(1);
        EXPECT_FALSE(ReadSystemCoreFile(core, Folder(), kKey, -1)) << c.name;
        EXPECT_EQ(core, nullptr) << c.name;
        // The kit's message, where there is one, comes first and the file's message last. Another
        // version is refused without a word from the kit, which leaves one entry.
        ASSERT_EQ(log.entries.size(), c.kitMessage != nullptr ? 2u : 1u) << c.name;
        if (c.kitMessage != nullptr)
        {
            EXPECT_EQ(log.entries[0].message, c.kitMessage) << c.name;
        }
        EXPECT_EQ(log.entries.back().message, failed) << c.name;
        EXPECT_EQ(log.entries.back().type, kLogTypeError) << c.name;
        // Checked per case, so a leak is reported with the case's name and not only when the
        // fixture ends.
        EXPECT_EQ(GeoLiveAllocationCount(), m_LiveAtStart) << c.name;
    }
}

TEST_F(GIDataFilesTest, EngineFilesWithSizesBeyondTheFileFailBeforeAllocating)
{
    // Each claims far more data than follows it; a reader that trusted the size would allocate it.
    std::string visibility(8, '\0');
    PutInt(visibility, 0, 0x7fffffff);
    std::string negativeVisibility(8, '\0');
    // A negative size would turn into a huge one if it were converted to unsigned before the
    // check.
    PutInt(negativeVisibility, 0, -4);
    std::string chartMap(16, '\0');
    PutInt(chartMap, 0, 0x10000);
    PutInt(chartMap, 4, 0x10000);  // 2^32 texels: 32-bit products wrap to 0
    std::string positions(20, '\0');
    // The 20 bytes are the count and room for one position of 16 bytes, while the count claims
    // over two billion.
    PutInt(positions, 0, 0x7fffffff);

    const struct
    {
        const char* extension;
        std::string contents;
    } cases[] = { { "vis", visibility }, { "vis", negativeVisibility }, { "ecm", chartMap }, { "pos", positions } };
    for (const auto& c : cases)
    {
        Replace(c.extension, c.contents);
        LogRecorder log;
        bool read = true;
        if (std::string(c.extension) == "vis")
        {
            void* blob = nullptr;
            read = ReadVisibilityDataFile(blob, Folder(), kKey);
        }
        else if (std::string(c.extension) == "ecm")
        {
            ChartMap* map = nullptr;
            read = ReadChartMapFile(map, Folder(), kKey);
        }
        else
        {
            ProbeSetPositions* array = nullptr;
            read = ReadProbeSetPositionsFile(array, Folder(), kKey);
        }
        EXPECT_FALSE(read) << c.extension;
        // Exactly one entry: the readers of these three kinds add no message of their own, unlike
        // the kit's core reader.
        ASSERT_EQ(log.entries.size(), 1u) << c.extension;
        EXPECT_EQ(log.entries[0].message, "Failed reading from: '" + RelativePath(c.extension) + "'.\n");
    }
}

TEST_F(GIDataFilesTest, AMissingFileLogsItsOpeningOnceAndLeavesTheSlot)
{
    LogRecorder log;
    // A marker that is never followed; finding it again shows that a failed open does not write
    // the slot.
    void* blob = reinterpret_cast<void*>(7);
    EXPECT_FALSE(ReadVisibilityDataFile(blob, Folder(), kKey));
    EXPECT_EQ(blob, reinterpret_cast<void*>(7));
    ASSERT_EQ(log.entries.size(), 1u);
    // The temporary folder is on the local file system, so the message shows the resolved path,
    // not just the joined one.
    const std::string absolute = m_Folder.Path() + "/" + RelativePath("vis");
    EXPECT_EQ(log.entries[0].message, "Failed opening GI file at relative path: '" + RelativePath("vis") + "'. Absolute path: '" + absolute + "'.\n");
}

TEST_F(GIDataFilesTest, ARefusedAllocationFailsTheRead)
{
    // Written before the refusing allocator goes in, so the file is whole and the failure can only
    // come from the read.
    WriteCore();
    LogRecorder log;
    Enlighten::RadSystemCore* core = nullptr;
    {
        // The inner scope puts the previous allocator back before the checks and before the
        // fixture's final count.
        RefusingAllocator refusing;
        EXPECT_FALSE(ReadSystemCoreFile(core, Folder(), kKey, -1));
    }
    EXPECT_EQ(core, nullptr);
    EXPECT_FALSE(log.WithPrefix("Failed reading from").empty());
}

TEST_F(GIDataFilesTest, TexturesAndChartMapsReadBack)
{
    Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
    ASSERT_TRUE(texture->Resize(3, 1));
    // The last texel of the 3 x 1 row, so finding it again shows that the row came back to its
    // end.
    texture->GetTexels()[2] = 0x11223344u;
    texture->m_Words[1] = 9;
    // The plus turns the lambda into a plain function pointer. Without it the compiler could not
    // deduce the record type from the writer parameter.
    Write("rgb", +[](Geo::IGeoStream* stream, const Geo::GeoRGBXTexture& t) { return t.Write(stream); }, *texture);
    texture->Destroy();

    ChartMap* map = CreateChartMap();
    map->width = 1;
    map->height = 2;
    const uint32_t ids[2] = { 4, 5 };
    map->values = const_cast<uint32_t*>(ids);
    Write("ecm", +[](Geo::IGeoStream* stream, const ChartMap& m) { return WriteChartMap(m, stream); }, *map);
    // The values point at the array on the stack, lent only for the write. They must be taken out
    // before the map is destroyed, so that it does not try to free them.
    map->values = nullptr;
    DestroyChartMap(map);

    Geo::GeoRGBXTexture* readTexture = nullptr;
    ASSERT_TRUE(ReadRGBXTextureFile(readTexture, Folder(), kKey));
    EXPECT_EQ(readTexture->GetWidth(), 3);
    EXPECT_EQ(readTexture->GetTexels()[2], 0x11223344u);
    EXPECT_EQ(readTexture->m_Words[1], 9u);
    readTexture->Destroy();
    ChartMap* readMap = nullptr;
    ASSERT_TRUE(ReadChartMapFile(readMap, Folder(), kKey));
    EXPECT_EQ(readMap->height, 2);
    // The map is 1 x 2, so index 1 is its last value.
    EXPECT_EQ(readMap->values[1], 5u);
    DestroyChartMap(readMap);

    // A container of another form type is refused.
    std::string other = Read("rgb");
    // Changes one byte and keeps the length, so nothing but the form type can cause the refusal.
    other[8] = 'X';
    Replace("rgb", other);
    // The variable still held the texture destroyed above, so only the return value is looked at.
    EXPECT_FALSE(ReadRGBXTextureFile(readTexture, Folder(), kKey));
}
