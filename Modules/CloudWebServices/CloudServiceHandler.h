#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "Modules/CloudWebServices/CloudJobScheduler.h"
#include "Modules/CloudWebServices/DataBlock.h"
#include "Modules/CloudWebServices/DataDispatcher.h"
#include "Modules/CloudWebServices/DataProducer.h"
#include "Modules/CloudWebServices/RestClient.h"
#include "Runtime/Containers/CoreString.h"

class CloudWebServicesManager;

namespace VorelEngine
{
namespace CloudWebService
{
enum CloudServiceType : int32_t
{
    kCloudServiceUnknown = 0,
    kCloudServiceAnalytics = 1,
    kCloudServiceEditor = 2,
    kCloudServiceTypeCount = 3,
};

// "UnknownType", "Analytics", "Editor"; null for any other type.
const char* GetCloudServiceName(int32_t type);

// Folder flags of CloudServiceHandler::Start.
enum CloudServiceFolderFlags : uint32_t
{
    kCloudServiceClearArchive = 1 << 0,
    kCloudServiceClearServiceFolder = 1 << 1,
};

// What a handler reports to its client.
class ICloudServiceHandlerListener
{
public:
    // A queued download has finished.
    virtual void OnConfigRequestDone(const core::string& fileName, const core::string& etag, bool changed, uint32_t status) = 0;
    // A ReadFileAsync has finished; result is ReadFile's answer.
    virtual void OnConfigData(const core::string& fileName, const core::string& text, bool result) = 0;
    virtual ~ICloudServiceHandlerListener() {}
};

// Everything one online service needs to talk to its server without blocking the main thread:
// a worker thread of its own, a folder for its files, the batching of its events into archived
// blocks and their dispatch. Created and owned by the CloudWebServicesManager; other holders
// Retain and Release it.
class CloudServiceHandler
{
public:
    CloudServiceHandler(CloudWebServicesManager* manager, int32_t type);
    ~CloudServiceHandler();

    CloudServiceHandler(const CloudServiceHandler&) = delete;
    CloudServiceHandler& operator=(const CloudServiceHandler&) = delete;

    // Prepares the folders (see CloudServiceFolderFlags), starts the worker and joins the
    // manager's per-frame updates. False when already started.
    bool Start(const core::string& clientId, uint32_t folderFlags);
    // Leaves the updates and stops the worker after its queued jobs. False when not started.
    bool Stop();

    void Retain();
    // The release that drops the last reference stops the handler, removes it from the
    // manager and destroys it.
    void Release();

    // Not owned; may be null.
    void SetListener(ICloudServiceHandlerListener* listener) { m_Listener = listener; }

    typedef std::vector<std::pair<core::string, core::string>> HeaderList;

    // Event batching (see DataProducer).
    bool StartSession(const core::string& headerText, int32_t entriesPerBlock, int32_t flushSeconds) { return m_Producer.StartSession(headerText, entriesPerBlock, flushSeconds); }
    bool EndSession(bool flush) { return m_Producer.EndSession(flush); }
    bool StopSession() { return m_Producer.Stop(); }
    void UpdateSessionHeader(const core::string& headerText) { m_Producer.SetHeader(headerText); }
    bool QueueEntry(EventEntry* entry) { return m_Producer.QueueEntry(entry); }
    // Takes the dispatch settings, sets the headers that go with every batch, and starts the
    // dispatcher.
    bool Configure(const DispatchConfig& config, const HeaderList& headers);
    bool PauseDispatch() { return m_Dispatcher.Pause(); }
    void ResetRetryDelay() { m_Dispatcher.ResetRetry(); }
    // Closes the block being filled and scans the archive. False when stopped.
    bool FlushNow();

    // Queues a download of the URL into the file of that name in the service folder: an empty
    // body sends a GET, any other a POST of it. Downloads run one at a time in order; each is
    // reported to the listener's OnConfigRequestDone from Update. False when stopped or when the
    // file cannot be prepared.
    bool DownloadFile(const core::string& fileName, const core::string& url, const HeaderList& headers, const core::string& body);
    // Writes the bytes as the whole file of that name in the service folder, replacing it only
    // once every byte is written. False when stopped or when that failed.
    bool WriteFile(const core::string& fileName, const void* bytes, size_t length);
    size_t GetQueuedDownloadCount() const { return m_Downloads.size(); }

    // Reads the whole file of that name in the service folder. False, leaving out untouched,
    // when stopped or when the file cannot be read or is empty.
    bool ReadFile(const core::string& fileName, core::string& out) const;
    // Reads the file on the worker and hands the text to the listener's OnConfigData while the
    // handler is still started. False when stopped.
    bool ReadFileAsync(const core::string& fileName);

    // Called once per frame by the manager; false asks to leave the update list.
    bool Update();

    bool IsStarted() const { return m_Started != 0; }
    int32_t GetServiceType() const { return m_ServiceType; }
    const core::string& GetClientId() const { return m_ClientId; }
    const core::string& GetServiceName() const { return m_ServiceName; }
    const core::string& GetServiceFolder() const { return m_ServiceFolder; }
    const core::string& GetArchiveFolder() const { return m_ArchiveFolder; }
    CloudJobScheduler& GetScheduler() { return m_Scheduler; }
    // The shared 2048-byte buffer through which archived events are read; null while stopped.
    char* GetReadBuffer() { return m_ReadBuffer; }
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(); }
    const DispatchConfig& GetDispatchConfig() const { return m_DispatchConfig; }
    DataProducer& GetProducer() { return m_Producer; }
    DataDispatcher& GetDispatcher() { return m_Dispatcher; }

    static const uint32_t kReadBufferSize = 2048;

private:
    bool PrepareFolders(uint32_t folderFlags);
    // Reports the first download once it is done and starts the next.
    void ServeDownloads();
    void ClearDownloads();

    int32_t m_ServiceType;
    core::string m_ClientId;       // names a folder level; set by Start
    core::string m_ServiceName;    // of the type: "Analytics" or "Editor"
    core::string m_ServiceFolder;  // base/Vorel/<client id>/<service name>
    core::string m_ArchiveFolder;  // the service folder's "ArchivedEvents"
    DispatchConfig m_DispatchConfig;
    CloudJobScheduler m_Scheduler;
    WebRequestRestClient m_RestClient;  // before the dispatcher, which holds it
    DataProducer m_Producer;
    DataDispatcher m_Dispatcher;
    char* m_ReadBuffer = nullptr;  // kReadBufferSize bytes while started
    uint8_t m_Started = 0;
    std::atomic<int32_t> m_ReferenceCount { 1 };
    CloudWebServicesManager* m_Manager;  // not owned; outlives the handler
    ICloudServiceHandlerListener* m_Listener = nullptr;  // not owned
    std::vector<WebFileDownloader*> m_Downloads;  // owned; the first one runs
};
}
}
