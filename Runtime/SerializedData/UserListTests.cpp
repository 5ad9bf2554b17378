/*
 * Exercises links between lists and from nodes to lists, then the messages sent along them.
 * ExpectConsistent follows each entry to its peer and back, which catches an index left stale when
 * a removal moves an entry. The message tests use receivers that append their tag to one shared
 * string, so the order of visits can be read off; the tests that only check links use null owners.
 */
#include "Runtime/SerializedData/UserList.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"

namespace
{
// Receives kDidModifyMotion, notes its tag and may clear a list from inside the message.
class UserListReceiver : public Object
{
public:
    explicit UserListReceiver(MemLabelId label) : Object(label) {}
    static TypeRecord s_TypeRecord;
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }

    char tag = '?';
    UserList* clearOnMessage = nullptr;

    // Static, so it carries over from test to test; each message test clears it before sending.
    static std::string s_Received;
};

TypeRecord UserListReceiver::s_TypeRecord {};
std::string UserListReceiver::s_Received;

Object* ProduceReceiver(MemLabelId label, ObjectCreationMode)
{
    return NewObjectWithLabel<UserListReceiver>(label, label);
}

void Receive(void* receiver, int32_t, MessageData&)
{
    UserListReceiver& object = *static_cast<UserListReceiver*>(receiver);
    // The tag is noted before the list is cleared, so a receiver that ends the walk still shows
    // up.
    UserListReceiver::s_Received += object.tag;
    if (object.clearOnMessage != nullptr)
        object.clearOnMessage->Clear();
}

void RegisterUserListTestTypes()
{
    RegisterTestType(&UserListReceiver::s_TypeRecord, "UserListReceiver", 990851, &Object::s_TypeRecord, ProduceReceiver);
}
const TestTypesAtStartUp s_UserListTestTypes(RegisterUserListTestTypes);

class UserListTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        GetMessageHandler().RegisterMessageCallback(&UserListReceiver::s_TypeRecord, kDidModifyMotion, Receive, nullptr);
        GetMessageHandler().Initialize();
    }

    UserListReceiver* MakeReceiver(char tag)
    {
        Object* object = Object::Produce(&UserListReceiver::s_TypeRecord, &UserListReceiver::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault);
        UserListReceiver* receiver = static_cast<UserListReceiver*>(object);
        receiver->tag = tag;
        m_Receivers.push_back(receiver);
        return receiver;
    }

    void TearDown() override
    {
        // The test body's lists and nodes are gone by now, so none of them still names an owner
        // that is being destroyed.
        for (Object* object : m_Receivers)
            Object::DestroySingleObject(object);
    }

    dynamic_array<Object*> m_Receivers { kMemTempAlloc };
};

// Every entry's peer points back at it.
void ExpectConsistent(const UserList& list)
{
    for (uint32_t i = 0; i < list.GetSize(); ++i)
    {
        const UserListEntry& entry = list.GetEntry(i);
        if (entry.indexInPeer < 0)
        {
            EXPECT_EQ(entry.peer.node->GetTarget(), &list);
            EXPECT_EQ(entry.peer.node->GetIndex(), static_cast<int32_t>(i));
            continue;
        }
        const UserListEntry& back = entry.peer.list->GetEntry(static_cast<uint32_t>(entry.indexInPeer));
        EXPECT_EQ(back.peer.list, &list);
        EXPECT_EQ(back.indexInPeer, static_cast<int32_t>(i));
    }
}
}

TEST_F(UserListTest, ClearingOneOfTwoLinkedListsRemovesTheLinkFromBoth)
{
    UserList a(nullptr), b(nullptr), c(nullptr);
    // After the three calls a holds b, c; b holds a, c; and c holds b, a. Clearing a removes entry
    // 0 of b, so b's link to c moves from 1 to 0 and c's back-reference must follow.
    a.AddUser(b);
    c.AddUser(b);
    a.AddUser(c);
    ExpectConsistent(a);
    ExpectConsistent(b);
    ExpectConsistent(c);

    a.Clear();
    EXPECT_EQ(a.GetSize(), 0u);
    ASSERT_EQ(b.GetSize(), 1u);
    EXPECT_EQ(b.GetEntry(0).peer.list, &c);
    ASSERT_EQ(c.GetSize(), 1u);
    ExpectConsistent(b);
    ExpectConsistent(c);

    b.Clear();
    EXPECT_EQ(c.GetSize(), 0u);
    b.Clear();
    EXPECT_EQ(b.GetSize(), 0u);
}

TEST_F(UserListTest, ClearingAListUnlinksEveryNode)
{
    UserList list(nullptr);
    UserListNode n1(nullptr), n2(nullptr), n3(nullptr);
    n1.SetTarget(list);
    n2.SetTarget(list);
    n3.SetTarget(list);
    ExpectConsistent(list);

    list.Clear();
    // The list resets its nodes itself, so their destructors find no target and leave the list
    // alone.
    for (const UserListNode* node : { &n1, &n2, &n3 })
    {
        EXPECT_FALSE(node->IsConnected());
        EXPECT_EQ(node->GetIndex(), -1);
    }
}

TEST_F(UserListTest, RemovingTheMiddleEntryMovesTheLastIntoItsPlace)
{
    UserList list(nullptr), peer(nullptr);
    UserListNode first(nullptr), middle(nullptr);
    first.SetTarget(list);
    middle.SetTarget(list);
    list.AddUser(peer);

    // The entries are first, middle, peer. Removing 1 moves the peer link from 2 to 1, and the
    // peer's own entry must learn the new index.
    middle.Clear();
    ASSERT_EQ(list.GetSize(), 2u);
    EXPECT_EQ(list.GetEntry(1).peer.list, &peer);
    EXPECT_EQ(peer.GetEntry(0).indexInPeer, 1);
    ExpectConsistent(list);
    ExpectConsistent(peer);

    // A node moved by a removal keeps its new index; re-targeting unlinks it first.
    UserListNode last(nullptr);
    last.SetTarget(list);
    // last was appended at 2 and moves into slot 0. Had its index stayed 2, the SetTarget below
    // would ask for an entry out of range and the old link would remain.
    first.Clear();
    EXPECT_EQ(last.GetIndex(), 0);
    last.SetTarget(peer);
    EXPECT_EQ(list.GetSize(), 1u);
    ExpectConsistent(list);
    ExpectConsistent(peer);
}

TEST_F(UserListTest, DestroyedEndsLeaveNoDanglingLinks)
{
    UserList list(nullptr);
    {
        // Destroyed in reverse order, node before other, and each takes its own entry out of list.
        UserList other(nullptr);
        UserListNode node(nullptr);
        list.AddUser(other);
        node.SetTarget(list);
    }
    EXPECT_EQ(list.GetSize(), 0u);
}

TEST_F(UserListTest, SendMessageReachesEveryPeerOwnerFromTheLastEntry)
{
    UserList list(nullptr);
    UserListNode n1(MakeReceiver('1')), n2(MakeReceiver('2'));
    UserList peer(MakeReceiver('3'));
    n1.SetTarget(list);
    n2.SetTarget(list);
    list.AddUser(peer);

    MessageData data;
    UserListReceiver::s_Received.clear();
    list.SendMessage(kDidModifyMotion, data);
    // The entries n1, n2, peer are visited at positions 2, 1, 0. Nodes and lists both lead to
    // their owners, and the sending list's own owner is not a receiver.
    EXPECT_EQ(UserListReceiver::s_Received, "321");
}

TEST_F(UserListTest, AReceiverClearingTheListEndsTheWalk)
{
    UserList list(nullptr);
    UserListReceiver* clearer = MakeReceiver('2');
    clearer->clearOnMessage = &list;
    UserListNode n1(MakeReceiver('1')), n2(clearer), n3(MakeReceiver('3'));
    n1.SetTarget(list);
    n2.SetTarget(list);
    n3.SetTarget(list);

    MessageData data;
    UserListReceiver::s_Received.clear();
    list.SendMessage(kDidModifyMotion, data);
    // n3 is told at position 2 and n2 at 1. The owner of n2 then empties the list, the position is
    // clamped to 0 and n1 is never visited.
    EXPECT_EQ(UserListReceiver::s_Received, "32");
    EXPECT_FALSE(n1.IsConnected());
}
