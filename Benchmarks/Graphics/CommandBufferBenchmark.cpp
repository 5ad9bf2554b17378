// Replaying a command buffer: 10,000 and 100,000 commands of global vectors and floats, draws of
// one cached mesh and, every 1,000 commands, a temporary render target set and released, on a
// device that draws nothing. A replay prepares the buffer (a render node per draw in the
// caller's queue), runs the stream and releases the execution, as a camera event does; emptying
// the queue afterwards is the render loop's and is left out. The cost is reported per command.
#include <benchmark/benchmark.h>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferExecutor.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/Graphics/Mesh/RenderNode.h"
#include "Runtime/Graphics/RenderTextures/RenderBufferManager.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Testing/Rendering/TextureTestDevice.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"
#include "Tools/DataBuilder/Shaders/ShaderWriter.h"

namespace
{
// Draws nothing and accepts every program, so every pass applies. The per-draw calls whose
// null forms format a log line even when no log is kept do nothing, so the replay is measured
// rather than the formatting.
class ReplayDevice : public GfxDeviceNull
{
public:
    ReplayDevice() : GfxDeviceNull(false) {}
    GpuProgram* CreateGpuProgram(int32_t, const dynamic_array<uint8_t>&, GpuProgramCreationParams&) override { return new GpuProgram(); }
    void SetShadersMainThread(GpuProgram* const[kShaderStageCount], const ShaderPropertySheet*, const ShaderPropertySheet*) override {}
    void SetTransformWindingFlip(bool) override {}
};

int32_t Name(const char* text)
{
    FastPropertyName name;
    name.Init(text);
    return name.index;
}

// One pass whose program the device accepts, as the built-in shaders are made.
Shader* MakeReplayShader()
{
    BuiltinShaderDescription description;
    description.localID = 1;
    description.name = "Benchmark/Replay";
    description.passes = { BuiltinShaderPass { "", "replay" } };
    ShaderSource source;
    Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
    FillBuiltinShaderSource(description, *shader->GetParsedForm(), source);
    shader->CreateRuntimeShader();
    shader->PostLoadSetup();
    return shader;
}

void Start()
{
    if (!IsGfxDevice())
        InitializeGfxDevice(new ReplayDevice());
    AllowTestRenderTextures();
}

void Record(RenderingCommandBuffer& buffer, int32_t commandCount, Mesh* mesh, Material* material)
{
    const int32_t vector = Name("_ReplayVector");
    const int32_t value = Name("_ReplayFloat");
    const int32_t target = Name("_ReplayTarget");
    RenderTextureDescriptor descriptor;
    descriptor.width = descriptor.height = 64;
    Matrix4x4f matrix;
    matrix.SetIdentity();
    for (int32_t i = 0; i < commandCount;)
    {
        if (i % 1000 == 0)
        {
            buffer.GetTemporaryRT(target, descriptor, 1, false);
            buffer.SetRenderTarget(RenderTargetIdentifier::Temporary(target), 0, -1, 0);
            i += 2;
            continue;
        }
        if (i % 1000 == 999)
            buffer.ReleaseTemporaryRT(target);
        else if (i % 3 == 0)
            buffer.SetGlobalVector(vector, Vector4f(float(i), 1.0f, 2.0f, 3.0f));
        else if (i % 3 == 1)
            buffer.SetGlobalFloat(value, float(i));
        else
            buffer.DrawMesh(mesh, matrix, material, 0, 0, nullptr);
        ++i;
    }
}

void CommandBufferReplay(benchmark::State& state)
{
    const int32_t commandCount = static_cast<int32_t>(state.range(0));
    Shader* shader = MakeReplayShader();
    Material* material = Material::CreateMaterial(shader, 0);
    Mesh* mesh = CreateTestQuad(0.0f, 0.0f, 1.0f);
    RenderingCommandBuffer* buffer = NewObjectWithLabel<RenderingCommandBuffer>(kMemRenderer, kMemRenderer);
    Record(*buffer, commandCount, mesh, material);
    ShaderPassContext context;
    RenderNodeQueue queue(kMemRenderer);
    // The first replay uploads the mesh, builds the programs and makes the temporary target.
    CommandBufferExecutor::ExecuteOnce(*buffer, context, &queue, RenderingCommandBuffer::kGraphicsQueue);
    queue.Clear(true);
    for (auto _ : state)
    {
        CommandBufferExecutor::ExecuteOnce(*buffer, context, &queue, RenderingCommandBuffer::kGraphicsQueue);
        // The nodes belong to the caller's queue, which the render loop empties after the frame.
        state.PauseTiming();
        queue.Clear(true);
        state.ResumeTiming();
    }
    state.counters["per_command"] = benchmark::Counter(double(commandCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    buffer->Release();
    GetRenderBufferManager().ReleaseAll();
    Object::DestroySingleObject(mesh);
    Object::DestroySingleObject(material);
    Object::DestroySingleObject(shader);
}
// Argument: commands in the buffer.
BENCHMARK(CommandBufferReplay)->Arg(10000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMicrosecond);

void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("replay of 10,000 commands against 100,000 (per replay)", "CommandBufferReplay/100000/real_time",
        "CommandBufferReplay/10000/real_time");
}

// Linear growth: ten times the commands cost at most eleven times as much.
void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("replay of 100,000 commands over 10,000", "CommandBufferReplay/10000/real_time", "CommandBufferReplay/100000/real_time", 11.0);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 9;
    program.interleaveRepetitions = true;
    program.afterStart = Start;
    program.summary = PrintSummary;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
