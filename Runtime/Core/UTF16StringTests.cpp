/*
 * Checks the text, the ownership and the label of a string after each way of filling it: from
 * UTF-8, by copying, and by viewing a managed string. The helpers read the text by its length and
 * ask an allocator whether it holds the buffer.
 */
#include "Runtime/Core/UTF16String.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Testing/Managed/ManagedStringLayout.h"
#include "Runtime/Testing/SystemHeapBuild.h"

namespace
{
// An empty string has a null pointer, which is swapped for an empty literal; the length is passed
// because the text has no terminator.
std::u16string TextOf(const UTF16String& string)
{
    return std::u16string(string.GetText() ? string.GetText() : u"", string.GetLength());
}

// Asks the label's allocator about the address, hence the skip in tests that use it where engine
// blocks come from the system heap.
bool IsHeldUnder(const UTF16String& string, MemLabelId label)
{
    return GetMemoryManager().GetAllocator(label)->Contains(string.GetText());
}
}

TEST(UTF16String, BuildsAnOwnedBufferFromUtf8)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    // Covers both ways the length shrinks: the accented letter is two bytes but one unit, the
    // emoji four bytes but two units.
    UTF16String string("h\xC3\xA9llo \xF0\x9F\x98\x80", kMemTest);
    EXPECT_EQ(TextOf(string), u"h\u00e9llo \U0001F600");
    EXPECT_TRUE(string.IsOwned());
    EXPECT_EQ(string.GetMemoryLabel(), MemLabelId(kMemTest));
    EXPECT_TRUE(IsHeldUnder(string, kMemTest));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(string.GetText()) % 16, 0u);
}

TEST(UTF16String, EmptyOrMalformedUtf8GivesAnEmptyStringWithoutABuffer)
{
    // The first two have no bytes to convert. The others are malformed: a lead byte without its
    // continuation, a byte UTF-8 never uses, and an encoded surrogate. The valid "abc" and "ok" in
    // front are not kept.
    const char* cases[] = {nullptr, "", "abc\xC3", "\xFF", "ok\xED\xA0\x80"};
    for (const char* utf8 : cases)
    {
        UTF16String string(utf8, kMemTest);
        EXPECT_TRUE(string.IsEmpty());
        EXPECT_EQ(string.GetText(), nullptr);
        EXPECT_FALSE(string.IsOwned());
    }
}

TEST(UTF16String, CopyAndAssignMakeOwnedCopies)
{
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    UTF16String source("copy me", kMemTest);

    // Starts under another label than the one passed to Copy, so the label check below shows that
    // Copy replaced it.
    UTF16String copied(kMemUTF16String);
    copied.Copy(source, kMemTest);
    EXPECT_EQ(TextOf(copied), u"copy me");
    EXPECT_NE(copied.GetText(), source.GetText());
    EXPECT_TRUE(copied.IsOwned());
    EXPECT_EQ(copied.GetMemoryLabel(), MemLabelId(kMemTest));

    // Assign keeps its own label and replaces its earlier buffer.
    UTF16String assigned("earlier text", kMemUTF16String);
    assigned.Assign(source);
    EXPECT_EQ(TextOf(assigned), u"copy me");
    EXPECT_EQ(assigned.GetMemoryLabel(), MemLabelId(kMemUTF16String));
    EXPECT_TRUE(IsHeldUnder(assigned, kMemUTF16String));

    // Assigning to itself must change nothing; freeing first would lose the text.
    assigned.Assign(assigned);
    EXPECT_EQ(TextOf(assigned), u"copy me");

    UTF16String empty(kMemTest);
    // Copying an empty string still drops the earlier buffer.
    assigned.Assign(empty);
    EXPECT_TRUE(assigned.IsEmpty());
    EXPECT_FALSE(assigned.IsOwned());
}

TEST(UTF16String, AssignManagedViewsTheManagedCharacters)
{
    // Declared before the string that views it, so it is destroyed after it.
    ManagedStringLayout managed(u"managed");
    // Starts with an owned buffer, so the view has to release it and clear the ownership flag;
    // otherwise the destructor would free managed characters.
    UTF16String string("owned before", kMemTest);
    string.AssignManaged(managed.Get());
    EXPECT_EQ(string.GetText(), GetScriptingStringChars(managed.Get()));
    EXPECT_EQ(string.GetLength(), 7);
    EXPECT_FALSE(string.IsOwned());

    // A copy of a view owns its characters.
    UTF16String copy(kMemTest);
    // Copy allocates whether or not its source owns its text.
    copy.Copy(string, kMemTest);
    EXPECT_TRUE(copy.IsOwned());
    EXPECT_EQ(TextOf(copy), u"managed");

    ManagedStringLayout emptyManaged(u"");
    string.AssignManaged(emptyManaged.Get());
    EXPECT_TRUE(string.IsEmpty());
    EXPECT_EQ(string.GetText(), nullptr);
    string.AssignManaged(nullptr);
    EXPECT_TRUE(string.IsEmpty());
}
