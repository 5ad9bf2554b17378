#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "Tools/Playthrough/PlaythroughChild.h"
#include "Tools/Playthrough/PlaythroughLegs.h"

// vorel-playthrough LEGS DATA OUTPUT: plays the legs file on the Data folder, each launch in a
// child process of its own over one sandbox under OUTPUT (which also receives the PNGs and each
// launch's log, "launch<N>.log"). Prints every failed expectation with its file and line; exits
// 0 when all held, 1 when one failed, 2 on a malformed legs file or unusable folders.
namespace
{
const char kChildSwitch[] = "--launch";
const char kResultPrefix[] = "playthrough: ";
const char kSceneTimesPrefix[] = "playthrough scene ";
const char kTimingPrefix[] = "playthrough timing ";

int Usage()
{
    std::fprintf(stderr, "usage: vorel-playthrough LEGS DATA OUTPUT\n");
    return 2;
}

std::string SandboxOf(const std::string& output)
{
    return output + "/sandbox";
}

// The child: vorel-playthrough --launch N LEGS OUTPUT.
int RunChild(int index, const std::string& legsPath, const std::string& output)
{
    PlaythroughLegs legs;
    std::string error;
    if (!LoadPlaythroughLegs(legsPath, legs, error) || index < 0 || index >= static_cast<int>(legs.launches.size()))
    {
        std::printf("%s%s\n", kResultPrefix, error.empty() ? "no such launch" : error.c_str());
        return 2;
    }
    PlaythroughChildOptions options;
    options.legsFileName = legs.fileName;
    options.sandboxRoot = SandboxOf(output);
    options.outputFolder = output;
    return RunPlaythroughLaunch(legs.launches[index], options);
}

// Runs launch index in a child with its output in the log; answers its exit status, or -1 when
// it did not exit normally. A launch that ends in a kill is expected to die of SIGKILL, which
// then counts as exit 0 (what its legs checked before is in the log).
int SpawnLaunch(const char* self, int index, bool killed, const std::string& legsPath, const std::string& output, const std::string& log)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0)
    {
        std::FILE* out = std::freopen(log.c_str(), "w", stdout);
        if (out == nullptr || dup2(fileno(stdout), STDERR_FILENO) < 0)
            _exit(2);
        const std::string number = std::to_string(index);
        execl(self, self, kChildSwitch, number.c_str(), legsPath.c_str(), output.c_str(), static_cast<char*>(nullptr));
        _exit(2);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    if (killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return 0;
    return WIFEXITED(status) && !killed ? WEXITSTATUS(status) : -1;
}

// Prints the child's result lines and scene times; answers whether it reported a pass.
bool ReportLaunch(const std::string& log)
{
    std::ifstream file(log);
    std::string line;
    bool passed = false;
    while (std::getline(file, line))
    {
        if (line.compare(0, std::strlen(kSceneTimesPrefix), kSceneTimesPrefix) == 0 || line.compare(0, std::strlen(kTimingPrefix), kTimingPrefix) == 0)
            std::printf("%s\n", line.c_str());
        if (line.compare(0, std::strlen(kResultPrefix), kResultPrefix) != 0)
            continue;
        const std::string result = line.substr(std::strlen(kResultPrefix));
        passed = result == "PASS";
        if (result != "PASS" && result != "FAIL")
            std::printf("%s\n", result.c_str());
    }
    return passed;
}

bool PrepareSandbox(const std::string& data, const std::string& output)
{
    std::error_code error;
    const std::string sandbox = SandboxOf(output);
    std::filesystem::remove_all(sandbox, error);
    std::filesystem::create_directories(sandbox, error);
    std::filesystem::create_directory_symlink(std::filesystem::absolute(data), sandbox + "/Data", error);
    return !error;
}

void EmptyLibrary(const std::string& output)
{
    std::error_code ignored;
    for (const char* folder : { "/Library", "/Documents" })
        std::filesystem::remove_all(SandboxOf(output) + folder, ignored);
}
}

int main(int argc, const char* argv[])
{
    if (argc == 5 && std::strcmp(argv[1], kChildSwitch) == 0)
        return RunChild(std::atoi(argv[2]), argv[3], argv[4]);
    if (argc != 4)
        return Usage();
    const std::string legsPath = argv[1];
    const std::string data = argv[2];
    std::error_code ignored;
    std::filesystem::create_directories(argv[3], ignored);
    const std::string output = std::filesystem::absolute(argv[3]).lexically_normal().string();
    PlaythroughLegs legs;
    std::string error;
    if (!LoadPlaythroughLegs(legsPath, legs, error))
    {
        std::printf("%s\n", error.c_str());
        return 2;
    }
    if (!std::filesystem::is_directory(data) || !PrepareSandbox(data, output))
    {
        std::printf("vorel-playthrough: cannot prepare a sandbox for %s under %s\n", data.c_str(), output.c_str());
        return 2;
    }
    bool passed = true;
    for (size_t index = 0; index < legs.launches.size(); ++index)
    {
        const PlaythroughLaunch& launch = legs.launches[index];
        if (launch.fresh)
            EmptyLibrary(output);
        const std::string log = output + "/launch" + std::to_string(index + 1) + ".log";
        const auto start = std::chrono::steady_clock::now();
        const int status = SpawnLaunch("/proc/self/exe", static_cast<int>(index), launch.killed, legsPath, output, log);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%slaunch %zu (line %d): %.2f s wall time%s\n", kTimingPrefix, index + 1, launch.line, seconds, launch.killed ? ", killed" : "");
        const bool reported = ReportLaunch(log);
        if (status != 0 || !reported)
        {
            passed = false;
            const std::string how = launch.killed && status == 0 ? "killed" : "exit " + std::to_string(status);
            std::printf("%s:%d: launch %zu failed (%s); its log: %s\n", legs.fileName.c_str(), launch.line, index + 1, how.c_str(), log.c_str());
        }
    }
    std::printf("%s\n", passed ? "playthrough passed" : "playthrough failed");
    return passed ? 0 : 1;
}
