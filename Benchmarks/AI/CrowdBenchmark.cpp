#include <cmath>
#include <cstdio>
#include <deque>
#include <random>
#include <vector>

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "Benchmarks/AI/NavMeshBenchmarkSurface.h"
#include "Benchmarks/BenchmarkSupport.h"
#include "Modules/AI/carving/HeightMeshQuery.h"
#include "Modules/AI/crowd/CrowdManager.h"
#include "Modules/AI/navmesh/NavMesh.h"
#include "Modules/AI/navmesh/NavMeshQuery.h"
#include "Runtime/Jobs/JobSystem.h"

// CrowdManager::Update against Detour's dtCrowd::update: 200 agents (radius 0.4, height 1.8,
// speed 3.5, acceleration 8, the finest avoidance sampling: 7 divisions, 3 rings, depth 3) on the
// query benchmark's hilly 4 x 4-tile surface, walking for 600 updates of 1/60 s towards random
// destinations, the same starts and destinations for both. One iteration is one whole walk;
// setting the crowd up is not timed. Our crowd runs with no job worker (one job) and with the job
// count that 3 workers give.
//
// Arrival times split into the wait for the first path and the walk after it: our crowd runs one
// search at a time within its 100 nodes an update, while dtCrowd first runs a 20-node search for
// every new request in the update it arrives and walks that path while its queue finishes it.
// To show what sets our wait, the program also prints the soonest the 100-node budget lets the
// queue serve the first paths (from the nodes each first search takes, in queue order) beside
// Detour's node count for the same searches, and walks our crowd once more with a budget that
// serves every request in the update it is made.

namespace
{
const int kAgentCount = 200;
const int kUpdates = 600;
const float kDt = 1.0f / 60.0f;
const float kRadius = 0.4f;
const float kHeight = 1.8f;
const float kSpeed = 3.5f;
const float kAcceleration = 8.0f;
const float kArrivalDistance = 0.5f;
const int kBenchmarkWorkers = 3;
// Our crowd's defaults, which the Detour side is given where it has a like setting.
const float kPredictionTime = 2.0f;
const int kPathIterationsPerUpdate = 100;
// More nodes than all first searches of the scene together take.
const int kUnboundedIterations = 1 << 20;
const AvoidanceQuality kFinest = {0.7f, 0.2f, 0.1f, 2.0f, 7, 3, 3, 0};

struct Scenario
{
    std::deque<std::vector<uint8_t>> blobs;
    NavMesh vorelMesh;
    dtNavMesh* detourMesh = nullptr;
    std::vector<Vector3f> starts;
    std::vector<Vector3f> targets;
    bool ready = false;

    Scenario()
    {
        ready = BuildBenchmarkSurface(vorelMesh, blobs, &detourMesh);
        // Starts packed in a 40 x 40 square near the middle, destinations up to 11 away, so
        // agents cross each other's ways and all can arrive within the 10 s walk.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> square(108.0f, 148.0f);
        std::uniform_real_distribution<float> offset(-8.0f, 8.0f);
        for (int k = 0; k < kAgentCount; ++k)
        {
            const float x = square(random);
            const float z = square(random);
            starts.push_back(Vector3f(x, HeightVoxels(x, z) * kCellHeight, z));
            const float tx = x + offset(random);
            const float tz = z + offset(random);
            targets.push_back(Vector3f(tx, HeightVoxels(tx, tz) * kCellHeight, tz));
        }
    }

    ~Scenario() { dtFreeNavMesh(detourMesh); }
};

Scenario& GetScenario()
{
    static Scenario scenario;
    return scenario;
}

// Per agent, the first time it came within the arrival distance of its destination (x-z) and the
// first update that ended with a path to walk; -1 never.
struct Arrivals
{
    std::vector<float> times = std::vector<float>(kAgentCount, -1.0f);
    std::vector<float> pathTimes = std::vector<float>(kAgentCount, -1.0f);
    bool walked = false;  // false while this walk did not run

    void Note(int agent, const float* position, const Vector3f& target, bool hasPath, float time)
    {
        const float dx = position[0] - target.x;
        const float dz = position[2] - target.z;
        if (times[agent] < 0.0f && dx * dx + dz * dz < kArrivalDistance * kArrivalDistance)
            times[agent] = time;
        if (pathTimes[agent] < 0.0f && hasPath)
            pathTimes[agent] = time;
    }

    void Print(const char* name) const
    {
        if (!walked)
            return;
        int arrived = 0;
        double total = 0.0;
        for (float t : times)
        {
            arrived += t >= 0.0f;
            total += t >= 0.0f ? t : 0.0;
        }
        printf("%s: %d of %d agents arrived, mean arrival time %.3f s\n", name, arrived, kAgentCount, arrived > 0 ? total / arrived : 0.0);
    }
};

// Mean arrival times of both walks over the agents that arrived in both.
void PrintArrivalAgreement(const Arrivals& ours, const Arrivals& theirs)
{
    double oursTotal = 0.0, theirsTotal = 0.0, oursWait = 0.0, theirsWait = 0.0;
    int both = 0;
    for (int k = 0; k < kAgentCount; ++k)
    {
        if (ours.times[k] < 0.0f || theirs.times[k] < 0.0f)
            continue;
        oursTotal += ours.times[k];
        theirsTotal += theirs.times[k];
        oursWait += ours.pathTimes[k];
        theirsWait += theirs.pathTimes[k];
        ++both;
    }
    if (both == 0)
        return;
    const double oursMean = oursTotal / both;
    const double theirsMean = theirsTotal / both;
    printf("Over the %d agents that arrived in both: mean arrival %.3f s against %.3f s, %.1f %% apart (limit 15 %%)\n", both, oursMean, theirsMean,
        100.0 * std::fabs(oursMean - theirsMean) / theirsMean);
    const double oursWalk = oursMean - oursWait / both;
    const double theirsWalk = theirsMean - theirsWait / both;
    printf("  of which the wait for a first path %.3f s against %.3f s, the walk after it %.3f s against %.3f s, %.1f %% apart\n", oursWait / both,
        theirsWait / both, oursWalk, theirsWalk, 100.0 * std::fabs(oursWalk - theirsWalk) / theirsWalk);
}

Arrivals s_VorelArrivals;
Arrivals s_VorelWorkerArrivals;
Arrivals s_VorelUnboundedArrivals;
Arrivals s_DetourArrivals;

NavMeshAgentParams VorelAgentParams()
{
    NavMeshAgentParams params {};
    params.radius = kRadius;
    params.height = kHeight;
    params.maxAcceleration = kAcceleration;
    params.maxSpeed = kSpeed;
    params.stoppingDistance = 0.0f;
    params.priority = 49;
    params.updateFlags = kAgentUpdateAvoidance | kAgentUpdateAutoTraverse | kAgentUpdateAutoBraking | kAgentUpdateAutoRepath;
    params.avoidanceQuality = 4;
    return params;
}

void WalkVorel(benchmark::State& state, int jobCount, int pathIterations, Arrivals& result)
{
    Scenario& scenario = GetScenario();
    if (!scenario.ready)
    {
        state.SkipWithError("the meshes could not be built");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        HeightMeshQuery heights;
        CrowdManager crowd;
        crowd.Init(4);
        crowd.SetAvoidanceQuality(4, kFinest);
        crowd.BindNavMesh(&scenario.vorelMesh, &heights, 4096);
        crowd.SetPathIterationsPerUpdate(pathIterations);
        std::vector<AgentHandle> handles;
        for (int k = 0; k < kAgentCount; ++k)
        {
            handles.push_back(crowd.AddAgent(scenario.starts[k], 0xFFFFFFFFu, 0, VorelAgentParams()));
            crowd.SetMoveTarget(handles.back(), scenario.targets[k]);
        }
        Arrivals arrivals;
        state.ResumeTiming();

        for (int update = 0; update < kUpdates; ++update)
        {
            crowd.UpdateWithJobCount(kDt, jobCount);
            state.PauseTiming();
            for (int k = 0; k < kAgentCount; ++k)
            {
                const NavAgentState* agent = crowd.GetAgent(handles[k]);
                arrivals.Note(k, &agent->position.x, scenario.targets[k], agent->moveState == kMoveNone, float(update + 1) * kDt);
            }
            state.ResumeTiming();
        }
        arrivals.walked = true;
        result = arrivals;
    }
    state.counters["us_per_update"] = benchmark::Counter(double(kUpdates), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}

void Crowd_Vorel_NoWorkers(benchmark::State& state)
{
    WalkVorel(state, 1, kPathIterationsPerUpdate, s_VorelArrivals);
}

void Crowd_Vorel_3Workers(benchmark::State& state)
{
    WalkVorel(state, CrowdJobCount(kBenchmarkWorkers, kAgentCount), kPathIterationsPerUpdate, s_VorelWorkerArrivals);
}

void Crowd_Vorel_RequestsUnbounded(benchmark::State& state)
{
    WalkVorel(state, 1, kUnboundedIterations, s_VorelUnboundedArrivals);
}

void Crowd_Detour(benchmark::State& state)
{
    Scenario& scenario = GetScenario();
    if (!scenario.ready)
    {
        state.SkipWithError("the meshes could not be built");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        dtCrowd* crowd = dtAllocCrowd();
        crowd->init(kAgentCount, kRadius, scenario.detourMesh);
        // Our quality 4 entry: the same centre bias and weights, our prediction time as the
        // horizon, and no side penalty, which our scoring does not have.
        dtObstacleAvoidanceParams sampling = *crowd->getObstacleAvoidanceParams(0);
        sampling.velBias = kFinest.centreBias;
        sampling.weightDesVel = kFinest.desiredVelocityWeight;
        sampling.weightCurVel = kFinest.currentVelocityWeight;
        sampling.weightSide = 0.0f;
        sampling.weightToi = kFinest.impactTimeWeight;
        sampling.horizTime = kPredictionTime;
        sampling.adaptiveDivs = kFinest.divisions;
        sampling.adaptiveRings = kFinest.rings;
        sampling.adaptiveDepth = kFinest.depth;
        crowd->setObstacleAvoidanceParams(0, &sampling);
        dtCrowdAgentParams params {};
        params.radius = kRadius;
        params.height = kHeight;
        params.maxAcceleration = kAcceleration;
        params.maxSpeed = kSpeed;
        // Neighbours are looked for as far as ours look (radius + speed x prediction time);
        // Detour separates over that range too, and no wall lies within it here.
        params.collisionQueryRange = kRadius + kSpeed * kPredictionTime;
        // Longer than any path here: our corridor straightening has no range limit.
        params.pathOptimizationRange = kRadius * 30.0f;
        // Our separation's weight between agents of equal priority.
        params.separationWeight = 0.7f;
        // Our steering heads straight for the first corner, so no turn anticipation; the
        // visibility and topology shortcuts match ours, as do avoidance and separation.
        params.updateFlags = DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        params.obstacleAvoidanceType = 0;
        const dtQueryFilter* filter = crowd->getFilter(0);
        const float extents[3] = {20.0f * kRadius, 15.0f * kRadius, 20.0f * kRadius};
        std::vector<int> indices;
        for (int k = 0; k < kAgentCount; ++k)
        {
            indices.push_back(crowd->addAgent(&scenario.starts[k].x, &params));
            dtPolyRef ref = 0;
            float nearest[3];
            crowd->getNavMeshQuery()->findNearestPoly(&scenario.targets[k].x, extents, filter, &ref, nearest);
            crowd->requestMoveTarget(indices.back(), ref, nearest);
        }
        Arrivals arrivals;
        state.ResumeTiming();

        for (int update = 0; update < kUpdates; ++update)
        {
            crowd->update(kDt, nullptr);
            state.PauseTiming();
            for (int k = 0; k < kAgentCount; ++k)
            {
                const dtCrowdAgent* agent = crowd->getAgent(indices[k]);
                arrivals.Note(k, agent->npos, scenario.targets[k], agent->targetState != DT_CROWDAGENT_TARGET_REQUESTING, float(update + 1) * kDt);
            }
            state.ResumeTiming();
        }
        state.PauseTiming();
        dtFreeCrowd(crowd);
        arrivals.walked = true;
        s_DetourArrivals = arrivals;
        state.ResumeTiming();
    }
    state.counters["us_per_update"] = benchmark::Counter(double(kUpdates), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
}

BENCHMARK(Crowd_Vorel_NoWorkers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Crowd_Vorel_3Workers)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Crowd_Detour)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Crowd_Vorel_RequestsUnbounded)->Unit(benchmark::kMillisecond)->Iterations(1);

// The update that serves the search ending after queued nodes in all: one ending within an
// update's budget is served in that update.
int ServingUpdate(long queued)
{
    return queued > 0 ? int((queued + kPathIterationsPerUpdate - 1) / kPathIterationsPerUpdate) : 1;
}

// Each agent's first search run whole, from where our crowd starts it (the agent's corridor start
// to the destination polygon its queue finds), with our query and with Detour's on the same
// polygons; then the update in which a queue in agent order, one search at a time and
// kPathIterationsPerUpdate nodes an update, serves each of them.
void PrintFirstSearchBound(const Arrivals& measured)
{
    Scenario& scenario = GetScenario();
    if (!scenario.ready || !measured.walked)
        return;
    HeightMeshQuery heights;
    CrowdManager crowd;
    crowd.Init(4);
    crowd.BindNavMesh(&scenario.vorelMesh, &heights, 4096);
    NavMeshQuery ours;
    ours.Init(&scenario.vorelMesh, 4096);
    dtNavMeshQuery* theirs = dtAllocNavMeshQuery();
    if (theirs == nullptr || dtStatusFailed(theirs->init(scenario.detourMesh, 4096)))
    {
        dtFreeNavMeshQuery(theirs);
        return;
    }
    const QueryFilter filter;
    const dtQueryFilter detourFilter;
    const Vector3f extents(20.0f * kRadius, 15.0f * kRadius, 20.0f * kRadius);
    long oursNodes = 0, theirsNodes = 0;
    double boundWait = 0.0, theirsBoundWait = 0.0;
    int lastUpdate = 0, theirsLastUpdate = 0;
    for (int k = 0; k < kAgentCount; ++k)
    {
        const AgentHandle handle = crowd.AddAgent(scenario.starts[k], 0xFFFFFFFFu, 0, VorelAgentParams());
        const NavAgentState* agent = crowd.GetAgent(handle);
        NavMeshPolyRef target = 0;
        Vector3f targetPoint;
        if (agent == nullptr || NavMeshStatusFailed(ours.FindNearestPoly(scenario.targets[k], extents, filter, &target, &targetPoint)))
            continue;
        int used = 0;
        if (!NavMeshStatusFailed(ours.InitSlicedFindPath(agent->corridor.FirstPoly(), target, agent->corridor.position, targetPoint, filter)))
            ours.UpdateSlicedFindPath(kUnboundedIterations, &used);
        oursNodes += used;
        lastUpdate = ServingUpdate(oursNodes);
        boundWait += double(lastUpdate) * kDt;

        // Detour names the same polygons by its own references.
        dtPolyRef theirsStart = 0, theirsTarget = 0;
        float nearest[3];
        theirs->findNearestPoly(&agent->corridor.position.x, &extents.x, &detourFilter, &theirsStart, nearest);
        theirs->findNearestPoly(&targetPoint.x, &extents.x, &detourFilter, &theirsTarget, nearest);
        int theirsUsed = 0;
        if (!dtStatusFailed(theirs->initSlicedFindPath(theirsStart, theirsTarget, &agent->corridor.position.x, &targetPoint.x, &detourFilter)))
            theirs->updateSlicedFindPath(kUnboundedIterations, &theirsUsed);
        theirsNodes += theirsUsed;
        theirsLastUpdate = ServingUpdate(theirsNodes);
        theirsBoundWait += double(theirsLastUpdate) * kDt;
    }
    dtFreeNavMeshQuery(theirs);
    double measuredWait = 0.0;
    for (float t : measured.pathTimes)
        measuredWait += t >= 0.0f ? t : 0.0f;
    printf("First searches: %ld nodes for %d requests (%.1f each), Detour's search %ld for the same polygons (%.2fx fewer)\n", oursNodes, kAgentCount,
        double(oursNodes) / kAgentCount, theirsNodes, theirsNodes > 0 ? double(oursNodes) / double(theirsNodes) : 0.0);
    printf("  served in queue order at %d nodes an update, one search at a time, the last first path comes in update %d: a mean wait of %.3f s "
           "(measured %.3f s)\n",
        kPathIterationsPerUpdate, lastUpdate, boundWait / kAgentCount, measuredWait / kAgentCount);
    printf("  Detour's searches in the same queue: the last in update %d, a mean wait of %.3f s\n", theirsLastUpdate, theirsBoundWait / kAgentCount);
}

void UseBenchmarkWorkers()
{
    ShutdownJobSystem();
    ShutdownJobQueues();
    CreateJobQueue("Vorel Job System", "Worker Thread", kBenchmarkWorkers);
    InitializeJobSystem();
}

void PrintLimits(const MedianCollector& times)
{
    s_VorelArrivals.Print("CrowdManager (last walk)");
    if (s_VorelArrivals.walked && s_VorelWorkerArrivals.walked)
        printf("CrowdManager with %d workers: arrival times %s those without\n", kBenchmarkWorkers,
            s_VorelWorkerArrivals.times == s_VorelArrivals.times ? "identical to" : "differ from");
    s_DetourArrivals.Print("dtCrowd (last walk)");
    PrintArrivalAgreement(s_VorelArrivals, s_DetourArrivals);
    PrintFirstSearchBound(s_VorelArrivals);
    if (s_VorelUnboundedArrivals.walked)
    {
        printf("CrowdManager serving every request in the update it is made (%d nodes an update):\n", kUnboundedIterations);
        PrintArrivalAgreement(s_VorelUnboundedArrivals, s_DetourArrivals);
    }
    times.PrintRatioWithinLimit("600 crowd updates of 200 agents, no job worker, CrowdManager vs dtCrowd", "Crowd_Detour/iterations:1",
        "Crowd_Vorel_NoWorkers/iterations:1", 1.5);
    times.PrintSpeedUp("600 crowd updates of 200 agents, 3 job workers vs none", "Crowd_Vorel_NoWorkers/iterations:1", "Crowd_Vorel_3Workers/iterations:1");
}
}

int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.afterStart = UseBenchmarkWorkers;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
