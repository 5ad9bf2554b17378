#include "Modules/CloudWebServices/CloudServiceHandler.h"

#include <algorithm>
#include <vector>

#include "Modules/CloudWebServices/CloudWebServicesManager.h"
#include "Modules/CloudWebServices/RestClient.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/File/ApplicationDataFolders.h"
#include "Runtime/Paths/FileUtilities.h"
#include "Runtime/Paths/PathNameUtility.h"
#include "Runtime/Strings/StringUtility.h"

namespace VorelEngine
{
namespace CloudWebService
{
namespace
{
struct ConfigureJob
{
    CloudServiceHandler* handler;
    DispatchConfig config;
    CloudServiceHandler::HeaderList headers;
};

struct AsyncRead
{
    CloudServiceHandler* handler;
    core::string fileName;
};
}

const char* GetCloudServiceName(int32_t type)
{
    static const char* const kNames[kCloudServiceTypeCount] = { "UnknownType", "Analytics", "Editor" };
    return type >= 0 && type < kCloudServiceTypeCount ? kNames[type] : nullptr;
}

CloudServiceHandler::CloudServiceHandler(CloudWebServicesManager* manager, int32_t type)
    : m_ServiceType(type), m_Dispatcher(&m_RestClient), m_Manager(manager)
{
    if (const char* name = GetCloudServiceName(type))
        m_ServiceName = name;
}

CloudServiceHandler::~CloudServiceHandler()
{
    Stop();
}

bool CloudServiceHandler::PrepareFolders(uint32_t folderFlags)
{
    core::string base = GetPersistentDataFolder();
    if (base.empty())
        base = GetTemporaryCacheFolder();
    m_ServiceFolder = FormatString("%s%c%s%c%s%c%s", base.c_str(), '/', "Vorel", '/', m_ClientId.c_str(), '/', m_ServiceName.c_str());
    if (folderFlags & kCloudServiceClearServiceFolder)
        DeletePath(m_ServiceFolder, true);
    m_ArchiveFolder = AppendPath(m_ServiceFolder, core::string("ArchivedEvents"));
    if (folderFlags & kCloudServiceClearArchive)
        DeletePath(m_ArchiveFolder, true);
    return IsDirectoryCreated(m_ArchiveFolder) || CreateDirectoryRecursive(m_ArchiveFolder);
}

bool CloudServiceHandler::Start(const core::string& clientId, uint32_t folderFlags)
{
    if (m_Started)
        return false;
    m_ClientId = clientId;
    PrepareFolders(folderFlags);
    m_Scheduler.Start();
    m_ReadBuffer = static_cast<char*>(AllocateWithLabel(kReadBufferSize, 16, kMemCloudService, kAllocateOptionNone, __FILE__, __LINE__));
    m_Producer.Init(m_ArchiveFolder, &m_Scheduler);
    m_Dispatcher.Init(m_ArchiveFolder, m_ReadBuffer, kReadBufferSize, &m_Scheduler);
    m_Producer.SetListener(&m_Dispatcher);
    if (m_Manager != nullptr)
        m_Manager->AddToUpdateList(this);
    m_Started = 1;
    return true;
}

bool CloudServiceHandler::Stop()
{
    if (!m_Started)
        return false;
    m_Started = 0;
    if (m_Manager != nullptr)
        m_Manager->RemoveFromUpdateList(this);
    m_Producer.Stop();
    m_Dispatcher.Stop();
    // Queued jobs may still read the buffer: it goes only once the worker has finished them.
    m_Scheduler.Stop();
    // A batch still out is left on disk; it is sent again by a later run.
    m_RestClient.Cancel();
    m_RestClient.ReleaseRequest();
    m_Dispatcher.DropHeldBlock();
    m_Producer.Off();
    FreeWithLabel(m_ReadBuffer, kMemCloudService);
    m_ReadBuffer = nullptr;
    ClearDownloads();
    return true;
}

void CloudServiceHandler::Retain()
{
    m_ReferenceCount.fetch_add(1);
}

void CloudServiceHandler::Release()
{
    if (m_ReferenceCount.fetch_sub(1) != 1)
        return;
    Stop();
    if (m_Manager != nullptr)
        m_Manager->RemoveHandler(this);
    CloudServiceHandler* self = this;
    DeleteObjectWithLabel(self, kMemCloudService);
}

bool CloudServiceHandler::ReadFile(const core::string& fileName, core::string& out) const
{
    if (!m_Started)
        return false;
    return ReadFileContent(AppendPath(m_ServiceFolder, fileName), out);
}

bool CloudServiceHandler::ReadFileAsync(const core::string& fileName)
{
    if (!m_Started)
        return false;
    AsyncRead* read = NewObjectWithLabel<AsyncRead>(kMemCloudService, AsyncRead { this, fileName });
    if (read == nullptr)
        return false;
    m_Scheduler.ScheduleJob([](void* userData) {
        AsyncRead* job = static_cast<AsyncRead*>(userData);
        CloudServiceHandler* handler = job->handler;
        core::string text;
        const bool result = handler->ReadFile(job->fileName, text);
        if (handler->m_Started && handler->m_Listener != nullptr)
            handler->m_Listener->OnConfigData(job->fileName, text, result);
        DeleteObjectWithLabel(job, kMemCloudService);
    }, read);
    return true;
}

bool CloudServiceHandler::DownloadFile(const core::string& fileName, const core::string& url, const HeaderList& headers, const core::string& body)
{
    if (!m_Started)
        return false;
    WebFileDownloader* downloader = NewObjectWithLabel<WebFileDownloader>(kMemCloudService);
    downloader->GetClient().SetUrl(url);
    downloader->SetFileName(fileName);
    if (!downloader->SetTargetFile(AppendPath(m_ServiceFolder, fileName)))
    {
        DeleteObjectWithLabel(downloader, kMemCloudService);
        return false;
    }
    for (const std::pair<core::string, core::string>& header : headers)
        downloader->GetClient().SetHeader(header.first, header.second);
    downloader->SetBody(body);
    m_Downloads.push_back(downloader);
    if (m_Downloads.size() == 1)
        downloader->StartRequest();
    return true;
}

bool CloudServiceHandler::WriteFile(const core::string& fileName, const void* bytes, size_t length)
{
    if (!m_Started)
        return false;
    return ReplaceFileContent(AppendPath(m_ServiceFolder, fileName), bytes, length);
}

bool CloudServiceHandler::Configure(const DispatchConfig& config, const HeaderList& headers)
{
    if (!m_Started)
        return false;
    // The dispatcher reads its settings and the client on the worker, so they change there.
    ConfigureJob* job = NewObjectWithLabel<ConfigureJob>(kMemCloudService, ConfigureJob { this, config, headers });
    if (job == nullptr)
        return false;
    m_Scheduler.ScheduleJob([](void* userData) {
        ConfigureJob* configure = static_cast<ConfigureJob*>(userData);
        CloudServiceHandler* handler = configure->handler;
        handler->m_DispatchConfig = configure->config;
        for (const std::pair<core::string, core::string>& header : configure->headers)
            handler->m_RestClient.SetHeader(header.first, header.second);
        handler->m_Dispatcher.Start(&handler->m_DispatchConfig);
        DeleteObjectWithLabel(configure, kMemCloudService);
    }, job);
    return true;
}

bool CloudServiceHandler::FlushNow()
{
    if (!m_Started)
        return false;
    m_Dispatcher.Kick();
    m_Producer.FlushCurrent();
    return true;
}

void CloudServiceHandler::ServeDownloads()
{
    // The downloader hears of the body's end before the request records its final state, so
    // the status is read only once the request has settled too.
    if (m_Downloads.empty() || !m_Downloads.front()->IsDone() || !m_Downloads.front()->GetClient().IsSettled())
        return;
    WebFileDownloader* downloader = m_Downloads.front();
    m_Downloads.erase(m_Downloads.begin());
    downloader->CheckETag();
    if (m_Listener != nullptr)
        m_Listener->OnConfigRequestDone(downloader->GetFileName(), downloader->GetETag(), downloader->HasChanged(), downloader->GetClient().GetResponseStatus());
    DeleteObjectWithLabel(downloader, kMemCloudService);
    if (!m_Downloads.empty())
        m_Downloads.front()->StartRequest();
}

void CloudServiceHandler::ClearDownloads()
{
    for (WebFileDownloader* downloader : m_Downloads)
    {
        downloader->GetClient().Cancel();
        DeleteObjectWithLabel(downloader, kMemCloudService);
    }
    m_Downloads.clear();
}

bool CloudServiceHandler::Update()
{
    if (!m_Started || m_ServiceType == kCloudServiceEditor)
        return false;
    ServeDownloads();
    m_Producer.CheckFlushTimer();
    m_Dispatcher.CheckRetryDelay();
    return true;
}
}
}
