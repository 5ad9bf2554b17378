/*
 * Turns blocks of events into HTTP requests and sends them one at a time. A block comes from the
 * producer's ready callback or from a scan of the archive folder; it is held while SendBatch cuts
 * it into requests, and each response leads through HandleResponse and BatchDone to the next
 * request, the next block or a retry delay. Two things keep a second request from starting: the
 * held block and the in-flight flag, which also covers deletion reports sent with no block held.
 * Waits are only recorded here; CheckRetryDelay must be called regularly for them to end. Init
 * comes before Start, and Init works only from the stopped state.
 */
#include "Modules/CloudWebServices/DataDispatcher.h"

#include <cstdlib>
#include <strings.h>

#include "Modules/CloudWebServices/CloudJobScheduler.h"
#include "Modules/CloudWebServices/CloudServiceEvent.h"
#include "PlatformDependent/iPhonePlayer/System/TimeBase.h"
#include "Runtime/Math/Hash/SpookyHash.h"
#include "Runtime/Paths/FileUtilities.h"
#include "Runtime/Paths/PathNameUtility.h"
#include "Runtime/Strings/StringUtility.h"

namespace VorelEngine
{
namespace CloudWebService
{
namespace
{
// Seconds to wait when there is no configuration or its list of retry delays is empty.
const uint32_t kDefaultRetryDelay = 60;

uint32_t UptimeSeconds()
{
    return static_cast<uint32_t>(GetSecondsSinceStart());
}

bool IsValidEntryText(const core::string& text)
{
    return !text.empty() && text[0] == '{' && text[text.size() - 1] == '}';
}

// Gives 32 hex digits, each half written from its lowest byte up: a half of 0x0102 begins with
// 0201.
core::string BodyHash(const core::string& body)
{
    uint64_t halves[2] = { 0, 0 };
    SpookyHash::Hash128(body.data(), body.size(), &halves[0], &halves[1]);
    core::string hex;
    for (uint64_t half : halves)
    {
        for (int byte = 0; byte < 8; ++byte)
            hex += FormatString("%02x", unsigned((half >> (byte * 8)) & 0xff));
    }
    return hex;
}

// "scheme://authority" of a URL, lower-cased; empty when it has no scheme.
core::string UrlOrigin(const core::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == core::string::npos || scheme == 0)
        return core::string();
    // Everything up to the path, query or fragment counts, so a port or user name is part of the
    // origin and must match too when two origins are compared.
    size_t end = scheme + 3;
    while (end < url.size() && url[end] != '/' && url[end] != '?' && url[end] != '#')
        ++end;
    core::string origin;
    for (size_t index = 0; index < end; ++index)
    {
        const char c = url[index];
        origin += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return origin;
}

// Only the low 32 bits are printed; larger values are cut.
core::string UInt(uint64_t value)
{
    return FormatString("%u", unsigned(value));
}

// "key": ahead of a member's value.
void AppendKey(core::string& body, const core::string& key)
{
    body += '"';
    body += key;
    body += "\":";
}

// The opening of a form-1 body, up to the event array's bracket.
void AppendHeaderAndEventsOpening(core::string& body, const DispatchConfig& config, const core::string& headerText)
{
    body += '{';
    if (!headerText.empty())
    {
        AppendKey(body, config.headerKey);
        body += headerText;
        body += ',';
    }
    AppendKey(body, config.eventsKey);
    body += '[';
}

// The form-2 header line; nothing for an empty header.
void AppendCommonHeaderLine(core::string& body, const DispatchConfig& config, const core::string& headerText)
{
    if (headerText.empty())
        return;
    body += '{';
    AppendKey(body, config.commonKey);
    body += headerText;
    body += "}\n";
}

// The scheduler hands back the pointer given by Schedule, so the dispatcher must outlive its
// queued jobs.
void DispatchNextJob(void* userData) { static_cast<DataDispatcher*>(userData)->DispatchNext(); }
void ResponseJob(void* userData) { static_cast<DataDispatcher*>(userData)->HandleResponse(); }
void ResendJob(void* userData) { static_cast<DataDispatcher*>(userData)->Resend(); }
void ResetRetryJob(void* userData) { static_cast<DataDispatcher*>(userData)->ResetRetryNow(); }
}

DataDispatcher::DataDispatcher(IRestClient* client) : m_Client(client)
{
    m_Downloader.SetListener(this);
}

DataDispatcher::~DataDispatcher()
{
    // The held block may belong to a producer and is written to here, so it must still exist
    // unless DropHeldBlock has already let go of it.
    ReleaseHeld();
    m_OwnBlock.Reset();
}

void DataDispatcher::Schedule(void (*job)(void*))
{
    if (m_Scheduler != nullptr)
        m_Scheduler->ScheduleJob(job, this);
}

bool DataDispatcher::Init(const core::string& archiveFolder, char* readBuffer, size_t readBufferSize, ICloudJobScheduler* scheduler)
{
    if (m_State.load() != kStateStopped)
        return false;
    m_ArchiveFolder = archiveFolder;
    m_ReadBuffer = readBuffer;
    m_ReadBufferSize = readBufferSize;
    m_Scheduler = scheduler;
    m_Held = nullptr;
    m_Idle.store(1);
    m_InFlight.store(0);
    m_ProducingBlockName.assign("");
    m_OwnBlock.Reset();
    m_OwnBlock.folder = archiveFolder;
    m_Client->SetDownloadListener(&m_Downloader);
    // The state changes last, after the folder, buffer and scheduler are in place, because other
    // calls test it before using them.
    m_State.store(kStateReady);
    return true;
}

bool DataDispatcher::Stop()
{
    // True only for the call that really stopped the dispatcher. A held block stays held, and a
    // response that arrives later only clears the in-flight flag.
    return m_State.exchange(kStateStopped) != kStateStopped;
}

bool DataDispatcher::Start(const DispatchConfig* config)
{
    const uint32_t state = m_State.load();
    if (state == kStateStopped)
        return false;
    // A second Start while running succeeds but keeps the configuration already in use.
    if (state == kStateRunning)
        return true;
    m_Config = config;
    m_State.store(kStateRunning);
    // A block still held from before a pause goes on through its pending response or retry delay,
    // so no scan is needed for it.
    if (m_Held == nullptr)
        Schedule(DispatchNextJob);
    return true;
}

bool DataDispatcher::Pause()
{
    uint32_t expected = kStateRunning;
    // Succeeds only from running. A request already out is not cancelled; its response is handled
    // in the paused state.
    return m_State.compare_exchange_strong(expected, kStateReady);
}

void DataDispatcher::ResetRetry()
{
    // The retry state and the settings belong to the scheduler thread.
    Schedule(ResetRetryJob);
}

void DataDispatcher::ResetRetryNow()
{
    m_RetryIndex = 0;
    if (m_RetryDelay.load() != 0)
    {
        const bool empty = m_Config == nullptr || m_Config->retryDelays.empty();
        // Only the length of the wait changes, not its start, so time already waited counts: after
        // 40 seconds of a 60-second wait, a new delay of 30 ends it at the next check. A pause
        // between continuous requests uses the same field and changes as well.
        m_RetryDelay.store(empty ? kDefaultRetryDelay : uint32_t(m_Config->retryDelays[0]));
    }
}

bool DataDispatcher::Kick()
{
    if (m_State.load() == kStateStopped)
        return false;
    Schedule(DispatchNextJob);
    return true;
}

void DataDispatcher::CheckRetryDelay()
{
    if (!IsRunning())
        return;
    if (m_Client->NeedsPolling())
        m_Client->Poll();
    const uint32_t delay = m_RetryDelay.load();
    // The unsigned subtraction gives the elapsed seconds even if the uptime counter wraps.
    if (delay == 0 || UptimeSeconds() - m_RetryDelayStart.load() < delay)
        return;
    // Cleared before the job is queued, so that the next frame does not queue a second resend.
    m_RetryDelay.store(0);
    Schedule(ResendJob);
}

void DataDispatcher::DropHeldBlock()
{
    ReleaseHeld();
}

void DataDispatcher::OnBlockStarted(DataBlock* block)
{
    m_ProducingBlockName = block->name;
}

void DataDispatcher::OnBlockReady(DataBlock* block)
{
    m_ProducingBlockName.assign("");
    // A block that becomes ready while another is held or a request is out is not taken here. With
    // the producing name cleared, an archive scan no longer stops at its directory.
    if (m_Idle.load() && !m_InFlight.load())
        TakeBlock(*block);
}

void DataDispatcher::OnDownloadDone(RestDownloader* downloader)
{
    (void)downloader;
    // The body has ended but the request may not have recorded its final state yet: the
    // response is read on the scheduler thread once it has.
    Schedule(ResponseJob);
}

void DataDispatcher::HandleResponse()
{
    if (m_State.load() == kStateStopped)
    {
        m_InFlight.store(0);
        return;
    }
    // The job queues itself again until the client has settled; the in-flight flag stays set
    // meanwhile, so nothing else is sent.
    if (!m_Client->IsSettled())
    {
        Schedule(ResponseJob);
        return;
    }
    m_InFlight.store(0);
    const uint32_t status = m_Client->GetResponseStatus();
    // Any 4xx ends the batch, even when the downloader reports a failure, because the same body
    // would be refused again. So 404 is finished, while 503 or a failed transfer with status 0 is
    // tried again.
    const bool finished = (status >= 400 && status <= 499) || (!m_Downloader.HasFailed() && status < 500);
    if (finished)
    {
        m_RetryDelay.store(0);
        m_RetryIndex = 0;
        BatchDone();
        return;
    }
    if (!IsRunning())
    {
        // Paused with a request out: the block goes back to disk whole for a later run.
        m_RequestEventCount = 0;
        m_InvalidCount = 0;
        BatchDone();
        return;
    }
    if (m_Config == nullptr)
        return;
    const std::vector<int32_t>& delays = m_Config->retryDelays;
    if (!delays.empty() && m_RetryIndex + 1 < delays.size())
        ++m_RetryIndex;
    m_RetryDelayStart.store(UptimeSeconds());
    m_RetryDelay.store(delays.empty() ? kDefaultRetryDelay : uint32_t(delays[size_t(m_RetryIndex)]));
}

void DataDispatcher::ReleaseHeld()
{
    // Reset also clears the marks TakeBlock set on the block, so the block must not be used as a
    // batch after this.
    if (m_Held != nullptr)
        m_Held->Reset();
    m_Held = nullptr;
    m_Idle.store(1);
}

// Builds and sends one request from the front of the block; the entries stay until BatchDone
// removes them. With five entries and a limit of two, successive calls send 2, 2 and 1. False
// means that the block has nothing that can be sent, and the callers then delete it.
bool DataDispatcher::SendBatch(DataBlock& block)
{
    if (m_Config == nullptr)
        return false;
    for (;;)
    {
        size_t count = block.entries.size();
        if (m_Config->eventsPerRequest != 0 && m_Config->eventsPerRequest < count)
            count = m_Config->eventsPerRequest;
        if (count == 0)
            return false;
        // strtol stops at the first character that is not a digit, so "2" gives form 2 and "3|"
        // followed by a URL gives form 3.
        const int32_t form = block.groupKey.empty() ? m_Config->defaultForm : int32_t(strtol(block.groupKey.c_str(), nullptr, 10));
        core::string url;
        m_RequestBody.assign("");
        uint64_t written = 0;
        uint64_t invalid = 0;
        if (form == 3)
        {
            const size_t bar = block.groupKey.find("|");
            url = bar == core::string::npos || bar + 1 >= block.groupKey.size() ? block.groupKey : block.groupKey.substr(bar + 1);
            // The key comes from a file on disk: it may only name the service's own hosts.
            const core::string origin = UrlOrigin(url);
            if (origin.empty() || (origin != UrlOrigin(m_Config->form1Url) && origin != UrlOrigin(m_Config->form2Url)))
                return false;
            // Form 3 posts a single entry as the whole body, whatever the limit, so a block of
            // three entries takes three requests.
            m_RequestBody = block.entries[0]->text;
            written = 1;
        }
        else
        {
            const bool headerAndEvents = form == 1;
            url = headerAndEvents ? m_Config->form1Url : m_Config->form2Url;
            if (headerAndEvents)
                AppendHeaderAndEventsOpening(m_RequestBody, *m_Config, block.headerText);
            else
                AppendCommonHeaderLine(m_RequestBody, *m_Config, block.headerText);
            // Form 1 joins entries with commas inside one array; form 2 puts each on its own line
            // after the header line. The comma depends on the entries written, not on the index,
            // so a skipped first entry leaves no leading comma.
            for (size_t index = 0; index < count; ++index)
            {
                const core::string& text = block.entries[index]->text;
                if (!IsValidEntryText(text))
                {
                    ++invalid;
                    continue;
                }
                if (headerAndEvents && written > 0)
                    m_RequestBody += ',';
                m_RequestBody += text;
                if (!headerAndEvents)
                    m_RequestBody += '\n';
                ++written;
            }
            if (headerAndEvents)
                m_RequestBody += "]}";
        }
        // All entries of this slice were malformed: they are dropped and the loop tries the next
        // slice, so no request goes out without events.
        if (written == 0)
        {
            block.RemoveFirstEntries(count);
            continue;
        }
        m_RequestEventCount = written;
        // Skipped entries are counted apart so that BatchDone removes them too: of three entries
        // with one malformed, event_count is 2 and three entries leave the block.
        m_InvalidCount = invalid;
        PrepareRequest(url, true);
        return true;
    }
}

// Sets what stays the same over all attempts of a request. Resend calls only Send, so a retry
// repeats the body and its hash while the attempt count rises.
void DataDispatcher::PrepareRequest(const core::string& url, bool continuous)
{
    m_AttemptCount = 0;
    m_Client->SetUrl(url);
    m_Client->SetHeader(core::string("Accept"), core::string("*/*"));
    m_Client->SetHeader(core::string("Content-Type"), core::string("application/json"));
    m_Client->SetHeader(core::string("event_count"), UInt(m_RequestEventCount));
    m_Client->SetUploadData(m_RequestBody.data(), m_RequestBody.size());
    m_Client->SetHeader(core::string("data_block_id"), BodyHash(m_RequestBody));
    m_Client->SetHeader(core::string("expired_session_dropped"), UInt(m_ExpiredBlockCount));
    // The count has just gone into a header, so it starts again from zero and no dropped block is
    // reported twice.
    m_ExpiredBlockCount = 0;
    if (continuous)
    {
        ++m_ContinuousRequestCount;
        const uint32_t limit = m_Config->continuousRequestLimit;
        const uint32_t pause = m_Config->continuousRequestPause;
        // With a limit of 20, the 21st request in a row is prepared but not sent. It becomes
        // number 1 of a new run, and CheckRetryDelay sends it through Resend once the pause is
        // over; until then the held block keeps others from starting.
        if (limit != 0 && m_ContinuousRequestCount > limit && pause != 0)
        {
            m_ContinuousRequestCount = 1;
            m_RetryDelayStart.store(UptimeSeconds());
            m_RetryDelay.store(pause);
            return;
        }
    }
    Send();
}

void DataDispatcher::Send()
{
    ++m_AttemptCount;
    m_Client->SetHeader(core::string("data_retry_count"), UInt(m_AttemptCount));
    m_Client->SetHeader(core::string("continuous_request"), UInt(m_ContinuousRequestCount));
    // The downloader must forget the previous response before the new request starts, or IsDone
    // would answer for the old one.
    m_Downloader.Reset();
    m_InFlight.store(1);
    // A request that never began reports nothing itself, and is dropped so that its failure
    // is read at once.
    if (m_Client->Post() && !m_Downloader.IsDone())
    {
        m_Client->ReleaseRequest();
        m_Downloader.OnFailed();
    }
}

void DataDispatcher::BatchDone()
{
    // No held block means that the response belonged to a deletion report, so there are no entries
    // to remove.
    if (m_Held == nullptr)
    {
        DispatchNext();
        return;
    }
    DataBlock& block = *m_Held;
    // Delivered and malformed entries leave together, since both came from the front of the block.
    // After a failure while paused both counts are zero and nothing is removed.
    block.RemoveFirstEntries(size_t(m_RequestEventCount + m_InvalidCount));
    m_RequestEventCount = 0;
    m_InvalidCount = 0;
    if (!IsRunning())
    {
        if (block.entries.empty())
            DeleteBlock(block, block.name);
        else
            SaveBlock(block);
        ReleaseHeld();
        return;
    }
    // What was delivered leaves the disk before anything else is sent, so a run cut short
    // never sends it again.
    if (block.dirty && !block.entries.empty())
        SaveBlock(block);
    if (SendBatch(block))
        return;
    // False means that a deletion report is on its way, and its response will continue the
    // dispatch.
    if (!FinishBlock(block))
        return;
    DispatchNext();
}

bool DataDispatcher::FinishBlock(DataBlock& block)
{
    if (block.name.empty() || DeleteBlock(block, block.name))
    {
        ReleaseHeld();
        return true;
    }
    // The file "d" marks a block that is finished but still on disk. FindArchivedBlock deletes
    // such a directory instead of loading it, so its events are not sent again, even by a later
    // run.
    EnsureFileExists(AppendPath(AppendPath(m_ArchiveFolder, block.name), core::string("d")));
    return SendDeleteError(block);
}

bool DataDispatcher::SendDeleteError(DataBlock& block)
{
    // Recorded before the block is released, which clears its name; later scans then go straight
    // to deleting this directory.
    m_DeletionFailures[block.name] = 1;
    m_InvalidCount = 0;
    const int32_t form = block.groupKey.empty() ? m_Config->defaultForm : int32_t(strtol(block.groupKey.c_str(), nullptr, 10));
    if (form == 3)
    {
        // Such a block names its own endpoint; the report has nowhere trustworthy to go.
        ReleaseHeld();
        return true;
    }
    DataErrorEvent error;
    error.path = m_ArchiveFolder;
    error.folder = block.name;
    error.files[0].name = "e";
    error.files[0].result = block.deleted[0];
    error.files[0].locked = block.locked[0];
    error.files[1].name = "s";
    error.files[1].result = block.deleted[1];
    error.files[1].locked = block.locked[1];
    core::string text;
    ToJson(error, text, 0, nullptr);
    core::string url;
    m_RequestBody.assign("");
    if (form == 1)
    {
        url = m_Config->form1Url;
        AppendHeaderAndEventsOpening(m_RequestBody, *m_Config, block.headerText);
        m_RequestBody += text;
        m_RequestBody += "]}";
    }
    else
    {
        url = m_Config->form2Url;
        AppendCommonHeaderLine(m_RequestBody, *m_Config, block.headerText);
        m_RequestBody += text;
    }
    m_RequestEventCount = 1;
    // The block is released only after its header, name and deletion results have been copied into
    // the request. The report does not count towards the continuous-request limit.
    ReleaseHeld();
    PrepareRequest(url, false);
    return false;
}

void DataDispatcher::TakeBlock(DataBlock& block)
{
    if (!IsRunning())
        return;
    m_Idle.store(0);
    block.inUse = 1;
    block.held = 1;
    m_Held = &block;
    if (SendBatch(block))
        return;
    DeleteBlock(block, block.name);
    ReleaseHeld();
}

void DataDispatcher::DispatchNext()
{
    // Repeats because TakeBlock can discard a block without sending anything; the loop ends once a
    // block is held, a request is out or the archive has no more to offer.
    while (m_Held == nullptr && IsRunning() && !m_InFlight.load())
    {
        DataBlock* block = FindArchivedBlock();
        if (block == nullptr)
            break;
        TakeBlock(*block);
    }
    if (m_Held == nullptr)
    {
        m_Idle.store(1);
        m_ContinuousRequestCount = 0;
    }
}

bool DataDispatcher::IsExpired(uint32_t creationTime) const
{
    const uint32_t expiry = m_Config != nullptr ? m_Config->archiveExpiry : 0;
    const uint32_t now = GetBlockClockSeconds();
    // The check against now keeps a creation time in the future from wrapping into a huge age.
    // With an expiry of 2592000, a block created at 1700000000 expires when the clock reaches
    // 1702592000.
    return expiry != 0 && creationTime != 0 && creationTime <= now && now - creationTime >= expiry;
}

void DataDispatcher::DeleteArchived(const core::string& name)
{
    // Deletion writes its report into the block passed in, so the dispatcher's own block is
    // emptied and used for it; it must not be held at this point.
    m_OwnBlock.Reset();
    if (DeleteBlock(m_OwnBlock, name))
    {
        m_DeletionFailures.erase(name);
        return;
    }
    ++m_DeletionFailures[name];
}

DataBlock* DataDispatcher::FindArchivedBlock()
{
    // A second listing follows when the first gave no block, which also gives directories that
    // resisted deletion another try.
    for (int listing = 0; listing < 2; ++listing)
    {
        ++m_ListingCount;
        const BlockDirectoryList names = ListBlockDirectories(m_ArchiveFolder);
        for (const auto& entry : names)
        {
            const core::string& name = entry.second;
            // Names come in ascending id order, so older blocks go first and the scan ends at the
            // block still being filled.
            if (name == m_ProducingBlockName)
                return nullptr;
            // A name that already failed to delete skips the checks, so an expired block is
            // counted once even when its deletion has to be repeated.
            if (m_DeletionFailures.find(name) == m_DeletionFailures.end())
            {
                // The id divided by 100000 is the creation time, so expiry is decided without
                // opening any file.
                if (IsExpired(static_cast<uint32_t>(entry.first / 100000)))
                {
                    ++m_ExpiredBlockCount;
                }
                else if (!IsPathCreated(AppendPath(AppendPath(m_ArchiveFolder, name), core::string("d"))))
                {
                    m_OwnBlock.Reset();
                    if (LoadBlock(m_OwnBlock, name, m_ReadBuffer, m_ReadBufferSize))
                        return &m_OwnBlock;
                }
            }
            // Reached by expired blocks, marked ones, earlier deletion failures and directories
            // that could not be loaded.
            DeleteArchived(name);
        }
    }
    return nullptr;
}

void DataDispatcher::Resend()
{
    if (m_Held == nullptr || !IsRunning())
        return;
    // A long wait can outlast the block's expiry, so the age is checked again before each resend.
    // The rest of the block is then given up, and a failed deletion is reported as after a normal
    // finish.
    if (IsExpired(m_Held->creationTime))
    {
        ++m_ExpiredBlockCount;
        if (FinishBlock(*m_Held))
            DispatchNext();
        return;
    }
    Send();
}
}
}
