#pragma once

#include "Runtime/Misc/Loading/AsyncReadManager.h"

// Runs the engine's read manager for the scope when asked and none runs yet.
class ScopedReadManager
{
public:
    explicit ScopedReadManager(bool wanted = true) : m_Owned(wanted && GetAsyncReadManager() == nullptr)
    {
        if (m_Owned)
            InitializeAsyncReadManager();
    }
    ~ScopedReadManager()
    {
        if (m_Owned)
            CleanupAsyncReadManager();
    }
    ScopedReadManager(const ScopedReadManager&) = delete;
    ScopedReadManager& operator=(const ScopedReadManager&) = delete;

private:
    bool m_Owned;
};
