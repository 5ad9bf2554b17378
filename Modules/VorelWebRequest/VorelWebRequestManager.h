#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Threads/Mutex.h"

class VorelWebRequest;

// Something the manager polls once per frame until it reports that it has finished.
class WebRequestPollable
{
public:
    virtual ~WebRequestPollable() = default;
    virtual bool Poll() = 0;
};

// Tracks the live web requests of the process; made at start-up, destroyed at shutdown.
class VorelWebRequestManager
{
public:
    VorelWebRequestManager();
    virtual ~VorelWebRequestManager() = default;

    VorelWebRequestManager(const VorelWebRequestManager&) = delete;
    VorelWebRequestManager& operator=(const VorelWebRequestManager&) = delete;

    // Module initialise and cleanup: the latter aborts every request still in progress.
    void Initialize();
    void Shutdown();
    bool IsInitialized() const { return m_Initialized != 0; }

    // An untracked request is still usable; adding one before Initialize logs an error.
    void AddRequest(VorelWebRequest* request);
    void RemoveRequest(VorelWebRequest* request);
    size_t GetLiveRequestCount();
    // Each frame on the main thread: drops the pollable items that report they have finished.
    void Update();

private:
    Mutex m_PollablesLock;
    dynamic_array<WebRequestPollable*> m_Pollables;
    uint8_t m_Initialized = 0;
    Mutex m_RequestsLock;
    dynamic_array<VorelWebRequest*> m_Requests;
};

VorelWebRequestManager& GetVorelWebRequestManager();
