/*
 * Keeps observers under growing tokens and calls those whose name equals that of a posted
 * notification, before the post returns.
 */
#include "Platform/iOS/Foundation/NSNotificationCenter.h"

#include <utility>
#include <vector>

NSNotificationCenter& NSNotificationCenter::DefaultCenter()
{
    static NSNotificationCenter s_Center;
    return s_Center;
}

uint64_t NSNotificationCenter::AddObserver(const char* name, NSNotificationObserver observer)
{
    if (name == nullptr || !observer)
        return 0;
    // The token is raised before use, so the first is 1 and 0 stays free to mean a refused
    // observer.
    m_Observers[++m_LastToken] = Observer { name, std::move(observer) };
    return m_LastToken;
}

void NSNotificationCenter::RemoveObserver(uint64_t token)
{
    m_Observers.erase(token);
}

void NSNotificationCenter::PostNotification(const NSNotification& notification)
{
    // An observer may add or remove observers; the ones present at the post are called.
    std::vector<NSNotificationObserver> called;
    for (const auto& entry : m_Observers)
    {
        if (entry.second.name == notification.name)
            called.push_back(entry.second.observer);
    }
    // The calls run on copies, so an observer removed during this post is still called.
    for (const NSNotificationObserver& observer : called)
        observer(notification);
}

void NSNotificationCenter::Reset()
{
    m_Observers.clear();
    // Tokens start at 1 again, so those handed out earlier must not be used afterwards.
    m_LastToken = 0;
}
