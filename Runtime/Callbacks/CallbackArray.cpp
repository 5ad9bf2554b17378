/*
 * Keeps callback entries packed in registration order, even when callbacks change the list that is
 * calling them. BeginInvoke and EndInvoke bracket each pass through m_Invoking, which decides
 * whether UnregisterEntry closes the gap at once or leaves it for Compact.
 */
#include "Runtime/Callbacks/CallbackArray.h"

#include "Runtime/Logging/LogSystem.h"

// Duplicates are accepted: a function registered twice is called twice and takes two removals.
void CallbackArrayBase::RegisterEntry(AnyFunction function, AnyFunction functionWithUserData, void* userData)
{
    if (m_Count >= kMaxCallback)
    {
        LogFormatted(kLogModeError, 0, __LINE__, "Callback registration failed. Increase kMaxCallback.");
        return;
    }
    Entry& entry = m_Entries[m_Count++];
    entry.function = function != nullptr ? function : functionWithUserData;
    entry.userData = userData;
    entry.passUserData = function != nullptr ? 0 : 1;
}

void CallbackArrayBase::UnregisterEntry(AnyFunction function, void* userData)
{
    for (int32_t index = 0; index < m_Count; ++index)
    {
        Entry& entry = m_Entries[index];
        if (entry.function != function || entry.userData != userData)
            continue;
        // Shifting now would make the running loop skip a callback: with entry 1 removed during
        // its own call, entry 2 would slide into slot 1 while the loop moves on to 2.
        if (IsInvoking())
        {
            entry = Entry();
            m_NeedsCompaction = true;
        }
        else
        {
            RemoveAt(index);
        }
        return;
    }
}

bool CallbackArrayBase::ContainsEntry(AnyFunction function, void* userData) const
{
    for (int32_t index = 0; index < m_Count; ++index)
    {
        if (m_Entries[index].function == function && m_Entries[index].userData == userData)
            return true;
    }
    return false;
}

const CallbackArrayBase* CallbackArrayBase::BeginInvoke()
{
    const CallbackArrayBase* previousMarker = m_Invoking;
    m_Invoking = this;
    return previousMarker;
}

void CallbackArrayBase::EndInvoke(const CallbackArrayBase* previousMarker)
{
    // A nested pass over the same list leaves the gaps to the outer pass, whose loop is still running.
    if (previousMarker == nullptr)
        Compact();
    m_Invoking = previousMarker;
}

void CallbackArrayBase::RemoveAt(int32_t index)
{
    for (int32_t later = index + 1; later < m_Count; ++later)
        m_Entries[later - 1] = m_Entries[later];
    --m_Count;
    m_Entries[m_Count] = Entry();
}

void CallbackArrayBase::Compact()
{
    if (!m_NeedsCompaction)
        return;
    int32_t kept = 0;
    // For A, cleared, B, the sweep moves B to slot 1, resets slot 2 and leaves a count of 2.
    // Entries registered with a null function are dropped too.
    for (int32_t index = 0; index < m_Count; ++index)
    {
        if (m_Entries[index].function != nullptr)
            m_Entries[kept++] = m_Entries[index];
    }
    for (int32_t index = kept; index < m_Count; ++index)
        m_Entries[index] = Entry();
    m_Count = kept;
    m_NeedsCompaction = false;
}
