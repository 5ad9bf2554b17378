/*
 * Runs passes over linked behaviours in ascending execution order. AddBehaviour puts a node on a
 * pending list; the next CommonUpdate splices pending into active and then visits the active lists
 * through a SafeIterator, calling the slot chosen by the manager's Update. The three global
 * managers sit in s_Managers and are created on first request, so a getter called after
 * DestroyBehaviourManagers makes a new one.
 */
#include "Runtime/BaseClasses/BaseBehaviourManager.h"

#include "Runtime/Allocator/Memory.h"
#include "Runtime/BaseClasses/Behaviour.h"

void ListElement::RemoveFromList()
{
    if (!IsInList())
        return;
    prev->next = next;
    next->prev = prev;
    // Null links make a second removal do nothing.
    prev = next = nullptr;
}

void ListElement::PushBack(ListElement& element)
{
    element.prev = prev;
    element.next = this;
    prev->next = &element;
    prev = &element;
}

void ListElement::SpliceBack(ListElement& other)
{
    if (other.IsEmptyHead())
        return;
    ListElement* first = other.next;
    ListElement* last = other.prev;
    // Resetting other drops its links to the chain, so first and last must be read before this.
    other.InitializeAsHead();
    first->prev = prev;
    last->next = this;
    prev->next = first;
    prev = last;
}

SafeIterator::SafeIterator(ListElement& list)
    : m_List(list)
{
    m_Private.InitializeAsHead();
    m_Private.SpliceBack(list);
}

SafeIterator::~SafeIterator()
{
    m_List.SpliceBack(m_Private);
}

ListNode* SafeIterator::Next()
{
    if (m_Private.IsEmptyHead())
    {
        m_Current = nullptr;
        return nullptr;
    }
    ListElement* element = m_Private.next;
    element->RemoveFromList();
    // Relinking before the visit lets the visited behaviour unlink itself from the real list.
    // Appending each node in turn also keeps the order.
    m_List.PushBack(*element);
    m_Current = static_cast<ListNode*>(element);
    return m_Current;
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& entry : m_Lists)
    {
        for (ListElement* head : { &entry.second.active, &entry.second.pending })
        {
            while (!head->IsEmptyHead())
                head->next->RemoveFromList();
        }
    }
}

void BaseBehaviourManager::AddBehaviour(ListNode& node, int32_t executionOrder)
{
    Lists& lists = m_Lists[executionOrder];
    // PushBack overwrites the links, so a node still in a list would leave its old neighbours
    // pointing at it.
    node.RemoveFromList();
    lists.pending.PushBack(node);
}

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& entry : m_Lists)
        entry.second.active.SpliceBack(entry.second.pending);
}

void BaseBehaviourManager::CommonUpdate(BehaviourSlot slot)
{
    // Done once, before the walk, so a behaviour added during the pass stays pending until the
    // next one.
    IntegrateLists();
    ForEachActive([slot](Behaviour* behaviour) { (behaviour->*slot)(); });
}

void BehaviourManager::Update()
{
    CommonUpdate(&Behaviour::Update);
}

void FixedBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::FixedUpdate);
}

void LateBehaviourManager::Update()
{
    CommonUpdate(&Behaviour::LateUpdate);
}

namespace
{
BaseBehaviourManager* s_Managers[3] = { nullptr, nullptr, nullptr };

template<class T>
BaseBehaviourManager& EnsureManager(int32_t index)
{
    if (s_Managers[index] == nullptr)
        s_Managers[index] = NewObjectWithLabel<T>(kMemBaseObject);
    return *s_Managers[index];
}
}

BaseBehaviourManager& GetBehaviourManager()
{
    return EnsureManager<BehaviourManager>(0);
}

BaseBehaviourManager& GetFixedBehaviourManager()
{
    return EnsureManager<FixedBehaviourManager>(1);
}

BaseBehaviourManager& GetLateBehaviourManager()
{
    return EnsureManager<LateBehaviourManager>(2);
}

void CreateBehaviourManagers()
{
    GetBehaviourManager();
    GetFixedBehaviourManager();
    GetLateBehaviourManager();
}

void DestroyBehaviourManagers()
{
    for (BaseBehaviourManager*& manager : s_Managers)
    {
        if (manager != nullptr)
            DeleteObjectWithLabel(manager, kMemBaseObject);
        manager = nullptr;
    }
}
