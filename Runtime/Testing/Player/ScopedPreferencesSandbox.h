#pragma once

#include <string>

#include "Platform/iOS/Foundation/UserDefaults.h"
#include "Platform/iOS/System/Sandbox.h"
#include "Runtime/Testing/TemporaryFolder.h"

// A fresh sandbox with a standard user-defaults store of its own for the scope; the previous
// sandbox and a store loaded anew come back with it.
class ScopedPreferencesSandbox
{
public:
    ScopedPreferencesSandbox() : m_PreviousRoot(GetSandboxRoot())
    {
        SetSandboxRoot(m_Folder.Path());
        ResetStandardUserDefaults();
    }

    ~ScopedPreferencesSandbox()
    {
        SetSandboxRoot(m_PreviousRoot);
        ResetStandardUserDefaults();
    }

    ScopedPreferencesSandbox(const ScopedPreferencesSandbox&) = delete;
    ScopedPreferencesSandbox& operator=(const ScopedPreferencesSandbox&) = delete;

    const TemporaryFolder& Folder() const { return m_Folder; }

private:
    TemporaryFolder m_Folder;
    std::string m_PreviousRoot;
};
