#include "Classes/Vorel/WWWConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "PlatformDependent/iPhonePlayer/WWWTransportCallbacks.h"
#include "Platform/iOS/Foundation/AssertionHandler.h"
#include "Platform/iOS/Foundation/NSOperationQueue.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/Network/NSURL.h"
#include "Platform/iOS/Network/NSURLConnection.h"
#include "Platform/iOS/Network/SecTrust.h"
#include "Platform/iOS/System/DeviceLogCapture.h"
#include "Runtime/Jobs/JobTestHelpers.h"
#include "Runtime/Testing/ChildProcess.h"
#include "Runtime/Testing/Network/LoopbackServer.h"
#include "Runtime/Testing/WaitUntil.h"

namespace
{
const std::chrono::seconds kWaitBound(10);
const uint64_t kTimeoutSeconds = 10;

// A transport that records every callback as a line, in order.
class RecordingTransport : public WWWTransportCallbacks
{
public:
    void OnResponseStatus(int32_t status) override { Record("status " + std::to_string(status)); }
    void OnResponseHeader(const char* name, const char* value) override { Record(std::string("header ") + name + ": " + value); }
    void OnExpectedLength(int64_t length) override { Record("length " + std::to_string(length)); }
    void OnDataReceived(const void* bytes, int32_t length, int64_t) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        data.append(static_cast<const char*>(bytes), static_cast<size_t>(length));
        if (events.empty() || events.back() != "data")
            events.push_back("data");
    }
    void OnBytesSent(int64_t total) override { Record("sent " + std::to_string(total)); }
    void OnFailure(int64_t code) override { Record("failure " + std::to_string(code)); }
    void OnFinished() override { Record("finished"); }
    bool OnServerCertificate(const uint8_t* der, size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        events.push_back("certificate");
        offeredCertificate.assign(der, der + length);
        return acceptCertificate;
    }
    const void* ReadUploadChunk(size_t* size) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        *size = std::min(*size, upload.size() - uploadConsumed);
        return *size > 0 ? upload.data() + uploadConsumed : nullptr;
    }
    void UploadDone(size_t count) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        uploadConsumed += count;
        uploadPieces.push_back(count);
    }

    // Waits for the event; false when it did not come within the bound.
    bool WaitFor(const std::string& event)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, kWaitBound, [&] { return std::find(events.begin(), events.end(), event) != events.end(); });
    }

    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return events;
    }

    std::vector<std::string> events;
    std::string data;
    std::string upload;
    size_t uploadConsumed = 0;
    std::vector<size_t> uploadPieces;
    bool acceptCertificate = true;
    std::vector<uint8_t> offeredCertificate;

private:
    // Notifies under the lock: once a waiter has seen the last event, the transport may go.
    void Record(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        events.push_back(event);
        m_Changed.notify_all();
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
};

// Runs one request to the end: created, started, waited for until `lastEvent`, destroyed.
void RunRequest(RecordingTransport& transport, const std::string& url, const char* method = "GET", const void* body = nullptr, uint32_t length = 0,
    bool wantCertificate = false, const NSHTTPHeaderFields* headers = nullptr, const char* lastEvent = "finished", uint64_t timeout = kTimeoutSeconds)
{
    VorelWWWConnectionDelegate* connection = WWWCreateConnection(&transport, method, headers, url.c_str());
    ASSERT_NE(connection, nullptr);
    WWWStartConnection(connection, body, length, nullptr, timeout, wantCertificate);
    EXPECT_TRUE(transport.WaitFor(lastEvent)) << url;
    WWWDestroyConnection(connection);
}

std::string Repeated(const char* text, int count)
{
    std::string repeated;
    for (int i = 0; i < count; ++i)
        repeated += text;
    return repeated;
}

std::string Reply(const char* statusLine, const std::string& headers, const std::string& body)
{
    return std::string(statusLine) + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class WWWConnectionTests : public ::testing::Test
{
protected:
    void SetUp() override { NSURLConnection::SetHostResolver(ResolveLoopbackTestHosts); }
    void TearDown() override
    {
        NSURLConnection::SetHostResolver(nullptr);
        SecTrustRemoveAddedAnchorCertificates();
    }
};
}

TEST_F(WWWConnectionTests, GetReportsStatusHeadersLengthDataAndFinishedInOrder)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("HTTP/1.1 200 OK", "X-Story: vorel\r\n", "hello world"); });
    RecordingTransport transport;
    NSHTTPHeaderFields headers = { { "X-Asked", "yes" } };
    RunRequest(transport, server.Url("/scene?id=4"), "GET", nullptr, 0, false, &headers);

    const std::vector<std::string> expected = { "status 200", "header X-Story: vorel", "header Content-Length: 11", "length 11", "data", "finished" };
    EXPECT_EQ(transport.Events(), expected);
    EXPECT_EQ(transport.data, "hello world");
    ASSERT_EQ(server.Requests().size(), 1u);
    const LoopbackServer::Request request = server.Requests()[0];
    EXPECT_EQ(request.requestLine, "GET /scene?id=4 HTTP/1.1");
    EXPECT_EQ(request.Header("X-Asked"), "yes");
    EXPECT_EQ(request.Header("Host"), "127.0.0.1:" + std::to_string(server.Port()));
}

TEST_F(WWWConnectionTests, ResponsesWithoutKnownLengthReportZero)
{
    struct Case
    {
        const char* reply;
        const char* body;
    };
    const Case cases[] = {
        { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6;note=x\r\n world\r\n0\r\nTrailer: t\r\n\r\n", "hello world" },
        { "HTTP/1.1 200 OK\r\n\r\nuntil the end", "until the end" },
        { "HTTP/1.0 204 No Content\r\n\r\n", "" },
    };
    for (const Case& item : cases)
    {
        LoopbackServer server([&](const LoopbackServer::Request&) { return std::string(item.reply); });
        RecordingTransport transport;
        RunRequest(transport, server.Url("/"));
        const std::vector<std::string> events = transport.Events();
        EXPECT_NE(std::find(events.begin(), events.end(), "length 0"), events.end()) << item.reply;
        EXPECT_EQ(events.back(), "finished") << item.reply;
        EXPECT_EQ(transport.data, item.body) << item.reply;
    }
}

TEST_F(WWWConnectionTests, BodySendsContentLength)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("HTTP/1.1 201 Created", "", ""); });
    RecordingTransport transport;
    const char body[] = "0123456789";
    RunRequest(transport, server.Url("/save"), "POST", body, 10);

    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].requestLine, "POST /save HTTP/1.1");
    EXPECT_EQ(server.Requests()[0].Header("Content-Length"), "10");
    EXPECT_EQ(server.Requests()[0].body, "0123456789");
    const std::vector<std::string> events = transport.Events();
    EXPECT_EQ(events.front(), "sent 10");
    EXPECT_EQ(events.back(), "finished");
}

TEST_F(WWWConnectionTests, StreamedUploadGoesInChunksOfAtMost1024Bytes)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("HTTP/1.1 200 OK", "", "ok"); });
    RecordingTransport transport;
    for (int i = 0; i < 3000; ++i)
        transport.upload += static_cast<char>('a' + i % 26);
    RunRequest(transport, server.Url("/upload"), "PUT", nullptr, 3000);

    ASSERT_EQ(server.Requests().size(), 1u);
    const LoopbackServer::Request request = server.Requests()[0];
    EXPECT_EQ(request.Header("Transfer-Encoding"), "chunked");
    EXPECT_EQ(request.body, transport.upload);
    for (size_t size : request.chunkSizes)
        EXPECT_LE(size, 1024u);
    EXPECT_EQ(transport.uploadPieces, (std::vector<size_t> { 1024, 1024, 952 }));
    EXPECT_EQ(transport.uploadConsumed, 3000u);
    const std::vector<std::string> events = transport.Events();
    EXPECT_NE(std::find(events.begin(), events.end(), "sent 3000"), events.end());
    EXPECT_EQ(events.back(), "finished");
}

TEST_F(WWWConnectionTests, EmptyStreamedUploadSendsNoBody)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("HTTP/1.1 200 OK", "", ""); });
    RecordingTransport transport;
    RunRequest(transport, server.Url("/upload"), "POST", nullptr, 100);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Header("Transfer-Encoding"), "");
    EXPECT_TRUE(server.Requests()[0].body.empty());
}

TEST_F(WWWConnectionTests, RedirectIsReportedWithAbsoluteLocationAndNotFollowed)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("HTTP/1.1 302 Found", "Location: /next?page=2\r\n", "moved"); });
    RecordingTransport transport;
    VorelWWWConnectionDelegate* connection = WWWCreateConnection(&transport, "GET", nullptr, server.Url("/first").c_str());
    ASSERT_NE(connection, nullptr);
    WWWStartConnection(connection, nullptr, 0, nullptr, kTimeoutSeconds, false);
    ASSERT_TRUE(transport.WaitFor("length 0"));
    // The redirect's report cancels the connection before it can go on.
    EXPECT_TRUE(WaitUntil([&] { return connection->ConnectionCancelled(); }));
    WWWDestroyConnection(connection);

    const std::vector<std::string> events = transport.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "status 302");
    EXPECT_NE(std::find(events.begin(), events.end(), server.Url("/next?page=2").insert(0, "header Location: ")), events.end());
    EXPECT_EQ(events.back(), "length 0");
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(WWWConnectionTests, CredentialsLeaveTheUrlAndAnswerOnlyTheFirstChallenge)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("HTTP/1.1 401 Unauthorized", "WWW-Authenticate: Basic realm=\"vorel\"\r\n", ""); });
    RecordingTransport transport;
    const std::string url = "http://player:s3cr3t-pw@127.0.0.1:" + std::to_string(server.Port()) + "/private?slot=2#top";
    DeviceLogCapture log;
    VorelWWWConnectionDelegate* connection = WWWCreateConnection(&transport, "GET", nullptr, url.c_str());
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->Url().AbsoluteString(), "http://127.0.0.1:" + std::to_string(server.Port()) + "/private?slot=2#top");
    EXPECT_EQ(connection->User(), "player");
    EXPECT_EQ(connection->Password(), "s3cr3t-pw");
    WWWStartConnection(connection, nullptr, 0, nullptr, kTimeoutSeconds, false);
    EXPECT_TRUE(transport.WaitFor("finished"));
    WWWDestroyConnection(connection);

    EXPECT_EQ(transport.Events(), (std::vector<std::string> { "failure -1012", "finished" }));
    const std::vector<LoopbackServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const LoopbackServer::Request& request : requests)
        EXPECT_EQ(request.requestLine, "GET /private?slot=2 HTTP/1.1");
    EXPECT_EQ(requests[0].Header("Authorization"), "");
    EXPECT_EQ(requests[1].Header("Authorization"), "Basic cGxheWVyOnMzY3IzdC1wdw==");
    EXPECT_EQ(log.Text().find("s3cr3t-pw"), std::string::npos);
}

TEST_F(WWWConnectionTests, RemovingCredentialsKeepsEveryOtherPart)
{
    struct Case
    {
        const char* url;
        const char* expected;
    };
    const Case cases[] = {
        { "https://a:b@vorel.test:8443/p/q?x=1&y=2#frag", "https://vorel.test:8443/p/q?x=1&y=2#frag" },
        { "https://a:b@vorel.test/p?x=1", "https://vorel.test/p?x=1" },
        { "http://a:b@vorel.test#only", "http://vorel.test/#only" },
        { "https://a@vorel.test/p", "https://vorel.test/p" },
    };
    for (const Case& item : cases)
    {
        RecordingTransport transport;
        std::shared_ptr<VorelWWWConnectionDelegate> delegate = VorelWWWConnectionDelegate::NewDelegateWithCStringURL(item.url, &transport);
        ASSERT_NE(delegate, nullptr) << item.url;
        EXPECT_EQ(delegate->Url().AbsoluteString(), item.expected) << item.url;
        EXPECT_EQ(delegate->User(), "a") << item.url;
    }
}

TEST_F(WWWConnectionTests, CancelBeforeStartMakesNoConnection)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("HTTP/1.1 200 OK", "", ""); });
    RecordingTransport cancelled;
    VorelWWWConnectionDelegate* connection = WWWCreateConnection(&cancelled, "GET", nullptr, server.Url("/never").c_str());
    ASSERT_NE(connection, nullptr);
    WWWCancelConnection(connection);
    WWWStartConnection(connection, nullptr, 0, nullptr, kTimeoutSeconds, false);
    EXPECT_TRUE(connection->ConnectionStarted());

    // A request made afterwards is the only one the server sees.
    RecordingTransport later;
    RunRequest(later, server.Url("/later"));
    WWWDestroyConnection(connection);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].requestLine, "GET /later HTTP/1.1");
    EXPECT_TRUE(cancelled.Events().empty());
}

TEST_F(WWWConnectionTests, ConnectionFailuresReportTheirCodeThenFinish)
{
    // A port nothing listens on.
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string closedPort = std::to_string(ntohs(address.sin_port));
    close(probe);

    // A server that takes connections into its backlog and never answers.
    int silent = socket(AF_INET, SOCK_STREAM, 0);
    address.sin_port = 0;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(silent, 4), 0);
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size), 0);
    const std::string silentPort = std::to_string(ntohs(address.sin_port));

    LoopbackServer plain([](const LoopbackServer::Request&) { return Reply("HTTP/1.1 200 OK", "", ""); });
    const TestCertificates certificates = MakeTestCertificates("vorel.test");
    LoopbackServer secure([](const LoopbackServer::Request&) { return Reply("HTTP/1.1 200 OK", "", ""); }, &certificates);

    struct Case
    {
        std::string url;
        uint64_t timeout;
        const char* failure;
    };
    const Case cases[] = {
        { "http://127.0.0.1:" + closedPort + "/", kTimeoutSeconds, "failure -1004" },
        { "http://127.0.0.1:" + silentPort + "/", 1, "failure -1001" },
        { "http://unknown.invalid/", kTimeoutSeconds, "failure -1003" },
        { "https://127.0.0.1:" + std::to_string(plain.Port()) + "/", kTimeoutSeconds, "failure -1200" },
        // The test authority is not trusted here.
        { "https://vorel.test:" + std::to_string(secure.Port()) + "/", kTimeoutSeconds, "failure -1202" },
    };
    for (const Case& item : cases)
    {
        RecordingTransport transport;
        RunRequest(transport, item.url, "GET", nullptr, 0, false, nullptr, "finished", item.timeout);
        EXPECT_EQ(transport.Events(), (std::vector<std::string> { item.failure, "finished" })) << item.url;
    }
    close(silent);
}

TEST_F(WWWConnectionTests, MalformedResponsesFailWithoutReadingPastTheirBuffers)
{
    struct Case
    {
        std::string reply;
        const char* failure;
    };
    const Case cases[] = {
        { "HTP/1.1 200 OK\r\n\r\n", "failure -1017" },
        { "HTTP/1.1 2x0 OK\r\n\r\n", "failure -1017" },
        { "HTTP/1.1 200 OK\r\nX-Big: " + std::string(70 * 1024, 'x') + "\r\n\r\n", "failure -1017" },
        { "HTTP/1.1 200 OK\r\n" + Repeated("X-Many: 1\r\n", 8 * 1024) + "\r\n", "failure -1017" },
        { "HTTP/1.1 200 OK\r\nNo colon here\r\n\r\n", "failure -1017" },
        { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n", "failure -1017" },
        { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nhello\r\n0\r\n\r\n", "failure -1017" },
        { "HTTP/1.1 200 OK\r\nContent-Length: ten\r\n\r\n", "failure -1017" },
        { "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten!!", "failure -1005" },
        { "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nshort", "failure -1005" },
        { "HTTP/1.1 200 OK\r\nContent-Le", "failure -1005" },
        { "", "failure -1005" },
    };
    for (const Case& item : cases)
    {
        LoopbackServer server([&](const LoopbackServer::Request&) { return item.reply; });
        RecordingTransport transport;
        RunRequest(transport, server.Url("/"));
        const std::vector<std::string> events = transport.Events();
        ASSERT_GE(events.size(), 2u) << item.reply.substr(0, 60);
        EXPECT_EQ(events[events.size() - 2], item.failure) << item.reply.substr(0, 60);
        EXPECT_EQ(events.back(), "finished") << item.reply.substr(0, 60);
    }
}

TEST_F(WWWConnectionTests, TrustEvaluationFollowsAnchorsAndHostName)
{
    const TestCertificates certificates = MakeTestCertificates("vorel.test");
    const TestCertificates stranger = MakeTestCertificates("vorel.test");
    ASSERT_TRUE(SecTrustAddAnchorCertificate(certificates.authorityDer.data(), certificates.authorityDer.size()));
    struct Case
    {
        std::vector<std::vector<uint8_t>> chain;
        const char* host;
        int32_t status;
        SecTrustResultType result;
    };
    const Case cases[] = {
        { { certificates.serverDer }, "vorel.test", errSecSuccess, kSecTrustResultProceed },
        { { certificates.serverDer, certificates.authorityDer }, "vorel.test", errSecSuccess, kSecTrustResultProceed },
        { { certificates.serverDer }, "other.test", errSecSuccess, kSecTrustResultRecoverableTrustFailure },
        { { stranger.serverDer }, "vorel.test", errSecSuccess, kSecTrustResultRecoverableTrustFailure },
        { {}, "vorel.test", errSecParam, kSecTrustResultInvalid },
        { { { 0x30, 0x03, 0x02, 0x01 } }, "vorel.test", errSecDecode, kSecTrustResultInvalid },
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        SecTrust trust { cases[i].chain, cases[i].host };
        SecTrustResultType result = kSecTrustResultInvalid;
        EXPECT_EQ(SecTrustEvaluate(&trust, &result), cases[i].status) << i;
        EXPECT_EQ(result, cases[i].result) << i;
    }
    EXPECT_FALSE(SecTrustAddAnchorCertificate(nullptr, 0));
}

TEST_F(WWWConnectionTests, CertificateCallbackDecidesOverTheServer)
{
    const TestCertificates certificates = MakeTestCertificates("vorel.test");
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("HTTP/1.1 200 OK", "", "secret scene"); }, &certificates);
    const std::string url = "https://vorel.test:" + std::to_string(server.Port()) + "/scene";
    struct Case
    {
        bool trustAuthority;
        bool accept;
        const char* last;  // the event before "finished"
    };
    const Case cases[] = {
        { true, true, "data" },
        { true, false, "failure -1012" },
        { false, true, "data" },
        { false, false, "failure -1012" },
    };
    for (const Case& item : cases)
    {
        SecTrustRemoveAddedAnchorCertificates();
        if (item.trustAuthority)
            SecTrustAddAnchorCertificate(certificates.authorityDer.data(), certificates.authorityDer.size());
        RecordingTransport transport;
        transport.acceptCertificate = item.accept;
        RunRequest(transport, url, "GET", nullptr, 0, true);
        const std::vector<std::string> events = transport.Events();
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events.front(), "certificate");
        EXPECT_EQ(transport.offeredCertificate, certificates.serverDer);
        EXPECT_EQ(events[events.size() - 2], std::string(item.last));
        EXPECT_EQ(events.back(), "finished");
    }

    // Trusted without the callback: nothing is offered and the request goes through.
    SecTrustAddAnchorCertificate(certificates.authorityDer.data(), certificates.authorityDer.size());
    RecordingTransport transport;
    RunRequest(transport, url);
    EXPECT_EQ(transport.data, "secret scene");
    EXPECT_TRUE(transport.offeredCertificate.empty());
}

TEST_F(WWWConnectionTests, ClassNameSettingRefusesTheTrustEverythingDelegate)
{
    ClearAssertionReports();
    DeviceLogCapture log;
    EXPECT_FALSE(SetWWWConnectionDelegateClassName("VorelWWWConnectionSelfSignedCertDelegate"));
    EXPECT_NE(log.Text().find("VorelWWWConnectionSelfSignedCertDelegate"), std::string::npos);
    EXPECT_EQ(GetWWWConnectionDelegateClassName(), "VorelWWWConnectionDelegate");
    EXPECT_TRUE(GetAssertionReports().empty());

    EXPECT_FALSE(SetWWWConnectionDelegateClassName("NSObject"));
    ASSERT_EQ(GetAssertionReports().size(), 1u);
    EXPECT_EQ(GetAssertionReports()[0].message, "You MUST subclass VorelWWWConnectionDelegate");
    EXPECT_EQ(GetWWWConnectionDelegateClassName(), "VorelWWWConnectionDelegate");

    EXPECT_TRUE(SetWWWConnectionDelegateClassName("VorelWWWConnectionDelegate"));
    ClearAssertionReports();
}

TEST_F(WWWConnectionTests, CallbacksShareOneQueueOfFiveTimesTheProcessors)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("HTTP/1.1 200 OK", "", ""); });
    RecordingTransport transport;
    RunRequest(transport, server.Url("/"));
    NSOperationQueue* queue = GetWWWOperationQueue();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(queue->MaxConcurrentOperationCount(), 5 * GetHostProcessorCount());
    const std::string name = queue->Name();
    EXPECT_EQ(name.substr(name.size() - strlen("WebOperationQueue")), "WebOperationQueue");
}

TEST_F(WWWConnectionTests, ChallengesAreAnsweredAsTheTransportAndTheUrlAllow)
{
    const TestCertificates certificates = MakeTestCertificates("vorel.test");
    const std::vector<uint8_t> garbage = { 0x30, 0x03, 0x02, 0x01 };
    std::shared_ptr<NSURLConnection> unused = NSURLConnection::Create(NSMutableURLRequest(), nullptr);
    using Answer = NSURLAuthenticationChallenge::Answer;
    struct Case
    {
        std::vector<std::vector<uint8_t>> chain;  // empty: no server trust at all
        bool wantCertificate;
        Answer answer;
        bool offered;
    };
    const Case cases[] = {
        // An evaluation error counts as the worst result: the platform decides, nothing is offered.
        { { garbage }, true, Answer::PerformDefaultHandling, false },
        { {}, true, Answer::PerformDefaultHandling, false },
        // An unknown authority is a recoverable failure: the transport decides.
        { { certificates.serverDer }, true, Answer::UseCredential, true },
        { { certificates.serverDer }, false, Answer::PerformDefaultHandling, false },
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        RecordingTransport transport;
        std::shared_ptr<VorelWWWConnectionDelegate> delegate = VorelWWWConnectionDelegate::NewDelegateWithCStringURL("https://vorel.test/", &transport);
        delegate->wantCertificateCallback = cases[i].wantCertificate;
        SecTrust trust { cases[i].chain, "vorel.test" };
        NSURLAuthenticationChallenge challenge;
        challenge.authenticationMethod = NSURLAuthenticationMethodServerTrust;
        challenge.serverTrust = cases[i].chain.empty() ? nullptr : &trust;
        delegate->WillSendRequestForAuthenticationChallenge(*unused, challenge);
        EXPECT_EQ(challenge.answer, cases[i].answer) << i;
        EXPECT_EQ(!transport.offeredCertificate.empty(), cases[i].offered) << i;
    }

    // User and password: the first challenge only, and only with both.
    const char* urls[] = { "https://user:pass@vorel.test/", "https://user@vorel.test/", "https://vorel.test/" };
    const Answer firstAnswers[] = { Answer::UseCredential, Answer::Cancel, Answer::Cancel };
    for (size_t i = 0; i < 3; ++i)
    {
        std::shared_ptr<VorelWWWConnectionDelegate> delegate = VorelWWWConnectionDelegate::NewDelegateWithCStringURL(urls[i], nullptr);
        NSURLAuthenticationChallenge first;
        first.authenticationMethod = NSURLAuthenticationMethodHTTPBasic;
        delegate->WillSendRequestForAuthenticationChallenge(*unused, first);
        EXPECT_EQ(first.answer, firstAnswers[i]) << urls[i];
        NSURLAuthenticationChallenge second;
        second.authenticationMethod = NSURLAuthenticationMethodHTTPBasic;
        delegate->WillSendRequestForAuthenticationChallenge(*unused, second);
        EXPECT_EQ(second.answer, Answer::Cancel) << urls[i];
    }
    EXPECT_EQ(VorelWWWConnectionDelegate::NewDelegateWithCStringURL("not a url", nullptr), nullptr);
    EXPECT_EQ(WWWCreateConnection(nullptr, "GET", nullptr, nullptr), nullptr);
}

// Requests started all at once share the connection threads: every one of them is served and
// reports its own status and body, then finishes exactly once.
TEST_F(WWWConnectionTests, ThousandRequestsStartedAtOnceEachFinishOnce)
{
    constexpr int kRequests = 1000;
    LoopbackServer server([](const LoopbackServer::Request& request) {
        const size_t start = request.requestLine.find("/r/") + 3;
        return Reply("HTTP/1.1 200 OK", "", "body " + request.requestLine.substr(start, request.requestLine.find(' ', start) - start));
    });
    std::vector<std::unique_ptr<RecordingTransport>> transports;
    std::vector<VorelWWWConnectionDelegate*> connections;
    for (int index = 0; index < kRequests; ++index)
    {
        transports.push_back(std::make_unique<RecordingTransport>());
        const std::string url = server.Url(("/r/" + std::to_string(index)).c_str());
        connections.push_back(WWWCreateConnection(transports.back().get(), "GET", nullptr, url.c_str()));
        ASSERT_NE(connections.back(), nullptr);
        WWWStartConnection(connections.back(), nullptr, 0, nullptr, 60, false);
    }
    for (int index = 0; index < kRequests; ++index)
    {
        RecordingTransport& transport = *transports[index];
        ASSERT_TRUE(transport.WaitFor("finished")) << "request " << index;
        const std::vector<std::string> events = transport.Events();
        EXPECT_EQ(std::count(events.begin(), events.end(), "finished"), 1) << "request " << index;
        EXPECT_EQ(events.front(), "status 200") << "request " << index;
        EXPECT_EQ(transport.data, "body " + std::to_string(index));
        WWWDestroyConnection(connections[index]);
    }
    EXPECT_EQ(server.Requests().size(), size_t(kRequests));
}

// Connections started all at once do not get a thread each: the calls of a connection without a
// delegate queue run on its connection thread, and no more of them run at once than there are
// shared connection threads. Every connection still finishes.
TEST_F(WWWConnectionTests, ConnectionsStartedAtOnceRunOnABoundedSetOfThreads)
{
    constexpr int kConnections = 1000;
    constexpr int kMostConnectionThreads = 64;
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("HTTP/1.1 200 OK", "", "ok"); });
    struct Counting : NSURLConnectionDelegate
    {
        std::atomic<int32_t> running { 0 };
        std::atomic<int32_t> mostRunning { 0 };
        std::atomic<int32_t> finished { 0 };
        std::atomic<int32_t> failed { 0 };
        bool WillSendRequest(NSURLConnection&, NSMutableURLRequest&, const NSHTTPURLResponse*) override
        {
            const int32_t now = ++running;
            int32_t most = mostRunning.load();
            while (now > most && !mostRunning.compare_exchange_weak(most, now))
            {
            }
            // Held long enough that connections on threads of their own would overlap here.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            --running;
            return true;
        }
        void DidFailWithError(NSURLConnection&, int64_t) override { ++failed; }
        void DidFinishLoading(NSURLConnection&) override { ++finished; }
    };
    std::shared_ptr<Counting> delegate = std::make_shared<Counting>();
    NSMutableURLRequest request;
    ASSERT_TRUE(NSURLFromString(server.Url("/"), request.url));
    for (int index = 0; index < kConnections; ++index)
        NSURLConnection::Create(request, delegate)->Start();
    EXPECT_TRUE(WaitUntilWhileProgressing([&] { return delegate->finished + delegate->failed == kConnections; },
        [&] { return delegate->finished + delegate->failed; }));
    EXPECT_EQ(delegate->finished, kConnections);
    EXPECT_LE(delegate->mostRunning, kMostConnectionThreads);
}

// A body far larger than one received block, and than what may wait for the delegate at once,
// arrives whole and in order before the connection finishes: with a length, in chunks larger
// than a block (each read must stop at its chunk's end), and until the server closes.
TEST_F(WWWConnectionTests, LargeBodyArrivesWholeAndInOrderBeforeFinished)
{
    std::string body(6 * 1024 * 1024 + 12345, '\0');
    for (size_t index = 0; index < body.size(); ++index)
        body[index] = static_cast<char>((index * 2654435761u) >> 13);
    std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (size_t at = 0, size = 300000; at < body.size(); at += size)
    {
        size = std::min(size + 1, body.size() - at);
        char sizeLine[24];
        snprintf(sizeLine, sizeof(sizeLine), "%zx\r\n", size);
        chunked += sizeLine + body.substr(at, size) + "\r\n";
    }
    chunked += "0\r\nTrailer: t\r\n\r\n";
    const std::string replies[] = {
        Reply("HTTP/1.1 200 OK", "", body),
        chunked,
        "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body,
    };
    for (const std::string& reply : replies)
    {
        LoopbackServer server([&](const LoopbackServer::Request&) { return reply; });
        RecordingTransport transport;
        RunRequest(transport, server.Url("/large"));
        const std::vector<std::string> events = transport.Events();
        ASSERT_GE(events.size(), 2u) << reply.substr(0, 60);
        EXPECT_EQ(events[events.size() - 2], "data") << reply.substr(0, 60);
        EXPECT_EQ(events.back(), "finished") << reply.substr(0, 60);
        EXPECT_EQ(std::count(events.begin(), events.end(), "finished"), 1) << reply.substr(0, 60);
        EXPECT_TRUE(transport.data == body) << reply.substr(0, 60) << ": " << transport.data.size() << " of " << body.size() << " bytes";
    }
}

namespace
{
// A transport whose finished report stays in progress until the test lets it go (at most the
// wait bound), then marks that it returned.
class LingeringTransport : public RecordingTransport
{
public:
    void OnFinished() override
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_InReport = true;
        m_Changed.notify_all();
        m_Changed.wait_for(lock, kWaitBound, [&] { return m_LetGo; });
        returned.store(true);
    }
    bool WaitInReport()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, kWaitBound, [&] { return m_InReport; });
    }
    void LetGo()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_LetGo = true;
        m_Changed.notify_all();
    }
    std::atomic<bool> returned { false };

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    bool m_InReport = false;
    bool m_LetGo = false;
};
}

// The transport frees what its connection reports to once the connection is destroyed, so the
// destruction waits for a report still being delivered, on a machine with no idle core.
TEST_F(WWWConnectionTests, DestroyingAConnectionWaitsForTheReportInProgress)
{
    JobTestHelpers::BusyThreads busy;
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("HTTP/1.1 200 OK", "", "done"); });
    for (int round = 0; round < 3; ++round)
    {
        LingeringTransport transport;
        VorelWWWConnectionDelegate* connection = WWWCreateConnection(&transport, "GET", nullptr, server.Url("/linger").c_str());
        ASSERT_NE(connection, nullptr);
        WWWStartConnection(connection, nullptr, 0, nullptr, kTimeoutSeconds, false);
        ASSERT_TRUE(transport.WaitInReport()) << round;
        std::atomic<bool> destroyed { false };
        bool returnedFirst = false;
        std::thread destroyer([&] {
            WWWDestroyConnection(connection);
            returnedFirst = transport.returned.load();
            destroyed.store(true);
        });
        // A destruction that did not wait would be over long before this.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (!destroyed.load() && std::chrono::steady_clock::now() < bound)
            std::this_thread::yield();
        transport.LetGo();
        destroyer.join();
        EXPECT_TRUE(returnedFirst) << round;
    }
}

// A delegate call that cancels its own connection and waits returns at once: it cannot wait for
// itself. Nothing is reported after the cancel.
TEST_F(WWWConnectionTests, AReportThatCancelsItsOwnConnectionAndWaitsGoesOn)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("HTTP/1.1 200 OK", "", "body"); });
    struct SelfCancelling : NSURLConnectionDelegate
    {
        std::atomic<bool> waited { false };
        std::atomic<bool> waitedInTime { false };
        std::atomic<int32_t> reportsAfter { 0 };
        void DidReceiveResponse(NSURLConnection& connection, const NSHTTPURLResponse&) override
        {
            waitedInTime.store(connection.CancelAndWait(5.0));
            waited.store(true);
        }
        void DidReceiveData(NSURLConnection&, const uint8_t*, size_t) override { ++reportsAfter; }
        void DidFinishLoading(NSURLConnection&) override { ++reportsAfter; }
    };
    std::shared_ptr<SelfCancelling> delegate = std::make_shared<SelfCancelling>();
    NSMutableURLRequest request;
    ASSERT_TRUE(NSURLFromString(server.Url("/self"), request.url));
    NSOperationQueue queue("com.vorel.test.SelfCancelling", 1);
    std::shared_ptr<NSURLConnection> connection = NSURLConnection::Create(request, delegate);
    connection->SetDelegateQueue(&queue);
    connection->Start();
    ASSERT_TRUE(WaitUntil([&] { return delegate->waited.load(); }));
    EXPECT_TRUE(delegate->waitedInTime.load());
    EXPECT_TRUE(connection->CancelAndWait(5.0));
    // The queue goes with the test: the connection's thread lets go of the connection first.
    EXPECT_TRUE(WaitUntil([&] { return connection.use_count() == 1; }));
    EXPECT_EQ(delegate->reportsAfter.load(), 0);
}

// The child of the test below: a request whose server never answers is in progress when the
// process ends (the socket listens and never accepts).
TEST_F(WWWConnectionTests, DISABLED_ChildEndsWithARequestInProgress)
{
    if (!IsChildTestProcess())
        return;
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    // Before the connection threads exist, so it counts them after their end.
    ExitWithTheThreadsStartedFromNowLeft(kWaitBound);
    RecordingTransport* transport = new RecordingTransport();
    VorelWWWConnectionDelegate* connection = WWWCreateConnection(transport, "GET", nullptr, ("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/never").c_str());
    ASSERT_NE(connection, nullptr);
    WWWStartConnection(connection, nullptr, 0, nullptr, 60, false);
    pollfd pending = { listener, POLLIN, 0 };
    ASSERT_EQ(poll(&pending, 1, static_cast<int>(std::chrono::milliseconds(kWaitBound).count())), 1);
    std::exit(0);
}

// The process ends with a request in progress on a machine with no idle core: the request is
// cancelled, and its connection thread and report thread are gone before the exit handlers
// registered earlier run (the leak check at the end of a sanitized run is one of them).
TEST_F(WWWConnectionTests, TheProcessEndsNoConnectionThreadStillRunning)
{
    JobTestHelpers::BusyThreads busy;
    const ChildProcessResult child = RunTestInChildProcess("WWWConnectionTests.DISABLED_ChildEndsWithARequestInProgress");
    EXPECT_EQ(child.exitCode, 0) << "threads left: " << child.exitCode << "\n" << child.output;
}
