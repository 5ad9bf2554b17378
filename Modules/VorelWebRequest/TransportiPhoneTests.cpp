/*
 * Drives whole web requests through the URL-connection transport, mostly against loopback servers
 * running in the test process. The fixture installs the shell's connection calls with counters
 * around them, and releases the requests made through NewRequest when it is destroyed. Tests run a
 * request to its end, then compare its state, error and body with what the server received. One
 * test swaps in scripted connections to fix an order of reports that a real server would not give
 * reliably. Counters are static and run on across tests, so tests compare them with a value taken
 * beforehand.
 */
#include "Modules/VorelWebRequest/TransportiPhone.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Modules/VorelWebRequest/CertificateHandler/CertificateHandler.h"
#include "Modules/VorelWebRequest/UploadHandler/UploadHandler.h"
#include "Modules/VorelWebRequest/VorelWebRequestManager.h"
#include "Modules/VorelWebRequest/VorelWebRequestTestSupport.h"
#include "Modules/TLS/TLSInterface.h"
#include "Platform/iOS/Network/SecTrust.h"
#include "PlatformDependent/iPhonePlayer/WWWTransportCallbacks.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/JobTestHelpers.h"
#include "Runtime/Testing/Network/LoopbackServer.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/WaitUntil.h"
#include "Runtime/Testing/Web/TestWebTransport.h"

namespace
{
// Content-Length is computed from the body and ends the headers, so each line in `headers` must
// bring its own CR LF.
std::string Reply(const char* statusLine, const std::string& headers, const std::string& body)
{
    return std::string("HTTP/1.1 ") + statusLine + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Holds a server's answer back until the test lets it go (or the bound passes).
struct Gate
{
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;

    void Wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers an Open that came before the wait as well as spurious wakeups. The
        // bound keeps a failed test from hanging its server thread.
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return open; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        // Wakes every waiter, and the gate stays open, so later waits return at once.
        changed.notify_all();
    }
};

// The shell's connection calls, counting what is made and what is destroyed.
std::atomic<int32_t> s_ConnectionsCreated { 0 };
std::atomic<int32_t> s_ConnectionsDestroyed { 0 };
// Kept in a static because the lambdas below capture nothing, which lets them convert to plain
// function pointers.
ShellWWWConnectionCalls s_InstalledCalls;

void InstallCountingConnectionCalls()
{
    ASSERT_TRUE(InstallTestWebTransport());
    s_InstalledCalls = GetShellWWWConnectionCalls();
    ShellWWWConnectionCalls counting = s_InstalledCalls;
    counting.create = [](void* udata, const char* method, const NSHTTPHeaderFields* headers, const char* url) {
        VorelWWWConnectionDelegate* made = s_InstalledCalls.create(udata, method, headers, url);
        // A refused URL yields null and is not counted, so the created and destroyed counts can be
        // expected to match.
        if (made != nullptr)
            ++s_ConnectionsCreated;
        return made;
    };
    counting.destroy = [](VorelWWWConnectionDelegate* connection) {
        ++s_ConnectionsDestroyed;
        s_InstalledCalls.destroy(connection);
    };
    SetShellWWWConnectionCalls(counting);
}

class WebRequestOverURLConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Done for every test, so the counting calls are back in place after a test that installed
        // its own.
        InstallCountingConnectionCalls();
        NSURLConnection::SetHostResolver(ResolveLoopbackTestHosts);
    }
    void TearDown() override
    {
        NSURLConnection::SetHostResolver(nullptr);
        // Anchors are shared by the whole process; an authority added by one test must not make
        // another test's server acceptable.
        SecTrustRemoveAddedAnchorCertificates();
    }

    // A request for the URL with a recording download handler; both released by the fixture.
    VorelWebRequest* NewRequest(const std::string& url, int32_t method = kWebRequestMethodGet, bool withDownload = true)
    {
        VorelWebRequest* request = VorelWebRequest::Create();
        request->SetUrl(url.c_str());
        request->SetMethod(method);
        if (withDownload)
        {
            RecordingDownloadHandler* handler = CreateRecordingDownloadHandler();
            request->SetDownloadHandler(handler);
            // Drops only the creator's reference. The request holds its own, which is why Download
            // can still read the handler later.
            handler->Release();
        }
        m_Requests.push_back(request);
        return request;
    }
    // The cast relies on NewRequest having set the handler; a request made with withDownload false
    // has none to return.
    static RecordingDownloadHandler& Download(VorelWebRequest* request) { return *static_cast<RecordingDownloadHandler*>(request->GetDownloadHandler()); }

    ~WebRequestOverURLConnection() override
    {
        // Google Test destroys the fixture after the test body and TearDown, so by now the servers
        // local to the test are gone.
        for (VorelWebRequest* request : m_Requests)
            request->Release();
    }

    std::vector<VorelWebRequest*> m_Requests;
};

TEST_F(WebRequestOverURLConnection, GetCollectsTheBodyAndCompletesOnceOnTheMainThread)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("200 OK", "Content-Type: text/plain\r\n", "hello world"); });
    VorelWebRequest* request = NewRequest(server.Url("/hello"));
    AttachCountingOperation(*request);
    // The counter is shared by all tests, so only its growth during this one is meaningful.
    const int32_t completionsBefore = CountingAsyncOperation::s_Completions.load();
    ASSERT_TRUE(RunToCompletion(*request));

    EXPECT_EQ(request->GetState(), kWebRequestStateDone);
    EXPECT_EQ(request->GetError(), 0u);
    EXPECT_EQ(request->GetResponseCode(), 200);
    EXPECT_EQ(Download(request).Body(), "hello world");
    EXPECT_STREQ(Download(request).GetContentType().c_str(), "text/plain");
    EXPECT_EQ(CountingAsyncOperation::s_Completions.load() - completionsBefore, 1);
    EXPECT_EQ(CountingAsyncOperation::s_CompletionsOffMainThread.load(), 0);
    ASSERT_EQ(server.Requests().size(), 1u);
    // Scripts cannot set this header, as ValidateAndSetHeader refuses it with 34; its presence
    // shows that the system added it.
    EXPECT_FALSE(server.Requests()[0].Header("X-Vorel-Version").empty());
}

// Each request goes as soon as it is done, on a machine with no idle core: its transport and
// hops are freed while the connection that finished the last hop may still be returning from
// that report, which destroying the connection waits for.
TEST_F(WebRequestOverURLConnection, RequestsFreedAsSoonAsTheyAreDoneOnABusyMachine)
{
    JobTestHelpers::BusyThreads busy;
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("200 OK", "", "ok"); });
    for (int32_t round = 0; round < 20; ++round)
    {
        // Made without NewRequest, which would keep the request alive until the fixture goes and
        // so avoid the very moment under test.
        VorelWebRequest* request = VorelWebRequest::Create();
        request->SetUrl(server.Url("/quick").c_str());
        RecordingDownloadHandler* handler = CreateRecordingDownloadHandler();
        request->SetDownloadHandler(handler);
        handler->Release();
        // Kept in a variable so that the request is released on failure too, before the loop is
        // left.
        const bool finished = RunToCompletion(*request);
        EXPECT_TRUE(finished) << round;
        EXPECT_EQ(Download(request).Body(), "ok") << round;
        request->Release();
        if (!finished)
            return;
    }
}

TEST_F(WebRequestOverURLConnection, UploadsGoWithTheirContentTypeAndFoldedHeadersOnOneLine)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("200 OK", "", ""); });
    VorelWebRequest* request = NewRequest(server.Url("/upload"), kWebRequestMethodPost);
    UploadHandlerRaw* upload = CreateUploadHandlerRaw(nullptr, "payload", 7);
    request->SetUploadHandler(upload);
    upload->Release();
    // The CR LF and space form a legal fold, so the header is accepted with 0; the server must
    // then see the fold as a single space.
    ASSERT_EQ(request->SetRequestHeader("X-Folded", "first\r\n second"), 0);
    ASSERT_TRUE(RunToCompletion(*request));
    EXPECT_EQ(request->GetState(), kWebRequestStateDone);
    const std::vector<LoopbackServer::Request> received = server.Requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].requestLine, "POST /upload HTTP/1.1");
    EXPECT_EQ(received[0].body, "payload");
    // No content type was given to the upload handler, so this is the one filled in for a raw
    // body.
    EXPECT_EQ(received[0].Header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(received[0].Header("X-Folded"), "first second");
}

TEST_F(WebRequestOverURLConnection, HttpErrorsAndRedirectWithoutLocation)
{
    LoopbackServer server([](const LoopbackServer::Request& request) {
        if (request.requestLine.find("/missing") != std::string::npos)
            return Reply("404 Not Found", "", "not here");
        return Reply("302 Found", "", "");
    });
    VorelWebRequest* missing = NewRequest(server.Url("/missing"));
    ASSERT_TRUE(RunToCompletion(*missing));
    // The response arrived whole, so a 404 is an HTTP error with code 10. The redirect that names
    // no target is a network error with code 30 instead.
    EXPECT_EQ(missing->GetError(), 10u);
    EXPECT_EQ(missing->GetState(), kWebRequestStateHttpError);
    EXPECT_EQ(missing->GetResponseCode(), 404);

    VorelWebRequest* nowhere = NewRequest(server.Url("/nowhere"));
    ASSERT_TRUE(RunToCompletion(*nowhere));
    EXPECT_EQ(nowhere->GetError(), 30u);
    EXPECT_EQ(nowhere->GetState(), kWebRequestStateNetworkError);
}

TEST_F(WebRequestOverURLConnection, RedirectsChangeMethodAndBodyByStatus)
{
    ScopedFixtureMonoManager managed;
    // The rows show three outcomes for a POST: 302 and 303 turn it into a GET without a body, 307
    // repeats method and body, and 301 and 308 keep the method but send no body.
    const struct
    {
        const char* status;
        const char* expectedLine;
        const char* expectedBody;
    } cases[] = {
        { "302 Found", "GET /target HTTP/1.1", "" },
        { "303 See Other", "GET /target HTTP/1.1", "" },
        { "307 Temporary Redirect", "POST /target HTTP/1.1", "body" },
        { "301 Moved Permanently", "POST /target HTTP/1.1", "" },
        { "308 Permanent Redirect", "POST /target HTTP/1.1", "" },
    };
    for (const auto& testCase : cases)
    {
        const std::string status = testCase.status;
        // The status is captured by value, so the server's handler holds a copy of its own and not
        // a reference into the loop.
        LoopbackServer server([status](const LoopbackServer::Request& request) {
            if (request.requestLine.find("/target") != std::string::npos)
                return Reply("200 OK", "", "arrived");
            // A relative location, resolved against the request's URL; the redirect's own body
            // never reaches the download handler.
            return Reply(status.c_str(), "Location: ../target\r\n", "redirect body");
        });
        VorelWebRequest* request = NewRequest(server.Url("/from/here"), kWebRequestMethodPost);
        UploadHandlerRaw* upload = CreateUploadHandlerRaw(nullptr, "body", 4);
        request->SetUploadHandler(upload);
        upload->Release();
        ASSERT_TRUE(RunToCompletion(*request)) << testCase.status;
        EXPECT_EQ(request->GetState(), kWebRequestStateDone) << testCase.status;
        EXPECT_EQ(request->GetResponseCode(), 200);
        EXPECT_EQ(Download(request).Body(), "arrived") << testCase.status;
        // From /from/here the base directory is /from/, so "../target" climbs to /target; the
        // request's own URL must have moved there too.
        EXPECT_STREQ(request->GetUrl().c_str(), server.Url("/target").c_str());
        const std::vector<LoopbackServer::Request> received = server.Requests();
        // Checked with ASSERT because the lines below index the second request.
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[1].requestLine, testCase.expectedLine) << testCase.status;
        EXPECT_EQ(received[1].body, testCase.expectedBody) << testCase.status;
    }
}

TEST_F(WebRequestOverURLConnection, RedirectWithoutDownloadHandlerAndTheRedirectLimit)
{
    ScopedFixtureMonoManager managed;
    LoopbackServer server([](const LoopbackServer::Request& request) {
        if (request.requestLine.find("/loop") != std::string::npos)
            return Reply("302 Found", "Location: /loop\r\n", "");
        if (request.requestLine.find("/done") != std::string::npos)
            return Reply("200 OK", "", "done");
        return Reply("302 Found", "Location: /done\r\n", "");
    });
    const int32_t createdBefore = s_ConnectionsCreated.load();
    const int32_t destroyedBefore = s_ConnectionsDestroyed.load();
    VorelWebRequest* withoutHandler = NewRequest(server.Url("/start"), kWebRequestMethodPost, false);
    ASSERT_TRUE(RunToCompletion(*withoutHandler));
    EXPECT_EQ(withoutHandler->GetState(), kWebRequestStateDone);
    // The 302 turned the POST into a GET, and the request itself reports the changed method.
    EXPECT_EQ(withoutHandler->GetMethod(), kWebRequestMethodGet);
    // Each hop had its own connection, and every one of them is freed once the request is done.
    EXPECT_EQ(s_ConnectionsCreated.load() - createdBefore, 2);
    // The first connection is destroyed when the second hop replaces it, the second when the
    // request finishes.
    EXPECT_EQ(s_ConnectionsDestroyed.load() - destroyedBefore, 2);

    VorelWebRequest* looping = NewRequest(server.Url("/loop"));
    ASSERT_TRUE(RunToCompletion(*looping));
    // The target redirects to itself, so only the default limit of 32 ends the request: the 33rd
    // redirect gives code 18.
    EXPECT_EQ(looping->GetError(), 18u);
    EXPECT_EQ(looping->GetState(), kWebRequestStateNetworkError);
}

namespace
{
// Connections that report what the test scripts for them, each from a thread of its own as a
// platform connection would: a redirect whose connection goes on reporting after the next hop
// has started, and that next hop.
struct ScriptedRedirect
{
    // Guards the hop and thread lists, which the connection calls use while the scripted threads
    // are running.
    std::mutex mutex;
    std::vector<void*> hops;
    std::vector<std::thread> threads;
    Gate nextHopMade;
    Gate lateReportsDone;
};
ScriptedRedirect* s_Scripted = nullptr;
// The address of a token serves as the connection, and its index is the hop number. Four tokens
// mean that a script can have at most four hops.
int s_ConnectionTokens[4];

void InstallScriptedRedirectCalls()
{
    ShellWWWConnectionCalls calls {};
    calls.create = [](void* udata, const char*, const NSHTTPHeaderFields*, const char*) {
        std::lock_guard<std::mutex> lock(s_Scripted->mutex);
        // The number of hops made so far is the index of this one, taken before the push: 0 for
        // the redirect, 1 for its target.
        const size_t hop = s_Scripted->hops.size();
        s_Scripted->hops.push_back(udata);
        if (hop == 1)
            s_Scripted->nextHopMade.Open();
        return reinterpret_cast<VorelWWWConnectionDelegate*>(&s_ConnectionTokens[hop]);
    };
    calls.start = [](VorelWWWConnectionDelegate* connection, const void*, uint32_t, const void*, uint64_t, bool) {
        // Pointer subtraction turns the token back into the hop number that create gave it.
        const size_t hop = reinterpret_cast<int*>(connection) - s_ConnectionTokens;
        std::lock_guard<std::mutex> lock(s_Scripted->mutex);
        void* udata = s_Scripted->hops[hop];
        // Hop and udata are copied into the thread, which outlives this call and must not read the
        // list without the lock.
        s_Scripted->threads.emplace_back([hop, udata] {
            if (hop == 0)
            {
                WWWOnResponseStatus(udata, 302);
                WWWOnResponseHeader(udata, "Location", "/target");
                // The length report ends a redirect's hop, so the request can start the next one
                // from here. The wait that follows holds until that hop's connection has been
                // created.
                WWWOnExpectedLength(udata, 0);
                // The request has moved on: what this connection still says belongs to no hop.
                s_Scripted->nextHopMade.Wait();
                WWWOnResponseStatus(udata, 500);
                WWWOnDataReceived(udata, "redirect body", 13, 13);
                WWWOnFailure(udata, -1001);
                WWWOnFinished(udata);
                s_Scripted->lateReportsDone.Open();
                return;
            }
            // Holds the second hop back until the stale reports are in. Any that leaked through
            // would then show as a wrong status, error or body.
            s_Scripted->lateReportsDone.Wait();
            WWWOnResponseStatus(udata, 200);
            WWWOnExpectedLength(udata, 7);
            WWWOnDataReceived(udata, "arrived", 7, 7);
            WWWOnFinished(udata);
        });
    };
    // Cancel and destroy do nothing because the tokens own no resources; the threads run their
    // script to the end either way.
    calls.cancel = [](VorelWWWConnectionDelegate*) {};
    calls.destroy = [](VorelWWWConnectionDelegate*) {};
    SetShellWWWConnectionCalls(calls);
}
}

TEST_F(WebRequestOverURLConnection, ARedirectsLateReportsReachNeitherTheNextHopNorItsRecord)
{
    ScopedFixtureMonoManager managed;
    ScriptedRedirect scripted;
    s_Scripted = &scripted;
    InstallScriptedRedirectCalls();
    VorelWebRequest* request = NewRequest("http://scripted.test/start");
    const bool finished = RunToCompletion(*request);
    // Joined before any ASSERT can return: destroying a joinable std::thread ends the process, and
    // the threads still use the script that lives on this stack.
    for (std::thread& thread : scripted.threads)
        thread.join();
    s_Scripted = nullptr;
    ASSERT_TRUE(finished);
    ASSERT_EQ(scripted.hops.size(), 2u);
    EXPECT_NE(scripted.hops[0], scripted.hops[1]) << "each hop's connection reports to a record of its own";
    // The late 500 would make this an HTTP error if it reached the second hop's record.
    EXPECT_EQ(request->GetState(), kWebRequestStateDone);
    EXPECT_EQ(request->GetError(), 0u);
    EXPECT_EQ(request->GetResponseCode(), 200);
    EXPECT_EQ(Download(request).Body(), "arrived");
}

TEST_F(WebRequestOverURLConnection, ChunkedResponsesArriveWholeAndChunkedUploadsStream)
{
    LoopbackServer server([](const LoopbackServer::Request&) {
        // Chunks of 5 and 6 bytes carry "hello" and " world", and the chunk of size 0 ends the
        // body, 11 bytes in all.
        return std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n");
    });
    VorelWebRequest* request = NewRequest(server.Url("/chunks"), kWebRequestMethodPut);
    std::string body;
    for (int32_t index = 0; body.size() < 3000; ++index)
        body += static_cast<char>('a' + index % 26);
    body.resize(3000);
    UploadHandlerRaw* upload = CreateUploadHandlerRaw(nullptr, body.data(), body.size());
    request->SetUploadHandler(upload);
    request->SetChunked(true);
    ASSERT_TRUE(RunToCompletion(*request));
    EXPECT_EQ(request->GetState(), kWebRequestStateDone);
    EXPECT_EQ(Download(request).Body(), "hello world");
    // The test keeps its own reference until here, so the position can be read after the request
    // has finished.
    EXPECT_EQ(upload->GetPosition(), 3000u) << "consumed through PeekBody and AdvanceBody";
    upload->Release();
    const std::vector<LoopbackServer::Request> received = server.Requests();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].body, body);
    // More than one chunk shows that the body was streamed in pieces and not sent as a single
    // block.
    EXPECT_GT(received[0].chunkSizes.size(), 1u);
}

TEST_F(WebRequestOverURLConnection, AbortingASilentServerEndsWithAbortAndADroppedOneFails)
{
    // Declared before the server, whose handler refers to it, so that it is destroyed after the
    // server.
    Gate gate;
    LoopbackServer silent([&](const LoopbackServer::Request&) {
        gate.Wait();
        return Reply("200 OK", "", "late");
    });
    VorelWebRequest* request = NewRequest(silent.Url("/silent"));
    ASSERT_EQ(request->Begin(), 0);
    // Waits until the server has a connection, so the abort meets a request in progress and not
    // one still being set up.
    ASSERT_TRUE(WaitUntil([&] { return silent.Connections() > 0; }));
    request->Abort();
    EXPECT_TRUE(WaitForFinish(*request));
    // Opened only after the request has finished, so the end cannot come from the server's answer.
    // It also frees the server's handler without waiting for the gate's bound.
    gate.Open();
    EXPECT_EQ(request->GetError(), 17u);
    EXPECT_EQ(request->GetState(), kWebRequestStateNetworkError);
    EXPECT_EQ(Download(request).aborts.load(), 2) << "told by the abort and by the failed finish";

    // An empty reply means the connection closes without a response, which must end in a network
    // error.
    LoopbackServer dropping([](const LoopbackServer::Request&) { return std::string(); });
    VorelWebRequest* dropped = NewRequest(dropping.Url("/dropped"));
    ASSERT_TRUE(RunToCompletion(*dropped));
    EXPECT_EQ(dropped->GetState(), kWebRequestStateNetworkError);
    // Which code a dropped connection maps to is left open; only a value of 2 or more is required.
    EXPECT_GE(dropped->GetError(), 2u);
}

TEST_F(WebRequestOverURLConnection, RequestsAbortedAtRandomPointsFinishOnceAndAreAllReleased)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("200 OK", "", std::string(2000, 'x')); });
    const size_t requestsBefore = GetVorelWebRequestManager().GetLiveRequestCount();
    const int32_t completionsBefore = CountingAsyncOperation::s_Completions.load();
    // The fixed seed repeats the same choices in every run, though thread timing still varies.
    std::mt19937 random(83);
    const int32_t kRequests = 200;
    std::vector<VorelWebRequest*> requests;
    int32_t begun = 0;
    for (int32_t index = 0; index < kRequests; ++index)
    {
        VorelWebRequest* request = VorelWebRequest::Create();
        request->SetUrl(server.Url("/r").c_str());
        AttachCountingOperation(*request);
        // 0 aborts before Begin, 1 right after it, and 2 leaves the request to the second loop,
        // where about half of all requests are aborted, some for the second time.
        const uint32_t point = random() % 3;
        if (point == 0)
            request->Abort();
        // Begin returns 0 only for a request that starts, so this counts the completions to
        // expect.
        begun += request->Begin() == 0 ? 1 : 0;
        if (point == 1)
            request->Abort();
        requests.push_back(request);
    }
    for (VorelWebRequest* request : requests)
    {
        if (random() % 2 == 0)
            request->Abort();
    }
    for (VorelWebRequest* request : requests)
        ASSERT_TRUE(WaitForFinish(*request));
    ASSERT_TRUE(WaitUntil([&] {
        // Pumps the main-thread queue inside the wait, since completions run on this thread and
        // would otherwise stay queued.
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        for (VorelWebRequest* request : requests)
        {
            // A count of 1 is this test's own reference. Anything above it means that some part of
            // the machinery still holds the request.
            if (request->GetRefCount() != 1)
                return false;
        }
        return true;
    }));
    for (VorelWebRequest* request : requests)
    {
        EXPECT_TRUE(request->IsDone());
        request->Release();
    }
    // Every request that started completes exactly once; one aborted before it started never does.
    EXPECT_EQ(CountingAsyncOperation::s_Completions.load() - completionsBefore, begun);
    // The releases above dropped the last references, so the manager must be back at the count
    // taken before the loop.
    EXPECT_EQ(GetVorelWebRequestManager().GetLiveRequestCount(), requestsBefore);
}

// Accepts or refuses the server by a fixed answer, keeping the leaf it was shown.
class FixedCertificateHandler : public CertificateHandler
{
public:
    explicit FixedCertificateHandler(int32_t answer) : m_Answer(answer) {}
    int32_t ValidateCertificate(uint64_t chainReference) override
    {
        TLSErrorState state = TLSErrorStateCreate();
        const uint64_t leaf = TLSCertificateAt(chainReference, 0, &state);
        // The first call has no buffer and yields the size; the second fills the resized vector.
        // Index 0 of the chain is the server's own certificate.
        offered.resize(TLSCopyCertificateDer(leaf, nullptr, 0, &state));
        TLSCopyCertificateDer(leaf, offered.data(), offered.size(), &state);
        ++calls;
        return m_Answer;
    }

    std::vector<uint8_t> offered;
    std::atomic<int32_t> calls { 0 };

private:
    int32_t m_Answer;
};

TEST_F(WebRequestOverURLConnection, HttpsTrustsTheHostsAnchorsAndRefusesBadCertificates)
{
    const TestCertificates valid = MakeTestCertificates("vorel.test");
    // This leaf and the next come from the authority trusted below, so each has a single fault:
    // the first is past its validity, the second names another host.
    const TestCertificates expired = MakeTestLeaf(valid, "vorel.test", "20100101000000", "20110101000000");
    const TestCertificates wrongHost = MakeTestLeaf(valid, "other.example", "20200101000000", "20991231235959");
    // Names the right host but is not signed by the added authority.
    const TestCertificates selfSigned = MakeSelfSignedTestCertificates("vorel.test");
    ASSERT_TRUE(SecTrustAddAnchorCertificate(valid.authorityDer.data(), valid.authorityDer.size()));
    auto handler = [](const LoopbackServer::Request&) { return Reply("200 OK", "", "secret"); };

    LoopbackServer trusted(handler, &valid);
    VorelWebRequest* good = NewRequest("https://vorel.test:" + std::to_string(trusted.Port()) + "/");
    ASSERT_TRUE(RunToCompletion(*good));
    EXPECT_EQ(good->GetResponseCode(), 200);
    EXPECT_EQ(Download(good).Body(), "secret");

    // Without a certificate handler each of these must fail with code 23 and deliver no bytes of
    // the body.
    for (const TestCertificates* bad : { &expired, &wrongHost, &selfSigned })
    {
        LoopbackServer server(handler, bad);
        VorelWebRequest* request = NewRequest("https://vorel.test:" + std::to_string(server.Port()) + "/");
        ASSERT_TRUE(RunToCompletion(*request));
        EXPECT_EQ(request->GetState(), kWebRequestStateNetworkError);
        EXPECT_EQ(request->GetError(), 23u);
        EXPECT_EQ(Download(request).GetDataSize(), 0u);
    }

    // The wrong-host certificate fails by default, so success with answer 1 shows that the
    // handler's verdict replaces the built-in one; answer 0 must still refuse.
    for (int32_t answer : { 0, 1 })
    {
        LoopbackServer server(handler, &wrongHost);
        VorelWebRequest* request = NewRequest("https://vorel.test:" + std::to_string(server.Port()) + "/");
        // The test's own reference is released at the end of the loop, so the recorded calls and
        // certificate can be read after the request is done.
        FixedCertificateHandler* judge = NewObjectWithLabel<FixedCertificateHandler>(kMemWebRequest, answer);
        request->SetCertificateHandler(judge);
        ASSERT_TRUE(RunToCompletion(*request));
        EXPECT_EQ(judge->calls.load(), 1);
        EXPECT_EQ(judge->offered, wrongHost.serverDer) << "the leaf, through the TLS chain operations";
        EXPECT_EQ(request->GetState(), answer != 0 ? kWebRequestStateDone : kWebRequestStateNetworkError);
        EXPECT_EQ(Download(request).Body(), answer != 0 ? "secret" : "");
        judge->Release();
    }
}
}
