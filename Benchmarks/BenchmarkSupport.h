#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class Object;

// Prints the usual console table and keeps each benchmark's real time: the median aggregate when
// the benchmark was repeated, else the median of its runs. Keys are the benchmark's name without
// an aggregate suffix ("Mixed_Default/real_time/threads:2", "CityHash64/64").
class MedianCollector : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // Nanoseconds; 0 when the benchmark did not run.
    double Median(const std::string& name) const;
    // One summary line: the label, both times and the baseline's time over the contender's, so
    // that a ratio above 1 means the contender is faster. Nothing when either did not run.
    void PrintSpeedUp(const char* label, const std::string& baseline, const std::string& contender) const;
    // One line of a limit summary: both times, the contender's time over the baseline's, and
    // whether that ratio is within the limit. Nothing when either did not run.
    void PrintRatioWithinLimit(const char* label, const std::string& baseline, const std::string& contender, double limit) const;

private:
    std::map<std::string, std::vector<double>> m_Runs;
    std::map<std::string, double> m_Medians;
};

// Watches the memory manager's counters over one benchmark loop: made before the loop, it notes
// when it is destroyed whether any allocator's live count or bytes moved.
class AllocatorCounterWatch
{
public:
    explicit AllocatorCounterWatch(const char* name);
    ~AllocatorCounterWatch();
    AllocatorCounterWatch(const AllocatorCounterWatch&) = delete;
    AllocatorCounterWatch& operator=(const AllocatorCounterWatch&) = delete;

private:
    const char* m_Name;
    int64_t m_Allocations;
    uint64_t m_Bytes;
};

// Whether the counters moved during any watched loop of the named benchmark.
bool AllocatorCountersMoved(const std::string& name);

// Rebuilds the job system with that many main-queue workers (-1: the default count); with 0 there
// is no main queue at all, so every job runs on the thread that schedules it. Nothing when the
// system already has that shape.
void UseJobWorkers(int32_t workers);

struct BenchmarkProgram
{
    int defaultRepetitions = 1;                           // command-line flags still win
    bool interleaveRepetitions = false;                   // repetitions of every size run in random order, so load weighs on all alike
    void (*afterStart)() = nullptr;                       // runs once the engine runtime is up
    void (*summary)(const MedianCollector&) = nullptr;    // prints the ratios after the table
    void (*limits)(const MedianCollector&) = nullptr;     // prints PrintRatioWithinLimit lines after the table
    void (*beforeStop)() = nullptr;                       // runs before the engine runtime stops
};

// Rebuilds the main job queue with workers threads, and pins the calling thread and each worker
// to a core of its own: the least loaded cores of the machine when first asked (at most the
// calling thread and 4 workers), or the list in VOREL_BENCH_CORES ("3,5,7,9,11", calling thread
// first). Threads stay unpinned when there are too few cores.
void RebuildPinnedJobSystem(int32_t workers);

// A background load on the benchmark's cores while it lives: one busy thread per core, each held
// to its core at the scheduler's lowest priority (nice 19), so that the rows run on cores that
// are not all theirs, as a phone's cores are shared with the system, the audio and the render
// thread. The cores are those of VOREL_BENCH_CORES when given, else every core the program may
// run on (taskset). Nothing happens when inactive.
class BackgroundLoad
{
public:
    explicit BackgroundLoad(bool active);
    ~BackgroundLoad();
    BackgroundLoad(const BackgroundLoad&) = delete;
    BackgroundLoad& operator=(const BackgroundLoad&) = delete;

    // One line saying how many busy threads a load starts, at what priority and on which cores.
    static void PrintDescription();

private:
    struct Shared;
    Shared* m_Shared = nullptr;
};

// Runs the registered benchmarks inside a started engine runtime, as the player runs.
int RunBenchmarks(int argc, char** argv, const BenchmarkProgram& program);

// The CPU seconds the calling thread has used.
double CallingThreadCPUSeconds();

// Reads bytes stored as a serialized file stores an object (SerializedObjectBytes) back into it,
// as the loader does: the binary read in the file reader's blocks, the loading thread's awake,
// then the consistency check and the awake after load.
void LoadStoredObject(Object& object, const std::vector<uint8_t>& bytes);
