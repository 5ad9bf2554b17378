/*
 * Checks System.Uri from the outside, with runtime strings going in and UTF-8 text coming out for
 * comparison. Most tests walk a table of cases and stream the input text into the expectation, so
 * a failure names its case. Failures are checked by the managed class name of the raised
 * exception.
 */
#include "Platform/ManagedRuntime/ClassLibrary/Net/Uri.h"

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Platform/ManagedRuntime/OrvaneTestClasses.h"

namespace
{
using System::Uri;
using System::UriKind;

// SetUp starts the runtime before each test body, since the helpers create runtime strings and
// objects.
class ManagedUri : public ::testing::Test
{
protected:
    void SetUp() override { StartTestRuntime(); }
    static OrvaneString* S(const char* text) { return OrvaneNewString(text); }
    static std::string U8(OrvaneString* text) { return OrvaneStringToUTF8(text); }
    // Runs the one-argument constructor, which asks for an absolute URI, so relative text raises
    // here instead of giving a relative Uri.
    static Uri* Parse(const char* text)
    {
        Uri* uri = OrvaneNew<Uri>();
        uri->ctor(S(text));
        return uri;
    }
};

// In the second case port 443 vanishes from the text but is still reported, and "/a/./b/../c"
// shrinks to "/a/c". The mailto case has no authority, hence the empty host and port -1.
TEST_F(ManagedUri, ParsesAndCanonicalisesAbsoluteUris)
{
    const struct
    {
        const char* text;
        const char* absolute;
        const char* host;
        int32_t port;
        const char* path;
        const char* query;
    } cases[] = {
        { "HTTP://Example.COM", "http://example.com/", "example.com", 80, "/", "" },
        { "https://example.com:443/a/./b/../c?x=1#top", "https://example.com/a/c?x=1#top", "example.com", 443, "/a/c", "?x=1" },
        { "http://user@host:8080/p q", "http://user@host:8080/p%20q", "host", 8080, "/p%20q", "" },
        { "http://host\\dir\\file", "http://host/dir/file", "host", 80, "/dir/file", "" },
        { "file:///home/me/a%20b.txt", "file:///home/me/a%20b.txt", "", -1, "/home/me/a%20b.txt", "" },
        { "mailto:someone@example.com", "mailto:someone@example.com", "", -1, "someone@example.com", "" },
    };
    for (const auto& c : cases)
    {
        Uri* uri = Parse(c.text);
        EXPECT_EQ(U8(uri->get_AbsoluteUri()), c.absolute) << c.text;
        EXPECT_EQ(U8(uri->get_Host()), c.host) << c.text;
        EXPECT_EQ(uri->get_Port(), c.port) << c.text;
        EXPECT_EQ(U8(uri->get_AbsolutePath()), c.path) << c.text;
        EXPECT_EQ(U8(uri->get_Query()), c.query) << c.text;
    }
    // A file URI without a host counts as loopback, and its local path is unescaped: "%20" becomes
    // a space.
    Uri* file = Parse("file:///home/me/a%20b.txt");
    EXPECT_TRUE(file->get_IsFile());
    EXPECT_TRUE(file->get_IsLoopback());
    EXPECT_EQ(U8(file->get_LocalPath()), "/home/me/a b.txt");
    EXPECT_TRUE(Parse("http://127.0.0.1/")->get_IsLoopback());
    EXPECT_FALSE(Parse("http://example.com/")->get_IsLoopback());
}

// The base directory is "/b/c/", with "d;p" as the last segment that a relative path replaces.
// "../../../g" climbs one level more than there is and stops at the root.
TEST_F(ManagedUri, ResolvesReferencesAgainstABase)
{
    Uri* base = Parse("http://a/b/c/d;p?q");
    const struct
    {
        const char* reference;
        const char* expected;
    } cases[] = {
        { "g", "http://a/b/c/g" },
        { "./g", "http://a/b/c/g" },
        { "g/", "http://a/b/c/g/" },
        { "/g", "http://a/g" },
        { "//g", "http://g/" },
        { "?y", "http://a/b/c/d;p?y" },
        { "g?y#s", "http://a/b/c/g?y#s" },
        { "#s", "http://a/b/c/d;p?q#s" },
        { "..", "http://a/b/" },
        { "../../../g", "http://a/g" },
        { "", "http://a/b/c/d;p?q" },
        { "https://other/x", "https://other/x" },
    };
    for (const auto& c : cases)
    {
        Uri* resolved = OrvaneNew<Uri>();
        resolved->ctorBase(base, S(c.reference));
        EXPECT_EQ(U8(resolved->get_AbsoluteUri()), c.expected) << c.reference;
    }
}

TEST_F(ManagedUri, RejectsWhatIsNotAUriOfTheAskedKind)
{
    for (const char* text : { "", "no scheme here", "/rooted/path", "http://", "http://host:99999/", "http://bad host/" })
    {
        EXPECT_EQ(RaisedExceptionClass([&] { Parse(text); }), "System.UriFormatException") << text;
        Uri* result = nullptr;
        EXPECT_FALSE(Uri::TryCreate(S(text), UriKind::Absolute, &result));
        EXPECT_EQ(result, nullptr);
    }
    Uri* relative = nullptr;
    // ASSERT rather than EXPECT, because the lines below dereference the result.
    ASSERT_TRUE(Uri::TryCreate(S("../x?y"), UriKind::RelativeOrAbsolute, &relative));
    EXPECT_FALSE(relative->get_IsAbsoluteUri());
    EXPECT_EQ(U8(relative->ToString()), "../x?y");
    EXPECT_EQ(RaisedExceptionClass([&] { relative->get_Host(); }), "System.InvalidOperationException");
    // The same call that accepts relative text must refuse an absolute one when only a relative
    // URI is asked for.
    EXPECT_FALSE(Uri::TryCreate(S("http://x/"), UriKind::Relative, &relative));
    EXPECT_EQ(RaisedExceptionClass([] { Parse(nullptr); }), "System.ArgumentNullException");
}

// The table is read in both directions, so each text must survive escaping followed by unescaping.
// The third case covers characters of two and three UTF-8 bytes, escaped byte by byte.
TEST_F(ManagedUri, EscapesAndUnescapesDataStrings)
{
    const struct
    {
        const char* text;
        const char* escaped;
    } cases[] = {
        { "a b&c=d/e?f", "a%20b%26c%3Dd%2Fe%3Ff" },
        { "-_.~AZaz09", "-_.~AZaz09" },
        { "\xC3\xA9\xE2\x82\xAC", "%C3%A9%E2%82%AC" },
        { "100%", "100%25" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(U8(Uri::EscapeDataString(S(c.text))), c.escaped) << c.text;
        EXPECT_EQ(U8(Uri::UnescapeDataString(S(c.escaped))), c.text) << c.escaped;
    }
    // "%zz" has no hex digits and a lone FF byte is not valid UTF-8, so both stay as written while
    // "%41" between them turns into "A".
    EXPECT_EQ(U8(Uri::UnescapeDataString(S("%zz%41%FF"))), "%zzA%FF");
    EXPECT_EQ(U8(Uri::EscapeUriString(S("a b/c?d=e"))), "a%20b/c?d=e");
    EXPECT_EQ(RaisedExceptionClass([] { Uri::EscapeDataString(nullptr); }), "System.ArgumentNullException");
}
}
