/*
 * Keeps links between objects in step on both sides: an entry stores where its counterpart sits,
 * so a link can be dropped from either end without a search. Since removal moves the last entry,
 * RemoveIndex also corrects the index held by that entry's peer. Both Clear methods build on it.
 */
#include "Runtime/SerializedData/UserList.h"

#include <algorithm>

#include "Runtime/BaseClasses/Messaging/MessageHandler.h"

namespace
{
Object* OwnerOf(const UserListEntry& entry)
{
    // A negative index is the tag that tells which union member is valid.
    return entry.indexInPeer < 0 ? entry.peer.node->GetOwner() : entry.peer.list->GetOwner();
}
}

UserList::UserList(Object* owner)
    : m_Owner(owner)
    , m_Entries(kMemDynamicArray)
{
}

int32_t UserList::Append(UserListEntry entry)
{
    m_Entries.push_back(entry);
    return static_cast<int32_t>(m_Entries.size()) - 1;
}

void UserList::AddUser(UserList& other)
{
    // Both counts are taken before anything is appended. With 2 entries here, a self-link puts its
    // halves at 2 and 3, pointing at 3 and 2.
    const int32_t thisCount = static_cast<int32_t>(m_Entries.size());
    const int32_t otherCount = static_cast<int32_t>(other.m_Entries.size());
    UserListEntry toOther {};
    toOther.peer.list = &other;
    // Linking a list to itself makes two entries that point at each other.
    toOther.indexInPeer = &other == this ? thisCount + 1 : otherCount;
    UserListEntry toThis {};
    toThis.peer.list = this;
    toThis.indexInPeer = thisCount;
    Append(toOther);
    other.Append(toThis);
}

// Repairs the moved entry's peer only; the removed entry's peer still holds its side, which the
// caller has to clear. An index out of range is ignored.
void UserList::RemoveIndex(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Entries.size())
        return;
    const int32_t last = static_cast<int32_t>(m_Entries.size()) - 1;
    if (index != last)
    {
        const UserListEntry moved = m_Entries[last];
        m_Entries[index] = moved;
        if (moved.indexInPeer < 0)
            moved.peer.node->m_Index = index;
        else
            moved.peer.list->m_Entries[moved.indexInPeer].indexInPeer = index;
    }
    m_Entries.pop_back();
}

void UserList::Clear()
{
    // Taken from the back, so that removing a peer's entry never moves one of ours.
    while (!m_Entries.empty())
    {
        const UserListEntry entry = m_Entries.back();
        m_Entries.pop_back();
        if (entry.indexInPeer < 0)
        {
            // Reset directly, because the node's own Clear would call RemoveIndex for an entry
            // that is already popped.
            entry.peer.node->m_Target = nullptr;
            entry.peer.node->m_Index = -1;
        }
        else
        {
            entry.peer.list->RemoveIndex(entry.indexInPeer);
        }
    }
    m_Entries.clear_dealloc();
}

void UserList::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    for (size_t position = m_Entries.size(); position > 0;)
    {
        --position;
        if (Object* owner = OwnerOf(m_Entries[position]))
            SendMessageToObject(*owner, message, data);
        // A receiver may have shrunk the list: if it empties the list at position 1, position
        // becomes 0 and the walk ends.
        position = std::min(position, m_Entries.size());
    }
}

void UserListNode::SetTarget(UserList& list)
{
    // Keeps the node at one link at most. Even the same list gets a fresh entry at its end.
    Clear();
    UserListEntry entry {};
    entry.peer.node = this;
    entry.indexInPeer = -1;
    m_Index = list.Append(entry);
    m_Target = &list;
}

void UserListNode::Clear()
{
    if (m_Target == nullptr)
        return;
    m_Target->RemoveIndex(m_Index);
    m_Target = nullptr;
    m_Index = -1;
}
