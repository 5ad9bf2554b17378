#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

#include "Runtime/Callbacks/CallbackArray.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Paths/FileUtilities.h"

class JsonTransferRead;

namespace VorelEngine
{
namespace CloudWebService
{
// Hands each top-level section of a new remote configuration document to the code registered
// for its key; a document equal to the last one applied changes nothing. Shared by reference
// count; register and apply from one thread at a time (the cloud job thread).
class ConfigNotifier
{
public:
    // (key, reader at the document's root, from the server).
    typedef CallbackArray<const char*, JsonTransferRead&, bool> KeyCallbacks;
    typedef CallbackArray<> BeforeFetchCallbacks;
    // (from the server, changed, response status).
    typedef CallbackArray<bool, bool, int32_t> UpdateCompletedCallbacks;

    ConfigNotifier() {}
    ~ConfigNotifier();
    ConfigNotifier(const ConfigNotifier&) = delete;
    ConfigNotifier& operator=(const ConfigNotifier&) = delete;

    // A new notifier with one reference; the last Release frees it.
    static ConfigNotifier* Create();
    void Retain() { m_ReferenceCount.fetch_add(1); }
    void Release();

    // The callbacks of the key, made empty on first use. Only for a thread that knows no apply
    // runs; the Register and Unregister calls below may come from any thread.
    KeyCallbacks& GetKeyCallbacks(const core::string& key);
    // These wait for an apply in progress, so a listener never joins or leaves a list while it
    // is being invoked on the cloud job thread.
    void RegisterKeyCallback(const core::string& key, KeyCallbacks::FunctionTypeWithUserData function, void* userData);
    void UnregisterKeyCallback(const core::string& key, KeyCallbacks::FunctionTypeWithUserData function, void* userData);
    void RegisterUpdateCompleted(UpdateCompletedCallbacks::FunctionTypeWithUserData function, void* userData);
    void UnregisterUpdateCompleted(UpdateCompletedCallbacks::FunctionTypeWithUserData function, void* userData);
    BeforeFetchCallbacks& GetBeforeFetchCallbacks() { return m_BeforeFetch; }
    UpdateCompletedCallbacks& GetUpdateCompletedCallbacks() { return m_UpdateCompleted; }

    // Runs the key callbacks of every registered key present in a new text (not when the read
    // failed or the text is not JSON), then the update-completed callbacks. Answers changed:
    // the text was read and differs from the last one applied.
    bool Apply(const core::string& text, bool fromServer, bool readOk, int32_t status);
    // The next apply counts as changed.
    void ResetHash() { m_Hash[0] = m_Hash[1] = 0; }

private:
    std::recursive_mutex m_Mutex;  // held by Apply and by the registrations
    std::map<core::string, KeyCallbacks*, PathLess> m_KeyCallbacks;  // owned
    BeforeFetchCallbacks m_BeforeFetch;
    UpdateCompletedCallbacks m_UpdateCompleted;
    uint64_t m_Hash[2] = { 0, 0 };
    std::atomic<int32_t> m_ReferenceCount { 1 };
};
}
}
