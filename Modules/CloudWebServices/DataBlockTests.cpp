/*
 * GoogleTest cases that save, load and delete archive blocks in a temporary folder and compare the
 * files and the fields with expected text. The fixture replaces the block clock with a fixed
 * second, so an id is predictable except for its counter. That counter is shared by the whole
 * process, so the tests compare ids and counters with each other instead of with constants. The
 * last case forks children that exit in the middle of a save, then reads from the parent what they
 * left on disk.
 */
#include "Modules/CloudWebServices/DataBlock.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Modules/CloudWebServices/CloudServiceEvent.h"
#include "Runtime/Testing/TemporaryFolder.h"

using namespace VorelEngine::CloudWebService;

namespace
{
uint32_t FixedClock()
{
    return 1700000000;
}

// Creating the entry gives this function a reference and the block takes its own, so the release
// here leaves the block as the owner of the entry.
void AddEntry(DataBlock& block, const char* text, uint32_t flags)
{
    EventEntry* entry = CreateEventEntry(core::string(text), flags, kEventEntryDefaultForm);
    block.AddEntry(entry);
    EntryRelease(entry);
}

// Renders entries the way they stand in "e", with the flags in parentheses only when they are not
// zero: flags 2 and {"new":1} give (2){"new":1}.
std::vector<std::string> EntryTexts(const DataBlock& block)
{
    std::vector<std::string> texts;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
    for (const EventEntry* entry : block.entries)
        texts.push_back((entry->flags != 0 ? "(" + std::to_string(entry->flags) + ")" : std::string()) + entry->text.c_str());
#pragma GCC diagnostic pop
    return texts;
}

class DataBlockTest : public ::testing::Test
{
protected:
    void SetUp() override { SetBlockClock(FixedClock); }
    // The clock is a process-wide setting, so it must go back to the wall clock or later tests
    // would run on the fixed second.
    void TearDown() override { SetBlockClock(nullptr); }

    core::string Folder() const { return core::string(m_Folder.Path().c_str()); }

    TemporaryFolder m_Folder;
    char m_Buffer[2048];
};
}

TEST_F(DataBlockTest, ASavedBlockIsADirectoryNamedByIdAndHeaderHashWithItsThreeFiles)
{
    DataBlock block;
    block.folder = Folder();
    block.headerText = "{\"appid\":\"a\"}";
    block.groupKey = "2";
    block.headerDue = 1;
    AddEntry(block, "{\"n\":1}", 0);
    AddEntry(block, "{\"n\":2}", kEventSendBlockNow);
    ASSERT_TRUE(SaveBlock(block));

    EXPECT_EQ(block.creationTime, 1700000000u);
    EXPECT_EQ(block.id, uint64_t(1700000000) * 100000 + block.counter);
    EXPECT_EQ(block.name, MakeBlockName(block.id, block.headerText));
    char expected[64];
    snprintf(expected, sizeof(expected), "%llu.", static_cast<unsigned long long>(block.id));
    EXPECT_EQ(std::string(block.name.c_str()).substr(0, strlen(expected)), expected);
    // Eight characters of header hash follow the dot: a 15-digit id makes a name of 15 + 1 + 8 =
    // 24 characters.
    EXPECT_EQ(block.name.size(), strlen(expected) + 8);
    EXPECT_EQ(block.dirty, 0);
    EXPECT_EQ(block.headerDue, 0);

    const std::string directory = block.name.c_str();
    EXPECT_EQ(m_Folder.ReadFile(directory + "/s"), "{\"appid\":\"a\"}");
    EXPECT_EQ(m_Folder.ReadFile(directory + "/g"), "2");
    EXPECT_EQ(m_Folder.ReadFile(directory + "/e"), "{\"n\":1}\n(1){\"n\":2}\n");

    // A later save rewrites the entries only, and the file holds exactly the new content.
    block.RemoveFirstEntries(1);
    // The header is no longer due after the first save, so this change must not reach "s", and the
    // block stays in the directory it already has.
    block.headerText = "changed";
    ASSERT_TRUE(SaveBlock(block));
    EXPECT_EQ(m_Folder.ReadFile(directory + "/e"), "(1){\"n\":2}\n");
    EXPECT_EQ(m_Folder.ReadFile(directory + "/s"), "{\"appid\":\"a\"}");
    // The three files have no extension, so a file with one would be a temporary that the save
    // left behind.
    for (const auto& file : std::filesystem::directory_iterator(m_Folder.Child(directory)))
        EXPECT_EQ(file.path().extension(), "") << file.path();

    DataBlock other;
    other.folder = Folder();
    other.AssignId();
    // The sum is an int, and the cast brings it back to 16 bits so that the comparison also holds
    // when the counter wraps from 65535 to 0.
    EXPECT_EQ(other.counter, uint16_t(block.counter + 1));
}

TEST_F(DataBlockTest, AFirstSaveLeavesADirectoryAlreadyOnDiskAloneAndTakesTheNextId)
{
    // Another process saved a block of the same header under the id this one was given.
    DataBlock block;
    block.folder = Folder();
    block.headerText = "{\"h\":1}";
    block.headerDue = 1;
    block.AssignId();
    const uint64_t givenId = block.id;
    const std::string taken = MakeBlockName(givenId, block.headerText).c_str();
    // The directory exists under exactly the id and header hash the block would use, but holds
    // only "e". A header written into it by mistake would therefore show up as a new "s".
    m_Folder.WriteFile(taken + "/e", "{\"other\":1}\n");
    AddEntry(block, "{\"mine\":1}", 0);
    ASSERT_TRUE(SaveBlock(block));

    EXPECT_GT(block.id, givenId);
    EXPECT_EQ(block.name, MakeBlockName(block.id, block.headerText));
    EXPECT_EQ(m_Folder.ReadFile(taken + "/e"), "{\"other\":1}\n");
    EXPECT_FALSE(std::filesystem::exists(m_Folder.Child(taken + "/s")));
    EXPECT_EQ(m_Folder.ReadFile(std::string(block.name.c_str()) + "/e"), "{\"mine\":1}\n");
}

TEST_F(DataBlockTest, TheCounterContinuesPastTheHighestIdOnDisk)
{
    // An earlier run's last block of this second had counter 60000.
    const uint64_t onDisk = uint64_t(FixedClock()) * 100000 + 60000;
    std::filesystem::create_directories(m_Folder.Child(std::to_string(onDisk - 7) + ".00000000"));
    std::filesystem::create_directories(m_Folder.Child(std::to_string(onDisk) + ".0badf00d"));
    // The loose file starts with a larger number than both directories but is not a directory, so
    // 60000 remains the counter to get past. The clock stands still, so only the counter can make
    // the new id larger.
    m_Folder.WriteFile("99999999999999999.loose-file", "x");
    ContinueBlockCounter(Folder());
    DataBlock block;
    block.AssignId();
    EXPECT_GT(block.id, onDisk);
}

TEST_F(DataBlockTest, LoadingReadsFlagsWholeLinesAndIgnoresTextAfterTheLastLineFeed)
{
    // This line is 5011 characters long and the read buffer 2048, so loading has to join several
    // reads into one entry.
    const std::string longText = "{\"long\":\"" + std::string(5000, 'x') + "\"}";
    m_Folder.WriteFile("170000000000007.0badf00d/s", "{\"h\":1}");
    m_Folder.WriteFile("170000000000007.0badf00d/g", "2");
    // Seven pieces give five entries. (1) and (12) are flags, the latter with empty text; (x) and
    // the unclosed (3 are not, so those lines stay whole with flags 0. The empty line and the tail
    // without a line feed are dropped.
    m_Folder.WriteFile("170000000000007.0badf00d/e",
        "(1){\"a\":1}\n(x){\"b\":2}\n\n" + longText + "\n(12)\n(3{\"c\":3}\n{\"cut\":");

    DataBlock block;
    block.folder = Folder();
    ASSERT_TRUE(LoadBlock(block, core::string("170000000000007.0badf00d"), m_Buffer, sizeof(m_Buffer)));
    // The id splits by 100000: 170000000000007 gives creation time 1700000000 and counter 7.
    EXPECT_EQ(block.id, 170000000000007u);
    EXPECT_EQ(block.creationTime, 1700000000u);
    EXPECT_EQ(block.counter, 7);
    EXPECT_EQ(block.headerText, "{\"h\":1}");
    EXPECT_EQ(block.groupKey, "2");
    ASSERT_EQ(block.entries.size(), 5u);
    EXPECT_EQ(block.entries[0]->flags, 1u);
    EXPECT_EQ(block.entries[0]->text, "{\"a\":1}");
    EXPECT_EQ(block.entries[1]->flags, 0u);
    EXPECT_EQ(block.entries[1]->text, "(x){\"b\":2}");
    EXPECT_EQ(block.entries[2]->text, longText.c_str());
    EXPECT_EQ(block.entries[3]->flags, 12u);
    EXPECT_EQ(block.entries[3]->text, "");
    EXPECT_EQ(block.entries[4]->flags, 0u);
    EXPECT_EQ(block.entries[4]->text, "(3{\"c\":3}");

    DataBlock empty;
    empty.folder = Folder();
    std::filesystem::create_directories(m_Folder.Child("170000000000008.00000000"));
    EXPECT_FALSE(LoadBlock(empty, core::string("170000000000008.00000000"), m_Buffer, sizeof(m_Buffer)));

    EXPECT_TRUE(DeleteBlock(block, core::string("170000000000007.0badf00d")));
    EXPECT_FALSE(std::filesystem::exists(m_Folder.Child("170000000000007.0badf00d")));
}

namespace
{
uint64_t s_KillAtByte = 0;

void KillAtChosenByte(uint64_t bytesWrittenSoFar)
{
    if (bytesWrittenSoFar == s_KillAtByte)
        _exit(0);
}

// Runs a save in a child that dies at the chosen byte; false when the child could not be run
// or did not end in time.
bool SaveInChildKilledAt(DataBlock& block, uint64_t killAt)
{
    // The child works on a copy of the block, so the parent's block stays dirty and each round
    // starts from the same entries.
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        s_KillAtByte = killAt;
        SetArchiveWriteHook(KillAtChosenByte);
        SaveBlock(block);
        // _exit skips destructors and exit handlers, so the child cannot run the fixture's cleanup
        // on the folder the parent still uses.
        _exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    // Polling without blocking lets the deadline take effect; a blocking wait would hang the test
    // along with a stuck child.
    while (waitpid(child, &status, WNOHANG) == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}
}

TEST_F(DataBlockTest, ASaveKilledAtAnyByteLeavesTheOldOrTheNewEntries)
{
    DataBlock block;
    block.folder = Folder();
    block.headerText = "{\"h\":1}";
    block.headerDue = 1;
    AddEntry(block, "{\"old\":1}", 0);
    AddEntry(block, "{\"old\":2}", 0);
    ASSERT_TRUE(SaveBlock(block));
    const std::string directory = block.name.c_str();
    const std::string oldEntries = m_Folder.ReadFile(directory + "/e");

    block.RemoveFirstEntries(2);
    AddEntry(block, "{\"new\":1}", 2);
    const std::string newEntries = "(2){\"new\":1}\n";
    // The new content is 13 bytes long, so the loop asks for a death at each count from 0 up to
    // and including 13.
    for (uint64_t killAt = 0; killAt <= newEntries.size(); ++killAt)
    {
        ASSERT_TRUE(SaveInChildKilledAt(block, killAt)) << killAt;
        const std::string entries = m_Folder.ReadFile(directory + "/e");
        EXPECT_TRUE(entries == oldEntries || entries == newEntries) << killAt << ": " << entries;
        EXPECT_EQ(m_Folder.ReadFile(directory + "/s"), "{\"h\":1}") << killAt;

        DataBlock loaded;
        loaded.folder = Folder();
        ASSERT_TRUE(LoadBlock(loaded, block.name, m_Buffer, sizeof(m_Buffer)));
        EXPECT_TRUE(loaded.entries.size() == 2 || EntryTexts(loaded) == std::vector<std::string>{ "(2){\"new\":1}" }) << killAt;
    }
    // The parent's block is still dirty, so this save writes the entries itself, and it must
    // succeed despite whatever the killed children left in the directory.
    ASSERT_TRUE(SaveBlock(block));
    EXPECT_EQ(m_Folder.ReadFile(directory + "/e"), newEntries);
}
