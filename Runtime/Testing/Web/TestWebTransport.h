#pragma once

// The URL connections that the web tests of the engine and of managed code go through. Those tests
// may not name the app shell, so the test binary that links the shell hands its installer over at
// start-up; the tests then install the shell's own connections, which reach the loopback servers
// through the platform's URL loading.
using TestWebTransportInstaller = void (*)();

// Kept for the process; a later installer replaces the earlier one.
void SetTestWebTransportInstaller(TestWebTransportInstaller installer);

// Runs the installer handed over; false when no installer was, and no connection can be made.
bool InstallTestWebTransport();
