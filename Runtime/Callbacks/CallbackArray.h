#pragma once

#include <cstdint>

// A fixed list of callbacks that one subsystem offers and others join. Entries may be added and
// removed while the list is being invoked: a removal only clears its entry, and the gaps are
// closed once the pass is over, so the running loop never sees entries move. The list has no
// lock; its owner serialises register, unregister and invoke. An all-zero list is empty.
class CallbackArrayBase
{
public:
    enum { kMaxCallback = 128 };

    // Entries in use, cleared ones included.
    int32_t GetCount() const { return m_Count; }
    bool IsInvoking() const { return m_Invoking == this; }

protected:
    typedef void (*AnyFunction)();

    struct Entry
    {
        AnyFunction function;  // null when cleared (or registered null)
        void* userData;
        uint8_t passUserData;  // 1: the user data goes first in the call
    };

    // Stores the plain function with flag 0 when it is set, else the user-data function with
    // flag 1. A full list logs and stays unchanged.
    void RegisterEntry(AnyFunction function, AnyFunction functionWithUserData, void* userData);
    // Removes the first entry matching both; during an invocation it is only cleared.
    void UnregisterEntry(AnyFunction function, void* userData);
    bool ContainsEntry(AnyFunction function, void* userData) const;

    // Returns the marker to restore after the pass.
    const CallbackArrayBase* BeginInvoke();
    void EndInvoke(const CallbackArrayBase* previousMarker);

    void RemoveAt(int32_t index);
    void Compact();

    Entry m_Entries[kMaxCallback] = {};
    int32_t m_Count = 0;
    const CallbackArrayBase* m_Invoking = nullptr;  // this list while Invoke runs
    bool m_NeedsCompaction = false;                 // an entry was cleared during Invoke
};

// Each kind of list fixes its callbacks' arguments; Invoke passes them on unchanged, after the
// user data for entries registered with one.
template<class... Args>
class CallbackArray : public CallbackArrayBase
{
public:
    typedef void (*FunctionType)(Args...);
    typedef void (*FunctionTypeWithUserData)(void* userData, Args...);

    void Register(FunctionType function, FunctionTypeWithUserData functionWithUserData = nullptr, void* userData = nullptr)
    {
        RegisterEntry(reinterpret_cast<AnyFunction>(function), reinterpret_cast<AnyFunction>(functionWithUserData), userData);
    }

    void Unregister(FunctionType function, void* userData = nullptr)
    {
        UnregisterEntry(reinterpret_cast<AnyFunction>(function), userData);
    }

    // Whether an entry holds exactly this function and user data.
    bool IsRegistered(FunctionType function, void* userData = nullptr) const
    {
        return ContainsEntry(reinterpret_cast<AnyFunction>(function), userData);
    }

    void Unregister(FunctionTypeWithUserData function, void* userData)
    {
        UnregisterEntry(reinterpret_cast<AnyFunction>(function), userData);
    }

    // The count is read on every step, so entries added by a callback run in the same pass.
    void Invoke(Args... args)
    {
        const CallbackArrayBase* previousMarker = BeginInvoke();
        for (int32_t index = 0; index < m_Count; ++index)
        {
            const Entry& entry = m_Entries[index];
            if (entry.function == nullptr)
                continue;
            if (entry.passUserData)
                reinterpret_cast<FunctionTypeWithUserData>(entry.function)(entry.userData, args...);
            else
                reinterpret_cast<FunctionType>(entry.function)(args...);
        }
        EndInvoke(previousMarker);
    }
};
