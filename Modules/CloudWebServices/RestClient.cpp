#include "Modules/CloudWebServices/RestClient.h"

#include "Modules/VorelWebRequest/UploadHandler/UploadHandler.h"
#include "Modules/VorelWebRequest/VorelWebRequest.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/File/FileSystemHandler.h"
#include "Runtime/Paths/FileUtilities.h"
#include "Runtime/Paths/PathNameUtility.h"

namespace VorelEngine
{
namespace CloudWebService
{
void RestDownloader::Finish(bool failed)
{
    m_Failed.store(failed ? 1 : 0);
    m_Done.store(1);
    if (m_Listener != nullptr)
        m_Listener->OnDownloadDone(this);
}

void RestDownloader::OnComplete()
{
    Finish(false);
}

void RestDownloader::OnFailed()
{
    Finish(true);
}

void RestDownloader::Reset()
{
    m_Done.store(0);
    m_Failed.store(0);
}

RestFileDownloader::~RestFileDownloader()
{
    if (m_Opened)
    {
        m_File.Close();
        DeletePath(GetTemporaryPath(m_TargetPath), false);
    }
}

bool RestFileDownloader::SetTargetFile(const core::string& path)
{
    if (m_Opened)
    {
        m_File.Close();
        DeletePath(GetTemporaryPath(m_TargetPath), false);
    }
    m_Opened = 0;
    m_OpenFailed = 0;
    m_WrittenBytes = 0;
    m_TargetPath = path;
    m_TargetReady = 0;
    const core::string parent = GetParentPath(path);
    if (!parent.empty() && !IsDirectoryCreated(parent) && !CreateDirectoryRecursive(parent))
        return false;
    m_TargetReady = EnsureFileExists(path) ? 1 : 0;
    return m_TargetReady != 0;
}

uint32_t RestFileDownloader::OnData(const void* bytes, uint32_t length)
{
    if (m_OpenFailed || !m_TargetReady)
        return 0;
    const core::string temporary = GetTemporaryPath(m_TargetPath);
    if (!m_Opened)
    {
        m_Opened = 1;
        EnsureFileExists(temporary);
        SetFileAttributes(temporary, kFileAttributeExcludedFromBackup, kFileAttributeExcludedFromBackup);
        if (!m_File.OpenPath(temporary.c_str(), kFileOpenWrite, 0))
        {
            m_OpenFailed = 1;
            return 0;
        }
    }
    uint64_t written = 0;
    if (!m_File.Write(length, bytes, written) || written != length)
        m_OpenFailed = 1;
    m_WrittenBytes += written;
    return static_cast<uint32_t>(written);
}

bool RestFileDownloader::CloseTemporary()
{
    if (!m_Opened)
        return false;
    const bool closed = m_File.Close();
    m_Opened = 0;
    return closed && !m_OpenFailed;
}

void RestFileDownloader::OnComplete()
{
    if (m_TargetReady)
    {
        const core::string temporary = GetTemporaryPath(m_TargetPath);
        // A body that arrived whole replaces the target; no body leaves it as it was.
        if (!CloseTemporary() || !MovePath(temporary, m_TargetPath))
            DeletePath(temporary, false);
    }
    RestDownloader::OnComplete();
}

void RestFileDownloader::OnFailed()
{
    if (m_TargetReady)
    {
        CloseTemporary();
        DeletePath(GetTemporaryPath(m_TargetPath), false);
    }
    RestDownloader::OnFailed();
}

uint32_t WebRequestDownloadHandler::OnReceiveData(const void* bytes, uint32_t length)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Detached)
        return 0;
    AddReceivedBytes(length);
    m_Downloader->OnData(bytes, length);
    return length;
}

void WebRequestDownloadHandler::OnReceiveContentLength(uint64_t length)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Detached)
        return;
    m_Expected.store(length);
    m_LengthKnown.store(1);
    m_Downloader->OnContentLength(length);
}

void WebRequestDownloadHandler::OnCompleteContent()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Detached)
        return;
    DownloadHandler::OnCompleteContent();
    m_Downloader->OnComplete();
}

void WebRequestDownloadHandler::OnAbort()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Detached)
        return;
    m_Downloader->OnFailed();
}

float WebRequestDownloadHandler::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    if (m_LengthKnown.load() == 0)
        return 0.5f;
    const uint64_t expected = m_Expected.load();
    return expected == 0 ? 1.0f : static_cast<float>(GetReceivedBytes()) / static_cast<float>(expected);
}

void WebRequestDownloadHandler::Detach()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Detached = 1;
}

WebRequestRestClient::~WebRequestRestClient()
{
    ReleaseRequest();
}

void WebRequestRestClient::SetUploadData(const void* data, size_t length)
{
    m_UploadData = data;
    m_UploadLength = length;
}

void WebRequestRestClient::ReleaseRequest()
{
    if (m_Request != nullptr)
    {
        m_Request->Release();
        m_Request = nullptr;
    }
    if (m_UploadHandler != nullptr)
    {
        m_UploadHandler->Release();
        m_UploadHandler = nullptr;
    }
    if (m_DownloadHandler != nullptr)
    {
        m_DownloadHandler->Detach();
        m_DownloadHandler->Release();
        m_DownloadHandler = nullptr;
    }
}

bool WebRequestRestClient::MakeRequest(int32_t method)
{
    ReleaseRequest();
    m_ResponseStatus = 0;
    m_ResponseHeaders.entries.clear();
    m_Request = VorelWebRequest::Create();
    if (m_Request == nullptr)
        return true;
    if (m_Request->GetState() == kWebRequestStateModifiable)
        m_Request->SetUrl(m_Url.c_str());
    if (m_UploadData != nullptr && m_UploadLength != 0)
    {
        m_UploadHandler = CreateUploadHandlerRaw(nullptr, m_UploadData, m_UploadLength);
        m_UploadHandler->SetContentType(m_UploadContentType.c_str());
    }
    if (m_DownloadListener != nullptr)
        m_DownloadHandler = NewObjectWithLabel<WebRequestDownloadHandler>(kMemWebRequest, m_DownloadListener);
    if (m_UploadHandler != nullptr)
        m_Request->SetUploadHandler(m_UploadHandler);
    if (m_DownloadHandler != nullptr)
        m_Request->SetDownloadHandler(m_DownloadHandler);
    if (m_Request->GetState() == kWebRequestStateModifiable)
        m_Request->SetMethod(method);
    return Send();
}

bool WebRequestRestClient::Send()
{
    for (const WebRequestHeader& header : m_RequestHeaders.entries)
    {
        if (m_Request->GetState() != kWebRequestStateModifiable)
            break;
        // A header the request refuses is left out; the others still go.
        m_Request->SetRequestHeader(header.name.c_str(), header.value.c_str());
    }
    return m_Request->Begin() != 0;
}

bool WebRequestRestClient::Get()
{
    return MakeRequest(kWebRequestMethodGet);
}

bool WebRequestRestClient::Post()
{
    return MakeRequest(kWebRequestMethodPost);
}

bool WebRequestRestClient::IsDone() const
{
    return m_Request != nullptr && m_Request->GetState() >= kWebRequestStateDone;
}

void WebRequestRestClient::Cancel()
{
    if (m_Request == nullptr || m_Request->GetState() != kWebRequestStateInProgress)
        return;
    m_Request->Abort();
    ReleaseRequest();
}

uint32_t WebRequestRestClient::GetResponseStatus()
{
    // The response records change while the request runs; they are read once it is done.
    if (m_ResponseStatus == 0 && IsDone())
    {
        if (const StatusHelper* response = m_Request->GetResponse())
            m_ResponseStatus = static_cast<uint32_t>(response->GetStatusCode());
    }
    return m_ResponseStatus;
}

void WebRequestRestClient::SetHeader(const core::string& name, const core::string& value)
{
    if (name == "Content-Type")
        m_UploadContentType = value;
    ::SetHeader(m_RequestHeaders, name.c_str(), value.c_str(), true);
}

const core::string* WebRequestRestClient::GetRequestHeader(const core::string& name) const
{
    return FindHeader(m_RequestHeaders, name.c_str());
}

const core::string* WebRequestRestClient::GetResponseHeader(const core::string& name)
{
    return FindHeader(GetResponseHeaders(), name.c_str());
}

const WebRequestRestHeaderMap& WebRequestRestClient::GetResponseHeaders()
{
    if (IsDone() && m_ResponseHeaders.entries.empty())
    {
        if (const StatusHelper* response = m_Request->GetResponse())
            m_ResponseHeaders.entries = response->headers.entries;
    }
    return m_ResponseHeaders;
}

void WebFileDownloader::StartRequest()
{
    m_Client.SetUploadData(m_Body.empty() ? nullptr : m_Body.data(), m_Body.size());
    const bool failed = m_Body.empty() ? m_Client.Get() : m_Client.Post();
    // A request that never began reports nothing itself; the queue must still move on.
    if (failed && !IsDone())
        OnFailed();
}

void WebFileDownloader::CheckETag()
{
    m_Changed = 1;
    m_ETag.assign("");
    const core::string* etag = m_Client.GetResponseHeader(core::string("ETag"));
    if (etag == nullptr)
        return;
    m_ETag = *etag;
    const core::string* noneMatch = m_Client.GetRequestHeader(core::string("If-None-Match"));
    if (noneMatch != nullptr && *noneMatch == *etag)
        m_Changed = 0;
}
}
}
