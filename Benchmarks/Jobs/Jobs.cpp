// The job system against two baselines with the same number of threads (the job system's
// workers plus the thread that waits): a plain thread pool (one mutex, one condition-variable
// queue of std::function) and TBB, whose cases run inside a task arena of that size. Two
// workloads: many tiny jobs scheduled one by one, each with its own fence, and then all
// completed; and a parallel-for over cheap items cut into ranges by SplitWorkIntoRanges, which
// TBB runs both over the very same ranges and with its own partitioning. The job system's and
// TBB's task-group and same-ranges rows also run under a background load of their own (one busy
// low-priority thread per core, BackgroundLoad), the repetitions of every row interleaved, so
// that both meet the same load.
//
// --job_workers=N rebuilds the job system with N workers before the run (the baselines follow).
#include <benchmark/benchmark.h>

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/WorkRanges.h"

namespace
{
constexpr int kTinyJobCount = 100000;
constexpr int kItemCount = 1000000;
constexpr int kMinimumItemsPerJob = 1000;

class ThreadPool
{
public:
    explicit ThreadPool(int threadCount)
    {
        for (int index = 0; index < threadCount; ++index)
            m_Threads.emplace_back([this]() { Work(); });
    }

    ~ThreadPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Quit = true;
        }
        m_WorkReady.notify_all();
        for (std::thread& thread : m_Threads)
            thread.join();
    }

    void Submit(std::function<void()> task)
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Tasks.push_back(std::move(task));
            ++m_Outstanding;
        }
        m_WorkReady.notify_one();
    }

    void WaitAll()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_AllDone.wait(lock, [this]() { return m_Outstanding == 0; });
    }

private:
    void Work()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_WorkReady.wait(lock, [this]() { return m_Quit || !m_Tasks.empty(); });
            if (m_Tasks.empty())
                return;
            std::function<void()> task = std::move(m_Tasks.front());
            m_Tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
            if (--m_Outstanding == 0)
                m_AllDone.notify_all();
        }
    }

    std::vector<std::thread> m_Threads;
    std::mutex m_Mutex;
    std::condition_variable m_WorkReady;
    std::condition_variable m_AllDone;
    std::deque<std::function<void()>> m_Tasks;
    size_t m_Outstanding = 0;
    bool m_Quit = false;
};

// Built after the engine starts and gone before it stops, like the job system's workers.
ThreadPool* s_Pool = nullptr;
tbb::global_control* s_TbbThreadLimit = nullptr;
tbb::task_arena* s_TbbArena = nullptr;
int32_t s_RequestedWorkers = 0;  // 0: the engine's own choice

struct alignas(64) Slot
{
    uint64_t value;
};

std::vector<Slot> s_Slots(kTinyJobCount);
std::vector<float> s_Input(kItemCount, 1.5f);
std::vector<float> s_Output(kItemCount);

// Tiny jobs the thread that schedules them ran itself (while completing their fences); only
// that thread writes it.
thread_local bool t_SchedulingThread = false;
int64_t s_TinyJobsRunBySchedulingThread = 0;

void TinyJob(void* slot)
{
    static_cast<Slot*>(slot)->value += 1;
    if (t_SchedulingThread)
        ++s_TinyJobsRunBySchedulingThread;
}

void ProcessItems(int64_t start, int64_t end)
{
    for (int64_t index = start; index < end; ++index)
        s_Output[size_t(index)] = s_Input[size_t(index)] * 2.0f + 1.0f;
}

void ProcessRange(const WorkRange& range)
{
    ProcessItems(range.startIndex, range.startIndex + range.itemCount);
}

void ProcessRangeJob(void* ranges, uint32_t index)
{
    ProcessRange(static_cast<WorkRange*>(ranges)[index]);
}

// Besides the total, how the calling thread's time splits per job between scheduling (group
// allocation, fence, queue push, wake-up) and completing the fences (claiming and running groups
// no worker has taken yet, waiting for the others), and the share of the jobs the workers ran.
void TinyJobs_JobSystem(benchmark::State& state)
{
    std::vector<JobFence> fences(kTinyJobCount);
    double scheduleSeconds = 0.0;
    double completeSeconds = 0.0;
    t_SchedulingThread = true;
    s_TinyJobsRunBySchedulingThread = 0;
    BackgroundLoad load(state.range(0) != 0);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int index = 0; index < kTinyJobCount; ++index)
            ScheduleJob(fences[size_t(index)], TinyJob, &s_Slots[size_t(index)]);
        const auto scheduled = std::chrono::steady_clock::now();
        for (JobFence& fence : fences)
            CompleteJobFence(fence);
        const auto completed = std::chrono::steady_clock::now();
        scheduleSeconds += std::chrono::duration<double>(scheduled - start).count();
        completeSeconds += std::chrono::duration<double>(completed - scheduled).count();
    }
    const double jobs = double(state.iterations()) * kTinyJobCount;
    state.counters["schedule_ns"] = scheduleSeconds * 1e9 / jobs;
    state.counters["complete_ns"] = completeSeconds * 1e9 / jobs;
    state.counters["worker_share"] = 1.0 - double(s_TinyJobsRunBySchedulingThread) / jobs;
    t_SchedulingThread = false;
    state.SetItemsProcessed(state.iterations() * kTinyJobCount);
}

void TinyJobs_ThreadPool(benchmark::State& state)
{
    ThreadPool& pool = *s_Pool;
    for (auto _ : state)
    {
        for (int index = 0; index < kTinyJobCount; ++index)
        {
            Slot* slot = &s_Slots[size_t(index)];
            pool.Submit([slot]() { TinyJob(slot); });
        }
        pool.WaitAll();
    }
    state.SetItemsProcessed(state.iterations() * kTinyJobCount);
}

void TinyJobs_TbbTaskGroup(benchmark::State& state)
{
    BackgroundLoad load(state.range(0) != 0);
    for (auto _ : state)
    {
        s_TbbArena->execute([]() {
            tbb::task_group group;
            for (int index = 0; index < kTinyJobCount; ++index)
            {
                Slot* slot = &s_Slots[size_t(index)];
                group.run([slot]() { TinyJob(slot); });
            }
            group.wait();
        });
    }
    state.SetItemsProcessed(state.iterations() * kTinyJobCount);
}

void ParallelFor_JobSystem(benchmark::State& state)
{
    WorkRange ranges[kMaxJobsPerWorkload];
    BackgroundLoad load(state.range(0) != 0);
    for (auto _ : state)
    {
        const int32_t rangeCount = SplitWorkIntoRanges(ranges, kItemCount, kMinimumItemsPerJob);
        JobFence fence;
        ScheduleParallelJob(fence, ProcessRangeJob, ranges, rangeCount, nullptr);
        CompleteJobFence(fence);
    }
    state.SetItemsProcessed(state.iterations() * kItemCount);
}

void ParallelFor_ThreadPool(benchmark::State& state)
{
    ThreadPool& pool = *s_Pool;
    WorkRange ranges[kMaxJobsPerWorkload];
    for (auto _ : state)
    {
        const int32_t rangeCount = SplitWorkIntoRanges(ranges, kItemCount, kMinimumItemsPerJob);
        for (int32_t index = 0; index < rangeCount; ++index)
        {
            const WorkRange* range = &ranges[index];
            pool.Submit([range]() { ProcessRange(*range); });
        }
        pool.WaitAll();
    }
    state.SetItemsProcessed(state.iterations() * kItemCount);
}

// One TBB task per range of the same split: the same work as the job system is handed.
void ParallelFor_TbbSameRanges(benchmark::State& state)
{
    WorkRange ranges[kMaxJobsPerWorkload];
    BackgroundLoad load(state.range(0) != 0);
    for (auto _ : state)
    {
        const int32_t rangeCount = SplitWorkIntoRanges(ranges, kItemCount, kMinimumItemsPerJob);
        s_TbbArena->execute([&]() {
            tbb::parallel_for(tbb::blocked_range<int32_t>(0, rangeCount, 1), [&](const tbb::blocked_range<int32_t>& indexes) {
                for (int32_t index = indexes.begin(); index != indexes.end(); ++index)
                    ProcessRange(ranges[index]);
            }, tbb::simple_partitioner());
        });
    }
    state.SetItemsProcessed(state.iterations() * kItemCount);
}

void ParallelFor_TbbOwnPartitioning(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_TbbArena->execute([]() {
            tbb::parallel_for(tbb::blocked_range<int64_t>(0, kItemCount), [](const tbb::blocked_range<int64_t>& items) {
                ProcessItems(items.begin(), items.end());
            });
        });
    }
    state.SetItemsProcessed(state.iterations() * kItemCount);
}

// Argument load: 1 runs the row under the background load.
BENCHMARK(TinyJobs_JobSystem)->ArgName("load")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TinyJobs_ThreadPool)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TinyJobs_TbbTaskGroup)->ArgName("load")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ParallelFor_JobSystem)->ArgName("load")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ParallelFor_ThreadPool)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ParallelFor_TbbSameRanges)->ArgName("load")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ParallelFor_TbbOwnPartitioning)->UseRealTime()->Unit(benchmark::kMicrosecond);

void PrintSummary(const MedianCollector& times)
{
    const int32_t threads = GetJobWorkerCount() + 1;
    std::printf("  (%d threads each: %d job workers, %d pool threads and a TBB arena of %d, each with the waiting thread)\n", threads, threads - 1, threads - 1, threads);
    BackgroundLoad::PrintDescription();
    times.PrintSpeedUp("tiny jobs vs mutex pool", "TinyJobs_ThreadPool/real_time", "TinyJobs_JobSystem/load:0/real_time");
    times.PrintSpeedUp("tiny jobs vs TBB task_group", "TinyJobs_TbbTaskGroup/load:0/real_time", "TinyJobs_JobSystem/load:0/real_time");
    times.PrintSpeedUp("tiny jobs vs TBB, loaded", "TinyJobs_TbbTaskGroup/load:1/real_time", "TinyJobs_JobSystem/load:1/real_time");
    times.PrintSpeedUp("parallel-for vs mutex pool", "ParallelFor_ThreadPool/real_time", "ParallelFor_JobSystem/load:0/real_time");
    times.PrintSpeedUp("parallel-for vs TBB, same ranges", "ParallelFor_TbbSameRanges/load:0/real_time", "ParallelFor_JobSystem/load:0/real_time");
    times.PrintSpeedUp("parallel-for vs TBB, same, loaded", "ParallelFor_TbbSameRanges/load:1/real_time", "ParallelFor_JobSystem/load:1/real_time");
    times.PrintSpeedUp("parallel-for vs TBB, own partition", "ParallelFor_TbbOwnPartitioning/real_time", "ParallelFor_JobSystem/load:0/real_time");
}

// The targets: tiny jobs with a fence each within 2x of TBB's task group, the parallel-for
// within 1.2x of TBB over the same ranges; under the load within 2x and 1.25x.
void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("tiny jobs, TBB task_group", "TinyJobs_TbbTaskGroup/load:0/real_time", "TinyJobs_JobSystem/load:0/real_time", 2.0);
    times.PrintRatioWithinLimit("parallel-for, TBB over the same ranges", "ParallelFor_TbbSameRanges/load:0/real_time", "ParallelFor_JobSystem/load:0/real_time", 1.2);
    times.PrintRatioWithinLimit("loaded: tiny jobs, TBB task_group", "TinyJobs_TbbTaskGroup/load:1/real_time", "TinyJobs_JobSystem/load:1/real_time", 2.0);
    times.PrintRatioWithinLimit("loaded: parallel-for, TBB same ranges", "ParallelFor_TbbSameRanges/load:1/real_time", "ParallelFor_JobSystem/load:1/real_time", 1.25);
}

void RebuildJobSystem(int32_t workers)
{
    ShutdownJobSystem();
    ShutdownJobQueues();
    CreateJobQueue("Vorel Job System", "Worker Thread", workers);
    InitializeJobSystem();
}

void CreateBaselines()
{
    if (s_RequestedWorkers > 0)
        RebuildJobSystem(s_RequestedWorkers);
    const int32_t workers = GetJobWorkerCount();
    s_Pool = new ThreadPool(workers);
    // The arena's slots include the thread that enters it; the global limit keeps TBB from
    // capping its workers at the processors this process may use.
    s_TbbThreadLimit = new tbb::global_control(tbb::global_control::max_allowed_parallelism, size_t(workers + 1));
    s_TbbArena = new tbb::task_arena(workers + 1);
    s_TbbArena->initialize();
}

void DestroyBaselines()
{
    delete s_TbbArena;
    delete s_TbbThreadLimit;
    delete s_Pool;
}

// Takes --job_workers=N out of the arguments, which the benchmark library would refuse.
void TakeWorkerCountArgument(int& argc, char** argv)
{
    const char prefix[] = "--job_workers=";
    int kept = 1;
    for (int index = 1; index < argc; ++index)
    {
        if (std::strncmp(argv[index], prefix, sizeof(prefix) - 1) == 0)
            s_RequestedWorkers = std::atoi(argv[index] + sizeof(prefix) - 1);
        else
            argv[kept++] = argv[index];
    }
    argc = kept;
}
}

int main(int argc, char** argv)
{
    TakeWorkerCountArgument(argc, argv);
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.interleaveRepetitions = true;
    program.afterStart = CreateBaselines;
    program.summary = PrintSummary;
    program.limits = PrintLimits;
    program.beforeStop = DestroyBaselines;
    return RunBenchmarks(argc, argv, program);
}
