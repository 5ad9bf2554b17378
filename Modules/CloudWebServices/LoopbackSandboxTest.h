#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Platform/iOS/Network/NSURLConnection.h"
#include "Platform/iOS/System/Sandbox.h"
#include "Runtime/Testing/Network/LoopbackServer.h"
#include "Runtime/Testing/TemporaryFolder.h"
#include "Runtime/Testing/Web/TestWebTransport.h"

// Web requests over the app shell's URL connection to loopback test hosts only, with the
// application's folders in a sandbox of the test's own.
class LoopbackSandboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InstallTestWebTransport());
        NSURLConnection::SetHostResolver(ResolveLoopbackTestHosts);
        m_PreviousRoot = GetSandboxRoot();
        SetSandboxRoot(m_Folder.Path());
    }
    void TearDown() override
    {
        SetSandboxRoot(m_PreviousRoot);
        NSURLConnection::SetHostResolver(nullptr);
    }

    TemporaryFolder m_Folder;
    std::string m_PreviousRoot;
};
