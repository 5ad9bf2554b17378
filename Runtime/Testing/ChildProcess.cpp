/*
 * Starts the current test binary again for one named test and collects its output and the way it
 * ended. The child's two output streams share one pipe, which the parent drains before it waits
 * for the exit. An environment variable tells the child what it is. A separate exit handler lets a
 * child report, as its exit code, how many threads it left running.
 */
#include "Runtime/Testing/ChildProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

bool IsChildTestProcess()
{
    return getenv("VOREL_CHILD_TEST") != nullptr;
}

ChildProcessResult RunTestInChildProcess(const char* testFullName, std::initializer_list<const char*> engineArguments)
{
    ChildProcessResult result;
    char executable[4096];
    // readlink writes no terminator, so one byte is held back for it.
    ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    if (length <= 0)
        return result;
    executable[length] = '\0';

    std::string filter = std::string("--gtest_filter=") + testFullName;
    std::vector<char*> arguments;
    arguments.push_back(executable);
    // The argument list points into these strings, so they must live until the spawn has returned.
    arguments.push_back(filter.data());
    static char alsoDisabled[] = "--gtest_also_run_disabled_tests";
    arguments.push_back(alsoDisabled);
    for (const char* argument : engineArguments)
        arguments.push_back(const_cast<char*>(argument));
    arguments.push_back(nullptr);

    std::vector<char*> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.push_back(*entry);
    static char childMarker[] = "VOREL_CHILD_TEST=1";
    environment.push_back(childMarker);
    environment.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);

    pid_t child = 0;
    int spawned = posix_spawn(&child, executable, &actions, nullptr, arguments.data(), environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go before the loop below, or read would never see
    // the end of the output.
    close(pipeEnds[1]);
    if (spawned != 0)
    {
        close(pipeEnds[0]);
        return result;
    }

    char buffer[4096];
    ssize_t got;
    // Reading comes before waitpid because a child blocked on a full pipe would never exit.
    while ((got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
        result.output.append(buffer, got);
    close(pipeEnds[0]);

    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

std::set<std::string> ProcessThreadIds()
{
    std::set<std::string> ids;
    std::error_code error;
    // With the error code, a directory that cannot be opened gives an empty set instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error))
        ids.insert(entry.path().filename().string());
    return ids;
}

namespace
{
// An exit handler takes no arguments, so its input is kept here. It is registered after these were
// constructed and so runs before they are destroyed.
std::set<std::string> s_ThreadsBefore;
std::chrono::seconds s_ThreadsBound;

void ExitWithTheThreadsLeft()
{
    size_t left = 0;
    for (const auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < s_ThreadsBound;)
    {
        const std::set<std::string> now = ProcessThreadIds();
        left = std::count_if(now.begin(), now.end(), [](const std::string& id) { return s_ThreadsBefore.count(id) == 0; });
        if (left == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::fflush(stdout);
    // _exit skips the remaining handlers and stream flushing, hence the flush above. An exit
    // status keeps only eight bits: without the cap, 256 threads would read as 0.
    _exit(static_cast<int>(std::min<size_t>(left, 100)));
}
}

void ExitWithTheThreadsStartedFromNowLeft(std::chrono::seconds bound)
{
    s_ThreadsBefore = ProcessThreadIds();
    s_ThreadsBound = bound;
    std::atexit(ExitWithTheThreadsLeft);
}
