// The main thread's CPU time of the asynchronous upload step over the frames that upload N queued
// 64 KB texture uploads through a 4 MB staging ring, with an unlimited time slice, on a device
// that only counts uploads and with the texture bytes read from a memory file. Each request costs
// the same however many are queued: 100 uploads stay within 11 times 10.
#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/Memory/MemoryFileSystem.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/Loading/AsyncReadManager.h"
#include "Runtime/Threads/ThreadUtility.h"

namespace
{
constexpr int32_t kTextureSize = 128;                         // RGBA32: 64 KB without mips
// One texture is 128 * 128 * 4 = 65,536 bytes, so all 100 take 6,553,600 bytes. That is more than
// the 4 MB ring holds at once, so the larger case has to reuse ring space while it runs.
constexpr uint64_t kTextureBytes = uint64_t(kTextureSize) * kTextureSize * 4;
constexpr int32_t kMaxTextures = 100;
const char* const kStreamPath = "mem:/async-upload-benchmark.resS";

// Overrides the plain texture upload alone, so the measured time holds the upload manager's own
// work and no copying by a device. The count lets the benchmark check that the uploads really
// arrived.
class CountingDevice : public GfxDeviceNull
{
public:
    CountingDevice() : GfxDeviceNull(false) {}
    void UploadTexture2D(TextureID, int32_t, const uint8_t*, size_t, int32_t, int32_t, int32_t, int32_t, uint32_t, int32_t) override { ++uploads; }
    int64_t uploads = 0;
};

CountingDevice* s_Device = nullptr;
std::vector<Texture2D*> s_Textures;

double ThreadSeconds()
{
    // This clock counts CPU time of the calling thread only: time asleep and work done on the read
    // thread stay out of the figure.
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void Start()
{
    s_Device = NewObjectWithLabel<CountingDevice>(kMemGfxDevice);
    InitializeGfxDevice(s_Device);
    if (GetAsyncReadManager() == nullptr)
        InitializeAsyncReadManager();
    // An unlimited slice and the 4 MB ring on every level.
    if (QualitySettings* quality = GetQualitySettings())
        for (QualitySetting& level : quality->m_QualitySettings)
        {
            level.asyncUploadTimeSlice = 1000000;
            level.asyncUploadBufferSize = 4;
        }
    FileSystem& fileSystem = GetFileSystem();
    // The stream file's path starts with mem:/, so the memory handler is mounted before the file
    // is opened for writing.
    fileSystem.Mount(fileSystem.GetMemoryHandler());
    std::vector<uint8_t> bytes(size_t(kTextureBytes) * kMaxTextures);
    // The value wraps at 256, so the pattern repeats every 256 bytes and each 64 KB texture gets
    // the same content. Nothing here compares the bytes.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 13);
    FileAccessor file;
    uint64_t written = 0;
    if (file.OpenPath(kStreamPath, kFileOpenWrite, 0))
    {
        file.Write(bytes.size(), bytes.data(), written);
        file.Close();
    }
    for (int32_t i = 0; i < kMaxTextures; ++i)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        texture->InitTexture(kTextureSize, kTextureSize, kTexFormatRGBA32, 0);
        texture->GetStreamData().path = kStreamPath;
        // The textures lie end to end in one file: texture 3 starts at 196,608, and texture 99
        // starts at 6,488,064 and ends exactly at the file's 6,553,600 bytes.
        texture->GetStreamData().offset = uint64_t(i) * kTextureBytes;
        texture->GetStreamData().size = uint32_t(kTextureBytes);
        s_Textures.push_back(texture);
    }
}

void Stop()
{
    for (Texture2D* texture : s_Textures)
        Object::DestroySingleObject(texture);
    s_Textures.clear();
}

void AsyncUploadFrames(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    const int64_t uploadsBefore = s_Device->uploads;
    for (auto _ : state)
    {
        // Queuing the requests stays outside the timed part.
        for (int32_t i = 0; i < count; ++i)
            s_Textures[size_t(i)]->ScheduleStreamedUpload(0);
        double seconds = 0.0;
        // The cap keeps a request that never completes from hanging the program; the upload count
        // checked after the loop then shows the shortfall.
        for (int32_t frame = 0; frame < 1000000; ++frame)
        {
            const double start = ThreadSeconds();
            AsyncUploadManager::ScheduleAsyncCommands();
            seconds += ThreadSeconds() - start;
            // The last texture queued stands for the whole batch. Waiting for the ring to be gone
            // as well puts its release into the measured frames and lets the next iteration start
            // without one.
            if (s_Textures[size_t(count - 1)]->IsStreamedUploadComplete() && AsyncUploadManager::GetRingBuffer() == nullptr)
                break;
            SleepForSeconds(0.0);   // the read thread's turn
        }
        // Only the summed time of the ScheduleAsyncCommands calls is reported, which is why the
        // registration asks for manual time.
        state.SetIterationTime(seconds);
    }
    // The device outlives a single run, so the count is taken as a difference. With 10 uploads and
    // 200 iterations it must be exactly 2,000; a repeated upload fails the check just as a lost
    // one does.
    if (s_Device->uploads - uploadsBefore != int64_t(count) * int64_t(state.iterations()))
        state.SkipWithError("the uploads did not reach the device");
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(AsyncUploadFrames)->ArgName("uploads")->Arg(10)->Arg(100)->UseManualTime()->Unit(benchmark::kMicrosecond);

void PrintLimits(const MedianCollector& times)
{
    // The names must match what the registration yields, including the "uploads:" argument name
    // and the manual_time suffix. If 10 uploads take 20 microseconds, 100 may take up to 220.
    times.PrintRatioWithinLimit("100 uploads, 10 uploads", "AsyncUploadFrames/uploads:10/manual_time", "AsyncUploadFrames/uploads:100/manual_time", 11.0);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 3;
    program.afterStart = Start;
    program.beforeStop = Stop;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
