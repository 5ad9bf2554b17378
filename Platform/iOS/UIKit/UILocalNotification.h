#pragma once
// Platform notification objects: a local notification (a fire date and the texts it shows) and
// the plain reference-counted object that stands for a remote notification's payload. Both are
// made with one reference and freed by their last Release, as platform objects are.
#include <atomic>
#include <cstdint>
#include <string>

class NSRetainedObject
{
public:
    NSRetainedObject() = default;
    NSRetainedObject(const NSRetainedObject&) = delete;
    NSRetainedObject& operator=(const NSRetainedObject&) = delete;

    void Retain() { m_RetainCount.fetch_add(1); }
    void Release()
    {
        if (m_RetainCount.fetch_sub(1) == 1)
            delete this;
    }
    int32_t RetainCount() const { return m_RetainCount.load(); }

protected:
    virtual ~NSRetainedObject() = default;

private:
    std::atomic<int32_t> m_RetainCount { 1 };
};

class UILocalNotification : public NSRetainedObject
{
public:
    static UILocalNotification* New() { return new UILocalNotification(); }
    // A new notification with the same values and one reference.
    UILocalNotification* Copy() const
    {
        UILocalNotification* copy = New();
        copy->fireDate = fireDate;
        copy->alertBody = alertBody;
        copy->alertAction = alertAction;
        copy->soundName = soundName;
        copy->applicationIconBadgeNumber = applicationIconBadgeNumber;
        return copy;
    }

    double fireDate = 0.0;  // seconds since the reference date (1 January 2001)
    std::string alertBody;
    std::string alertAction;
    std::string soundName;
    int32_t applicationIconBadgeNumber = 0;
};
