/*
 * Checks header validation, header storage, redirect counting and status classification on plain
 * in-memory objects, with no connection involved. The header tests mostly go in through
 * ValidateAndSetHeader and read the list back by its size or through FindHeader, so validation and
 * storage are exercised together. The redirect and status tests drive RedirectHelper and
 * StatusHelper directly. Numeric results are web request error codes, with 0 for success.
 */
#include "Modules/VorelWebRequest/HeaderHelper.h"

#include <gtest/gtest.h>

#include "Modules/VorelWebRequest/ResponseHelper.h"

namespace
{
TEST(WebRequestHeaders, ValidateAndSetHeaderRefusesSystemAndMalformedHeaders)
{
    // Several rows differ from a neighbour in one point. Nested parentheses pass for X-Value, a
    // comment gives 33 for From, and parentheses inside quotes are plain text. A CR LF passes only
    // when a space or tab follows it.
    const struct
    {
        const char* name;
        const char* value;
        int32_t expected;
    } cases[] = {
        { "X-Custom", "plain value", 0 },
        { "Host", "example.com", 34 },
        { "host", "example.com", 34 },              // system names compare ignoring case
        { "content-length", "5", 34 },
        { "TRANSFER-ENCODING", "chunked", 34 },
        { "X-Vorel-Version", "1", 34 },
        { "sec-Foo", "x", 34 },
        { "PROXY-x", "x", 34 },
        { "", "x", 32 },
        { "Bad Name", "x", 32 },
        { "Bad:Name", "x", 32 },
        { "Bad\x80Name", "x", 32 },
        { "X-Value", "tab\there", 33 },
        { "X-Value", "lone\rCR", 33 },
        { "X-Value", "CRLF\r\nwithout fold", 33 },
        { "X-Value", "high \xC3\xA9 byte", 33 },
        { "X-Value", "\"open quote", 33 },
        { "X-Value", "\"quoted \\\" escape\"", 0 },
        { "X-Value", "escape \\ outside quotes", 33 },
        { "X-Value", "folded\r\n continued", 0 },
        { "X-Value", "folded\r\n\tby tab", 0 },
        { "X-Value", "with (a (nested) comment)", 0 },
        { "X-Value", "unbalanced (comment", 33 },
        { "X-Value", "closing ) first", 33 },
        { "From", "me (a comment)", 33 },
        { "accept-language", "en (comment)", 33 },
        { "X-Value", "\"(not a comment)\"", 0 },
    };
    for (const auto& testCase : cases)
    {
        HeaderHelper headers;
        EXPECT_EQ(ValidateAndSetHeader(headers, testCase.name, testCase.value, true), testCase.expected) << testCase.name << ": " << testCase.value;
        // A refused header must leave the list empty; the fresh list per row makes the expected
        // size exactly 1 or 0.
        EXPECT_EQ(headers.entries.size(), testCase.expected == 0 ? 1u : 0u);
    }
}

TEST(WebRequestHeaders, SetHeaderReplacesOrJoinsByNameIgnoringCase)
{
    HeaderHelper headers;
    ASSERT_EQ(ValidateAndSetHeader(headers, "X-Token", "first", true), 0);
    ASSERT_EQ(ValidateAndSetHeader(headers, "Accept", "text/plain", true), 0);
    ASSERT_EQ(ValidateAndSetHeader(headers, "x-token", "second", true), 0);
    ASSERT_EQ(headers.entries.size(), 2u);
    // Replacing through "x-token" changes the value only: the entry keeps its place and its first
    // spelling.
    EXPECT_STREQ(headers.entries[0].name.c_str(), "X-Token");
    EXPECT_STREQ(FindHeader(headers, "X-TOKEN")->c_str(), "second");

    SetHeader(headers, "ACCEPT", "text/html", false);
    EXPECT_STREQ(FindHeader(headers, "accept")->c_str(), "text/plain,text/html");
    EXPECT_EQ(FindHeader(headers, "Missing"), nullptr);
}

TEST(WebRequestRedirects, CountRedirectFailsPastTheLimitAndTheLimitIsBounded)
{
    RedirectHelper redirects;
    for (int32_t hop = 0; hop < 32; ++hop)
        ASSERT_EQ(redirects.CountRedirect(302), 0) << hop;
    // The default limit is 32, so 32 hops pass and the 33rd is the first to exceed it. That hop is
    // still counted, so 33 stand against the limit of 10 tried below.
    EXPECT_EQ(redirects.CountRedirect(301), 18);
    EXPECT_EQ(redirects.CountRedirect(200), 0) << "other statuses count nothing";
    EXPECT_EQ(redirects.SetRedirectLimit(10), 29) << "fewer than already followed";

    RedirectHelper unlimited;
    EXPECT_EQ(unlimited.SetRedirectLimit(129), 29);
    EXPECT_EQ(unlimited.SetRedirectLimit(128), 0);
    EXPECT_EQ(unlimited.SetRedirectLimit(-5), 0);
    EXPECT_EQ(unlimited.limit, -1);
    for (int32_t hop = 0; hop < 200; ++hop)
        ASSERT_EQ(unlimited.CountRedirect(307), 0);
}

TEST(WebRequestResponses, StatusClassification)
{
    // 304 and 306 lie inside the redirect range yet count as final, and 309 lies just past it. 100
    // and 101 are neither redirect nor final, since the exchange goes on.
    const struct
    {
        int64_t status;
        bool redirect;
        bool final;
        bool error;
    } cases[] = {
        { 100, false, false, false }, { 101, false, false, false }, { 200, false, true, false }, { 301, true, false, false },
        { 304, false, true, false }, { 306, false, true, false }, { 308, true, false, false }, { 309, false, true, false },
        { 404, false, true, true }, { 500, false, true, true },
    };
    for (const auto& testCase : cases)
    {
        StatusHelper response;
        response.SetStatusCode(testCase.status);
        EXPECT_EQ(response.IsRedirect(), testCase.redirect) << testCase.status;
        EXPECT_EQ(response.IsFinal(), testCase.final) << testCase.status;
        EXPECT_EQ(response.IsError(), testCase.error) << testCase.status;
    }
}
}
