#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"

class Behaviour;

// A link of an intrusive list. A list is a sentinel element whose links point at itself while
// the list is empty; an element in no list has null links.
struct ListElement
{
    ListElement* prev = nullptr;
    ListElement* next = nullptr;

    bool IsInList() const { return prev != nullptr; }
    // O(1) and needs no list; nothing for an element in no list.
    void RemoveFromList();
    // Makes this element an empty list head.
    void InitializeAsHead() { prev = next = this; }
    bool IsEmptyHead() const { return next == this; }
    // Appends element (in no list) at the tail of the list headed by this.
    void PushBack(ListElement& element);
    // Inserts element (in no list) at the head of the list headed by this.
    void PushFront(ListElement& element) { next->PushBack(element); }
    // Moves every element of the list headed by other to the tail of this one.
    void SpliceBack(ListElement& other);
};

// A behaviour's membership in one manager's lists; a behaviour owns one per manager it joins.
struct ListNode : ListElement
{
    explicit ListNode(Behaviour* owner = nullptr) : data(owner) {}
    Behaviour* data;
};

// Walks one list so that the list may change under it: the nodes are taken into a private list
// and each is put back at the tail of the original one just before it is visited. A node
// unlinked or added elsewhere during the walk is simply no longer in the private list.
class SafeIterator
{
public:
    explicit SafeIterator(ListElement& list);
    // Nodes not yet visited go back to the list.
    ~SafeIterator();
    SafeIterator(const SafeIterator&) = delete;
    SafeIterator& operator=(const SafeIterator&) = delete;

    // The next node, now back in the list, or null at the end.
    ListNode* Next();
    ListNode* GetCurrentNode() const { return m_Current; }

private:
    ListElement& m_List;
    ListElement m_Private;
    ListNode* m_Current = nullptr;
};

// Lists of behaviours keyed by execution order that the player loop walks once per phase.
// Behaviours join the pending list of their order and are integrated into the active list at
// the start of the next pass. Main thread only.
class BaseBehaviourManager
{
public:
    BaseBehaviourManager() = default;
    // Nodes still linked are unlinked, so their behaviours hold no dangling links.
    virtual ~BaseBehaviourManager();
    BaseBehaviourManager(const BaseBehaviourManager&) = delete;
    BaseBehaviourManager& operator=(const BaseBehaviourManager&) = delete;

    // Appends node to the pending list of executionOrder, first unlinking it from any list.
    void AddBehaviour(ListNode& node, int32_t executionOrder);
    void IntegrateLists();
    // One pass.
    virtual void Update() = 0;

protected:
    typedef void (Behaviour::*BehaviourSlot)();
    void CommonUpdate(BehaviourSlot slot);
    // Visits the active lists in ascending order; a visit may remove any behaviour, its own too.
    template<class Visit>
    void ForEachActive(Visit visit)
    {
        for (auto& entry : m_Lists)
        {
            SafeIterator iterator(entry.second.active);
            while (ListNode* node = iterator.Next())
                visit(node->data);
        }
    }

private:
    struct Lists
    {
        Lists() { active.InitializeAsHead(); pending.InitializeAsHead(); }
        Lists(const Lists&) = delete;
        Lists& operator=(const Lists&) = delete;
        ListElement active;   // called by the pass
        ListElement pending;  // added since the last pass
    };
    // Map nodes never move, so the list heads live in them.
    typedef std::map<int32_t, Lists, std::less<int32_t>, stl_allocator<std::pair<const int32_t, Lists>, kMemBaseObject> > ListsByOrder;

    ListsByOrder m_Lists;
};

// Calls Update on its behaviours.
class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls FixedUpdate on its behaviours.
class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// Calls LateUpdate on its behaviours.
class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

// The global managers, created with the Behaviour class and deleted at its clean-up.
BaseBehaviourManager& GetBehaviourManager();
BaseBehaviourManager& GetFixedBehaviourManager();
BaseBehaviourManager& GetLateBehaviourManager();
void CreateBehaviourManagers();
void DestroyBehaviourManagers();
