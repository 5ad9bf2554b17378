// Writing the crowd's results back into agents' transforms: NavMeshManager::WriteAgentTransforms
// for 1,000 agents in 250 hierarchies (a parent with four agent children each), beside a plain
// loop that sets the same positions and rotations through the Transform setters on one thread.
// Every iteration moves the crowd agents to the other of two pose sets (not timed), so both sides
// really write. The write-back runs with 3 job workers and with none.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Modules/AI/NavMeshAgent.h"
#include "Modules/AI/NavMeshData.h"
#include "Modules/AI/NavMeshManager.h"
#include "Modules/AI/crowd/CrowdManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Navigation/NavMeshTileWriter.h"

namespace
{
constexpr int kHierarchyCount = 250;
constexpr int kAgentsPerHierarchy = 4;
constexpr int kAgentCount = kHierarchyCount * kAgentsPerHierarchy;
// With one-unit cells, 4 tiles of 20 give a mesh 80 units wide. The furthest hierarchies start at
// 2 + 5 x 15 = 77 and their agents reach 78, so more or wider hierarchies need more tiles.
constexpr int kTilesPerSide = 4;
constexpr int kCellsPerTile = 20;
constexpr float kDeltaTime = 1.0f / 30.0f;

// The world that the three benchmarks share. Entry k of each pose vector belongs to agents[k], for
// pose set 0 or 1: crowdPositions is what goes into the crowd, positions and rotations are what
// the transforms read after the write-back. ready stays false when the constructor gives up early,
// and the pose vectors are then incomplete.
struct Scene
{
    NavMeshData* data = nullptr;
    std::vector<GameObject*> parents;
    std::vector<NavMeshAgent*> agents;
    std::vector<Vector3f> crowdPositions[2];
    std::vector<Vector3f> positions[2];
    std::vector<Quaternionf> rotations[2];
    bool ready = false;

    Scene()
    {
        if (GetNavMeshManager() == nullptr)
            InitializeNavMeshManager();
        data = static_cast<NavMeshData*>(Object::Produce(&NavMeshData::s_TypeRecord, &NavMeshData::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        data->m_NavMeshBuildSettings.cellSize = 1.0f;
        data->m_NavMeshBuildSettings.tileSize = kCellsPerTile;
        for (int y = 0; y < kTilesPerSide; ++y)
            for (int x = 0; x < kTilesPerSide; ++x)
            {
                const std::vector<uint8_t> blob = WriteNavMeshTile(MakeQuadGridTile(x, y, kCellsPerTile, 1.0f, 0.0f));
                data->m_NavMeshTiles.push_back(NavMeshTileData());
                data->m_NavMeshTiles.back().m_MeshData.resize_uninitialized(blob.size());
                memcpy(data->m_NavMeshTiles.back().m_MeshData.data(), blob.data(), blob.size());
            }
        // The same id takes the data out again in the destructor. The mesh is registered before
        // any agent is created, as the agents are later required to stand on it.
        GetNavMeshManager()->AddSceneNavMeshData(9001, data);

        // Hierarchies on a 16 x 16 grid of 5-unit cells, their agents a unit apart.
        for (int hierarchy = 0; hierarchy < kHierarchyCount; ++hierarchy)
        {
            GameObject* parent = CreateGameObject("Group", "Transform", nullptr);
            const Vector3f origin(2.0f + 5.0f * float(hierarchy % 16), 0.0f, 2.0f + 5.0f * float(hierarchy / 16));
            parent->QueryTransform()->SetPosition(origin);
            parents.push_back(parent);
            for (int child = 0; child < kAgentsPerHierarchy; ++child)
            {
                GameObject* gameObject = CreateGameObject("Agent", "Transform", nullptr);
                Transform* transform = gameObject->QueryTransform();
                transform->SetParent(parent->QueryTransform(), true);
                // Children 0 to 3 land at offsets (0, 0), (1, 0), (0, 1) and (1, 1) in x and z.
                transform->SetPosition(origin + Vector3f(float(child % 2), 0.0f, float(child / 2)));
                NavMeshAgent* agent = static_cast<NavMeshAgent*>(AddComponentByType(*gameObject, &NavMeshAgent::s_TypeRecord, nullptr, nullptr));
                agent->m_Radius = 0.2f;
                agent->m_BaseOffset = 1.0f;
                agents.push_back(agent);
            }
        }
        CrowdManager& crowd = *GetNavMeshManager()->GetCrowd();
        for (NavMeshAgent* agent : agents)
        {
            // One missing or unplaced agent ends the setup with ready still false, and the
            // benchmarks then report an error instead of timing a smaller crowd.
            if (agent == nullptr || !agent->IsOnNavMesh())
                return;
            NavAgentState& state = *crowd.GetAgent(agent->GetCrowdHandle());
            state.velocity = Vector3f(1.0f, 0.0f, 0.5f);
            crowdPositions[0].push_back(state.position);
            // The second pose lies a quarter of the velocity further on, so the step from set 0 to
            // set 1 points the way the agent is said to move.
            crowdPositions[1].push_back(state.position + Vector3f(0.25f, 0.0f, 0.125f));
        }
        // Settle the headings, then note what each pose set writes.
        for (int frame = 0; frame < 60; ++frame)
        {
            // Frames alternate between the sets as the timed loop does. 60 frames of 1/30 s give
            // the rotations two seconds to come to rest, so that the ones recorded below hold for
            // later write-backs too.
            MoveCrowdAgents(frame & 1);
            GetNavMeshManager()->WriteAgentTransforms(kDeltaTime);
        }
        for (int set = 0; set < 2; ++set)
        {
            MoveCrowdAgents(set);
            GetNavMeshManager()->WriteAgentTransforms(kDeltaTime);
            for (NavMeshAgent* agent : agents)
            {
                // Read back from the transforms rather than worked out from the crowd positions,
                // so the setter loop writes the very values that the write-back produces, base
                // offset and heading included.
                const Transform& transform = *agent->GetGameObject().QueryTransform();
                positions[set].push_back(transform.GetPosition());
                rotations[set].push_back(transform.GetRotation());
            }
        }
        ready = true;
    }

    // Agents go first, along with their parents, then the manager's registration of the mesh, and
    // last the data object that was registered.
    ~Scene()
    {
        for (GameObject* parent : parents)
            DestroyGameObjectHierarchy(*parent);
        if (NavMeshManager* manager = GetNavMeshManager())
            manager->RemoveSceneNavMeshData(9001);
        Object::DestroySingleObject(data);
    }

    // Writes straight into the crowd's agent states without running a crowd update, so velocities
    // stay as the constructor set them. Needs a crowd position recorded for every agent in the
    // given set.
    void MoveCrowdAgents(int set)
    {
        CrowdManager& crowd = *GetNavMeshManager()->GetCrowd();
        for (size_t index = 0; index < agents.size(); ++index)
            crowd.GetAgent(agents[index]->GetCrowdHandle())->position = crowdPositions[set][index];
    }
};

// Built on the first call, whichever benchmark makes it, and kept for the rest of the process, so
// its setup cost falls outside the timed loops.
Scene& GetScene()
{
    static Scene* s_Scene = new Scene();
    return *s_Scene;
}

// Times WriteAgentTransforms alone: the worker count is set before the loop, and the crowd is
// moved to the other pose set while the clock is stopped. Without that move the transforms would
// already hold the results.
void WriteBack(benchmark::State& state, int workers)
{
    UseJobWorkers(workers);
    Scene& scene = GetScene();
    if (!scene.ready)
    {
        state.SkipWithError("agents could not be placed on the mesh");
        return;
    }
    int set = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        set ^= 1;
        scene.MoveCrowdAgents(set);
        state.ResumeTiming();
        GetNavMeshManager()->WriteAgentTransforms(kDeltaTime);
    }
    // set still names the last pose moved to. The two sets lie about 0.28 apart, a squared
    // distance of 0.078, so a transform left at the other pose fails this check, while rounding
    // within a thousandth of a unit passes.
    const Transform& first = *scene.agents[0]->GetGameObject().QueryTransform();
    if (SqrMagnitude(first.GetPosition() - scene.positions[set][0]) > 1e-6f)
        state.SkipWithError("the write-back did not reach the transforms");
    // Counts agents rather than write-backs, so the reported rate compares directly with the
    // setter loop's.
    state.SetItemsProcessed(state.iterations() * kAgentCount);
}

void WriteAgentTransforms_NoWorkers(benchmark::State& state)
{
    WriteBack(state, 0);
}

void WriteAgentTransforms_3Workers(benchmark::State& state)
{
    WriteBack(state, 3);
}

// The baseline: the recorded poses go through the public setters one agent after another on the
// calling thread. It reads nothing from the crowd, so its time covers the setter calls and not the
// work of deriving a pose.
void TransformSetterLoop(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.ready)
    {
        state.SkipWithError("agents could not be placed on the mesh");
        return;
    }
    // Looked up ahead of the loop to keep the component lookups out of the measured time.
    std::vector<Transform*> transforms;
    for (NavMeshAgent* agent : scene.agents)
        transforms.push_back(agent->GetGameObject().QueryTransform());
    int set = 0;
    for (auto _ : state)
    {
        set ^= 1;
        const std::vector<Vector3f>& positions = scene.positions[set];
        const std::vector<Quaternionf>& rotations = scene.rotations[set];
        for (size_t index = 0; index < transforms.size(); ++index)
        {
            transforms[index]->SetRotation(rotations[index]);
            transforms[index]->SetPosition(positions[index]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kAgentCount);
}

BENCHMARK(TransformSetterLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteAgentTransforms_NoWorkers)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteAgentTransforms_3Workers)->Unit(benchmark::kMicrosecond);

void PrintLimits(const MedianCollector& times)
{
    // The names must match the registered benchmark functions. They carry no "/iterations:1"
    // suffix because no iteration count is fixed above. The "at least 2" is only title text; no
    // threshold is passed.
    times.PrintSpeedUp("1,000 agents' write-back with 3 job workers vs the setter loop (at least 2)", "TransformSetterLoop",
        "WriteAgentTransforms_3Workers");
    times.PrintRatioWithinLimit("1,000 agents' write-back without job workers vs the setter loop", "TransformSetterLoop",
        "WriteAgentTransforms_NoWorkers", 1.2);
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.limits = PrintLimits;
    // Several repetitions give the median collector more than one run to choose from.
    program.defaultRepetitions = 5;
    return RunBenchmarks(argc, argv, program);
}
