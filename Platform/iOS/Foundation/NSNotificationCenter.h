#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// A notification: its name, the object that posted it, and its user-info dictionary of texts,
// or an object that stands as its user info.
struct NSNotification
{
    std::string name;
    const void* object;
    std::map<std::string, std::string> userInfo;
    const void* userInfoObject = nullptr;
};

typedef std::function<void(const NSNotification& notification)> NSNotificationObserver;

// The default notification centre: a posted notification reaches every observer of its name at
// once, in the order they were added. Main thread only.
class NSNotificationCenter
{
public:
    static NSNotificationCenter& DefaultCenter();

    // Answers a token for RemoveObserver; never 0.
    uint64_t AddObserver(const char* name, NSNotificationObserver observer);
    void RemoveObserver(uint64_t token);
    void PostNotification(const NSNotification& notification);

    // Drops every observer, for tests.
    void Reset();

private:
    struct Observer
    {
        std::string name;
        NSNotificationObserver observer;
    };

    std::map<uint64_t, Observer> m_Observers;  // by token, which grows, so in the order added
    uint64_t m_LastToken = 0;
};
