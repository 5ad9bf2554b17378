#pragma once

#include <cstdint>

#include "Modules/VorelWebRequest/HeaderHelper.h"

// One response of a request: its status and headers (a repeated name joined with ",").
class StatusHelper
{
public:
    StatusHelper() = default;
    virtual ~StatusHelper() = default;

    virtual int64_t GetStatusCode() const { return m_StatusCode; }
    virtual void SetStatusCode(int64_t status) { m_StatusCode = status; }
    virtual bool IsError() const { return m_StatusCode >= 400; }
    // False for a redirect and for 100 and 101, after which the exchange goes on.
    virtual bool IsFinal() const { return !IsRedirect() && m_StatusCode != 100 && m_StatusCode != 101; }
    virtual bool IsRedirect() const { return IsRedirectStatus(m_StatusCode); }

    // 300 to 308 except 304 (not modified) and 306 (unused).
    static bool IsRedirectStatus(int64_t status) { return status >= 300 && status <= 308 && status != 304 && status != 306; }

    HeaderHelper headers;

private:
    int64_t m_StatusCode = 0;
};

// The responses of a request, one per hop; the last is the current one.
struct ResponseHelper
{
    dynamic_array<StatusHelper> responses;

    ResponseHelper() : responses(kMemWebRequest) {}
    // Null before the first send.
    StatusHelper* Current() { return responses.empty() ? nullptr : &responses.back(); }
    const StatusHelper* Current() const { return responses.empty() ? nullptr : &responses.back(); }
};

// The redirect limit (-1 unlimited) and the redirects followed so far.
struct RedirectHelper
{
    int32_t limit = 32;
    uint32_t followed = 0;

    // 29 above 128, or below the redirects already followed.
    int32_t SetRedirectLimit(int32_t newLimit);
    // Counts a redirect status; 18 once the count exceeds the limit. Other statuses count nothing.
    int32_t CountRedirect(int64_t status);
};
