// The engine's CPU cost of one frame of a lit scene: the render manager renders the camera
// (culling, node preparation, the forward loop's passes and the device calls) on a device that
// draws nothing, so rasterising is left out. The sample scene's layout (a camera, a directional
// light, a point light, a ground plane and three objects) is measured as it is, and with 1,000
// and 10,000 mesh renderers in view; the cost is reported per renderer. The two large sizes also
// run under a background load on the same cores (BackgroundLoad), the repetitions interleaved.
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
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Programs/GpuProgram.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Builtin/PrimitiveMeshWriter.h"
#include "Tools/DataBuilder/Shaders/BuiltinShaderWriter.h"
#include "Tools/DataBuilder/Shaders/ShaderWriter.h"

namespace
{
// A device that draws nothing and accepts every program, so every pass applies.
class FrameCostDevice : public GfxDeviceNull
{
public:
    GpuProgram* CreateGpuProgram(int32_t, const dynamic_array<uint8_t>&, GpuProgramCreationParams&) override { return new GpuProgram(); }
};

struct Scene
{
    Shader* shader = nullptr;
    std::vector<Mesh*> meshes;
    std::vector<Material*> materials;
    std::vector<GameObject*> objects;
    int32_t renderers = 0;
};

Scene* s_Scene = nullptr;

Shader* MakeLitShader()
{
    BuiltinShaderDescription description;
    description.localID = 1;
    description.name = "Vorel/Lit";
    description.passes = { BuiltinShaderPass { "FORWARDBASE", "lit" }, BuiltinShaderPass { "FORWARDADD", "lit", 4, 0, 2, 1, 1 } };
    ShaderSource source;
    Shader* shader = static_cast<Shader*>(Object::Produce(&Shader::s_TypeRecord, &Shader::s_TypeRecord, 0, kMemShader, kCreateObjectDefault));
    FillBuiltinShaderSource(description, *shader->GetParsedForm(), source);
    shader->CreateRuntimeShader();
    shader->PostLoadSetup();
    return shader;
}

GameObject* AddRenderer(Scene& scene, Mesh* mesh, Material* material, const Vector3f& position)
{
    GameObject* gameObject = MakeMeshRendererObject(mesh, material, position);
    scene.objects.push_back(gameObject);
    ++scene.renderers;
    return gameObject;
}

void AddLight(Scene& scene, int32_t type, const Vector3f& position, const Vector3f& angles)
{
    scene.objects.push_back(MakeLightObject(type, position, angles, 6.0f));
}

// The sample's layout; extra renderers stand in a grid of cubes between the camera and the ground.
void BuildScene(int32_t extraRenderers)
{
    Scene& scene = *(s_Scene = new Scene());
    scene.shader = MakeLitShader();
    for (PrimitiveMeshKind kind : { kPrimitiveCube, kPrimitiveSphere, kPrimitivePlane })
        scene.meshes.push_back(MakePrimitiveMesh(kind));
    FastPropertyName color;
    color.Init("_Color");
    for (int i = 0; i < 4; ++i)
    {
        scene.materials.push_back(Material::CreateMaterial(scene.shader, 0));
        scene.materials.back()->SetColor(color.index, ColorRGBAf(0.2f * float(i), 0.5f, 0.8f, 1.0f));
    }
    AddRenderer(scene, scene.meshes[2], scene.materials[0], Vector3f(0, 0, 0));
    AddRenderer(scene, scene.meshes[0], scene.materials[1], Vector3f(-2, 0.5f, 0));
    AddRenderer(scene, scene.meshes[1], scene.materials[2], Vector3f(0, 0.5f, 0));
    AddRenderer(scene, scene.meshes[0], scene.materials[3], Vector3f(2, 0.5f, 0));
    const int32_t columns = 100;
    for (int32_t i = 0; i < extraRenderers; ++i)
    {
        const Vector3f position(float(i % columns) * 0.1f - 5.0f, 0.5f + float(i / columns) * 0.02f, float(i / columns) * 0.05f);
        AddRenderer(scene, scene.meshes[0], scene.materials[size_t(i) % 4], position);
    }
    AddLight(scene, kLightDirectional, Vector3f(0, 5, 0), Vector3f(50, -30, 0));
    AddLight(scene, kLightPoint, Vector3f(1.2f, 0.8f, -1.6f), Vector3f(0, 0, 0));
    GameObject* eye = CreateGameObject("Eye", "Transform", "Camera", nullptr);
    eye->QueryTransform()->SetPosition(Vector3f(0, 3.5f, -8));
    eye->QueryTransform()->SetRotation(EulerToQuaternion(Vector3f(20, 0, 0) * (3.14159265f / 180.0f), kEulerOrderZXY));
    Camera* camera = static_cast<Camera*>(eye->QueryComponentByType(&Camera::s_TypeRecord));
    camera->SetRenderingPath(1);
    camera->SetFov(90.0f);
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
    for (Mesh* mesh : s_Scene->meshes)
        Object::DestroySingleObject(mesh);
    Object::DestroySingleObject(s_Scene->shader);
    delete s_Scene;
    s_Scene = nullptr;
}

void Start()
{
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    if (!IsGfxDevice())
        InitializeGfxDevice(new FrameCostDevice());
}

void RenderOneFrame()
{
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    GetRenderManager().RenderDisplayCameras(0);
    device.EndFrame();
}

void FrameCost(benchmark::State& state)
{
    BuildScene(static_cast<int32_t>(state.range(0)));
    // The first frame uploads the meshes and builds the programs.
    RenderOneFrame();
    BackgroundLoad load(state.range(1) != 0);
    for (auto _ : state)
        RenderOneFrame();
    const int32_t renderers = s_Scene->renderers;
    state.counters["renderers"] = renderers;
    state.counters["per_renderer"] = benchmark::Counter(double(renderers), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    DestroyScene();
}
// Arguments: renderers added to the sample's layout, and whether the background load runs.
BENCHMARK(FrameCost)->Args({ 0, 0 })->Args({ 996, 0 })->Args({ 9996, 0 })->Args({ 996, 1 })->Args({ 9996, 1 })->UseRealTime()->Unit(benchmark::kMicrosecond);

void PrintSummary(const MedianCollector& times)
{
    BackgroundLoad::PrintDescription();
    times.PrintSpeedUp("frame of 1,000 renderers against 10,000 (per frame)", "FrameCost/9996/0/real_time", "FrameCost/996/0/real_time");
}

// Linear growth: ten times the renderers cost at most eleven times as much, quiet and loaded.
void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("frame of 10,000 renderers over 1,000", "FrameCost/996/0/real_time", "FrameCost/9996/0/real_time", 11.0);
    times.PrintRatioWithinLimit("loaded: 10,000 renderers over 1,000", "FrameCost/996/1/real_time", "FrameCost/9996/1/real_time", 11.0);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.interleaveRepetitions = true;
    program.afterStart = Start;
    program.summary = PrintSummary;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
