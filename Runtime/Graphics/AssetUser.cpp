/*
 * Keeps an asset's users in a doubly linked list whose links sit inside the users. Each linked
 * user also points to its list, so Remove needs nothing but the user, and the destructor can call
 * it at any time.
 */
#include "Runtime/Graphics/AssetUser.h"

AssetUser::~AssetUser()
{
    AssetUserList::Remove(*this);
}

void AssetUserList::Add(AssetUser& user)
{
    // Unlinking first turns a repeated Add into a move, and leaves m_Previous null as the head
    // requires.
    Remove(user);
    user.m_List = this;
    user.m_Next = m_Head;
    if (m_Head != nullptr)
        m_Head->m_Previous = &user;
    m_Head = &user;
}

void AssetUserList::Remove(AssetUser& user)
{
    AssetUserList* list = user.m_List;
    if (list == nullptr)
        return;
    // A user with no predecessor is the head.
    if (user.m_Previous != nullptr)
        user.m_Previous->m_Next = user.m_Next;
    else
        list->m_Head = user.m_Next;
    if (user.m_Next != nullptr)
        user.m_Next->m_Previous = user.m_Previous;
    user.m_List = nullptr;
    user.m_Previous = nullptr;
    user.m_Next = nullptr;
}

void AssetUserList::Clear()
{
    while (m_Head != nullptr)
        Remove(*m_Head);
}

void AssetUserList::Notify(Notification notification)
{
    // Detached into a local list first, so a user destroyed or relinked while it is told leaves
    // no dangling link behind in either list.
    AssetUserList pending;
    pending.m_Head = m_Head;
    for (AssetUser* user = m_Head; user != nullptr; user = user->m_Next)
        user->m_List = &pending;
    m_Head = nullptr;

    while (AssetUser* user = pending.m_Head)
    {
        // Unlinked before the call, because the callback may delete the user or add it again.
        Remove(*user);
        if (notification == kAssetDeleted)
            user->OnAssetDeleted();
        else
            user->OnAssetChanged();
    }
}

uint32_t AssetUserList::GetSize() const
{
    uint32_t count = 0;
    for (const AssetUser* user = m_Head; user != nullptr; user = user->m_Next)
        ++count;
    return count;
}
