// The frame cost of real-time reflection probes on a device that draws nothing, so the engine's
// CPU work (captures through the hidden camera, queues, the data rebuild) is what is measured.
// One 128-pixel probe updated over 8 frames: one face or one convolution step a frame (time
// slicing 1) against the whole update at once (time slicing 2); each run reports its worst
// frame. Then the steady per-frame cost of 1 and of 10 probes refreshed every frame, time sliced:
// one step a frame for all of them, so the cost follows the probes and nothing grows with history.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/DynamicVBO/DynamicVBO.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"
#include "Tools/DataBuilder/Shaders/ShaderWriter.h"

namespace
{
constexpr int32_t kUpdateFrames = 8;
QualitySettings* s_Quality = nullptr;
ScriptMapper* s_Mapper = nullptr;
std::vector<Shader*> s_Shaders;

// A device that draws nothing, accepts every program and renders into every format. It keeps
// no log of its calls (a log would grow with every frame measured) and builds the immediate
// geometry of the cube filters as every device does, without writing each vertex out as text.
class CaptureCostDevice : public GfxDeviceNull
{
public:
    CaptureCostDevice() : GfxDeviceNull(false) {}
    GpuProgram* CreateGpuProgram(int32_t, const dynamic_array<uint8_t>&, GpuProgramCreationParams&) override { return new GpuProgram(); }
    void ImmediateBegin(int32_t primitive, uint32_t channels) override { GfxDevice::ImmediateBegin(primitive, channels); }
    void ImmediateTexCoordAll(float x, float y, float z) override { GfxDevice::ImmediateTexCoordAll(x, y, z); }
    void ImmediateVertex(float x, float y, float z) override { GfxDevice::ImmediateVertex(x, y, z); }
    void ImmediateEnd() override { GfxDevice::ImmediateEnd(); }
};

// The copy and cube filter shaders the captures draw with, one pass each.
void MakeCaptureShaders()
{
    if (GetScriptMapper() == nullptr)
    {
        s_Mapper = static_cast<ScriptMapper*>(Object::Produce(&ScriptMapper::s_TypeRecord, &ScriptMapper::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(kScriptMapperSlot, s_Mapper);
    }
    int64_t localID = 1;
    for (const char* name : { "Hidden/BlitCopy", "Hidden/CubeCopy", "Hidden/CubeBlur", "Hidden/CubeBlend" })
    {
        BuiltinShaderDescription description;
        description.localID = localID++;
        description.name = name;
        description.passes = { BuiltinShaderPass { "", "copy", 8, 0, 0 } };
        ShaderSource source;
        Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
        FillBuiltinShaderSource(description, *shader->GetParsedForm(), source);
        shader->CreateRuntimeShader();
        shader->PostLoadSetup();
        GetScriptMapper()->AddShader(*shader);
        s_Shaders.push_back(shader);
    }
}

std::vector<GameObject*> MakeProbes(int32_t count, int32_t refreshMode, int32_t slicing)
{
    std::vector<GameObject*> objects;
    for (int32_t i = 0; i < count; ++i)
    {
        GameObject* gameObject = CreateGameObject("Probe", "Transform", nullptr);
        gameObject->QueryTransform()->SetPosition(Vector3f(float(i) * 12.0f, 1.0f, 0.0f));
        ReflectionProbe* probe = static_cast<ReflectionProbe*>(AddComponentByType(*gameObject, &ReflectionProbe::s_TypeRecord, nullptr, nullptr));
        probe->m_Mode = kReflectionProbeRealtime;
        probe->m_RefreshMode = refreshMode;
        probe->m_TimeSlicingMode = slicing;
        probe->m_Resolution = 128;
        probe->m_HDR = false;
        objects.push_back(gameObject);
    }
    return objects;
}

void DestroyProbes(std::vector<GameObject*>& objects)
{
    for (GameObject* gameObject : objects)
        DestroyObjectImmediate(gameObject);
    objects.clear();
    GetReflectionProbes().RebuildProbeData();
}

double TimeOneFrame()
{
    GfxDevice& device = GetGfxDevice();
    const auto start = std::chrono::steady_clock::now();
    device.BeginFrame();
    GetReflectionProbes().Update();
    device.EndFrame();
    // As after a present: the frame's dynamic geometry is let go, as it is in the player.
    device.BeginDynamicVBOFrame(DynamicVBOAdvanceFrame());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Argument: time-slicing mode. The reported time of a run is its worst frame of the 8.
void ProbeUpdateWorstFrame(benchmark::State& state)
{
    const int32_t slicing = static_cast<int32_t>(state.range(0));
    std::vector<GameObject*> objects = MakeProbes(1, kReflectionProbeRefreshViaScripting, slicing);
    ReflectionProbe* probe = static_cast<ReflectionProbe*>(objects[0]->QueryComponentByType(&ReflectionProbe::s_TypeRecord));
    // The first update makes the pooled textures and the probe's own texture.
    probe->RenderProbe(slicing);
    for (int32_t frame = 0; frame < kUpdateFrames; ++frame)
        TimeOneFrame();
    int32_t worstFrame = 0;
    for (auto _ : state)
    {
        probe->RenderProbe(slicing);
        double worst = 0.0;
        for (int32_t frame = 0; frame < kUpdateFrames; ++frame)
        {
            const double seconds = TimeOneFrame();
            if (seconds > worst)
            {
                worst = seconds;
                worstFrame = frame;
            }
        }
        state.SetIterationTime(worst);
    }
    // Which of the 8 frames was the worst in the last run (0-5 the faces, 6 and 7 the convolution).
    state.counters["worst_frame"] = worstFrame;
    DestroyProbes(objects);
}

// Argument: probes refreshed every frame, time sliced a face a step.
void SlicedProbesPerFrame(benchmark::State& state)
{
    std::vector<GameObject*> objects = MakeProbes(static_cast<int32_t>(state.range(0)), kReflectionProbeRefreshEveryFrame, kReflectionProbeTimeSlicingIndividualFaces);
    for (int32_t frame = 0; frame < 64; ++frame)
        TimeOneFrame();
    for (auto _ : state)
        state.SetIterationTime(TimeOneFrame());
    state.counters["queued_steps"] = double(GetReflectionProbes().GetTimeSlicedOpCount());
    DestroyProbes(objects);
}

BENCHMARK(ProbeUpdateWorstFrame)->Arg(kReflectionProbeTimeSlicingIndividualFaces)->Arg(kReflectionProbeTimeSlicingNone)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(SlicedProbesPerFrame)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Start()
{
    if (!IsGfxDevice())
        InitializeGfxDevice(new CaptureCostDevice());
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.maxRenderTextureSize = 2048;
    caps.nonPowerOfTwoLevel[0] = caps.nonPowerOfTwoLevel[1] = 2;
    for (uint32_t& usage : caps.formatUsage)
        usage |= kFormatUsageSample | kFormatUsageRender;
    MakeCaptureShaders();
    if (GetQualitySettings() == nullptr)
    {
        s_Quality = static_cast<QualitySettings*>(Object::Produce(&QualitySettings::s_TypeRecord, &QualitySettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        s_Quality->Reset();
        SetManagerInContext(kQualitySettingsSlot, s_Quality);
    }
    for (QualitySetting& level : GetQualitySettings()->m_QualitySettings)
        level.realtimeReflectionProbes = true;
}

void Stop()
{
    GetReflectionProbes().ReleaseRenderingResources(true);
    for (Shader* shader : s_Shaders)
        Object::DestroySingleObject(shader);
    s_Shaders.clear();
    if (s_Mapper != nullptr)
    {
        SetManagerInContext(kScriptMapperSlot, nullptr);
        Object::DestroySingleObject(s_Mapper);
        s_Mapper = nullptr;
    }
    if (s_Quality != nullptr)
    {
        SetManagerInContext(kQualitySettingsSlot, nullptr);
        Object::DestroySingleObject(s_Quality);
        s_Quality = nullptr;
    }
}

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("worst frame, one step a frame over the whole update at once", "ProbeUpdateWorstFrame/2/manual_time",
        "ProbeUpdateWorstFrame/1/manual_time", 0.3);
    times.PrintRatioWithinLimit("frame of 10 sliced probes over 1", "SlicedProbesPerFrame/1/manual_time", "SlicedProbesPerFrame/10/manual_time", 11.0);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 9;
    // Runs of the sliced and the whole update in random order, so load weighs on both alike.
    program.interleaveRepetitions = true;
    program.afterStart = Start;
    program.limits = PrintLimits;
    program.beforeStop = Stop;
    return RunBenchmarks(argc, argv, program);
}
