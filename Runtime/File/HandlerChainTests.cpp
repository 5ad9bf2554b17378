/*
 * Checks how a HandlerChain picks among its members, merges their listings and hands an opened
 * entry over. The scripted members share one vector of names, so its order is the order in which
 * the chain asked them. The last test puts a refusing fake in front of the real local handler and
 * follows an entry from binding through opening to reading. Handlers are declared before the
 * entries that use them, because the chain owns none of its members.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntryList.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/HandlerChain.h"
#include "Runtime/File/LocalFileSystemHandler.h"
#include "Runtime/Testing/FakeFileSystemHandler.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
// A member that answers the any-of questions as told, lists one entry of its own and writes
// down in which order it was asked.
class ScriptedMember : public FakeFileSystemHandler
{
public:
    // The vector is kept by reference and has to outlive the member; the tests declare it first.
    ScriptedMember(const char* name, bool answer, std::vector<std::string>& asked)
        : FakeFileSystemHandler("scripted:"), m_Name(name), m_Answer(answer), m_Asked(asked)
    {
    }

    bool Exists(FileEntry&) override { return Record(); }
    bool Delete(FileEntry&, bool) override { return Record(); }
    bool Enumerate(const char* path, FileEntryList& list, bool, uint64_t&, uint32_t) override
    {
        // The entry is appended whatever the answer, so a member answering false still leaves
        // something for the chain to merge.
        Record();
        EnumeratedEntry* listed = list.Append();
        snprintf(listed->path, sizeof(listed->path), "%s/%s", path, m_Name.c_str());
        return m_Answer;
    }

private:
    bool Record()
    {
        m_Asked.push_back(m_Name);
        return m_Answer;
    }

    std::string m_Name;
    bool m_Answer;
    std::vector<std::string>& m_Asked;
};
}

TEST(HandlerChain, AnyOfStopsAtTheNewestMemberThatAnswersTrue)
{
    std::vector<std::string> asked;
    ScriptedMember first("first", true, asked);
    ScriptedMember second("second", true, asked);
    ScriptedMember third("third", false, asked);
    HandlerChain chain;
    ASSERT_TRUE(chain.AddHandler(&first));
    ASSERT_TRUE(chain.AddHandler(&second));
    ASSERT_TRUE(chain.AddHandler(&third));
    EXPECT_FALSE(chain.AddHandler(&second));
    EXPECT_FALSE(chain.AddHandler(nullptr));

    // Declared before the entry, which it serves last, so the entry lets go of it before it goes.
    HandlerChain empty;
    FileEntry entry;
    EXPECT_TRUE(chain.Exists(entry));
    // The third member answers false and the second true, so the first is not asked.
    EXPECT_EQ(asked, (std::vector<std::string>{ "third", "second" }));

    asked.clear();
    // ScriptedMember has no DeleteRecursive of its own, so these names can only come from its
    // overrides that record.
    EXPECT_TRUE(chain.DeleteRecursive(entry));
    EXPECT_EQ(asked, (std::vector<std::string>{ "third", "second" }));

    EXPECT_FALSE(empty.Exists(entry));
    EXPECT_EQ(empty.Size(entry), 0u);
    EXPECT_FALSE(empty.Open(entry, kFileOpenRead, 0));
    // Even the failed open leaves the entry bound to the chain that tried it.
    EXPECT_EQ(entry.handler, &empty);
}

TEST(HandlerChain, EnumerateMergesEveryMember)
{
    std::vector<std::string> asked;
    ScriptedMember lists("lists", true, asked);
    ScriptedMember fails("fails", false, asked);
    HandlerChain chain;
    chain.AddHandler(&lists);
    chain.AddHandler(&fails);
    FileEntryList list;
    uint64_t total = 0;
    EXPECT_TRUE(chain.Enumerate("dir", list, false, total, 0));
    ASSERT_EQ(list.size(), 2u);
    // The member added last lists first, and its entry stays although it answered false; the other
    // member's true makes the whole call true.
    EXPECT_STREQ(list[0].path, "dir/fails");
    EXPECT_STREQ(list[1].path, "dir/lists");
}

TEST(HandlerChain, OpenRebindsTheEntryToTheMemberThatOpened)
{
    TemporaryFolder folder;
    std::string path = folder.WriteFile("file", "chain");
    FileSystemHandler* local = GetFileSystem().GetLocalHandler();
    FakeFileSystemHandler refuses("/");
    HandlerChain chain;
    chain.AddHandler(local);
    chain.AddHandler(&refuses);

    FileEntry entry(path.c_str());
    chain.BindEntry(entry);
    EXPECT_EQ(entry.handler, &chain);
    EXPECT_TRUE(chain.Exists(entry));
    EXPECT_EQ(chain.Size(entry), 5u);
    EXPECT_STREQ(chain.GetName(), "Chain");
    EXPECT_FALSE(chain.IsReadOnly(entry));
    EXPECT_EQ(entry.error, kFileSystemErrorNotSupported);

    FileAccessor accessor;
    ASSERT_TRUE(accessor.Open(entry, kFileOpenRead, 0));
    // The refusing member was added last and is tried once before the local handler opens the
    // file.
    EXPECT_EQ(refuses.openAttempts, 1);
    EXPECT_EQ(accessor.GetEntry().handler, local);
    char buffer[8] = {};
    uint64_t bytesRead = 0;
    EXPECT_TRUE(accessor.Read(sizeof(buffer), buffer, bytesRead));
    // Eight bytes are asked for and five arrive, so the text is built from bytesRead, not from the
    // buffer size.
    EXPECT_EQ(std::string(buffer, bytesRead), "chain");
    EXPECT_TRUE(accessor.Close());

    FileEntry missing(folder.Child("missing").c_str());
    chain.BindEntry(missing);
    FileAccessor failed;
    EXPECT_FALSE(failed.Open(missing, kFileOpenRead, 0));
    EXPECT_EQ(failed.GetEntry().handler, &chain);
    // After a failed open no handle remains, yet closing still succeeds.
    EXPECT_EQ(failed.GetEntry().handle, nullptr);
    EXPECT_TRUE(failed.Close());
}
