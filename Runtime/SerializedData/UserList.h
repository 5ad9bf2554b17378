#pragma once

#include <cstdint>

#include "Runtime/Containers/DynamicArray.h"

class Object;
class UserList;
class UserListNode;
struct MessageData;
class MessageIdentifier;

// One link as one side records it. The other side records the link too, so either side can
// drop all its links in one call.
struct UserListEntry
{
    union
    {
        UserList* list;
        UserListNode* node;
    } peer;
    int32_t indexInPeer;  // the matching entry in the peer list; -1 when the peer is a node
};

// Two-way links between objects that use each other. A list links to other lists (each side
// sees the other) or to nodes (one-way users that hold at most one link). Main thread only.
class UserList
{
public:
    explicit UserList(Object* owner);
    ~UserList() { Clear(); }

    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // Links this list and other both ways.
    void AddUser(UserList& other);
    // Drops every link; nodes become unlinked, peer lists lose their entry for this list.
    void Clear();
    // Sends message to the owner of every peer, last entry first. Receivers may change the
    // list; entries they remove are not visited.
    void SendMessage(const MessageIdentifier& message, MessageData& data);
    void Reserve(uint32_t count) { m_Entries.reserve(count); }
    // Swap-remove: the last entry moves into index and its peer's back-reference follows.
    void RemoveIndex(int32_t index);

    Object* GetOwner() const { return m_Owner; }
    uint32_t GetSize() const { return static_cast<uint32_t>(m_Entries.size()); }
    const UserListEntry& GetEntry(uint32_t index) const { return m_Entries[index]; }

private:
    friend class UserListNode;
    int32_t Append(UserListEntry entry);

    Object* m_Owner;  // first, as in UserListNode, so either kind of peer leads to its owner
    dynamic_array<UserListEntry> m_Entries;
};

// The one-way end of a link: a user that links to at most one list.
class UserListNode
{
public:
    explicit UserListNode(Object* owner) : m_Owner(owner), m_Target(nullptr), m_Index(-1) {}
    ~UserListNode() { Clear(); }

    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;

    // Unlinks from any former target, then links to list.
    void SetTarget(UserList& list);
    void Clear();

    Object* GetOwner() const { return m_Owner; }
    UserList* GetTarget() const { return m_Target; }  // null when unlinked
    int32_t GetIndex() const { return m_Index; }      // -1 when unlinked
    bool IsConnected() const { return m_Target != nullptr; }

private:
    friend class UserList;

    Object* m_Owner;
    UserList* m_Target;
    int32_t m_Index;
};
