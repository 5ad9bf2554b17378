/*
 * Compares each configuration text with the last by hash and, when it is new, calls the listeners
 * of the top-level keys it contains. Update-completed listeners run at the end of every Apply,
 * even after a failed read or an unchanged text. One mutex covers Apply and the registrations.
 */
#include "Modules/CloudWebServices/ConfigNotifier.h"

#include <rapidjson/document.h>

#include "Modules/JSONSerialize/JsonTransferRead.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Math/Hash/SpookyHash.h"

namespace VorelEngine
{
namespace CloudWebService
{
ConfigNotifier::~ConfigNotifier()
{
    for (auto& entry : m_KeyCallbacks)
        DeleteObjectWithLabel(entry.second, kMemCloudService);
}

ConfigNotifier* ConfigNotifier::Create()
{
    return NewObjectWithLabel<ConfigNotifier>(kMemCloudService);
}

void ConfigNotifier::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
    if (m_ReferenceCount.fetch_sub(1) != 1)
        return;
    ConfigNotifier* self = this;
    DeleteObjectWithLabel(self, kMemCloudService);
}

ConfigNotifier::KeyCallbacks& ConfigNotifier::GetKeyCallbacks(const core::string& key)
{
    auto found = m_KeyCallbacks.find(key);
    if (found != m_KeyCallbacks.end())
        return *found->second;
    KeyCallbacks* callbacks = NewObjectWithLabel<KeyCallbacks>(kMemCloudService);
    m_KeyCallbacks[key] = callbacks;
    return *callbacks;
}

void ConfigNotifier::RegisterKeyCallback(const core::string& key, KeyCallbacks::FunctionTypeWithUserData function, void* userData)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    GetKeyCallbacks(key).Register(nullptr, function, userData);
}

void ConfigNotifier::UnregisterKeyCallback(const core::string& key, KeyCallbacks::FunctionTypeWithUserData function, void* userData)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    // Unregistering from an unknown key leaves an empty list behind for it.
    GetKeyCallbacks(key).Unregister(function, userData);
}

void ConfigNotifier::RegisterUpdateCompleted(UpdateCompletedCallbacks::FunctionTypeWithUserData function, void* userData)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_UpdateCompleted.Register(nullptr, function, userData);
}

void ConfigNotifier::UnregisterUpdateCompleted(UpdateCompletedCallbacks::FunctionTypeWithUserData function, void* userData)
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    m_UpdateCompleted.Unregister(function, userData);
}

bool ConfigNotifier::Apply(const core::string& text, bool fromServer, bool readOk, int32_t status)
{
    // The mutex is recursive, so a callback may register from inside Apply without deadlock.
    // Adding a key then leaves the loop's iterator valid, as std::map inserts do not invalidate
    // iterators.
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    bool changed = false;
    if (readOk)
    {
        uint64_t hash[2] = { 0, 0 };
        // The two values go in as seeds and come out as the hash, so they must start the same each
        // time for equal texts to match.
        SpookyHash::Hash128(text.data(), text.size(), &hash[0], &hash[1]);
        if (hash[0] != m_Hash[0] || hash[1] != m_Hash[1])
        {
            // Stored before parsing: a malformed text reports changed once, and the same text
            // again reports unchanged.
            m_Hash[0] = hash[0];
            m_Hash[1] = hash[1];
            changed = true;
            JsonTransferRead reader(text.c_str(), 0);
            const JsonValue* root = reader.GetCurrentNode();
            if (!reader.HasParseError() && root != nullptr && root->IsObject())
            {
                for (auto& entry : m_KeyCallbacks)
                {
                    if (root->HasMember(entry.first.c_str()))
                        entry.second->Invoke(entry.first.c_str(), reader, fromServer);
                }
            }
        }
    }
    m_UpdateCompleted.Invoke(fromServer, changed, status);
    return changed;
}
}
}
