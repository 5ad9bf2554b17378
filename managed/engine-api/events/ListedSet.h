#pragma once
// ListedSet`1: distinct items kept in a list for walking by index and in a dictionary from item to
// position for constant-time membership, position look-up and removal. Removal moves the last item
// into the hole, so order is not kept; Sort restores one. One body serves every reference type.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Predicate.h"

namespace VorelEngine::Events
{
template<class T>
struct ListedSet : OrvaneObject
{
    System::Collections::Generic::List<T>* m_Items;                 // positions 0 to count-1
    System::Collections::Generic::Dictionary<T, int32_t>* m_Index;  // exactly the items of m_Items, each to its position

    void ctor()
    {
        m_Items = System::Collections::Generic::List<T>::New();
        m_Index = System::Collections::Generic::Dictionary<T, int32_t>::New();
    }

    // An item already present raises the duplicate-key ArgumentException before anything changes.
    void Add(T item)
    {
        RefuseIfPresent(item);
        m_Items->Add(item);
        m_Index->Add(item, m_Items->get_Count() - 1);
    }

    bool AddIfAbsent(T item)
    {
        if (m_Index->ContainsKey(item))
            return false;
        Add(item);
        return true;
    }

    bool Remove(T item)
    {
        int32_t position = -1;
        if (!m_Index->TryGetValue(item, &position))
            return false;
        RemoveAt(position);
        return true;
    }

    // The former last item takes the removed one's position.
    void RemoveAt(int32_t index)
    {
        T item = m_Items->get_Item(index);
        m_Index->Remove(item);
        const int32_t last = m_Items->get_Count() - 1;
        if (index != last)
        {
            T moved = m_Items->get_Item(last);
            m_Items->set_Item(index, moved);
            m_Index->set_Item(moved, index);
        }
        m_Items->RemoveAt(last);
    }

    bool Contains(T item) { return m_Index->ContainsKey(item); }

    int32_t IndexOf(T item)
    {
        int32_t position = -1;
        return m_Index->TryGetValue(item, &position) ? position : -1;
    }

    T get_Item(int32_t index) { return m_Items->get_Item(index); }

    // A value present at another position raises the duplicate-key ArgumentException before
    // anything changes; storing the item already at the position is allowed.
    void set_Item(int32_t index, T value)
    {
        T current = m_Items->get_Item(index);
        if (IndexOf(value) != index)
            RefuseIfPresent(value);
        m_Index->Remove(current);
        m_Items->set_Item(index, value);
        m_Index->Add(value, index);
    }

    int32_t get_Count() { return m_Items->get_Count(); }
    bool get_IsReadOnly() { return false; }

    void CopyTo(OrvaneArrayOf<T>* array, int32_t arrayIndex)
    {
        if (array == nullptr)
            OrvaneRaiseArgumentNull("array");
        const int32_t count = m_Items->get_Count();
        if (arrayIndex < 0)
            System::RaiseArgumentOutOfRange("arrayIndex", "Non-negative number required.");
        if (array->Length() - arrayIndex < count)
            OrvaneRaiseArgument("Destination array was not long enough.");
        for (int32_t i = 0; i < count; ++i)
            array->Elements()[arrayIndex + i] = m_Items->get_Item(i);
    }

    void Clear()
    {
        m_Items->Clear();
        m_Index->Clear();
    }

    // Every item is offered once; an accepted one is replaced by the former last item, which is
    // offered next at the same position.
    int32_t RemoveAll(System::Predicate<T>* match)
    {
        if (match == nullptr)
            OrvaneRaiseArgumentNull("match");
        int32_t removed = 0;
        int32_t i = 0;
        while (i < m_Items->get_Count())
        {
            T item = m_Items->get_Item(i);
            if (match->Invoke(item))
            {
                Remove(item);
                ++removed;
            }
            else
                ++i;
        }
        return removed;
    }

    void Sort(System::Comparison<T>* comparison)
    {
        m_Items->Sort(comparison);
        for (int32_t i = 0; i < m_Items->get_Count(); ++i)
            m_Index->set_Item(m_Items->get_Item(i), i);
    }

    void Insert(int32_t, T) { System::RaiseNew<System::NotSupportedException>("Random access insertion is not supported by a listed set."); }
    OrvaneObject* GetEnumerator() { System::RaiseNew<System::NotImplementedException>(nullptr); }

private:
    void RefuseIfPresent(T item)
    {
        if (m_Index->ContainsKey(item))
            System::RaiseArgumentWithParameter("An item with the same key has already been added.", "key");
    }
};
}
