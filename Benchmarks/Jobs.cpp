// The job system against a plain thread pool (one mutex, one condition-variable queue of
// std::function) with the same number of threads: the job system's workers plus the thread
// that waits. Two workloads: many tiny jobs scheduled one by one and then all completed, and a
// parallel-for over cheap items cut into ranges by SplitWorkIntoRanges.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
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

// Fixed set of threads sharing one queue. m_Mutex guards m_Tasks, m_Outstanding and m_Quit.
class ThreadPool
{
public:
    explicit ThreadPool(int threadCount)
    {
        // Threads start in the constructor body, when the mutex, conditions and queue declared
        // after m_Threads already exist, so Work may use them at once.
        for (int index = 0; index < threadCount; ++index)
            m_Threads.emplace_back([this]() { Work(); });
    }

    ~ThreadPool()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Set under the mutex so that a worker between testing its wait condition and going to
            // sleep cannot miss the notification.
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
        // Notified after the lock is released, so the woken worker does not run straight into a
        // mutex still held here.
        m_WorkReady.notify_one();
    }

    // Sleeps until every submitted task has finished; the caller runs none of them itself.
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
            // An empty queue here means m_Quit is set. Testing the queue rather than the flag lets
            // the workers finish what is still queued before they leave.
            if (m_Tasks.empty())
                return;
            std::function<void()> task = std::move(m_Tasks.front());
            m_Tasks.pop_front();
            // The task runs unlocked, otherwise the pool would execute one task at a time.
            lock.unlock();
            task();
            lock.lock();
            // Counted down after the task has run, not when it is dequeued. With three tasks
            // submitted, two finished and one running, the queue is empty but the count is 1, so
            // WaitAll keeps waiting.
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

// Valid only between CreatePool and DestroyPool.
ThreadPool& GetPool()
{
    return *s_Pool;
}

// The alignment also pads the size to 64 bytes, so neighbouring slots written by different threads
// do not share a 64-byte cache line.
struct alignas(64) Slot
{
    uint64_t value;
};

std::vector<Slot> s_Slots(kTinyJobCount);
std::vector<float> s_Input(kItemCount, 1.5f);
std::vector<float> s_Output(kItemCount);

void TinyJob(void* slot)
{
    // A plain increment is enough: each job of a pass has its own slot, and a pass is completed
    // before the next one starts.
    static_cast<Slot*>(slot)->value += 1;
}

void ProcessRange(const WorkRange& range)
{
    // The end is exclusive: start 1000 with 1000 items covers 1000 to 1999. Ranges that do not
    // overlap write separate outputs, so no locking is needed.
    const int64_t end = range.startIndex + range.itemCount;
    for (int64_t index = range.startIndex; index < end; ++index)
        s_Output[size_t(index)] = s_Input[size_t(index)] * 2.0f + 1.0f;
}

// Every job of the batch receives the same array and picks its range by index, so the array must
// outlive the batch.
void ProcessRangeJob(void* ranges, uint32_t index)
{
    ProcessRange(static_cast<WorkRange*>(ranges)[index]);
}

void TinyJobs_JobSystem(benchmark::State& state)
{
    // One fence per job, allocated outside the timed loop and used again in each iteration once
    // completed.
    std::vector<JobFence> fences(kTinyJobCount);
    for (auto _ : state)
    {
        for (int index = 0; index < kTinyJobCount; ++index)
            ScheduleJob(fences[size_t(index)], TinyJob, &s_Slots[size_t(index)]);
        for (JobFence& fence : fences)
            CompleteJobFence(fence);
    }
    state.SetItemsProcessed(state.iterations() * kTinyJobCount);
}

void TinyJobs_ThreadPool(benchmark::State& state)
{
    ThreadPool& pool = GetPool();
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

void ParallelFor_JobSystem(benchmark::State& state)
{
    WorkRange ranges[kMaxJobsPerWorkload];
    for (auto _ : state)
    {
        // The split is timed here and in the thread pool's version alike, so it weighs on both.
        const int32_t rangeCount = SplitWorkIntoRanges(ranges, kItemCount, kMinimumItemsPerJob);
        JobFence fence;
        ScheduleParallelJob(fence, ProcessRangeJob, ranges, rangeCount, nullptr);
        // Must come before the iteration ends: the jobs read ranges, which the next split
        // overwrites.
        CompleteJobFence(fence);
    }
    state.SetItemsProcessed(state.iterations() * kItemCount);
}

void ParallelFor_ThreadPool(benchmark::State& state)
{
    ThreadPool& pool = GetPool();
    WorkRange ranges[kMaxJobsPerWorkload];
    for (auto _ : state)
    {
        const int32_t rangeCount = SplitWorkIntoRanges(ranges, kItemCount, kMinimumItemsPerJob);
        for (int32_t index = 0; index < rangeCount; ++index)
        {
            const WorkRange* range = &ranges[index];
            // Captures a pointer into ranges, not a copy; WaitAll below keeps the entries
            // unchanged until the tasks have read them.
            pool.Submit([range]() { ProcessRange(*range); });
        }
        pool.WaitAll();
    }
    state.SetItemsProcessed(state.iterations() * kItemCount);
}

// Wall-clock time is used because much of the work happens on other threads, which the calling
// thread's CPU time would leave out. It also appends "/real_time" to the names that PrintSummary
// looks up.
BENCHMARK(TinyJobs_JobSystem)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TinyJobs_ThreadPool)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ParallelFor_JobSystem)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ParallelFor_ThreadPool)->UseRealTime()->Unit(benchmark::kMicrosecond);

void PrintSummary(const MedianCollector& times)
{
    std::printf("  (%d job workers against %d pool threads, each with the waiting thread)\n", GetJobWorkerCount(), GetJobWorkerCount());
    times.PrintSpeedUp("100000 tiny jobs", "TinyJobs_ThreadPool/real_time", "TinyJobs_JobSystem/real_time");
    times.PrintSpeedUp("parallel-for, 1000000 items", "ParallelFor_ThreadPool/real_time", "ParallelFor_JobSystem/real_time");
}

void CreatePool()
{
    // Reads the worker count, so it has to run once the job system is up; hence the afterStart
    // hook.
    s_Pool = new ThreadPool(GetJobWorkerCount());
}

void DestroyPool()
{
    // The destructor joins the pool's threads, so none is left running when the engine stops.
    delete s_Pool;
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.afterStart = CreatePool;
    program.summary = PrintSummary;
    program.beforeStop = DestroyPool;
    return RunBenchmarks(argc, argv, program);
}
