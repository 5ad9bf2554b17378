#include "Modules/CloudWebServices/RestClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "Modules/CloudWebServices/CloudServiceHandler.h"
#include "Modules/CloudWebServices/CloudWebServicesManager.h"
#include "Modules/CloudWebServices/LoopbackSandboxTest.h"
#include "Platform/iOS/Network/NSURLConnection.h"
#include "Platform/iOS/System/Sandbox.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Testing/Network/LoopbackServer.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Testing/WaitUntil.h"

using namespace VorelEngine::CloudWebService;

namespace
{
std::string Reply(const char* statusLine, const std::string& headers, const std::string& body)
{
    return std::string("HTTP/1.1 ") + statusLine + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Counts what reaches it, so a test sees whether the body or the end was forwarded.
class CountingDownloader : public RestDownloader
{
public:
    uint32_t OnData(const void*, uint32_t length) override
    {
        received += length;
        return length;
    }
    std::atomic<uint64_t> received { 0 };
};

class RestClientTest : public LoopbackSandboxTest
{
protected:
    static bool WaitForDone(RestDownloader& downloader)
    {
        return WaitUntil([&] {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            return downloader.IsDone();
        });
    }
};
}

TEST_F(RestClientTest, PostSendsTheAcceptedHeadersAndABodyOnlyWhenThereIsOne)
{
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("200 OK", "X-Answer: 42\r\n", "ok"); });
    WebRequestRestClient client;
    CountingDownloader downloader;
    client.SetUrl(core::string(server.Url("/events").c_str()));
    client.SetDownloadListener(&downloader);
    client.SetHeader(core::string("Bad Name"), core::string("refused"));
    client.SetHeader(core::string("Content-Length"), core::string("99"));
    client.SetHeader(core::string("X-Kept"), core::string("first"));
    client.SetHeader(core::string("x-kept"), core::string("second"));
    client.SetHeader(core::string("Content-Type"), core::string("application/json"));
    EXPECT_EQ(client.GetResponseStatus(), 0u);
    ASSERT_NE(client.GetRequestHeader(core::string("X-KEPT")), nullptr);
    EXPECT_EQ(*client.GetRequestHeader(core::string("X-KEPT")), "second");

    client.SetUploadData("", 0);
    EXPECT_FALSE(client.Post());
    ASSERT_TRUE(WaitForDone(downloader));
    ASSERT_TRUE(WaitUntil([&] { return client.IsDone(); }));
    EXPECT_FALSE(downloader.HasFailed());
    EXPECT_EQ(downloader.received.load(), 2u);
    EXPECT_EQ(client.GetResponseStatus(), 200u);
    ASSERT_NE(client.GetResponseHeader(core::string("x-answer")), nullptr);
    EXPECT_EQ(*client.GetResponseHeader(core::string("x-answer")), "42");

    const char body[] = "{\"a\":1}";
    client.SetUploadData(body, sizeof(body) - 1);
    downloader.Reset();
    EXPECT_FALSE(client.Post());
    ASSERT_TRUE(WaitForDone(downloader));

    const std::vector<LoopbackServer::Request> received = server.Requests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].requestLine, "POST /events HTTP/1.1");
    EXPECT_EQ(received[0].body, "");
    EXPECT_EQ(received[0].Header("X-Kept"), "second");
    EXPECT_EQ(received[0].Header("Bad Name"), "");
    EXPECT_NE(received[0].Header("Content-Length"), "99");
    EXPECT_EQ(received[1].body, body);
    EXPECT_EQ(received[1].Header("Content-Type"), "application/json");
}

TEST_F(RestClientTest, FailuresReachTheDownloaderAndAGetAfterwardsStartsClean)
{
    LoopbackServer server([](const LoopbackServer::Request& request) {
        return request.requestLine.find("/missing") != std::string::npos ? Reply("404 Not Found", "", "gone") : Reply("200 OK", "", "");
    });
    WebRequestRestClient client;
    RestDownloader downloader;
    client.SetDownloadListener(&downloader);
    client.SetUrl(core::string(server.Url("/missing").c_str()));
    client.Get();
    ASSERT_TRUE(WaitForDone(downloader));
    EXPECT_TRUE(downloader.HasFailed());
    ASSERT_TRUE(WaitUntil([&] { return client.IsDone(); }));
    EXPECT_EQ(client.GetResponseStatus(), 404u);

    downloader.Reset();
    client.SetUrl(core::string(server.Url("/found").c_str()));
    client.Get();
    EXPECT_EQ(client.GetResponseStatus(), 0u);
    ASSERT_TRUE(WaitForDone(downloader));
    EXPECT_FALSE(downloader.HasFailed());
    ASSERT_TRUE(WaitUntil([&] { return client.IsDone(); }));
    EXPECT_EQ(client.GetResponseStatus(), 200u);
    EXPECT_EQ(server.Requests().back().requestLine, "GET /found HTTP/1.1");
}

TEST(WebRequestDownloadHandlerTests, ReportsProgressAndForwardsNothingOnceDetached)
{
    CountingDownloader downloader;
    WebRequestDownloadHandler* handler = NewObjectWithLabel<WebRequestDownloadHandler>(kMemWebRequest, &downloader);
    handler->OnReceiveData("abcd", 4);
    EXPECT_FLOAT_EQ(handler->GetProgress(), 0.5f);
    handler->OnReceiveContentLength(16);
    EXPECT_FLOAT_EQ(handler->GetProgress(), 0.25f);
    EXPECT_EQ(handler->GetDataSize(), 4u);
    EXPECT_EQ(handler->GetData(), nullptr);

    handler->Detach();
    EXPECT_EQ(handler->OnReceiveData("efgh", 4), 0u);
    handler->OnCompleteContent();
    handler->OnAbort();
    EXPECT_EQ(downloader.received.load(), 4u);
    EXPECT_FALSE(downloader.IsDone());
    handler->Release();

    WebRequestDownloadHandler* finishing = NewObjectWithLabel<WebRequestDownloadHandler>(kMemWebRequest, &downloader);
    finishing->OnCompleteContent();
    EXPECT_FLOAT_EQ(finishing->GetProgress(), 1.0f);
    EXPECT_TRUE(downloader.IsDone());
    EXPECT_FALSE(downloader.HasFailed());
    finishing->Release();
}

TEST_F(RestClientTest, AFileDownloadReplacesItsTargetOnlyWhenTheWholeBodyArrived)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> parts;
        bool fails;
        const char* expected;
    };
    const Case cases[] = {
        { "complete", { "new ", "content" }, false, "new content" },
        { "failed midway", { "partial" }, true, "old content" },
        { "no body", {}, false, "old content" },
    };
    for (const Case& testCase : cases)
    {
        const std::string path = m_Folder.Path() + "/files/" + testCase.name + "/config";
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "old content";
        {
            RestFileDownloader downloader;
            ASSERT_TRUE(downloader.SetTargetFile(core::string(path.c_str())));
            for (const std::string& part : testCase.parts)
                EXPECT_EQ(downloader.OnData(part.data(), uint32_t(part.size())), part.size()) << testCase.name;
            EXPECT_EQ(ReadText(path), "old content") << testCase.name;
            if (testCase.fails)
                downloader.OnFailed();
            else
                downloader.OnComplete();
            EXPECT_EQ(downloader.HasFailed(), testCase.fails) << testCase.name;
        }
        EXPECT_EQ(ReadText(path), testCase.expected) << testCase.name;
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp")) << testCase.name;
    }

    RestFileDownloader fresh;
    const std::string created = m_Folder.Path() + "/new/deeper/file";
    EXPECT_TRUE(fresh.SetTargetFile(core::string(created.c_str())));
    EXPECT_TRUE(std::filesystem::is_regular_file(created));
    RestFileDownloader blocked;
    EXPECT_FALSE(blocked.SetTargetFile(core::string((m_Folder.Path() + "/new/deeper/file/below").c_str())));
    EXPECT_EQ(blocked.OnData("x", 1), 0u);
}

namespace
{
// Records each finished download together with how many requests the server had seen then.
class DownloadListener : public ICloudServiceHandlerListener
{
public:
    explicit DownloadListener(const LoopbackServer& server) : m_Server(server) {}

    struct Done
    {
        std::string fileName;
        std::string etag;
        bool changed;
        uint32_t status;
        size_t requestsSeen;
    };

    void OnConfigRequestDone(const core::string& fileName, const core::string& etag, bool changed, uint32_t status) override
    {
        done.push_back({ fileName.c_str(), etag.c_str(), changed, status, m_Server.Requests().size() });
    }
    void OnConfigData(const core::string&, const core::string&, bool) override {}

    std::vector<Done> done;

private:
    const LoopbackServer& m_Server;
};
}

TEST_F(RestClientTest, DownloadsRunOneAtATimeAndReportTheirETag)
{
    LoopbackServer server([](const LoopbackServer::Request& request) {
        if (request.requestLine.find("/same") != std::string::npos)
            return Reply("200 OK", "ETag: \"v1\"\r\n", "");
        if (request.requestLine.find("/broken") != std::string::npos)
            return Reply("500 Internal Server Error", "", "oops");
        return Reply("200 OK", "", "{\"config\":" + std::to_string(request.body.size()) + "}");
    });
    ScopedManager<CloudWebServicesManager, kCloudWebServicesManagerSlot> manager;
    CloudServiceHandler* handler = manager.Get().GetCloudServiceHandler(kCloudServiceAnalytics);
    DownloadListener listener(server);
    handler->SetListener(&listener);
    EXPECT_FALSE(handler->DownloadFile(core::string("config"), core::string(server.Url("/fresh").c_str()), {}, core::string()));
    ASSERT_TRUE(handler->Start(core::string("downloads"), 0));

    const CloudServiceHandler::HeaderList noneMatch = { { core::string("If-None-Match"), core::string("\"v1\"") } };
    const std::string folder = m_Folder.Path() + "/Documents/Vorel/downloads/Analytics/";
    EXPECT_TRUE(handler->DownloadFile(core::string("config"), core::string(server.Url("/fresh").c_str()), {}, core::string("body")));
    EXPECT_TRUE(handler->DownloadFile(core::string("cached"), core::string(server.Url("/same").c_str()), noneMatch, core::string()));
    EXPECT_TRUE(handler->DownloadFile(core::string("config"), core::string(server.Url("/broken").c_str()), {}, core::string()));
    EXPECT_EQ(handler->GetQueuedDownloadCount(), 3u);
    ASSERT_TRUE(WaitUntil([&] {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        manager.Get().UpdateHandlers();
        return listener.done.size() == 3;
    }));
    EXPECT_EQ(handler->GetQueuedDownloadCount(), 0u);

    const std::vector<LoopbackServer::Request> received = server.Requests();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].requestLine, "POST /fresh HTTP/1.1");
    EXPECT_EQ(received[0].body, "body");
    EXPECT_EQ(received[1].requestLine, "GET /same HTTP/1.1");
    EXPECT_EQ(received[1].Header("If-None-Match"), "\"v1\"");

    const DownloadListener::Done& fresh = listener.done[0];
    EXPECT_EQ(fresh.fileName, "config");
    EXPECT_EQ(fresh.etag, "");
    EXPECT_TRUE(fresh.changed);
    EXPECT_EQ(fresh.status, 200u);
    EXPECT_EQ(fresh.requestsSeen, 1u);
    const DownloadListener::Done& same = listener.done[1];
    EXPECT_EQ(same.etag, "\"v1\"");
    EXPECT_FALSE(same.changed);
    EXPECT_EQ(same.requestsSeen, 2u);
    EXPECT_EQ(listener.done[2].status, 500u);

    // The failed download leaves the configuration fetched before.
    EXPECT_EQ(ReadText(folder + "config"), "{\"config\":4}");
    EXPECT_TRUE(std::filesystem::exists(folder + "cached"));
    handler->Stop();
}

TEST_F(RestClientTest, WriteFileReplacesTheWholeFileAndStopDropsQueuedDownloads)
{
    ScopedManager<CloudWebServicesManager, kCloudWebServicesManagerSlot> manager;
    CloudServiceHandler* handler = manager.Get().GetCloudServiceHandler(kCloudServiceAnalytics);
    EXPECT_FALSE(handler->WriteFile(core::string("values"), "x", 1));
    ASSERT_TRUE(handler->Start(core::string("write"), 0));
    const std::string folder = m_Folder.Path() + "/Documents/Vorel/write/Analytics/";

    EXPECT_TRUE(handler->WriteFile(core::string("values"), "a longer first text", 19));
    EXPECT_TRUE(handler->WriteFile(core::string("values"), "short", 5));
    EXPECT_EQ(ReadText(folder + "values"), "short");
    std::filesystem::create_directories(folder + "taken");
    EXPECT_FALSE(handler->WriteFile(core::string("taken"), "x", 1));

    // Stop right after queueing: the downloads are cancelled and destroyed without a report.
    LoopbackServer server([](const LoopbackServer::Request&) { return Reply("200 OK", "", "late"); });
    EXPECT_TRUE(handler->DownloadFile(core::string("one"), core::string(server.Url("/one").c_str()), {}, core::string()));
    EXPECT_TRUE(handler->DownloadFile(core::string("two"), core::string(server.Url("/two").c_str()), {}, core::string()));
    EXPECT_TRUE(handler->Stop());
    EXPECT_EQ(handler->GetQueuedDownloadCount(), 0u);
    EXPECT_FALSE(std::filesystem::exists(folder + "one.tmp"));
}
