// One texture streaming frame (the manager's main-thread update and the streaming job it
// schedules, waited for) over 4,000 streamed textures shown by 2,000 and by 20,000 mesh
// renderers, 512 renderers evaluated a frame. Each renderer shows two textures; the viewer moves
// a little every frame. The cost should follow the slice, not the scene: the 20,000 case is held
// to 2x the 2,000 case.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Streaming/TextureStreamingManager.h"
#include "Runtime/Testing/Rendering/MeshFixtures.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr int kTextureCount = 4000;
constexpr int kMaterialCount = kTextureCount / 2;

struct Scene
{
    std::vector<Texture2D*> textures;
    std::vector<Material*> materials;
    std::vector<GameObject*> objects;
    Mesh* mesh = nullptr;
};

Scene* s_Scene = nullptr;

void BuildAssets()
{
    GetGraphicsCaps().hasMipStreaming = true;
    s_Scene = new Scene();
    s_Scene->mesh = CreateTestQuad(-0.5f, -0.5f, 1.0f);
    for (int index = 0; index < kTextureCount; ++index)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault));
        texture->InitTexture(64, 64, kTexFormatRGBA32, Texture2D::kMipmapMask);
        texture->SetStreamingMipmaps(true);
        texture->SetStreamingMipmapsPriority(index % 3);
        texture->GetStreamData().path = "benchmark.resS";
        s_Scene->textures.push_back(texture);
    }
    for (int index = 0; index < kMaterialCount; ++index)
    {
        Material* material = static_cast<Material*>(Object::Produce(&Material::s_TypeRecord, &Material::s_TypeRecord, 0, kMemMaterial, kCreateObjectDefault));
        material->GetSavedProperties().m_TexEnvs[1].m_Texture = s_Scene->textures[2 * index];
        material->GetSavedProperties().m_TexEnvs[2].m_Texture = s_Scene->textures[2 * index + 1];
        s_Scene->materials.push_back(material);
    }
}

void GrowScene(int rendererCount)
{
    for (int index = int(s_Scene->objects.size()); index < rendererCount; ++index)
    {
        GameObject* object = CreateGameObject("Shown", "Transform", nullptr);
        object->QueryTransform()->SetPosition(Vector3f(float(index % 200) * 2.0f, 0.0f, float(index / 200) * 2.0f));
        Renderer* renderer = static_cast<Renderer*>(AddComponentByType(*object, &MeshRenderer::s_TypeRecord, nullptr, nullptr));
        static_cast<MeshFilter*>(AddComponentByType(*object, &MeshFilter::s_TypeRecord, nullptr, nullptr))->SetMesh(s_Scene->mesh);
        renderer->SetMaterialCount(1);
        renderer->SetMaterialIDRaw(s_Scene->materials[index % kMaterialCount]->GetInstanceID(), 0);
        s_Scene->objects.push_back(object);
    }
}

void DestroyScene()
{
    for (GameObject* object : s_Scene->objects)
        DestroyObjectImmediate(object);
    for (Material* material : s_Scene->materials)
        Object::DestroySingleObject(material);
    for (Texture2D* texture : s_Scene->textures)
        Object::DestroySingleObject(texture);
    Object::DestroySingleObject(s_Scene->mesh);
    delete s_Scene;
    s_Scene = nullptr;
}

// A manager of its own over the first rendererCount renderers. Requests are issued until the
// allowance is pending (the files do not exist, so none completes); the job runs in full.
std::unique_ptr<TextureStreamingManager> MakeManager(int rendererCount)
{
    GrowScene(rendererCount);
    std::unique_ptr<TextureStreamingManager> manager = std::make_unique<TextureStreamingManager>();
    manager->SetMaxLevelReduction(2);
    manager->SetMaxFileIORequests(16);
    manager->SetAddAllCameras(false);
    manager->SetMemoryBudget(16.0f);
    manager->SetRenderersPerFrame(512);
    manager->SetActive(true);
    for (Texture2D* texture : s_Scene->textures)
        manager->AddTexture(*texture);
    for (int index = 0; index < rendererCount; ++index)
        manager->AddRenderer(*static_cast<Renderer*>(s_Scene->objects[index]->QueryComponentByType(&Renderer::s_TypeRecord)));
    return manager;
}

void StreamingFrame(benchmark::State& state)
{
    const int rendererCount = int(state.range(0));
    std::unique_ptr<TextureStreamingManager> manager = MakeManager(rendererCount);
    // Every slice once, so that each renderer has its entries before timing.
    for (int frame = 0; frame <= (rendererCount + 511) / 512; ++frame)
        manager->Update();
    float viewerX = 0.0f;
    for (auto _ : state)
    {
        viewerX = viewerX > 400.0f ? 0.0f : viewerX + 0.5f;
        manager->AddViewpoint({ false, Vector3f(viewerX, 2.0f, -10.0f), 60.0f, 5.0f, 1080, 0 });
        manager->Update();
        manager->SyncJob();
    }
    state.counters["slices"] = double(manager->GetSliceCount());
    for (Texture2D* texture : s_Scene->textures)
        manager->RemoveTexture(*texture);
    for (int index = 0; index < rendererCount; ++index)
        manager->RemoveRenderer(*static_cast<Renderer*>(s_Scene->objects[index]->QueryComponentByType(&Renderer::s_TypeRecord)));
}

BENCHMARK(StreamingFrame)->Arg(2000)->Arg(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("streaming frame, 20,000 renderers against 2,000 (4,000 textures, 512 a frame)",
        "StreamingFrame/2000/real_time", "StreamingFrame/20000/real_time", 2.0);
}
}

// Five repetitions by default so that the summary uses medians.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.afterStart = BuildAssets;
    program.limits = PrintLimits;
    program.beforeStop = DestroyScene;
    return RunBenchmarks(argc, argv, program);
}
