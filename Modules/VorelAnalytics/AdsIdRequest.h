#pragma once

#include <mutex>
#include <vector>

#include "Runtime/Containers/CoreString.h"

namespace VorelEngine
{
namespace Analytics
{
class IAdsIdListener
{
public:
    // The error text is empty when the identifier was read.
    virtual void OnAdsIdReceived(const core::string& identifier, bool trackingEnabled, const core::string& error) = 0;
    virtual ~IAdsIdListener() {}
};

// Fetches the advertising identifier for whoever asks and tells every waiting listener.
class AdsIdRequest
{
public:
    void Request(IAdsIdListener* listener);

private:
    core::string m_Identifier;
    bool m_TrackingEnabled = false;
    core::string m_Error;
    std::vector<IAdsIdListener*> m_Listeners;
    std::mutex m_Mutex;
};

// The one request record, created on first use.
AdsIdRequest& GetAdsIdRequest();
}
}
