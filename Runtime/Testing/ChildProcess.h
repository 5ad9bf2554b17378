#pragma once

#include <chrono>
#include <initializer_list>
#include <set>
#include <string>

// Runs one test of the current test binary in a fresh process, for cases that change the one
// memory manager or need their own command line. The child runs only the named test (child
// tests are named DISABLED_... so that the normal run leaves them out), with VOREL_CHILD_TEST
// set and the extra engine arguments appended to its command line; its standard output and
// error are captured.
struct ChildProcessResult
{
    int exitCode = -1;      // -1 when the child did not exit normally
    int signal = 0;         // the signal that ended it, if any
    std::string output;     // standard output and error together
};

ChildProcessResult RunTestInChildProcess(const char* testFullName, std::initializer_list<const char*> engineArguments = {});

// True inside the child started for this test; a child-only test returns at once otherwise.
bool IsChildTestProcess();

// The ids of the calling process's threads, as the system lists them now.
std::set<std::string> ProcessThreadIds();

// For a child that checks what its process leaves running at its end: notes the threads there now
// and registers an exit handler, which runs after every handler registered later (those of what
// the child starts afterwards), and ends the process at once with the number of threads started
// since this call still there (at most 100), once they are gone or the bound has passed (a thread
// just joined may linger in the list for a moment).
void ExitWithTheThreadsStartedFromNowLeft(std::chrono::seconds bound);
