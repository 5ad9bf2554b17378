#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Modules/VorelWebRequest/DownloadHandler/DownloadHandler.h"
#include "Modules/VorelWebRequest/HeaderHelper.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/File/FileAccessor.h"

class UploadHandler;
class VorelWebRequest;

namespace VorelEngine
{
namespace CloudWebService
{
class RestDownloader;

// Told when a downloader has finished, successfully or not; on the thread that finished it.
class IRestDownloaderListener
{
public:
    virtual void OnDownloadDone(RestDownloader* downloader) = 0;
    virtual ~IRestDownloaderListener() {}
};

// Receives a response body. This one discards it: callers that only need the status use it
// as it is.
class RestDownloader
{
public:
    virtual ~RestDownloader() {}

    // Bytes accepted.
    virtual uint32_t OnData(const void* bytes, uint32_t length) { (void)bytes; return length; }
    virtual void OnContentLength(uint64_t length) { (void)length; }
    virtual void OnComplete();
    virtual void OnFailed();

    bool IsDone() const { return m_Done.load() != 0; }
    bool HasFailed() const { return m_Failed.load() != 0; }
    void Reset();
    // Not owned; may be null.
    void SetListener(IRestDownloaderListener* listener) { m_Listener = listener; }

private:
    void Finish(bool failed);

    std::atomic<uint8_t> m_Done { 0 };
    std::atomic<uint8_t> m_Failed { 0 };
    IRestDownloaderListener* m_Listener = nullptr;
};

// Writes a response body to a file. The body goes to a temporary file beside the target, which
// replaces the target only when the whole body arrived and was written: a failed or cut-off
// download keeps the previous content.
class RestFileDownloader : public RestDownloader
{
public:
    ~RestFileDownloader() override;

    // Answers 0 once a write has failed.
    uint32_t OnData(const void* bytes, uint32_t length) override;
    void OnContentLength(uint64_t length) override { m_ExpectedLength = length; }
    void OnComplete() override;
    void OnFailed() override;

    // Creates the parent folders and makes sure the target exists (empty when new); false
    // when it cannot be made.
    virtual bool SetTargetFile(const core::string& path);

    const core::string& GetTargetPath() const { return m_TargetPath; }
    uint64_t GetWrittenBytes() const { return m_WrittenBytes; }
    uint64_t GetExpectedLength() const { return m_ExpectedLength; }

    static core::string GetTemporaryPath(const core::string& path)
    {
        core::string temporary(path);
        temporary += ".tmp";
        return temporary;
    }

private:
    // Closes the temporary file; true when it holds every byte given.
    bool CloseTemporary();

    uint8_t m_TargetReady = 0;
    uint8_t m_Opened = 0;
    uint8_t m_OpenFailed = 0;  // also set by a failed write
    core::string m_TargetPath;
    FileAccessor m_File;
    uint64_t m_ExpectedLength = 0;
    uint64_t m_WrittenBytes = 0;
};

// Headers by name (compared ignoring case); setting a present name replaces its value.
typedef HeaderHelper WebRequestRestHeaderMap;

// A small REST client: one request at a time, its response body streamed to a downloader.
class IRestClient
{
public:
    virtual ~IRestClient() {}

    virtual void SetUrl(const core::string& url) = 0;
    // Remembered, not copied, until the next request copies it.
    virtual void SetUploadData(const void* data, size_t length) = 0;
    virtual void ReleaseRequest() = 0;
    // Both answer true when the request could not be made or begun; the outcome otherwise
    // reaches the download listener.
    virtual bool Get() = 0;
    virtual bool Post() = 0;
    virtual bool IsDone() const = 0;
    // No request is in flight: none was made, or the one made is done and its response final.
    virtual bool IsSettled() const = 0;
    virtual void Cancel() = 0;
    virtual bool NeedsPolling() const = 0;
    virtual void Poll() = 0;
    // 0 until a response has arrived.
    virtual uint32_t GetResponseStatus() = 0;
    // Not owned; receives the bodies of the next requests.
    virtual void SetDownloadListener(RestDownloader* downloader) = 0;
    virtual void SetHeader(const core::string& name, const core::string& value) = 0;
    // Null when absent.
    virtual const core::string* GetRequestHeader(const core::string& name) const = 0;
    virtual const core::string* GetResponseHeader(const core::string& name) = 0;
};

// Forwards what a web request receives to a RestDownloader until detached; after Detach
// returns nothing more reaches the downloader.
class WebRequestDownloadHandler : public DownloadHandler
{
public:
    explicit WebRequestDownloadHandler(RestDownloader* downloader) : m_Downloader(downloader) {}

    uint32_t OnReceiveData(const void* bytes, uint32_t length) override;
    void OnReceiveContentLength(uint64_t length) override;
    void OnCompleteContent() override;
    void OnAbort() override;
    uint64_t GetDataCapacity() const override { return GetReceivedBytes(); }
    uint64_t GetDataSize() const override { return GetReceivedBytes(); }
    // 0.5 while the length is unknown.
    float GetProgress() const override;

    void Detach();

private:
    std::mutex m_Lock;  // held while forwarding and while detaching
    RestDownloader* m_Downloader;
    std::atomic<uint64_t> m_Expected { 0 };
    std::atomic<uint8_t> m_LengthKnown { 0 };
    uint8_t m_Detached = 0;
};

// The REST client over the engine's web requests.
class WebRequestRestClient : public IRestClient
{
public:
    WebRequestRestClient() {}
    ~WebRequestRestClient() override;

    WebRequestRestClient(const WebRequestRestClient&) = delete;
    WebRequestRestClient& operator=(const WebRequestRestClient&) = delete;

    void SetUrl(const core::string& url) override { m_Url = url; }
    void SetUploadData(const void* data, size_t length) override;
    void ReleaseRequest() override;
    bool Get() override;
    bool Post() override;
    bool IsDone() const override;
    bool IsSettled() const override { return m_Request == nullptr || IsDone(); }
    void Cancel() override;
    bool NeedsPolling() const override { return false; }
    void Poll() override {}
    uint32_t GetResponseStatus() override;
    void SetDownloadListener(RestDownloader* downloader) override { m_DownloadListener = downloader; }
    // "Content-Type" also becomes the body's content type.
    void SetHeader(const core::string& name, const core::string& value) override;
    const core::string* GetRequestHeader(const core::string& name) const override;
    const core::string* GetResponseHeader(const core::string& name) override;

    const WebRequestRestHeaderMap& GetRequestHeaders() const { return m_RequestHeaders; }
    // Filled from the final response once the request is done.
    const WebRequestRestHeaderMap& GetResponseHeaders();
    const core::string& GetUrl() const { return m_Url; }

private:
    bool MakeRequest(int32_t method);
    // Sets the request headers the web request accepts and begins it; true when that failed.
    bool Send();

    core::string m_Url;
    const void* m_UploadData = nullptr;  // not owned
    size_t m_UploadLength = 0;
    RestDownloader* m_DownloadListener = nullptr;  // not owned
    VorelWebRequest* m_Request = nullptr;          // one reference
    UploadHandler* m_UploadHandler = nullptr;      // one reference
    WebRequestDownloadHandler* m_DownloadHandler = nullptr;  // one reference
    uint32_t m_ResponseStatus = 0;
    WebRequestRestHeaderMap m_RequestHeaders;
    WebRequestRestHeaderMap m_ResponseHeaders;
    core::string m_UploadContentType;
};

// A file download with its own client, as the cloud service handler queues them; remembers the
// file name and body of the request and the ETag the response gave.
class WebFileDownloader : public RestFileDownloader
{
public:
    WebFileDownloader() { m_Client.SetDownloadListener(this); }
    ~WebFileDownloader() override { m_Client.ReleaseRequest(); }

    WebRequestRestClient& GetClient() { return m_Client; }
    void SetFileName(const core::string& fileName) { m_FileName = fileName; }
    const core::string& GetFileName() const { return m_FileName; }
    void SetBody(const core::string& body) { m_Body = body; }
    const core::string& GetBody() const { return m_Body; }

    // An empty body sends a GET, any other a POST of it.
    void StartRequest();
    // Reads the response's "ETag": changed is false only when it equals the request's
    // "If-None-Match".
    void CheckETag();
    const core::string& GetETag() const { return m_ETag; }
    bool HasChanged() const { return m_Changed != 0; }

private:
    WebRequestRestClient m_Client;
    core::string m_ETag;
    uint8_t m_Changed = 1;
    core::string m_FileName;
    core::string m_Body;
};
}
}
