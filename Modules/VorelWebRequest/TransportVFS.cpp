/*
 * Serves a GET from a local file, block by block, within the Send call itself. The download
 * handler gets the length before any data, and the atomic abort flag is looked at after each
 * successful read, so an abort takes effect between blocks.
 */
#include "Modules/VorelWebRequest/TransportVFS.h"

#include "Modules/VorelWebRequest/DownloadHandler/DownloadHandler.h"
#include "Modules/VorelWebRequest/VorelWebRequest.h"
#include "Runtime/File/FileAccessor.h"

int32_t TransportVFS::GetError() const
{
    return m_Aborted.load() ? kWebErrorAborted : 0;
}

int32_t TransportVFS::Send(const TransportRequest& request)
{
    if (m_Aborted.load())
        return kWebErrorAborted;
    if (request.method != kWebRequestMethodGet)
        return kWebErrorInvalidMethod;
    const core::string path = LocalPathFromURL(request.url.c_str());
    FileAccessor file;
    if (!file.OpenPath(path.c_str(), kFileOpenRead, 0))
    {
        m_Status = 404;
        return kWebErrorGenericHttp;
    }
    m_Status = 200;
    const uint64_t size = file.Size();
    DownloadHandler* handler = request.downloadHandler;
    if (handler != nullptr)
        handler->OnReceiveContentLength(size);
    uint64_t remaining = size;
    uint8_t block[kBlockSize];
    while (remaining > 0)
    {
        uint64_t bytesRead = 0;
        if (!file.Read(kBlockSize, block, bytesRead))
            break;
        if (m_Aborted.load())
        {
            file.Close();
            return kWebErrorAborted;
        }
        if (handler != nullptr && handler->OnReceiveData(block, static_cast<uint32_t>(bytesRead)) < bytesRead)
            m_Aborted.store(true);
        // Clamped so that reading more than the size taken at the start cannot wrap the unsigned
        // count: 10 left and 12 read gives 0.
        remaining -= bytesRead < remaining ? bytesRead : remaining;
        // An empty read would repeat forever; leaving with bytes still missing gives
        // kWebErrorReadData below.
        if (bytesRead == 0)
            break;
    }
    file.Close();
    return remaining > 0 ? kWebErrorReadData : 0;
}
