/*
 * Keeps one process-wide installer pointer, null until set, which the install call runs on the
 * caller's thread.
 */
#include "Runtime/Testing/Web/TestWebTransport.h"

namespace
{
TestWebTransportInstaller s_Installer = nullptr;
}

void SetTestWebTransportInstaller(TestWebTransportInstaller installer)
{
    s_Installer = installer;
}

bool InstallTestWebTransport()
{
    if (s_Installer == nullptr)
        return false;
    s_Installer();
    return true;
}
