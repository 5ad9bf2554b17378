/*
 * Exercises the managed regular expression classes from native code. Each test builds managed
 * strings and a Regex through the fixture's helpers, then compares the results as UTF-8 text or
 * checks the class name of a raised exception. Most behaviour is listed in tables of pattern,
 * input and expected result, so a new case is usually one more row. The fixture starts the test
 * runtime before each test, which has to happen before a managed object is made.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Text/RegularExpressions/Regex.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
using namespace System::Text::RegularExpressions;

class ManagedRegex : public ::testing::Test
{
protected:
    void SetUp() override { StartTestRuntime(); }
    static OrvaneString* S(const char* text) { return OrvaneNewString(text); }
    static std::string U8(OrvaneString* text) { return OrvaneStringToUTF8(text); }
    // Allocation and construction are separate steps, so a pattern that is rejected raises from
    // ctorOptions and the exception leaves through here.
    static Regex* Make(const char* pattern, RegexOptions options = RegexOptions::None)
    {
        Regex* regex = OrvaneNew<Regex>();
        regex->ctorOptions(S(pattern), options);
        return regex;
    }
};

TEST_F(ManagedRegex, MatchesWithDotNetSyntaxAndOptions)
{
    // Several rows come in pairs that differ in one option: "^b$" finds the middle line of
    // "a\nb\nc" only with Multiline. In "[]a]+" the first ] is a literal member of the class,
    // where ECMAScript would read [] as an empty class. For "x(?=y)" the x at index 0 fails the
    // lookahead and the search goes on to index 3.
    const struct
    {
        const char* pattern;
        RegexOptions options;
        const char* input;
        bool matches;
    } cases[] = {
        { "^[a-z0-9-]+(\\.[a-z0-9-]+)+$", RegexOptions::None, "www.example.com", true },
        { "^[a-z0-9-]+(\\.[a-z0-9-]+)+$", RegexOptions::None, "localhost", false },
        { "\\Aab\\z", RegexOptions::None, "ab", true },
        { "HELLO", RegexOptions::IgnoreCase, "say hello", true },
        { "(?i)HELLO", RegexOptions::None, "say hello", true },
        { "^b$", RegexOptions::Multiline, "a\nb\nc", true },
        { "^b$", RegexOptions::None, "a\nb\nc", false },
        { "a.c", RegexOptions::None, "a\nc", false },
        { "a.c", RegexOptions::Singleline, "a\nc", true },
        { "a b # comment\n c", RegexOptions::IgnorePatternWhitespace, "abc", true },
        { "(?<word>\\w+) \\k<word>", RegexOptions::None, "it is is so", true },
        { "(\\w)\\1", RegexOptions::None, "abc", false },
        { "[]a]+", RegexOptions::None, "]a]", true },
        { "x(?=y)", RegexOptions::None, "xz xy", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Make(c.pattern, c.options)->IsMatch(S(c.input)), c.matches) << c.pattern << " on " << c.input;
}

TEST_F(ManagedRegex, GroupsAreNumberedUnnamedFirstAndFoundByName)
{
    // Unnamed groups take their numbers first, then the named ones from left to right: the month
    // is 1, year is 2 and day is 3. The count of 4 includes group 0, the whole match.
    Match* match = Make("(?<year>\\d{4})-(\\d{2})-(?<day>\\d{2})")->MatchFirst(S("on 2024-03-05."));
    ASSERT_TRUE(match->get_Success());
    EXPECT_EQ(match->get_Index(), 3);
    EXPECT_EQ(U8(match->get_Value()), "2024-03-05");
    GroupCollection* groups = match->get_Groups();
    EXPECT_EQ(groups->get_Count(), 4);
    EXPECT_EQ(U8(groups->get_Item(1)->get_Value()), "03");         // the unnamed group comes first
    EXPECT_EQ(U8(groups->get_Item(2)->get_Value()), "2024");
    EXPECT_EQ(U8(groups->get_ItemName(S("day"))->get_Value()), "05");
    EXPECT_EQ(U8(groups->get_ItemName(S("day"))->get_Name()), "day");
    // An unknown name or number gives a group whose Success is false; it does not raise.
    EXPECT_FALSE(groups->get_ItemName(S("missing"))->get_Success());
    EXPECT_FALSE(groups->get_Item(9)->get_Success());

    // A group that took no part in the match keeps its number but reports failure.
    Match* optional = Make("a(b)?c")->MatchFirst(S("ac"));
    EXPECT_FALSE(optional->get_Groups()->get_Item(1)->get_Success());
    EXPECT_FALSE(Make("z")->MatchFirst(S("abc"))->get_Success());
}

TEST_F(ManagedRegex, MatchesReplaceAndSplitWalkTheInput)
{
    Regex* digits = Make("\\d+");
    MatchCollection* matches = digits->Matches(S("a1b22c333"));
    ASSERT_EQ(matches->get_Count(), 3);
    EXPECT_EQ(U8(matches->get_Item(2)->get_Value()), "333");
    // NextMatch resumes after the match it is called on: from "1" at index 1 it finds "22" at
    // index 3.
    EXPECT_EQ(U8(matches->get_Item(0)->NextMatch()->get_Value()), "22");
    EXPECT_FALSE(matches->get_Item(2)->NextMatch()->get_Success());
    EXPECT_EQ(RaisedExceptionClass([&] { matches->get_Item(3); }), "System.ArgumentOutOfRangeException");

    const struct
    {
        const char* pattern;
        const char* input;
        const char* replacement;
        // "$12" with a single group falls back to $1 followed by a literal 2. The empty pattern
        // matches at 0, 1 and 2, hence "-a-b-". An unknown name such as ${nope} stays in the
        // output as written.
        const char* expected;
    } replacements[] = {
        { "(\\w+)@(\\w+)", "me@host", "$2 at $1", "host at me" },
        { "(?<first>\\w)(?<rest>\\w*)", "word", "${rest}${first}ay", "ordway" },
        { "b", "abc", "[$`|$&|$']", "a[a|b|c]c" },
        { "x", "axb", "$$1", "a$1b" },
        { "(a)", "a", "$12", "a2" },
        { "", "ab", "-", "-a-b-" },
        { "o", "foo", "${nope}", "f${nope}${nope}" },
    };
    for (const auto& c : replacements)
        EXPECT_EQ(U8(Regex::StaticReplace(S(c.input), S(c.pattern), S(c.replacement))), c.expected) << c.pattern;
    EXPECT_EQ(U8(digits->ReplaceCount(S("1 2 3"), S("#"), 2)), "# # 3");

    struct Upper
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
        static OrvaneString* Call(Match* match) { return OrvaneNewString(("<" + OrvaneStringToUTF8(match->get_Value()) + ">").c_str()); }
    };
#pragma GCC diagnostic pop
    // Call is a static function, so the delegate is made with null in place of a target object.
    MatchEvaluator* evaluator = OrvaneNewDelegate<MatchEvaluator>(nullptr, &Upper::Call);
    EXPECT_EQ(U8(digits->ReplaceEvaluator(S("a1b22"), evaluator)), "a<1>b<22>");

    // Captured separators become pieces of their own, and a match at either end of the input
    // leaves an empty piece there.
    const struct
    {
        const char* pattern;
        const char* input;
        std::vector<std::string> pieces;
    } splits[] = {
        { ",\\s*", "a, b,c", { "a", "b", "c" } },
        { "(-)", "a-b", { "a", "-", "b" } },
        { "x", "xax", { "", "a", "" } },
    };
    for (const auto& c : splits)
    {
        // The array holds managed string pointers, so the texts are converted first to compare
        // contents and not addresses.
        OrvaneArrayOf<OrvaneString*>* pieces = Regex::StaticSplit(S(c.input), S(c.pattern));
        std::vector<std::string> texts;
        for (int32_t i = 0; i < pieces->Length(); ++i)
            texts.push_back(U8(pieces->Elements()[i]));
        EXPECT_EQ(texts, c.pieces) << c.pattern;
    }
    // The space is escaped as well, because IgnorePatternWhitespace would otherwise skip it.
    EXPECT_EQ(U8(Regex::Escape(S("a.b*c (d)"))), "a\\.b\\*c\\ \\(d\\)");
}

TEST_F(ManagedRegex, PatternsItCannotRunRaiseArgumentException)
{
    // These mix malformed patterns, such as a reversed range or a trailing backslash, with valid
    // .NET syntax the engine cannot express. Both kinds must fail in Make, before an input is
    // seen.
    for (const char* pattern : { "(", "[a-", "a{2,1}", "(?<=a)b", "\\p{L}", "(?i:a)", "\\k<none>", "x\\" })
        EXPECT_EQ(RaisedExceptionClass([&] { Make(pattern); }), "System.ArgumentException") << pattern;
    EXPECT_EQ(RaisedExceptionClass([] { Make("a")->IsMatch(nullptr); }), "System.ArgumentNullException");
    EXPECT_EQ(RaisedExceptionClass([] { Make("a")->MatchFrom(OrvaneNewString("abc"), 4); }), "System.ArgumentOutOfRangeException");
}
}
