// The engine's log call as the player makes it, each message on the console and in the device's
// system log, against fprintf of the same texts to the same two streams. Both streams write each
// line as it comes (the standard output line-buffered, as on a terminal, and sent to /dev/null;
// the device log file under a sandbox of the benchmark's own), so every message reaches its
// destinations in both rows.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Classes/ProcessEntry.h"
#include "Platform/iOS/System/DeviceLog.h"
#include "Platform/iOS/System/Sandbox.h"
#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "Runtime/Logging/LogSystem.h"

namespace
{
const int kLogCalls = 100000;

std::string s_Sandbox;

// Texts of the kind the player logs, different each call.
std::vector<std::string> MakeTexts()
{
    std::vector<std::string> texts;
    for (int index = 0; index < 64; ++index)
        texts.push_back("Loaded scene 'level" + std::to_string(index) + "' with " + std::to_string(index * 37) + " objects in " +
            std::to_string(index % 9) + " ms");
    return texts;
}

// Sends the standard output to /dev/null, line-buffered, for one benchmark's loop.
class QuietStandardOutput
{
public:
    QuietStandardOutput()
    {
        std::fflush(stdout);
        m_Saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
        std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    }

    ~QuietStandardOutput()
    {
        std::fflush(stdout);
        dup2(m_Saved, STDOUT_FILENO);
        close(m_Saved);
    }

private:
    int m_Saved = -1;
};

// Each row writes to an empty device log file, which the engine may already hold open.
void StartAfresh()
{
    std::error_code ignored;
    std::filesystem::resize_file(DeviceLogPath(), 0, ignored);
}

void LogCall_ConsoleAndDeviceLog(benchmark::State& state)
{
    const std::vector<std::string> texts = MakeTexts();
    std::vector<core::string> messages;
    for (const std::string& text : texts)
        messages.push_back(MakeStringWithLabel(text.c_str(), kMemLog));
    StartAfresh();
    InstallNSLogHandler(ConsoleToSystemLog);
    {
        QuietStandardOutput quiet;
        size_t next = 0;
        for (auto _ : state)
        {
            LogString(messages[next], 0, __FILE__, __LINE__, kLogModeLog, 0);
            next = (next + 1) % messages.size();
        }
    }
    InstallNSLogHandler(nullptr);
}

void Fprintf_SameTextsToTheSameStreams(benchmark::State& state)
{
    const std::vector<std::string> texts = MakeTexts();
    StartAfresh();
    std::FILE* deviceLog = std::fopen(DeviceLogPath().c_str(), "a");
    if (deviceLog == nullptr)
    {
        state.SkipWithError("the device log file cannot be opened");
        return;
    }
    std::setvbuf(deviceLog, nullptr, _IOLBF, BUFSIZ);
    {
        QuietStandardOutput quiet;
        size_t next = 0;
        for (auto _ : state)
        {
            std::fprintf(stdout, "%s\n", texts[next].c_str());
            std::fprintf(deviceLog, "%s\n", texts[next].c_str());
            next = (next + 1) % texts.size();
        }
    }
    std::fclose(deviceLog);
}

BENCHMARK(Fprintf_SameTextsToTheSameStreams)->Iterations(kLogCalls);
BENCHMARK(LogCall_ConsoleAndDeviceLog)->Iterations(kLogCalls);

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("100,000 log calls against fprintf", "Fprintf_SameTextsToTheSameStreams/iterations:100000",
        "LogCall_ConsoleAndDeviceLog/iterations:100000", 1.2);
}

void MakeSandbox()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vorel-log-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr)
        s_Sandbox = pattern;
    SetSandboxRoot(s_Sandbox);
    std::filesystem::create_directories(s_Sandbox + "/Library/Logs");
}

void RemoveSandbox()
{
    std::error_code ignored;
    if (!s_Sandbox.empty())
        std::filesystem::remove_all(s_Sandbox, ignored);
    // What the engine logs while it stops goes to the standard error.
    SetSandboxRoot("");
}
}

// Five repetitions by default so that the limit uses medians.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.afterStart = MakeSandbox;
    program.limits = PrintLimits;
    program.beforeStop = RemoveSandbox;
    return RunBenchmarks(argc, argv, program);
}
