/*
 * Reads the advertising identifier and reports it to the waiting listeners. Each call queues its
 * listener, reads without holding the mutex, then takes it again to store the result, answer the
 * queue and empty it.
 */
#include "Modules/VorelAnalytics/AdsIdRequest.h"

#include "PlatformDependent/iPhonePlayer/System/DeviceInfo.h"

namespace VorelEngine
{
namespace Analytics
{
void AdsIdRequest::Request(IAdsIdListener* listener)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Queued before the read, so an overlapping request that finishes first answers this
        // listener too.
        m_Listeners.push_back(listener);
    }
    core::string identifier;
    bool tracking = false;
    const bool read = AdvertisingInfo(identifier, tracking);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Identifier = identifier;
    m_TrackingEnabled = tracking;
    m_Error = read ? core::string() : core::string("No advertising identifier");
    for (IAdsIdListener* waiting : m_Listeners)
        waiting->OnAdsIdReceived(m_Identifier, m_TrackingEnabled, m_Error);
    m_Listeners.clear();
}

AdsIdRequest& GetAdsIdRequest()
{
    static AdsIdRequest request;
    return request;
}
}
}
