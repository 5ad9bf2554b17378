/*
 * Exercises the engine string through its public interface, following text as it moves between
 * inline, heap and borrowed storage. The tests share no fixture or state: each builds its own
 * strings, so they can run in any order. Storage moves are detected from outside, by comparing
 * data pointers, capacities and labels before and after a call. Contents are checked either with
 * the string's own comparison or through a std::string copy. The later tests cover searching,
 * slicing and comparing, and end with requests too large to allocate.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/SystemHeapBuild.h"

// With 8-byte pointers, the data pointer, the 16-byte union and the size take 32 bytes; the label
// and its padding fill the last 8. A new or reordered field that changes the layout stops the
// build here.
static_assert(sizeof(core::string) == 40, "heap data, capacity or inline text, size, label");

namespace
{
// True for inline text, false for a heap block or a caller's buffer. The addresses are compared as
// integers because ordering pointers into unrelated objects has no specified result.
bool IsInsideRecord(const core::string& text)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(text.data());
    uintptr_t record = reinterpret_cast<uintptr_t>(&text);
    return address >= record && address < record + sizeof(text);
}

// Copies by size rather than up to a NUL, so a wrong length shows up, and the comparison does not
// depend on the string's own operator==.
std::string Text(const core::string& text)
{
    return std::string(text.data(), text.size());
}
}

TEST(CoreString, ShortTextIsInlineAndSixteenthAppendedCharacterMovesItToTheHeap)
{
    // The end of this test asks the label's allocator about the block, which only has an answer
    // when engine blocks come from that allocator.
    SKIP_WHEN_ENGINE_BLOCKS_COME_FROM_THE_SYSTEM_HEAP();
    core::string text(kMemTest);
    text.assign("abcdefghijklmno");
    EXPECT_TRUE(IsInsideRecord(text));
    EXPECT_EQ(text.capacity(), 15u);

    text += 'p';
    EXPECT_FALSE(IsInsideRecord(text));
    // Growth doubles the inline capacity, 15 to 30, instead of stopping at the 16 needed; the
    // block is then 31 bytes because the NUL is extra.
    EXPECT_EQ(text.capacity(), 30u);
    EXPECT_EQ(text, "abcdefghijklmnop");
    EXPECT_EQ(text.c_str()[16], '\0');
    EXPECT_EQ(text.get_memory_label(), MemLabelId(kMemTest));
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemTest);
    // An ASSERT, so that the size is never asked for a pointer the allocator does not hold.
    ASSERT_TRUE(allocator->Contains(text.data()));
    EXPECT_EQ(allocator->GetPtrSize(text.data()), 31u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(text.data()) % 16, 0u);
}

TEST(CoreString, ConstructionKeepsLabelAndText)
{
    core::string fromCString("hello");
    EXPECT_EQ(fromCString, "hello");
    EXPECT_EQ(fromCString.get_memory_label(), MemLabelId(kMemString));

    core::string fromCharacters("hello world", 5, kMemTest);
    EXPECT_EQ(fromCharacters, "hello");
    EXPECT_EQ(fromCharacters.get_memory_label(), MemLabelId(kMemTest));

    // Copy construction takes over the source's label, whereas assignment keeps the target's.
    core::string copy(fromCharacters);
    EXPECT_EQ(copy, fromCharacters);
    EXPECT_EQ(copy.get_memory_label(), MemLabelId(kMemTest));

    core::string empty(kMemTest);
    EXPECT_TRUE(empty.empty());
    EXPECT_STREQ(empty.c_str(), "");

    core::string fromNull(static_cast<const char*>(nullptr));
    EXPECT_TRUE(fromNull.empty());
}

TEST(CoreString, AssignKeepsTargetLabelAndReusesStorage)
{
    core::string target(kMemTest);
    // The 40 reserved characters have room for the 37 assigned below, so an unchanged data pointer
    // proves the block was reused.
    target.Reserve(40);
    const char* block = target.data();

    core::string source("a text longer than fifteen characters");
    target = source;
    EXPECT_EQ(target, source);
    EXPECT_EQ(target.data(), block);
    EXPECT_EQ(target.get_memory_label(), MemLabelId(kMemTest));

    target = "short";
    EXPECT_EQ(target, "short");
    EXPECT_EQ(target.data(), block);  // owned storage is kept when it is large enough

    target.assign(target);
    EXPECT_EQ(target, "short");
}

TEST(CoreString, AssigningOwnSubstringShortensInPlace)
{
    struct Case
    {
        const char* text;
        size_t offset;
        size_t length;
        const char* expected;
    };
    // Source and destination overlap in these rows, so the characters must be moved in an
    // overlap-safe way. The first two rows run inline, the last two on the heap. In the last, 26 -
    // 20 leaves 6 characters, whatever the 100 asks for.
    const Case cases[] = {
        { "0123456789", 3, 7, "3456789" },
        { "0123456789", 0, 4, "0123" },
        { "0123456789abcdefghijklmnop", 3, 23, "3456789abcdefghijklmnop" },
        { "0123456789abcdefghijklmnop", 20, 100, "klmnop" },  // length limited to the text
    };
    for (const Case& row : cases)
    {
        core::string text(row.text);
        const char* storage = text.data();
        size_t capacity = text.capacity();
        text.assign(text.data() + row.offset, row.length);
        EXPECT_EQ(text, row.expected) << row.text << " from " << row.offset;
        EXPECT_EQ(text.data(), storage);
        EXPECT_EQ(text.capacity(), capacity);
        EXPECT_EQ(text.c_str()[text.size()], '\0');
    }
}

TEST(CoreString, AppendingItselfDoublesTheText)
{
    const char* const texts[] = {
        "abc",                     // stays inline
        "0123456789",              // inline to heap
        "0123456789abcdefghijkl",  // heap block reallocated
    };
    for (const char* original : texts)
    {
        core::string text(original);
        text += text;
        EXPECT_EQ(Text(text), std::string(original) + original);

        // The 22-character text has just become 44 in a block doubled to 44, so two more
        // characters force another move while the source still points into the old block.
        text.Append(text.data() + 1, 2);
        EXPECT_EQ(Text(text), std::string(original) + original + std::string(original + 1, 2));
    }
}

TEST(CoreString, AppendDoublesCapacityAndKeepsTheTerminator)
{
    core::string text;
    std::string expected;
    for (int round = 0; round < 40; ++round)
    {
        text += "xyz";
        expected += "xyz";
        ASSERT_EQ(Text(text), expected);
        ASSERT_EQ(text.c_str()[text.size()], '\0');
    }
    // 40 rounds of 3 characters make exactly 120, so the last block is full and must not have
    // grown again.
    EXPECT_EQ(text.capacity(), 120u);  // 15, 30, 60, 120
}

TEST(CoreString, ResizeAndReserveFollowTheGrowthRules)
{
    core::string text("0123456789abcdefghij");
    EXPECT_EQ(text.capacity(), 20u);

    text.Resize(25, true);
    EXPECT_EQ(text.capacity(), 40u);
    EXPECT_EQ(text.size(), 25u);
    // Only the first 20 characters are compared, since the five added by Resize have no defined
    // value.
    EXPECT_EQ(std::string(text.data(), 20), "0123456789abcdefghij");
    EXPECT_EQ(text.c_str()[25], '\0');

    // Doubling 40 gives 80, which is less than 100, so the requested size wins.
    text.Resize(100, true);  // beyond double: exactly the size
    EXPECT_EQ(text.capacity(), 100u);

    text.Resize(3);
    EXPECT_EQ(text, "012");
    EXPECT_EQ(text.capacity(), 100u);  // never shrinks on its own

    core::string inlineText("abc");
    // Ten characters fit the inline 15, so this changes nothing; the 64 below is taken exactly,
    // without doubling.
    inlineText.Reserve(10);
    EXPECT_TRUE(IsInsideRecord(inlineText));
    inlineText.Reserve(64);
    EXPECT_EQ(inlineText.capacity(), 64u);
    EXPECT_EQ(inlineText, "abc");
}

TEST(CoreString, DeallocateLeavesAnEmptyInlineStringWithItsLabel)
{
    core::string text("a text longer than fifteen characters", 37, kMemTest);
    text.Deallocate();
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(IsInsideRecord(text));
    EXPECT_STREQ(text.c_str(), "");
    EXPECT_EQ(text.get_memory_label(), MemLabelId(kMemTest));
    text += "again";
    EXPECT_EQ(text, "again");
}

TEST(CoreString, BorrowedTextIsSharedUntilWritten)
{
    char buffer[] = "borrowed text that is long enough";
    core::string borrowed = MakeStringWithLabel(buffer, kMemTest);
    EXPECT_FALSE(borrowed.owns_data());
    EXPECT_EQ(borrowed.data(), buffer);
    EXPECT_EQ(borrowed.size(), strlen(buffer));
    EXPECT_EQ(borrowed.get_memory_label(), MemLabelId(kMemTest));

    core::string copy(borrowed);
    EXPECT_FALSE(copy.owns_data());
    EXPECT_EQ(copy.data(), buffer);

    core::string assigned;
    assigned = borrowed;
    EXPECT_EQ(assigned.data(), buffer);

    // Asking for writable characters is what separates the copy from the buffer; the other
    // borrower keeps pointing at it.
    char* writable = copy.MutableData();
    EXPECT_NE(writable, buffer);
    EXPECT_TRUE(copy.owns_data());
    writable[0] = 'B';
    EXPECT_EQ(copy, "Borrowed text that is long enough");
    EXPECT_EQ(borrowed.data(), buffer);
    EXPECT_STREQ(buffer, "borrowed text that is long enough");

    char* shortCopy = borrowed.MutableData();
    EXPECT_EQ(shortCopy, borrowed.data());
    EXPECT_NE(shortCopy, buffer);
}

TEST(CoreString, BorrowedTextIsNeverWritten)
{
    char buffer[] = "0123456789abcdefghij";
    const std::string original = buffer;

    core::string resized = MakeStringWithLabel(buffer, kMemTest);
    // Shortening writes a NUL at index 4. Done in place, it would overwrite the '4' in the
    // caller's buffer, so the text has to be copied first.
    resized.Resize(4);
    EXPECT_EQ(resized, "0123");
    EXPECT_TRUE(resized.owns_data());

    core::string shortened = MakeStringWithLabel(buffer, kMemTest);
    shortened.assign(shortened.data() + 5, 3);
    EXPECT_EQ(shortened, "567");
    EXPECT_TRUE(shortened.owns_data());

    core::string appended = MakeStringWithLabel(buffer, kMemTest);
    appended += "!";
    EXPECT_EQ(Text(appended), original + "!");

    core::string external;
    external.assign_external(buffer + 2, 3);  // not terminated at its end
    // The borrowed capacity is already 3, yet Reserve must still copy: in the buffer the text is
    // followed by '5', and only owned storage can supply the NUL that c_str() needs.
    external.Reserve(3);
    EXPECT_EQ(external, "234");
    EXPECT_STREQ(external.c_str(), "234");

    EXPECT_EQ(std::string(buffer), original);
}

TEST(CoreString, AssignExternalReleasesOwnedStorage)
{
    const char* const constant = "constant text";
    core::string text("a text longer than fifteen characters");
    text.assign_external(constant, 8);
    EXPECT_EQ(text.data(), constant);
    EXPECT_EQ(text.size(), 8u);
    EXPECT_EQ(text.capacity(), 8u);
    // The character after the eighth is a space, not a NUL, so equality has to go by the stored
    // size.
    EXPECT_EQ(text, "constant");
}

TEST(CoreString, Find)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        size_t start;
        size_t expected;
    };
    const size_t none = core::string::npos;
    // "ab" with "abc" guards against an unsigned wrap when the pattern is longer than the text.
    // "aaab" with "aab" fails on its third character at position 0, and the search must resume at
    // 1, not behind the partial match.
    const Case cases[] = {
        { "hello", "", 4, 4 },
        { "hello", "", 5, 5 },
        { "hello", "", 6, none },  // an empty pattern is not found past the end
        { "ab", "abc", 0, none },
        { "abcb", "b", 2, 3 },
        { "abcb", "b", 0, 1 },
        { "aaab", "aab", 0, 1 },
        { "abcabc", "abc", 1, 3 },
        { "abc", "c", 3, none },
        { "abc", "x", 0, none },
    };
    for (const Case& row : cases)
        EXPECT_EQ(core::string(row.text).find(row.pattern, row.start), row.expected) << row.text << " / " << row.pattern << " @" << row.start;

    EXPECT_EQ(core::string("abcb").find("bx", 0, 1), 1u);  // only the given length counts
    EXPECT_EQ(core::string("one two").find(core::string("two")), 4u);
}

TEST(CoreString, Substr)
{
    core::string text("hello", 5, kMemTest);
    core::string tail = text.substr(2, 100);
    EXPECT_EQ(tail, "llo");
    EXPECT_EQ(tail.get_memory_label(), MemLabelId(kMemTest));
    EXPECT_EQ(text.substr(1, 3), "ell");
    // A position equal to the size is valid and gives an empty string; only one beyond it is
    // reported.
    EXPECT_EQ(text.substr(5), "");

    // Capturing starts here so that the levels checked below come from the out-of-range call
    // alone. There, size - position would be 5 - 6 and wrap.
    ConsoleCapture console;
    core::string past = text.substr(6);
    EXPECT_TRUE(past.empty());
    EXPECT_EQ(past.get_memory_label(), MemLabelId(kMemTest));
    EXPECT_EQ(console.Levels(), "0");
}

TEST(CoreString, Comparison)
{
    core::string abc("abc");
    EXPECT_TRUE(abc == "abc");
    // The class declares operator== only with the string on the left; this reversed form and the
    // != below rely on C++20's rewritten comparisons.
    EXPECT_TRUE("abc" == abc);
    EXPECT_TRUE(abc != "ab");
    EXPECT_TRUE(abc != "abcd");
    EXPECT_TRUE(abc == core::string("abc", 3, kMemTest));
    EXPECT_TRUE(abc != core::string("abd"));
    EXPECT_FALSE(abc == static_cast<const char*>(nullptr));
    EXPECT_EQ(std::string(abc.begin(), abc.end()), "abc");
    EXPECT_EQ(abc[1], 'b');
}

TEST(CoreString, FailedGrowthLeavesTheTextUnchanged)
{
    ConsoleCapture console;
    core::string text("0123456789abcdefghij");
    // The largest length whose extra byte for the NUL does not wrap to zero; the allocation must
    // fail and leave the old block in place.
    text.Reserve(core::string::npos - 1);
    EXPECT_EQ(text, "0123456789abcdefghij");
    EXPECT_EQ(text.capacity(), 20u);

    // 20 + npos wraps to 19, which would seem to fit the capacity of 20, so the length must be
    // refused before anything is read from the one-character source.
    text.Append("x", core::string::npos);
    EXPECT_EQ(text, "0123456789abcdefghij");
    EXPECT_TRUE(console.Contains("Overflow in memory allocator."));
}
