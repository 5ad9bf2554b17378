// The main thread's CPU time of one frame of N 64-byte compute-buffer readbacks: the requests with
// their script callbacks, and the manager's updates until every callback has run and the nodes
// are back in the pool. The device is the Metal device over the stand-in GPU, which completes
// each request's command buffer as it is committed; mode 2 puts the threaded client and its
// render thread in front of it. A warm-up frame fills the pool, after which the manager allocates
// nothing (its own count); 1,000 readbacks stay within 11 times 100.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/ManagedBenchmarkSupport.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Platform/Metal/MTLBundle.h"
#include "Platform/Metal/MTLCommandQueue.h"
#include "Platform/Metal/MTLDevice.h"
#include "Runtime/GfxDevice/AsyncReadbackManager.h"
#include "Runtime/GfxDevice/ComputeBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/Frame/MetalFrame.h"
#include "Runtime/GfxDevice/metal/Frame/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"

namespace ReadbackBenchmarkScripts
{
struct Callback : OrvaneObject
{
    void Invoke(AsyncReadbackRequestHandle) { ++calls; }
    static int64_t calls;
};
int64_t Callback::calls = 0;
}

ORVANE_CLASS(AsyncReadbackRequestHandle, "ReadbackBenchmarkScripts", "Request", kTestScriptImage, System::ValueType) {}
ORVANE_CLASS(ReadbackBenchmarkScripts::Callback, "ReadbackBenchmarkScripts", "Callback", kTestScriptImage, OrvaneObject)
{
    ORVANE_METHOD("Invoke", &ReadbackBenchmarkScripts::Callback::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

namespace
{
constexpr int32_t kBytes = 64;

// The stand-in GPU and the shell's display surfaces the Metal device is made on.
struct MetalShell
{
    MTLDevice device;
    std::shared_ptr<MTLCommandQueue> queue;
    RenderSurfaceMetal color, depth;
};
MetalShell* s_Shell = nullptr;

GfxDeviceMetal* s_Real = nullptr;
GfxDeviceClient* s_Client = nullptr;
ComputeBuffer* s_Buffer = nullptr;
ScriptingObjectPtr s_Callback = nullptr;
ScriptingGCHandle s_CallbackHandle;

double ThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void ReleaseDevice()
{
    if (s_Real == nullptr)
        return;
    DeleteObjectWithLabel(s_Buffer, kMemDefault);
    AsyncReadbackManager::Destroy();
    DestroyGfxDevice();   // a client joins its render thread
    if (s_Client != nullptr)
    {
        SetRealGfxDevice(nullptr);
        DeleteObjectWithLabel(s_Real, kMemGfxDevice);
    }
    s_Real = nullptr;
    s_Client = nullptr;
    s_Shell->device.GPU().WaitUntilIdle();
    SetMetalFrameQueue(nullptr);
    SetMetalShellCalls(MetalShellCalls());
    delete s_Shell;
    s_Shell = nullptr;
}

void UseDevice(bool threaded)
{
    if ((s_Client != nullptr) == threaded && s_Real != nullptr)
        return;
    ReleaseDevice();
    s_Shell = new MetalShell;
    s_Shell->color.colorSurface = true;
    s_Shell->color.width = s_Shell->color.height = s_Shell->depth.width = s_Shell->depth.height = 4;
    MetalShellCalls calls;
    calls.getMetalBundle = [] { return &MTLBundle::MetalFramework(); };
    calls.getMetalDevice = [] { return &s_Shell->device; };
    calls.getMainSurfaceColorBuffer = []() -> RenderSurfaceBase* { return &s_Shell->color; };
    calls.getMainSurfaceDepthBuffer = []() -> RenderSurfaceBase* { return &s_Shell->depth; };
    SetMetalShellCalls(calls);
    s_Shell->queue = s_Shell->device.NewCommandQueue();
    SetMetalFrameQueue(s_Shell->queue);
    s_Real = CreateGfxDeviceMetal();
    GetGraphicsCaps().shaderCapabilities |= kShaderCapabilityCompute;
    if (threaded)
    {
        s_Client = NewObjectWithLabel<GfxDeviceClient>(kMemGfxDevice, true);
        s_Client->SetRealDevice(s_Real);
        s_Client->GetWorker()->StartThread();
    }
    PublishGfxDevice(s_Client != nullptr ? static_cast<GfxDevice*>(s_Client) : s_Real, s_Real);
    BeginMetalFrame(&s_Shell->color, &s_Shell->depth);
    AsyncReadbackManager::Create();
    s_Buffer = NewObjectWithLabel<ComputeBuffer>(kMemDefault, uint64_t(kBytes) / 4, 4, 0);
}

// One frame's requests, then frames until every callback has run and the nodes are recycled;
// answers the main thread's CPU seconds outside the hand-over to the render thread.
double RunFrame(int32_t count)
{
    const int64_t calledBefore = ReadbackBenchmarkScripts::Callback::calls;
    double seconds = 0.0;
    double start = ThreadSeconds();
    AsyncReadbackManager& manager = *AsyncReadbackManager::Get();
    for (int32_t i = 0; i < count; ++i)
    {
        const AsyncReadbackRequestHandle request = manager.RequestBuffer(s_Buffer, kBytes, 0);
        if (request.node != nullptr)
            request.node->SetCallback(s_Callback);
    }
    for (int32_t frame = 0; frame < 8; ++frame)
    {
        AsyncReadbackManager::Update();
        seconds += ThreadSeconds() - start;
        if (s_Client != nullptr)
            GetGfxDevice().FinishRendering();
        start = ThreadSeconds();
        if (ReadbackBenchmarkScripts::Callback::calls - calledBefore == count)
            break;
    }
    AsyncReadbackManager::Update();   // recycles the finished nodes
    seconds += ThreadSeconds() - start;
    return seconds;
}

void ReadbackFrames(benchmark::State& state, bool threaded)
{
    UseDevice(threaded);
    const int32_t count = int32_t(state.range(0));
    RunFrame(count);   // fills the pool
    const uint64_t allocationsBefore = AsyncReadbackManager::Get()->GetAllocationCount();
    const int64_t calledBefore = ReadbackBenchmarkScripts::Callback::calls;
    for (auto _ : state)
        state.SetIterationTime(RunFrame(count));
    const uint64_t allocations = AsyncReadbackManager::Get()->GetAllocationCount() - allocationsBefore;
    state.counters["manager_allocations"] = double(allocations);
    if (ReadbackBenchmarkScripts::Callback::calls - calledBefore != int64_t(count) * int64_t(state.iterations()))
        state.SkipWithError("not every callback ran");
    else if (allocations != 0)
        state.SkipWithError("the manager allocated after its pool was filled");
    state.SetItemsProcessed(state.iterations() * count);
}

void ReadbackFramesDirect(benchmark::State& state) { ReadbackFrames(state, false); }
void ReadbackFramesThreaded(benchmark::State& state) { ReadbackFrames(state, true); }
BENCHMARK(ReadbackFramesDirect)->ArgName("readbacks")->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadbackFramesThreaded)->ArgName("readbacks")->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Start()
{
    s_Callback = reinterpret_cast<ScriptingObjectPtr>(OrvaneNew<ReadbackBenchmarkScripts::Callback>());
    GCHandle::AcquireStrong(s_CallbackHandle, s_Callback);
}

void Stop()
{
    ReleaseDevice();
    GCHandle::Release(s_CallbackHandle);
}

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("1000 readbacks, 100 readbacks", "ReadbackFramesDirect/readbacks:100/manual_time",
        "ReadbackFramesDirect/readbacks:1000/manual_time", 11.0);
    times.PrintRatioWithinLimit("mode 2: 1000 readbacks, 100 readbacks", "ReadbackFramesThreaded/readbacks:100/manual_time",
        "ReadbackFramesThreaded/readbacks:1000/manual_time", 11.0);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 3;
    program.afterStart = Start;
    program.beforeStop = Stop;
    program.limits = PrintLimits;
    return RunManagedBenchmarks(argc, argv, program);
}
