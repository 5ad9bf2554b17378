// Skinned mesh renderers at the game's scale and ten times it.
// TransformUpdate: the per-frame transform update of 500 and of 5,000 renderers of 30 bones each,
// every one in its own hierarchy and keeping its bounds from the bones while offscreen, through
// the renderer update manager and the skinned renderers' hierarchy records; the larger run must
// stay within 11 times the smaller.
// CPUSkinning: one skinning pass (SkinAllRenderers) over 100 renderers of 5,000 vertices with
// normals and tangents and four bones each, on 2 job workers beside the calling thread against
// the calling thread alone; the workers must make it at least 1.3 times as fast.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshSkinning.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Rendering/SkinnedMeshFixtures.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int32_t kBonesPerRig = 30;
const int32_t kSkinnedVertexCount = 5000;
const int32_t kSkinnedRendererCount = 100;

// One character: a root, a chain of bones and the renderer bound to them.
struct Character
{
    GameObject* root = nullptr;
    std::vector<Transform*> bones;
    SkinnedMeshRenderer* renderer = nullptr;
};

// A mesh of vertexCount vertices spread along the bone chain, each on four neighbouring bones.
Mesh* MakeChainMesh(int32_t vertexCount, int32_t boneCount, bool normalsAndTangents)
{
    SkinnedTestMeshSpec spec;
    spec.normals = spec.tangents = normalsAndTangents;
    for (int32_t v = 0; v < vertexCount; ++v)
    {
        const float along = float(v) / float(vertexCount) * float(boneCount);
        spec.positions.push_back(Vector3f(along, std::sin(float(v)), std::cos(float(v))));
        const int32_t bone = static_cast<int32_t>(along);
        BoneWeights4 weights;
        for (int32_t k = 0; k < 4; ++k)
        {
            weights.boneIndex[k] = std::min(bone + k, boneCount - 1);
            weights.weight[k] = k == 0 ? 0.4f : 0.2f;
        }
        spec.skin.push_back(weights);
    }
    for (int32_t b = 0; b < boneCount; ++b)
        spec.bindPoses.push_back(TranslationMatrix(-float(b), 0, 0));
    return CreateSkinnedTestMesh(spec);
}

Character MakeCharacter(Mesh* mesh, int32_t boneCount)
{
    Character character;
    character.root = CreateGameObject("Character", "Transform", nullptr);
    Transform* parent = character.root->QueryTransform();
    for (int32_t b = 0; b < boneCount; ++b)
    {
        Transform* bone = CreateGameObject("Bone", "Transform", nullptr)->QueryTransform();
        bone->SetParent(parent, false);
        bone->SetLocalPosition(Vector3f(b == 0 ? 0.0f : 1.0f, 0, 0));
        bone->SetLocalRotation(Quaternionf(0, 0, std::sin(0.01f * float(b)), std::cos(0.01f * float(b))));
        character.bones.push_back(bone);
        parent = bone;
    }
    GameObject* body = CreateGameObject("Body", "Transform", nullptr);
    body->QueryTransform()->SetParent(character.root->QueryTransform(), false);
    character.renderer = static_cast<SkinnedMeshRenderer*>(AddComponentByType(*body, &SkinnedMeshRenderer::s_TypeRecord, nullptr, nullptr));
    character.renderer->SetMesh(mesh);
    std::vector<PPtr<Transform>> bones;
    for (Transform* bone : character.bones)
        bones.push_back(PPtr<Transform>(bone));
    character.renderer->SetBones(bones.data(), static_cast<uint32_t>(bones.size()));
    character.renderer->SetRootBone(character.bones[0]);
    character.renderer->SetUpdateWhenOffscreen(true);
    // As a loaded renderer: its stored bounds current.
    character.renderer->m_DirtyAABB = false;
    character.renderer->m_AABB = AABB(Vector3f(15, 0, 0), Vector3f(16, 2, 2));
    return character;
}

void DestroyCharacters(std::vector<Character>& characters)
{
    for (Character& character : characters)
        DestroyObjectImmediate(character.root);
    characters.clear();
}

void UpdateRenderers()
{
    RendererUpdateManager& updates = GetRendererUpdateManager();
    updates.AdvanceFrame();
    updates.UpdateRendererTypes(GetRendererScene());
    updates.ScheduleRendererTypeJobs(GetRendererScene());
}

void TransformUpdate(benchmark::State& state)
{
    const int32_t count = static_cast<int32_t>(state.range(0));
    Mesh* mesh = MakeChainMesh(kBonesPerRig * 8, kBonesPerRig, false);
    std::vector<Character> characters;
    for (int32_t i = 0; i < count; ++i)
        characters.push_back(MakeCharacter(mesh, kBonesPerRig));
    // The first frames make the bounds current and build the records.
    UpdateRenderers();
    UpdateRenderers();
    int32_t withRecord = 0;
    for (const Character& character : characters)
        withRecord += character.renderer->m_ManagerSlot >= 0 && GetSkinnedMeshRendererManager()->GetRecord(character.renderer->m_ManagerSlot) != nullptr ? 1 : 0;
    if (withRecord != count)
        state.SkipWithError("renderers without hierarchy records");
    for (auto _ : state)
    {
        UpdateRenderers();
        benchmark::DoNotOptimize(characters.back().renderer->m_WorldAABB);
    }
    state.counters["renderers"] = count;
    DestroyCharacters(characters);
    Object::DestroySingleObject(mesh);
}
BENCHMARK(TransformUpdate)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void CPUSkinning(benchmark::State& state)
{
    const int32_t workers = static_cast<int32_t>(state.range(0));
    UseJobWorkers(workers);
    Mesh* mesh = MakeChainMesh(kSkinnedVertexCount, kBonesPerRig, true);
    std::vector<Character> characters;
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int32_t i = 0; i < kSkinnedRendererCount; ++i)
    {
        characters.push_back(MakeCharacter(mesh, kBonesPerRig));
        renderers.push_back(characters.back().renderer);
    }
    UpdateRenderers();
    UpdateRenderers();
    SkinAllRenderers(renderers.data(), static_cast<int32_t>(renderers.size()));
    WaitForSkinningJob(*renderers[0]);
    const float* skinned = static_cast<const float*>(GetGfxDevice().BeginBufferWrite(renderers[0]->m_SkinnedBuffer, 0, 40));
    if (skinned == nullptr || std::fabs(skinned[0]) + std::fabs(skinned[1]) + std::fabs(skinned[2]) == 0.0f)
        state.SkipWithError("the pass wrote no skinned vertices");
    for (auto _ : state)
    {
        SkinAllRenderers(renderers.data(), static_cast<int32_t>(renderers.size()));
        for (SkinnedMeshRenderer* renderer : renderers)
            WaitForSkinningJob(*renderer);
        GetGfxDevice().EndGeometryJobFrame();
    }
    state.counters["workers"] = workers;
    DestroyCharacters(characters);
    Object::DestroySingleObject(mesh);
    UseJobWorkers(-1);
}
BENCHMARK(CPUSkinning)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void StartDevice()
{
    if (!IsGfxDevice())
        InitializeGfxDevice(new GfxDeviceNull());
}

void PrintSummary(const MedianCollector& times)
{
    times.PrintSpeedUp("CPU skinning, 2 workers vs the calling thread alone", "CPUSkinning/0/real_time", "CPUSkinning/2/real_time");
}

void PrintLimits(const MedianCollector& times)
{
    times.PrintRatioWithinLimit("transform update, 5,000 renderers vs 500", "TransformUpdate/500/real_time", "TransformUpdate/5000/real_time", 11.0);
    // At least 1.3 times as fast: at most 1 / 1.3 of the calling thread's time.
    times.PrintRatioWithinLimit("CPU skinning, 2 workers vs the calling thread alone", "CPUSkinning/0/real_time", "CPUSkinning/2/real_time", 1.0 / 1.3);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.afterStart = StartDevice;
    program.summary = PrintSummary;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
