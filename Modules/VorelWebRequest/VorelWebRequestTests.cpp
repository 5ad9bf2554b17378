/*
 * Checks web requests from the outside: error texts, local file URLs, platform error codes, the
 * rules on when a request may be changed or begun, and downloads from local files. The end-to-end
 * tests write real files to a temporary folder, configure a request, run it to its end with the
 * shared helpers and then read its state, error and response code. Handlers and requests are
 * reference counted, so a test releases its own references only after its last read of them.
 */
#include "Modules/VorelWebRequest/VorelWebRequest.h"

#include <gtest/gtest.h>

#include <string>

#include "Modules/VorelWebRequest/UploadHandler/UploadHandler.h"
#include "Modules/VorelWebRequest/VorelWebRequestManager.h"
#include "Modules/VorelWebRequest/VorelWebRequestTestSupport.h"
#include "Modules/VorelWebRequest/VorelWebRequestTransport.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Testing/TemporaryFolder.h"

namespace
{
std::string FileURL(const std::string& path)
{
    return "file://" + path;
}

TEST(WebRequestErrors, TextsCoverCodesTwoToThirtyEight)
{
    // The range is probed on both sides of each end: 1 and 39 have no text, 2 and 38 do. A code
    // without a text gives null, so callers must check before using the result.
    EXPECT_EQ(GetWebErrorString(0), nullptr);
    EXPECT_EQ(GetWebErrorString(1), nullptr);
    EXPECT_EQ(GetWebErrorString(39), nullptr);
    EXPECT_EQ(GetWebErrorString(-1), nullptr);
    EXPECT_STREQ(GetWebErrorString(2), "Unknown Error");
    EXPECT_STREQ(GetWebErrorString(17), "Request aborted");
    EXPECT_STREQ(GetWebErrorString(31), "Cannot modify request at this time");
    EXPECT_STREQ(GetWebErrorString(38), "No Internet Connection");
}

TEST(WebRequestURLs, LocalFileURLsAndTheirPaths)
{
    const struct
    {
        const char* url;
        bool local;
    } cases[] = {
        { "file:///a/b", true }, { "FILE:///a/b", true }, { "file://localhost/a", true }, { "file://LOCALHOST/a", true },
        { "file://127.0.0.1/a", true }, { "file:////x", false }, { "file://server/x", false }, { "http://localhost/a", false },
        { "file:/a", false },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(IsLocalFileURL(testCase.url), testCase.local) << testCase.url;
    // The second URL loses the seven characters of the scheme and the nine of the host; the last
    // text has no scheme and comes back whole.
    EXPECT_STREQ(LocalPathFromURL("file:///var/x").c_str(), "/var/x");
    EXPECT_STREQ(LocalPathFromURL("file://localhost/var/x").c_str(), "/var/x");
    EXPECT_STREQ(LocalPathFromURL("/plain/path").c_str(), "/plain/path");
}

TEST(WebRequestURLs, PlatformErrorCodesMapToWebRequestErrors)
{
    // Besides single codes, the rows probe the ends of the mapped ranges: -1011 and -1014 both
    // give 2, -1201 and -1206 both give 23, and -1207 lies just outside. Codes with no entry, such
    // as 301 and 12345, fall back to 2.
    const struct
    {
        int64_t platform;
        int32_t expected;
    } cases[] = {
        { -999, 17 }, { -1000, 2 }, { -1001, 14 }, { -1002, 5 }, { -1003, 7 }, { -1004, 8 }, { -1005, 2 }, { -1006, 2 },
        { -1007, 18 }, { -1008, 2 }, { -1009, 38 }, { -1010, 30 }, { -1011, 2 }, { -1014, 2 }, { -1015, 26 }, { -1016, 26 },
        { -1102, 12 }, { -1200, 16 }, { -1201, 23 }, { -1206, 23 }, { -1207, 2 }, { -3003, 11 }, { -72007, 14 }, { 122, 27 },
        { 300, 20 }, { 301, 2 }, { 303, 32 }, { 305, 5 }, { 306, 6 }, { 12345, 2 },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(MapURLErrorCode(testCase.platform), testCase.expected) << testCase.platform;
}

TEST(WebRequestCore, BeginTwiceIsRefusedAndConfigurationEndsWithTheSend)
{
    TemporaryFolder folder;
    const std::string path = folder.WriteFile("a.txt", "abc");
    VorelWebRequest* request = VorelWebRequest::Create();
    ASSERT_EQ(request->SetUrl(FileURL(path).c_str()), 0);
    ASSERT_TRUE(RunToCompletion(*request));
    EXPECT_EQ(request->GetState(), kWebRequestStateDone);
    // A second Begin is refused with its own code, and the finished state must survive the
    // refusal.
    EXPECT_EQ(request->Begin(), 35);
    EXPECT_EQ(request->GetState(), kWebRequestStateDone);
    // After the send each setter tried here answers 31, the "Cannot modify request at this time"
    // error, and the URL keeps its old value.
    EXPECT_EQ(request->SetUrl("file:///other"), 31);
    EXPECT_STREQ(request->GetUrl().c_str(), FileURL(path).c_str());
    EXPECT_EQ(request->SetMethod(1), 31);
    EXPECT_EQ(request->SetRequestHeader("X-A", "b"), 31);
    EXPECT_EQ(request->SetDownloadHandler(nullptr), 31);
    const core::string* version = FindHeader(request->GetRequestHeaders(), "X-Vorel-Version");
    ASSERT_NE(version, nullptr) << "every request carries the engine version";
    EXPECT_FALSE(version->empty());
    request->Release();
}

TEST(WebRequestCore, AbortBeforeSendingFailsTheBeginWithoutATransport)
{
    VorelWebRequest* request = VorelWebRequest::Create();
    // A transport that looked for a missing file would report error 10 with status 404, so the 17
    // and status 0 expected below show that the abort came first.
    request->SetUrl("file:///nowhere");
    RecordingDownloadHandler* handler = CreateRecordingDownloadHandler();
    request->SetDownloadHandler(handler);
    // The handler hears of the abort at once, before there is any Begin; the error and the state
    // are checked only after Begin has been refused.
    request->Abort();
    EXPECT_EQ(handler->aborts.load(), 1);
    request->Abort();
    EXPECT_EQ(handler->aborts.load(), 1) << "told once";
    EXPECT_EQ(request->Begin(), 17);
    EXPECT_EQ(request->GetState(), kWebRequestStateNetworkError);
    EXPECT_EQ(request->GetError(), 17u);
    EXPECT_EQ(request->GetResponseCode(), 0);
    handler->Release();
    request->Release();
}

TEST(WebRequestLocalFile, GetDeliversTheFileInBoundedBlocksAndCompletesOnceOnTheMainThread)
{
    TemporaryFolder folder;
    std::string contents;
    // Running numbers make the content differ from place to place, so a lost, repeated or swapped
    // block would show up in the comparison with the body.
    for (int32_t index = 0; contents.size() < 100000; ++index)
        contents += std::to_string(index) + ",";
    const std::string path = folder.WriteFile("data.bin", contents);

    VorelWebRequest* request = VorelWebRequest::Create();
    request->SetUrl(("file://localhost" + path).c_str());
    RecordingDownloadHandler* handler = CreateRecordingDownloadHandler();
    request->SetDownloadHandler(handler);
    AttachCountingOperation(*request);
    // The counter is shared by every counting operation in the process, so the test measures the
    // difference from here.
    const int32_t completionsBefore = CountingAsyncOperation::s_Completions.load();
    ASSERT_TRUE(RunToCompletion(*request));

    EXPECT_EQ(request->GetState(), kWebRequestStateDone);
    EXPECT_EQ(request->GetError(), 0u);
    EXPECT_EQ(request->GetResponseCode(), 200);
    EXPECT_EQ(handler->Body(), contents);
    EXPECT_EQ(handler->announcedLength.load(), static_cast<int64_t>(contents.size()));
    EXPECT_LE(handler->largestBlock.load(), 32768u);
    // At least 100000 bytes in blocks of at most 32768 need four or more, since three carry only
    // 98304.
    EXPECT_GT(handler->blocks.load(), 3);
    EXPECT_TRUE(handler->IsDone());
    EXPECT_EQ(CountingAsyncOperation::s_Completions.load() - completionsBefore, 1);
    // This one is compared with zero and not with an earlier value, so it also fails if a counting
    // operation of a previous test completed off the main thread.
    EXPECT_EQ(CountingAsyncOperation::s_CompletionsOffMainThread.load(), 0);
    EXPECT_FLOAT_EQ(request->GetDownloadProgress(), 1.0f);
    handler->Release();
    request->Release();
}

TEST(WebRequestLocalFile, MethodsMissingEmptyAndRefusedFiles)
{
    TemporaryFolder folder;
    const std::string present = folder.WriteFile("present.txt", "0123456789");
    const std::string empty = folder.WriteFile("empty.txt", "");
    // A POST to a file is refused with 36 and never gets a status. A missing file counts as an
    // HTTP error, 404 with error 10, not as a network error. An empty file is a success, and so is
    // the last row, where the handler takes only 4 of the 10 bytes.
    const struct
    {
        std::string url;
        int32_t method;
        uint32_t acceptLimit;
        uint64_t error;
        int32_t state;
        int64_t status;
    } cases[] = {
        { FileURL(present), kWebRequestMethodPost, 0xFFFFFFFF, 36, kWebRequestStateNetworkError, 0 },
        { FileURL(folder.Child("missing.txt")), kWebRequestMethodGet, 0xFFFFFFFF, 10, kWebRequestStateHttpError, 404 },
        { FileURL(empty), kWebRequestMethodGet, 0xFFFFFFFF, 0, kWebRequestStateDone, 200 },
        { FileURL(present), kWebRequestMethodGet, 4, 0, kWebRequestStateDone, 200 },
    };
    for (const auto& testCase : cases)
    {
        VorelWebRequest* request = VorelWebRequest::Create();
        request->SetUrl(testCase.url.c_str());
        request->SetMethod(testCase.method);
        RecordingDownloadHandler* handler = CreateRecordingDownloadHandler();
        // The limit is a plain integer, not an atomic like the counters, so it is set before the
        // request starts and another thread may read it.
        handler->acceptLimit = testCase.acceptLimit;
        request->SetDownloadHandler(handler);
        ASSERT_TRUE(RunToCompletion(*request)) << testCase.url;
        EXPECT_EQ(request->GetError(), testCase.error) << testCase.url;
        EXPECT_EQ(request->GetState(), testCase.state) << testCase.url;
        EXPECT_EQ(request->GetResponseCode(), testCase.status) << testCase.url;
        handler->Release();
        request->Release();
    }
}

TEST(WebRequestLocalFile, EmptyFileAnnouncesZeroAndDeliversNothing)
{
    TemporaryFolder folder;
    const std::string empty = folder.WriteFile("empty.txt", "");
    VorelWebRequest* request = VorelWebRequest::Create();
    request->SetUrl(FileURL(empty).c_str());
    RecordingDownloadHandler* handler = CreateRecordingDownloadHandler();
    request->SetDownloadHandler(handler);
    ASSERT_TRUE(RunToCompletion(*request));
    // The handler starts at -1, so 0 proves that a length was announced. The zero block count
    // shows that no empty block is delivered in place of data.
    EXPECT_EQ(handler->announcedLength.load(), 0);
    EXPECT_EQ(handler->blocks.load(), 0);
    handler->Release();
    request->Release();
}

TEST(WebRequestCore, UploadGetsTheDefaultContentTypeUnlessOneIsSet)
{
    TemporaryFolder folder;
    const std::string path = folder.WriteFile("a.txt", "abc");
    // An explicit header wins over the handler's type, and the handler's type wins over the
    // default: in the last row image/png beats text/json.
    const struct
    {
        const char* handlerType;
        const char* header;
        const char* expected;
    } cases[] = {
        { "", nullptr, "application/octet-stream" },
        { "text/json", nullptr, "text/json" },
        { "text/json", "image/png", "image/png" },
    };
    for (const auto& testCase : cases)
    {
        VorelWebRequest* request = VorelWebRequest::Create();
        request->SetUrl(FileURL(path).c_str());
        UploadHandlerRaw* upload = CreateUploadHandlerRaw(nullptr, "xyz", 3);
        upload->SetContentType(testCase.handlerType);
        request->SetUploadHandler(upload);
        if (testCase.header != nullptr)
            request->SetRequestHeader("Content-Type", testCase.header);
        ASSERT_TRUE(RunToCompletion(*request));
        // The chosen type is stored among the request's own headers, which is why it can be read
        // back after the send.
        const core::string* contentType = FindHeader(request->GetRequestHeaders(), "Content-Type");
        ASSERT_NE(contentType, nullptr);
        EXPECT_STREQ(contentType->c_str(), testCase.expected);
        upload->Release();
        request->Release();
    }
}

TEST(WebRequestCore, OperationProgressWithoutHandlersIsZeroUntilDone)
{
    TemporaryFolder folder;
    const std::string path = folder.WriteFile("a.txt", "abc");
    VorelWebRequest* request = VorelWebRequest::Create();
    request->SetUrl(FileURL(path).c_str());
    // With neither an upload nor a download handler set there is nothing to measure, so progress
    // is expected to go from 0 to 1 only with the end of the request.
    VorelWebRequestAsyncOperation* operation = NewObjectWithLabel<VorelWebRequestAsyncOperation>(kMemWebRequest, request);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.0f);
    request->Begin();
    ASSERT_TRUE(WaitForFinish(*request));
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    operation->Release();
    request->Release();
}

TEST(WebRequestCore, ReleasedRequestsLeaveTheManager)
{
    // Other requests may be alive in the process, so the counts are compared with this starting
    // value.
    const size_t before = GetVorelWebRequestManager().GetLiveRequestCount();
    VorelWebRequest* request = VorelWebRequest::Create();
    // A request is listed from its creation, before any Begin. This needs an initialised manager:
    // until then AddRequest turns requests away and the count would not rise.
    EXPECT_EQ(GetVorelWebRequestManager().GetLiveRequestCount(), before + 1);
    request->Release();
    EXPECT_EQ(GetVorelWebRequestManager().GetLiveRequestCount(), before);
}
}
