/*
 * Runs a benchmark program inside a started engine and helps it get steady, comparable numbers.
 * RunBenchmarks parses the flags, notes which cores the program may use, starts the engine, runs
 * everything through a MedianCollector and hands that to the program's own summaries. Thread
 * placement rests on two lists shared across the code: the cores allowed at the start, and the
 * pinned cores, picked once and then reused by job system rebuilds. Allocator watches leave their
 * findings in a map by benchmark name, to be asked for after the loops have ended.
 */
#include "Benchmarks/BenchmarkSupport.h"

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <thread>

#include "PlatformDependent/iPhonePlayer/EngineEntryPoints.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/SerializedData/Caches/MemoryCacherReadBlocks.h"
#include "Runtime/SerializedData/LoadedObjectAwakeQueue.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"

namespace
{
// Benchmarks whose loop moved the counters at least once.
std::map<std::string, bool> s_CountersMoved;

// Live allocations and bytes summed over every allocator.
void ReadAllocatorCounters(int64_t* allocations, uint64_t* bytes)
{
    MemoryManager& manager = GetMemoryManager();
    *allocations = 0;
    *bytes = 0;
    auto add = [&](const BaseAllocator* allocator) {
        if (allocator == nullptr)
            return;
        *allocations += allocator->GetAllocationCount();
        *bytes += allocator->GetAllocatedBytes();
    };
    for (int32_t index = 0; index < manager.GetRegisteredAllocatorCount(); ++index)
        add(manager.GetRegisteredAllocator(index));
    add(manager.GetFallbackAllocator());
}
}

// Keeps only the name's pointer, so the string has to outlive the watch.
AllocatorCounterWatch::AllocatorCounterWatch(const char* name) : m_Name(name) { ReadAllocatorCounters(&m_Allocations, &m_Bytes); }

AllocatorCounterWatch::~AllocatorCounterWatch()
{
    int64_t allocations;
    uint64_t bytes;
    ReadAllocatorCounters(&allocations, &bytes);
    // One moved loop marks the name for good, since later loops only OR into it. Memory allocated
    // and freed again within the loop goes unnoticed, because live totals are compared, not calls.
    s_CountersMoved[m_Name] |= allocations != m_Allocations || bytes != m_Bytes;
}

bool AllocatorCountersMoved(const std::string& name)
{
    auto found = s_CountersMoved.find(name);
    return found != s_CountersMoved.end() && found->second;
}

void MedianCollector::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
    {
        const std::string name = run.run_name.str();
        // Times come in the benchmark's own unit; the summary keeps nanoseconds.
        const double nanoseconds = run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        // Single runs and the median aggregate are kept apart, as Median prefers the aggregate.
        // When only aggregates are reported, no single runs arrive here.
        if (run.run_type == Run::RT_Iteration)
            m_Runs[name].push_back(nanoseconds);
        else if (run.aggregate_name == "median")
            m_Medians[name] = nanoseconds;
    }
}

double MedianCollector::Median(const std::string& name) const
{
    auto median = m_Medians.find(name);
    if (median != m_Medians.end())
        return median->second;
    auto runs = m_Runs.find(name);
    if (runs == m_Runs.end() || runs->second.empty())
        return 0.0;
    // Sorts a copy because the method is const. For an even count the two middle values are
    // averaged: 1, 3, 5, 9 gives 4.
    std::vector<double> sorted = runs->second;
    std::sort(sorted.begin(), sorted.end());
    const size_t middle = sorted.size() / 2;
    return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

// A missing or zero time is dropped before the division. A baseline of 200 ns against a contender
// of 50 ns prints 4.00x.
void MedianCollector::PrintSpeedUp(const char* label, const std::string& baseline, const std::string& contender) const
{
    const double baselineTime = Median(baseline);
    const double contenderTime = Median(contender);
    if (baselineTime <= 0.0 || contenderTime <= 0.0)
        return;
    std::printf("  %-34s %14.1f ns %14.1f ns %8.2fx\n", label, baselineTime, contenderTime, baselineTime / contenderTime);
}

void MedianCollector::PrintRatioWithinLimit(const char* label, const std::string& baseline, const std::string& contender, double limit) const
{
    const double baselineTime = Median(baseline);
    const double contenderTime = Median(contender);
    if (baselineTime <= 0.0 || contenderTime <= 0.0)
        return;
    // The inverse of PrintSpeedUp's ratio: 120 ns over a 100 ns baseline is 1.2, which meets a
    // limit of 1.25.
    const double ratio = contenderTime / baselineTime;
    std::printf("  %-40s %14.1f ns %14.1f ns %8.2fx  limit %gx: %s\n", label, baselineTime, contenderTime, ratio, limit, ratio <= limit ? "met" : "MISSED");
}

namespace
{
// The cores the program could run on when it started, before any thread was pinned.
std::vector<int> s_StartingCores;

// Appends to the list, so it is meant to run once, and before any pinning narrows the mask. If the
// mask can't be read the list stays empty, and ReleaseCallingThread then changes nothing.
void NoteStartingCores()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return;
    for (int core = 0; core < CPU_SETSIZE; ++core)
    {
        if (CPU_ISSET(core, &allowed))
            s_StartingCores.push_back(core);
    }
}
}

int RunBenchmarks(int argc, char** argv, const BenchmarkProgram& program)
{
    std::vector<char*> arguments(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=" + std::to_string(program.defaultRepetitions);
    char aggregatesOnly[] = "--benchmark_report_aggregates_only=true";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // The defaults go in right after the program name, ahead of the caller's own flags, because
    // the library lets the last of two equal flags win.
    if (program.interleaveRepetitions)
        arguments.insert(arguments.begin() + 1, interleave);
    if (program.defaultRepetitions > 1)
        arguments.insert(arguments.begin() + 1, { repetitions.data(), aggregatesOnly });
    int argumentCount = static_cast<int>(arguments.size());
    benchmark::Initialize(&argumentCount, arguments.data());
    // Leaves before the engine has started, so there is nothing to shut down.
    if (benchmark::ReportUnrecognizedArguments(argumentCount, arguments.data()))
        return 1;

    NoteStartingCores();
    const char* engineArguments[] = { argv[0] };
    StartEngineRuntime(1, engineArguments);
    PlayerInitEngineWithoutData();
    if (program.afterStart != nullptr)
        program.afterStart();

    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    if (program.summary != nullptr)
    {
        std::printf("\n  %-34s %17s %17s %9s\n", "speed-up (baseline / engine)", "baseline", "engine", "ratio");
        program.summary(collector);
    }
    if (program.limits != nullptr)
    {
        std::printf("\n  %-40s %17s %17s %9s\n", "median (contender / baseline)", "baseline", "contender", "ratio");
        program.limits(collector);
    }

    if (program.beforeStop != nullptr)
        program.beforeStop();
    PlayerShutdownEngineWithoutData();
    return 0;
}

namespace
{
constexpr int kPinnedCoreCount = 5;  // the main thread and up to 4 workers

// Per core, the share of time it was busy over the sampling period.
std::vector<std::pair<double, int>> SampleCoreLoads(std::chrono::milliseconds period)
{
    // Reads running totals per core. A core missing from the file, or a file that can't be opened,
    // leaves zeros, which the check on the difference below drops.
    auto read = []() {
        std::vector<std::pair<unsigned long long, unsigned long long>> totals(CPU_SETSIZE);  // (all, idle)
        FILE* file = std::fopen("/proc/stat", "r");
        char line[512];
        while (file != nullptr && std::fgets(line, sizeof(line), file) != nullptr)
        {
            int core = 0;
            unsigned long long field[8] = {};
            if (std::sscanf(line, "cpu%d %llu %llu %llu %llu %llu %llu %llu %llu", &core, &field[0], &field[1], &field[2], &field[3], &field[4], &field[5], &field[6], &field[7]) == 9 && core >= 0 && core < CPU_SETSIZE)
            {
                for (unsigned long long value : field)
                    totals[core].first += value;
                totals[core].second = field[3] + field[4];
            }
        }
        if (file != nullptr)
            std::fclose(file);
        return totals;
    };
    const auto before = read();
    std::this_thread::sleep_for(period);
    const auto after = read();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // This is the calling thread's current mask, so a thread still pinned would see only its own
    // core; RebuildPinnedJobSystem releases it first.
    sched_getaffinity(0, sizeof(allowed), &allowed);
    std::vector<std::pair<double, int>> loads;
    for (int core = 0; core < CPU_SETSIZE; ++core)
    {
        // The difference of the two totals covers the sleep. With 50 ticks passed and 40 of them
        // idle, the busy share is 1 - 40 / 50 = 0.2.
        const unsigned long long all = after[core].first - before[core].first;
        if (CPU_ISSET(core, &allowed) && all > 0)
            loads.emplace_back(1.0 - double(after[core].second - before[core].second) / double(all), core);
    }
    return loads;
}

// The cores the benchmark threads run on, main thread first.
const std::vector<int>& PinnedCores()
{
    // Chosen at the first call and kept, so later rebuilds measure on the same cores.
    static std::vector<int> s_Cores;
    if (!s_Cores.empty())
        return s_Cores;
    if (const char* given = std::getenv("VOREL_BENCH_CORES"))
    {
        // Reads numbers and steps over commas; the first thing that is not a number ends the list,
        // so "3,5,x" gives 3 and 5.
        for (const char* cursor = given; *cursor != '\0';)
        {
            char* end = nullptr;
            const long core = std::strtol(cursor, &end, 10);
            if (end == cursor)
                break;
            s_Cores.push_back(static_cast<int>(core));
            cursor = *end == ',' ? end + 1 : end;
        }
        std::printf("cores from VOREL_BENCH_CORES:");
    }
    else
    {
        std::vector<std::pair<double, int>> loads = SampleCoreLoads(std::chrono::milliseconds(500));
        // Pairs sort by busy share, then by core number, so the quietest core comes first and goes
        // to the main thread.
        std::sort(loads.begin(), loads.end());
        for (int index = 0; index < kPinnedCoreCount && index < static_cast<int>(loads.size()); ++index)
            s_Cores.push_back(loads[index].second);
        std::printf("least loaded cores (busy share over 0.5 s):");
        for (int index = 0; index < static_cast<int>(s_Cores.size()); ++index)
            std::printf(" %d (%.0f %%)", loads[index].second, 100.0 * loads[index].first);
        std::printf("\n  cores:");
    }
    for (int core : s_Cores)
        std::printf(" %d", core);
    std::printf(" (main thread first, then the workers)\n");
    return s_Cores;
}

// A thread id of 0 means the calling thread.
void PinThread(pid_t thread, int core)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    sched_setaffinity(thread, sizeof(one), &one);
}

// Lets the calling thread run on every core the program could run on when it started.
void ReleaseCallingThread()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    for (int core : s_StartingCores)
        CPU_SET(core, &allowed);
    // An empty mask would be refused, so the affinity is left as it is.
    if (CPU_COUNT(&allowed) > 0)
        sched_setaffinity(0, sizeof(allowed), &allowed);
}

// Pins the calling thread to the first core and each main-queue worker to one of the next.
void PinJobThreads(int32_t workers)
{
    const std::vector<int>& cores = PinnedCores();
    // The calling thread takes a core too: 4 workers need 5 cores.
    if (cores.size() < static_cast<size_t>(workers) + 1)
    {
        std::printf("fewer than %d cores to pin to; threads left unpinned\n", workers + 1);
        return;
    }
    PinThread(0, cores[0]);
    // Workers name themselves once they run; wait for all of them, a second at most.
    for (int attempt = 0; attempt < 1000; ++attempt)
    {
        std::vector<pid_t> found;
        if (DIR* tasks = opendir("/proc/self/task"))
        {
            while (dirent* entry = readdir(tasks))
            {
                const std::string path = std::string("/proc/self/task/") + entry->d_name + "/comm";
                char name[64] = {};
                if (FILE* file = std::fopen(path.c_str(), "r"))
                {
                    // The prefix must match the thread name that UseJobWorkers passes to
                    // CreateJobQueue, or no worker is found.
                    if (std::fgets(name, sizeof(name), file) != nullptr && std::strncmp(name, "Worker Thread", 13) == 0)
                        found.push_back(static_cast<pid_t>(std::atoi(entry->d_name)));
                    std::fclose(file);
                }
            }
            closedir(tasks);
        }
        if (static_cast<int32_t>(found.size()) == workers)
        {
            // Sorting by thread id gives a fixed pairing: the lowest id gets cores[1], since
            // cores[0] belongs to the calling thread.
            std::sort(found.begin(), found.end());
            for (int32_t index = 0; index < workers; ++index)
                PinThread(found[index], cores[index + 1]);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("could not find the %d workers; threads left unpinned\n", workers);
}
}

// Threads inherit the affinity of the thread that creates them, so the calling thread is first
// let go of any core an earlier rebuild held it to: otherwise workers that are left unpinned would
// all share that one core with it.
void RebuildPinnedJobSystem(int32_t workers)
{
    ReleaseCallingThread();
    UseJobWorkers(workers);
    // Runs even when UseJobWorkers kept the existing system, so the calling thread released above
    // is pinned again.
    PinJobThreads(workers);
}

void UseJobWorkers(int32_t workers)
{
    // A count of 0 also needs the queue to be gone. A negative count never matches, so asking for
    // the default rebuilds each time.
    if (workers >= 0 && GetJobWorkerCount() == workers && (workers > 0 || GetJobQueue() == nullptr))
        return;
    if (GetJobQueue() != nullptr)
    {
        ShutdownJobSystem();
        ShutdownJobQueues();
    }
    if (workers == 0)
        return;
    CreateJobQueue("Vorel Job System", "Worker Thread", workers);
    InitializeJobSystem();
}

void LoadStoredObject(Object& object, const std::vector<uint8_t>& bytes)
{
    const uint64_t kBlockSize = 256;
    std::vector<uint8_t*> blocks;
    uint8_t* data = const_cast<uint8_t*>(bytes.data());
    // Cuts the bytes into 256-byte blocks without copying, so they must stay alive during the
    // read: 600 bytes give offsets 0, 256 and 512. Empty input still gives one block pointer.
    for (uint64_t offset = 0; offset < bytes.size() || blocks.empty(); offset += kBlockSize)
        blocks.push_back(data + offset);
    MemoryCacherReadBlocks source(blocks.data(), int64_t(bytes.size()), kBlockSize);
    BinaryStreamRead read(source, 0, bytes.size(), kTransferReadWriteFromSerializedFile, object.GetMemoryLabel());
    object.VirtualRedirectTransfer(read);
    read.End();
    object.AwakeFromLoadThreaded();
    AwakeSingleLoadedObject(object, 3);
}

namespace
{
constexpr int kBackgroundLoadNice = 19;

const std::vector<int>& LoadCores()
{
    // s_StartingCores is filled by RunBenchmarks, so a load made earlier without the variable
    // would start no threads.
    return std::getenv("VOREL_BENCH_CORES") != nullptr ? PinnedCores() : s_StartingCores;
}

// Busy arithmetic that touches no memory but the stop flag, looked at every few thousand steps.
void RunBusyLoop(const std::atomic<bool>& stop, int core)
{
    PinThread(0, core);
    // On Linux a nice value belongs to a thread, so giving the thread id lowers only this one and
    // leaves the measured threads alone.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBackgroundLoadNice);
    uint64_t value = uint64_t(core) + 1;
    while (!stop.load(std::memory_order_relaxed))
    {
        for (int step = 0; step < 4096; ++step)
            value = value * 6364136223846793005ull + 1442695040888963407ull;
        benchmark::DoNotOptimize(value);
    }
}
}

struct BackgroundLoad::Shared
{
    std::atomic<bool> stop = false;
    std::vector<std::thread> threads;
};

BackgroundLoad::BackgroundLoad(bool active)
{
    if (!active)
        return;
    m_Shared = new Shared();
    // Threads get a reference to the flag, because std::thread copies its arguments and an atomic
    // can't be copied.
    for (int core : LoadCores())
        m_Shared->threads.emplace_back(RunBusyLoop, std::cref(m_Shared->stop), core);
}

BackgroundLoad::~BackgroundLoad()
{
    if (m_Shared == nullptr)
        return;
    // The flag is set first, or the joins would never return. Shared is freed only after them
    // because the threads read the flag in it.
    m_Shared->stop.store(true);
    for (std::thread& thread : m_Shared->threads)
        thread.join();
    delete m_Shared;
}

void BackgroundLoad::PrintDescription()
{
    const std::vector<int>& cores = LoadCores();
    std::printf("  background load: %d busy threads at nice %d, one held to each core:", static_cast<int>(cores.size()), kBackgroundLoadNice);
    for (int core : cores)
        std::printf(" %d", core);
    std::printf("\n");
}

double CallingThreadCPUSeconds()
{
    // Time spent asleep or waiting for a core is not counted, so the difference of two readings on
    // one thread is the work it did.
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}
