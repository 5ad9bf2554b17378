// The CPU cost of one camera frame of 5,000 opaque renderers under 16 point lights and the sun
// (each renderer within reach of at least two lamps, 4 pixel lights), drawn through the forward
// path and through the deferred shading path on the same scene, on the null device that records
// its calls and draws nothing, so rasterising is left out. Forward draws each renderer once per
// pixel light; deferred draws it once into the G-buffer and each light once over the screen, so
// the figure is that the deferred frame takes less time than the forward one.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Benchmarks/Camera/BenchmarkScene.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/SharedLightData.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Settings/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTextures/RenderTexture.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Builtin/PrimitiveMeshWriter.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"

namespace
{
constexpr int32_t kRenderers = 5000;
constexpr int32_t kColumns = 100;       // renderers per row, 0.2 apart: a 20 x 10 field
constexpr int32_t kLampColumns = 4;     // 4 x 4 lamps over the field
constexpr float kLampRange = 7.0f;      // every renderer lies within reach of two lamps or more

// A device that records its calls, draws nothing and accepts every program, so every pass applies;
// it offers the deferred path.
class DeferredLoopDevice : public GfxDeviceNull
{
public:
    GpuProgram* CreateGpuProgram(int32_t, const dynamic_array<uint8_t>&, GpuProgramCreationParams&) override { return new GpuProgram(); }
};

struct Scene
{
    ScopedManager<QualitySettings, kQualitySettingsSlot> quality;
    ScopedManager<GraphicsSettings, kGraphicsSettingsSlot> graphics;
    std::vector<Shader*> shaders;
    Mesh* mesh = nullptr;
    std::vector<Material*> materials;
    std::vector<GameObject*> objects;
    Camera* camera = nullptr;
    RenderTexture* target = nullptr;
};

Scene* s_Scene = nullptr;

Shader* MakeShader(const char* name, std::vector<BuiltinShaderPass> passes)
{
    BuiltinShaderDescription description;
    description.localID = 1;
    description.name = name;
    description.passes = std::move(passes);
    return MakeBuiltinShaderObject(description);
}


void BuildScene()
{
    Scene& scene = *(s_Scene = new Scene());
    scene.quality.Get().Reset();
    QualitySetting& level = scene.quality.Get().m_QualitySettings[scene.quality.Get().m_CurrentQuality];
    level.pixelLightCount = 4;
    level.shadows = 0;

    Shader* lit = MakeShader("Vorel/Lit", { BuiltinShaderPass { "FORWARDBASE", "lit" }, BuiltinShaderPass { "FORWARDADD", "lit", 4, 0, 2, 1, 1 },
        BuiltinShaderPass { "DEFERRED", "lit" } });
    Shader* lighting = MakeShader("Hidden/Internal-DeferredShading", { BuiltinShaderPass { "", "light", 4, 0, 2, 1, 1 }, BuiltinShaderPass { "", "resolve", 8, 0, 0 } });
    Shader* stencil = MakeShader("Hidden/Internal-StencilWrite", { BuiltinShaderPass { "", "stencil", 4, 0, 0 } });
    scene.shaders = { lit, lighting, stencil };
    scene.graphics.Get().GetBuiltinShaderSettings(kBuiltinShaderDeferred).m_Shader = PPtr<Shader>(lighting);
    scene.graphics.Get().GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections).m_Mode = 0;

    scene.mesh = MakePrimitiveMesh(kPrimitiveCube);
    FastPropertyName color;
    color.Init("_Color");
    for (int i = 0; i < 4; ++i)
    {
        scene.materials.push_back(Material::CreateMaterial(lit, 0));
        scene.materials.back()->SetColor(color.index, ColorRGBAf(0.2f * float(i), 0.5f, 0.8f, 1.0f));
    }
    for (int32_t i = 0; i < kRenderers; ++i)
    {
        const Vector3f position(float(i % kColumns) * 0.2f - 10.0f, 0.5f, float(i / kColumns) * 0.2f);
        scene.objects.push_back(MakeMeshRendererObject(scene.mesh, scene.materials[size_t(i) % 4], position));
    }
    scene.objects.push_back(MakeLightObject(kLightDirectional, Vector3f(0, 5, 0), Vector3f(50, -30, 0), kLampRange));
    for (int32_t row = 0; row < kLampColumns; ++row)
    {
        for (int32_t column = 0; column < kLampColumns; ++column)
            scene.objects.push_back(MakeLightObject(kLightPoint, Vector3f(-7.5f + 5.0f * float(column), 1.5f, 1.25f + 2.5f * float(row)), Vector3f(0, 0, 0), kLampRange));
    }
    GameObject* eye = CreateGameObject("Eye", "Transform", "Camera", nullptr);
    eye->QueryTransform()->SetPosition(Vector3f(0, 12.0f, -8.0f));
    eye->QueryTransform()->SetRotation(EulerToQuaternion(Vector3f(50, 0, 0) * (3.14159265f / 180.0f), kEulerOrderZXY));
    scene.camera = static_cast<Camera*>(eye->QueryComponentByType(&Camera::s_TypeRecord));
    scene.camera->SetFov(90.0f);
    // A 1280 x 720 target, so that the camera has a pixel rectangle on a device without a screen.
    scene.target = static_cast<RenderTexture*>(Object::Produce(&RenderTexture::s_TypeRecord, &RenderTexture::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
    scene.target->Reset();
    RenderTextureDescriptor descriptor = scene.target->GetDescriptor();
    descriptor.width = 1280;
    descriptor.height = 720;
    scene.target->SetRenderTextureDesc(descriptor);
    scene.camera->SetTargetTexture(scene.target);
    scene.objects.push_back(eye);
}

void DestroyScene()
{
    if (s_Scene == nullptr)
        return;
    for (GameObject* gameObject : s_Scene->objects)
        DestroyObjectImmediate(gameObject);
    for (Material* material : s_Scene->materials)
        Object::DestroySingleObject(material);
    Object::DestroySingleObject(s_Scene->mesh);
    Object::DestroySingleObject(s_Scene->target);
    for (Shader* shader : s_Scene->shaders)
        Object::DestroySingleObject(shader);
    delete s_Scene;
    s_Scene = nullptr;
}

void Start()
{
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    if (!IsGfxDevice())
        InitializeGfxDevice(new DeferredLoopDevice());
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.hasDeferredShading = true;
    caps.hasDepthTextures = true;
    // The deferred loop publishes its own depth, so the camera renders no depth pass for it.
    caps.hasDepthFromGBuffer = true;
    caps.maxRenderTargets = 4;
    caps.maxTextureSize = caps.maxRenderTextureSize = 4096;
    caps.nonPowerOfTwoLevel[0] = caps.nonPowerOfTwoLevel[1] = 2;
    for (uint32_t& usage : caps.formatUsage)
        usage |= kFormatUsageSample | kFormatUsageRender;
}

// The camera renders as a stack of its own, whose temporary textures hold the G-buffer.
void RenderOneFrame()
{
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    s_Scene->camera->StandaloneRender(kRenderSetTargetAndViewport, nullptr, nullptr);
    device.EndFrame();
}

// Argument: the camera's rendering path (1 forward, 3 deferred).
void DeferredLoop(benchmark::State& state)
{
    BuildScene();
    s_Scene->camera->SetRenderingPath(static_cast<int32_t>(state.range(0)));
    if (s_Scene->camera->CalculateRenderingPath() != state.range(0))
        state.SkipWithError("the camera does not keep the path");
    // The first frame uploads the mesh and builds the programs.
    RenderOneFrame();
    for (auto _ : state)
        RenderOneFrame();
    state.counters["renderers"] = kRenderers;
    DestroyScene();
}
BENCHMARK(DeferredLoop)->ArgName("path")->Arg(1)->Arg(3)->UseRealTime()->Unit(benchmark::kMicrosecond);

void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("deferred frame against forward (per frame)", "DeferredLoop/path:1/real_time", "DeferredLoop/path:3/real_time");
}

// The deferred frame takes less time than the forward one.
void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("deferred frame over forward", "DeferredLoop/path:1/real_time", "DeferredLoop/path:3/real_time", 1.0);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.afterStart = Start;
    program.summary = PrintSummary;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
