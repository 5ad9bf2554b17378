/*
 * Exercises the managed web request, its handlers and the URL text helpers against the real engine
 * request. Fixture tests build a request, attach handlers, send it to a loopback server or a
 * temporary file, wait for it to finish and then read the result. Handlers go on before the send
 * because the setters refuse afterwards. The last two tests call static helpers alone and need
 * just the managed runtime.
 */
#include "managed/engine-api/networking/VorelWebRequest.h"

#include <gtest/gtest.h>

#include <string>

#include "Modules/CloudWebServices/LoopbackSandboxTest.h"
#include "Modules/VorelWebRequest/VorelWebRequest.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Runtime/Export/DebugBindings.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Testing/Managed/InternalCallTestSupport.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/WaitUntil.h"
#include "managed/engine-api/networking/DownloadHandlerBuffer.h"
#include "managed/engine-api/networking/UploadHandlerRaw.h"
#include "managed/engine-api/networking/UrlTranscoder.h"
#include "managed/engine-api/networking/VorelWebRequestAsyncOperation.h"
#include "managed/engine-api/networking/WebRequestTexts.h"
#include "managed/engine-api/networking/WebRequestUtils.h"

namespace
{
using Request = VorelEngine::Networking::VorelWebRequest;
using VorelEngine::Networking::DownloadHandlerBuffer;
using VorelEngine::Networking::UploadHandlerRaw;

// Content-Length comes from the body, so it always matches what is sent. It is appended straight
// after the given headers, which must therefore be empty or end in CRLF: Reply("200 OK", "", "")
// gives the status line, "Content-Length: 0" and a blank line.
std::string Reply(const char* statusLine, const std::string& headers, const std::string& body)
{
    return std::string("HTTP/1.1 ") + statusLine + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The text's size sets the array length and no terminator is added, so "" gives a zero-length
// array, not null.
OrvaneArrayOf<uint8_t>* Bytes(const std::string& text)
{
    OrvaneArrayOf<uint8_t>* bytes = OrvaneNewArrayOf<uint8_t>(static_cast<int64_t>(text.size()));
    for (size_t index = 0; index < text.size(); ++index)
        bytes->Elements()[index] = static_cast<uint8_t>(text[index]);
    return bytes;
}

// Takes its length from the array, so zero bytes inside survive. The array must not be null.
std::string Text(OrvaneArrayOf<uint8_t>* bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes->Elements()), static_cast<size_t>(bytes->length));
}

class ManagedWebRequest : public LoopbackSandboxTest
{
protected:
    // Built with the fixture, before SetUp runs, and destroyed after TearDown, so managed objects
    // can be made throughout a test.
    ScopedFixtureMonoManager m_Managed;

    void SetUp() override
    {
        LoopbackSandboxTest::SetUp();
        RegisterDebugBindings();
    }

    // Allocation and construction are separate steps, so an exception raised by ctor passes
    // straight to the caller; the empty verb case relies on that.
    static Request* NewRequest(const std::string& url, const char* method)
    {
        Request* request = OrvaneNew<Request>();
        request->ctor(OrvaneNewString(url.c_str()), OrvaneNewString(method));
        return request;
    }

    static Request* NewDownload(const std::string& url)
    {
        Request* request = NewRequest(url, "GET");
        DownloadHandlerBuffer* download = OrvaneNew<DownloadHandlerBuffer>();
        download->ctor();
        request->set_downloadHandler(download);
        return request;
    }

    // Gives access to engine state the managed class does not expose, such as the verb code. Use
    // it before Dispose, which zeroes m_Ptr.
    static ::VorelWebRequest& Native(Request* request) { return *static_cast<::VorelWebRequest*>(request->m_Ptr); }

    static bool SendAndWait(Request* request)
    {
        request->SendWebRequest();
        // This thread is blocked here, so each poll first runs the queued main-thread jobs;
        // otherwise work handed back to it would never run. Callers assert the result before
        // reading the response.
        return WaitUntil([&] {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            return request->get_isDone();
        });
    }
};

TEST_F(ManagedWebRequest, VerbTextsChooseACodeOrBecomeTheUpperCaseCustomVerb)
{
    // The codes follow the order of the Method enum, from kGet at 0 to kCustom at 4. The mixed
    // casing shows that case is ignored, and "patch" matches no known verb, so it gets 4.
    const struct
    {
        const char* verb;
        int32_t code;
    } cases[] = { { "post", 1 }, { "Get", 0 }, { "put", 2 }, { "HEAD", 3 }, { "patch", 4 } };
    for (const auto& testCase : cases)
        EXPECT_EQ(Native(NewRequest("http://vorel.test/", testCase.verb)).GetMethod(), testCase.code) << testCase.verb;

    EXPECT_EQ(RaisedExceptionClass([] { NewRequest("http://vorel.test/", ""); }), "System.ArgumentException");
    Request* request = NewRequest("http://vorel.test/", "GET");
    EXPECT_EQ(RaisedExceptionClass([&] { request->set_method(nullptr); }), "System.ArgumentException");

    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("200 OK", "", ""); });
    // Code 4 alone does not tell which verb is sent, so the request line is checked too. rfind at
    // position 0 tests for a prefix, and the space after the path shows that nothing was appended
    // to it.
    ASSERT_TRUE(SendAndWait(NewRequest(server.Url("/verb"), "patch")));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].requestLine.rfind("PATCH /verb ", 0), 0u) << server.Requests()[0].requestLine;
}

TEST_F(ManagedWebRequest, ResponseTextDecodesByTheCharsetOfItsContentType)
{
    // The explicit length is needed because a plain C string would end at the first zero, after
    // "h". The ten bytes are five little-endian UTF-16 units without a byte order mark; E9 00 is
    // the letter that UTF-8 writes as C3 A9.
    const std::string utf16Body("h\0\xE9\0l\0l\0o\0", 10);
    LoopbackServer server([&](const LoopbackServer::Request& received) {
        // Spaces around the equals sign, double quotes and a following parameter must all be
        // stripped to arrive at utf-16.
        if (received.requestLine.find("/utf16") != std::string::npos)
            return Reply("200 OK", "Content-Type: text/plain; charset = \"utf-16\"; format=flowed\r\n", utf16Body);
        // An unknown charset still decodes as UTF-8. The parameter name is matched without case,
        // and single quotes are accepted.
        if (received.requestLine.find("/unknown") != std::string::npos)
            return Reply("200 OK", "Content-Type: text/plain; CharSet='no-such-set'\r\n", "h\xC3\xA9llo");
        return Reply("200 OK", "Content-Type: text/plain\r\n", "h\xC3\xA9llo");
    });
    // Must exist before the first request is sent, so that it records the warning raised while
    // decoding.
    LogRecorder log;
    for (const char* path : { "/utf16", "/unknown", "/plain" })
    {
        Request* request = NewDownload(server.Url(path));
        ASSERT_TRUE(SendAndWait(request)) << path;
        EXPECT_EQ(OrvaneStringToUTF8(request->get_downloadHandler()->get_text()), "h\xC3\xA9llo") << path;
        EXPECT_EQ(request->get_error(), nullptr) << path;
    }
    // One warning across three requests means that a known charset and a missing one both stay
    // silent.
    const std::vector<RecordedLogEntry> warnings = log.OfType(kLogTypeWarning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].message.find("no-such-set"), std::string::npos) << warnings[0].message;
}

TEST_F(ManagedWebRequest, GuardedSettersRefuseWithTheEngineTextUntilSentAndTheirOwnAfter)
{
    const std::string path = m_Folder.WriteFile("page.txt", "file body");
    Request* request = NewDownload("file://" + path);
    // Nothing has been sent yet, so the managed guard lets the call through and the engine itself
    // refuses the Host header. The expected text is fetched by error code, so the test does not
    // depend on its wording.
    EXPECT_EQ(RaisedException([&] { request->SetRequestHeader(OrvaneNewString("Host"), OrvaneNewString("x")); }),
        "InvalidOperationException: " + OrvaneStringToUTF8(Request::GetWebErrorString(34)));
    EXPECT_EQ(RaisedExceptionClass([&] { request->SetRequestHeader(OrvaneNewString(""), OrvaneNewString("x")); }), "System.ArgumentException");
    EXPECT_EQ(RaisedExceptionClass([&] { request->SetRequestHeader(OrvaneNewString("X-Name"), nullptr); }), "System.ArgumentException");

    ASSERT_TRUE(SendAndWait(request));
    EXPECT_EQ(OrvaneStringToUTF8(request->get_downloadHandler()->get_text()), "file body");
    // From here on the guards raise their own texts, one for each setter, and the engine is not
    // asked.
    EXPECT_EQ(RaisedException([&] { request->set_url(OrvaneNewString("file:///elsewhere")); }),
        std::string("InvalidOperationException: ") + WebRequestTexts::kUrlLocked);
    EXPECT_EQ(RaisedException([&] { request->SetRequestHeader(OrvaneNewString("X-Name"), OrvaneNewString("x")); }),
        std::string("InvalidOperationException: ") + WebRequestTexts::kHeaderLocked);
    // Kept for two checks: the refused null must leave the field as it was, and after disposal the
    // same handler must have lost its engine pointer.
    VorelEngine::Networking::DownloadHandler* kept = request->get_downloadHandler();
    EXPECT_EQ(RaisedException([&] { request->set_downloadHandler(nullptr); }),
        std::string("InvalidOperationException: ") + WebRequestTexts::kDownloadHandlerLocked);
    EXPECT_EQ(request->get_downloadHandler(), kept);

    // Disposal releases the request and the handler it owns; a second one finds nothing to do.
    request->Dispose();
    EXPECT_EQ(request->m_Ptr, nullptr);
    EXPECT_EQ(kept->m_Ptr, nullptr);
    request->Dispose();
}

TEST_F(ManagedWebRequest, UploadHandlerRawTakesNullOrDataButNoEmptyArray)
{
    // An error status with an empty body still completes the request, so the wait succeeds and the
    // failure shows up in the result getters.
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("404 Not Found", "", ""); });
    Request* request = NewRequest(server.Url("/form"), "POST");
    UploadHandlerRaw* upload = OrvaneNew<UploadHandlerRaw>();
    upload->ctor(Bytes("a=1"));
    upload->set_contentType(OrvaneNewString("text/x-form"));
    request->set_uploadHandler(upload);
    ASSERT_TRUE(SendAndWait(request));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].body, "a=1");
    EXPECT_EQ(server.Requests()[0].Header("Content-Type"), "text/x-form");
    EXPECT_TRUE(request->get_isHttpError());
    EXPECT_EQ(request->get_responseCode(), 404);
    EXPECT_NE(request->get_error(), nullptr);

    // Null data still creates an engine handler. This one is never attached to a request, so the
    // test has to dispose it itself.
    UploadHandlerRaw* none = OrvaneNew<UploadHandlerRaw>();
    none->ctor(nullptr);
    EXPECT_NE(none->m_Ptr, nullptr);
    none->Dispose();
    // A zero-length array is refused before an engine handler is made, so m_Ptr stays null and
    // there is nothing to release.
    UploadHandlerRaw* empty = OrvaneNew<UploadHandlerRaw>();
    EXPECT_EQ(RaisedExceptionClass([&] { empty->ctor(OrvaneNewArrayOf<uint8_t>(0)); }), "System.ArgumentException");
    EXPECT_EQ(empty->m_Ptr, nullptr);
}

TEST(UrlTranscoder, DecodesEscapesAndPlusesAndKeepsAShortEscape)
{
    ScopedFixtureMonoManager managed;
    // An escape needs two characters after the percent sign; with fewer, as in "x%4", the text is
    // kept. Two characters that are not both hex digits turn the whole escape into "?". In "%%41"
    // the first percent sign takes "%4" as its digits, which gives "?" and leaves the "1".
    const struct
    {
        const char* input;
        const char* decoded;
    } cases[] = {
        { "%41", "A" }, { "%4G", "?" }, { "a+b", "a b" }, { "x%4", "x%4" }, { "%", "%" }, { "%%41", "?1" }, { "%c3%A9", "\xC3\xA9" },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(Text(VorelEngine::UrlTranscoder::URLDecode(Bytes(testCase.input))), testCase.decoded) << testCase.input;
    EXPECT_EQ(OrvaneStringToUTF8(VorelEngineInternal::WebRequestUtils::URLDecodeText(OrvaneNewString("caf%C3%A9+au+lait"))), "caf\xC3\xA9 au lait");
    // An offset equal to the length is valid for an empty pattern. In the next case offset 1
    // leaves just "b", so the two-byte pattern cannot fit and the answer is false.
    EXPECT_TRUE(VorelEngine::UrlTranscoder::ByteSubArrayEquals(Bytes("ab"), 2, Bytes("")));
    EXPECT_FALSE(VorelEngine::UrlTranscoder::ByteSubArrayEquals(Bytes("ab"), 1, Bytes("bc")));
}

TEST(WebRequestUtils, InitialUrlsTakeTheirAbsoluteForm)
{
    ScopedFixtureMonoManager managed;
    const struct
    {
        const char* target;
        const char* expected;
    } cases[] = {
        { "", "" },
        { "/path/page", "http://localhost/path/page" },
        { "www.example.test/a?b=1", "http://www.example.test/a?b=1" },
        { "https://a.test/b?c#d", "https://a.test/b?c#d" },
        { "file:///tmp/a%20b", "file:///tmp/a b" },
        { "./here", "http://localhost/here" },
        { "relative/page", "http://localhost/relative/page" },
        { "mailto:someone@a.test", "mailto:someone@a.test" },
    };
    OrvaneString* base = OrvaneNewString(WebRequestTexts::kLocalBaseUrl);
    for (const auto& testCase : cases)
    {
        const std::string made = OrvaneStringToUTF8(VorelEngineInternal::WebRequestUtils::MakeInitialUrl(OrvaneNewString(testCase.target), base));
        EXPECT_EQ(made, testCase.expected) << testCase.target;
    }
}
}
