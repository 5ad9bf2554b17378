/*
 * Drives the managed WWW wrapper against a loopback HTTP server and against files in a sandbox
 * folder, and checks the texts, errors and headers that come out. The tests build requests through
 * the fixture's NewWWW; for remote URLs they then call Finish, which runs main-thread jobs until
 * the request stops waiting. The file test leaves that step out on purpose, because reading a
 * local result has to block and complete without it. The last test covers a constructor that
 * raises halfway.
 */
#include "managed/engine-api/networking/WWW.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "Modules/CloudWebServices/LoopbackSandboxTest.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Runtime/Export/DebugBindings.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/RaisedException.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/WaitUntil.h"
#include "managed/engine-api/networking/VorelWebRequest.h"
#include "managed/engine-api/networking/WebRequestTexts.h"

namespace
{
using Headers = System::Collections::Generic::Dictionary<OrvaneString*, OrvaneString*>;
using VorelEngine::WWW;

// Content-Length is the body's byte count, so the client knows where the body ends: "gone" gives 4
// and an empty body gives 0.
std::string Reply(const std::string& statusLine, const std::string& body)
{
    return "HTTP/1.1 " + statusLine + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class ManagedWWW : public LoopbackSandboxTest
{
protected:
    // As a member it exists before SetUp runs and outlasts the test body, so managed objects can
    // be made in both.
    ScopedFixtureMonoManager m_Managed;

    void SetUp() override
    {
        LoopbackSandboxTest::SetUp();
        RegisterDebugBindings();
    }

    // The tests have no separate send step: once ctor returns, the request is under way, so body
    // and headers must be complete before this call. A null body means none, while the dictionary
    // must not be null even when there are no headers.
    static WWW* NewWWW(const std::string& url, OrvaneArrayOf<uint8_t>* body, Headers* headers)
    {
        WWW* www = OrvaneNew<WWW>();
        www->ctor(OrvaneNewString(url.c_str()), body, headers);
        return www;
    }

    // Each poll first runs the queued main-thread jobs on the calling thread, then looks at the
    // request again. Callers assert the result, so an unfinished request ends the test before its
    // response is read.
    static bool Finish(WWW* www)
    {
        return WaitUntil([&] {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            return !www->get_isWaiting();
        });
    }
};

TEST_F(ManagedWWW, HttpErrorsGiveTheCodeAndItsStatusText)
{
    LoopbackServer server([](const LoopbackServer::Request& request) {
        if (request.requestLine.find("/missing") != std::string::npos)
            return Reply("404 Not Found", "gone");
        // 306 falls in the gap between 305 and 307 in kStatusTexts. The server sends a reason
        // phrase all the same, and the case expects neither an error nor a body.
        if (request.requestLine.find("/unused") != std::string::npos)
            return Reply("306 Switch Proxy", "");
        return Reply("200 OK", "fine");
    });
    const struct
    {
        const char* path;
        const char* error;  // null for none
        const char* text;
    } cases[] = { { "/missing", "404 Not Found", "gone" }, { "/unused", nullptr, "" }, { "/ok", nullptr, "fine" } };
    for (const auto& testCase : cases)
    {
        WWW* www = NewWWW(server.Url(testCase.path), nullptr, Headers::New());
        ASSERT_TRUE(Finish(www)) << testCase.path;
        OrvaneString* error = www->get_error();
        // No error is a null managed string rather than an empty one, so that case compares the
        // pointer and converts nothing.
        if (testCase.error == nullptr)
            EXPECT_EQ(error, nullptr) << testCase.path;
        else
            EXPECT_EQ(OrvaneStringToUTF8(error), testCase.error) << testCase.path;
        EXPECT_EQ(OrvaneStringToUTF8(www->get_text()), testCase.text) << testCase.path;
    }
    // The lookup on its own: a code in the table's gap gives "", and the first and last entries,
    // 41 and 505, give their texts.
    EXPECT_EQ(OrvaneStringToUTF8(WWW::GetStatusText(306)), "");
    EXPECT_EQ(OrvaneStringToUTF8(WWW::GetStatusText(41)), "Redirect Loop");
    EXPECT_EQ(OrvaneStringToUTF8(WWW::GetStatusText(505)), "HTTP Version Not Supported");
}

TEST_F(ManagedWWW, ABodyPostsItAndNoBodyGetsWithTheHeadersInOrder)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("200 OK", ""); });
    Headers* headers = Headers::New();
    headers->Add(OrvaneNewString("X-First"), OrvaneNewString("1"));
    headers->Add(OrvaneNewString("X-Second"), OrvaneNewString("2"));
    // Finishing the GET before the POST is made fixes the order of the recorded requests that the
    // indexes below rely on.
    ASSERT_TRUE(Finish(NewWWW(server.Url("/get"), nullptr, headers)));
    OrvaneArrayOf<uint8_t>* body = OrvaneNewArrayOf<uint8_t>(3);
    body->Elements()[0] = 'a';
    body->Elements()[1] = '=';
    body->Elements()[2] = '1';
    ASSERT_TRUE(Finish(NewWWW(server.Url("/post"), body, Headers::New())));

    const std::vector<LoopbackServer::Request> received = server.Requests();
    ASSERT_EQ(received.size(), 2u);
    // rfind from position 0 can match at the start alone, which makes it a prefix test. The space
    // after the path shows that nothing was appended to it.
    EXPECT_EQ(received[0].requestLine.rfind("GET /get ", 0), 0u);
    EXPECT_EQ(received[0].body, "");
    EXPECT_EQ(received[0].Header("X-First"), "1");
    EXPECT_EQ(received[0].Header("X-Second"), "2");
    EXPECT_EQ(received[1].requestLine.rfind("POST /post ", 0), 0u);
    EXPECT_EQ(received[1].body, "a=1");
    // The POST was given an empty dictionary, so this content type is the wrapper's own default.
    EXPECT_EQ(received[1].Header("Content-Type"), WebRequestTexts::kUploadContentType);
}

TEST_F(ManagedWWW, ARemoteReadBeforeTheAnswerIsEmptyAndLogsWithoutWaiting)
{
    // The handler captures these three by reference. They are declared before the server and so
    // are destroyed after it.
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    LoopbackServer server([&](const LoopbackServer::Request&) {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers a release that came before the wait began. The time limit lets the
        // handler return even if a failed assertion ends the test before the release.
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
        return Reply("200 OK", "late");
    });
    WWW* www = NewWWW(server.Url("/slow"), nullptr, Headers::New());
    {
        LogRecorder log;
        // The handler is still holding the answer back, so a read that waited for it would stall
        // here. The read returns "" and logs one error instead.
        EXPECT_EQ(OrvaneStringToUTF8(www->get_text()), "");
        ASSERT_EQ(log.OfType(kLogTypeError).size(), 1u);
        EXPECT_EQ(log.OfType(kLogTypeError)[0].message.rfind(WebRequestTexts::kNotDoneError, 0), 0u);
        EXPECT_EQ(www->get_error(), nullptr);
    }
    {
        // Setting the flag under the mutex keeps the change from slipping in between the handler's
        // check and its sleep, where the notification would be lost.
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
        changed.notify_all();
    }
    ASSERT_TRUE(Finish(www));
    EXPECT_EQ(OrvaneStringToUTF8(www->get_text()), "late");
}

TEST_F(ManagedWWW, AFileReadBeforeTheEndWaitsWithoutTheMainThreadsHelp)
{
    const std::string path = m_Folder.WriteFile("data/page.txt", std::string(200000, 'x') + "end");
    WWW* www = NewWWW("file://" + path, nullptr, Headers::New());
    // No main-thread jobs run here: the wait is the engine's background queue's alone.
    const std::string text = OrvaneStringToUTF8(www->get_text());
    // 200000 filler bytes plus the three of "end" make 200003; the tail shows that the read ran to
    // the end of the file.
    EXPECT_EQ(text.size(), 200003u);
    EXPECT_EQ(text.substr(text.size() - 3), "end");
    EXPECT_FALSE(www->get_isWaiting());

    // A disposed request has nothing left to wait for.
    WWW* disposed = NewWWW("file://" + path, nullptr, Headers::New());
    disposed->Dispose();
    // The URL is local, yet the result is false because Dispose came first; the text then reads as
    // empty.
    EXPECT_FALSE(disposed->FinishIfLocal());
    EXPECT_EQ(OrvaneStringToUTF8(disposed->get_text()), "");
}

TEST_F(ManagedWWW, ANullHeaderDictionaryRaisesBeforeSending)
{
    const std::string path = m_Folder.WriteFile("page.txt", "x");
    WWW* www = OrvaneNew<WWW>();
    EXPECT_EQ(RaisedExceptionClass([&] { www->ctor(OrvaneNewString(("file://" + path).c_str()), nullptr, nullptr); }), "System.NullReferenceException");
    // The constructor had already made the request and both handlers when the null dictionary
    // raised. The request is still modifiable, meaning not sent, and the test has to dispose of it
    // itself.
    ASSERT_NE(www->_uwr, nullptr);
    EXPECT_TRUE(www->_uwr->get_isModifiable());
    EXPECT_NE(www->_uwr->get_uploadHandler(), nullptr);
    EXPECT_NE(www->_uwr->get_downloadHandler(), nullptr);
    www->Dispose();
}
}
