// Speed of one animator frame of four clips under a mixer: 30 bound transforms, each clip
// animating every transform's position and rotation with keys every 1/30 s over two seconds; per
// frame the clip times advance by 1/60 s and the mixer runs both passes into one buffer. The
// baseline evaluates the same source curves one by one with AnimationCurve::Evaluate and blends
// them with Vector3f and Quaternionf, as code without compiled clips and value arrays would.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Benchmarks/BenchmarkSupport.h"
#include "Runtime/Animation/Bindings/ControllerBindingSet.h"
#include "Runtime/Animation/Bindings/GenericBindingNames.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Animation/Director/AnimationMixerPlayable.h"
#include "Runtime/Animation/Director/EvaluationBuffer.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"

namespace
{
const int kClipCount = 4;
const int kTransformCount = 30;
const float kClipLength = 2.0f;
const float kKeyRate = 30.0f;
const float kFrameStep = 1.0f / 60.0f;
const int kFramesPerPass = static_cast<int>(kClipLength / kFrameStep);
// The weights add up to one, so the mixed pose is made of the clips alone.
const float kWeights[kClipCount] = { 0.4f, 0.3f, 0.2f, 0.1f };

struct SourceClip
{
    std::vector<AnimationCurveVec3> positions;
    std::vector<AnimationCurveQuat> rotations;
};

// The seed is fixed, so the scene and the baseline, which each call this, work on identical
// curves.
std::vector<SourceClip> MakeSourceClips()
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    // The extra key closes the range: 2 s at 30 keys per second gives 60 intervals and 61 keys,
    // the last at exactly 2 s.
    const int keyCount = static_cast<int>(kClipLength * kKeyRate) + 1;
    std::vector<SourceClip> clips(kClipCount);
    for (SourceClip& clip : clips)
    {
        clip.positions.resize(kTransformCount);
        clip.rotations.resize(kTransformCount);
        for (int t = 0; t < kTransformCount; ++t)
        {
            for (int k = 0; k < keyCount; ++k)
            {
                const float time = static_cast<float>(k) / kKeyRate;
                clip.positions[t].m_Curve.push_back(KeyframeVec3(time, Vector3f(value(random), value(random), value(random))));
                // A rotation about Y written directly from its half angle. Sine and cosine of the
                // same angle make it unit length, so no normalising is needed.
                const float half = value(random);
                clip.rotations[t].m_Curve.push_back(KeyframeQuat(time, Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half))));
            }
        }
    }
    return clips;
}

// The four clips use the same paths, so their curves are meant to share 30 transforms and be
// blended there, not to spread over 120.
std::string TransformPath(int t)
{
    return "Bone" + std::to_string(t);
}

// The engine side: the clips as assets, their binding set, a context bound to it, and a graph
// of four clip playables under a mixer.
struct MixScene
{
    MixScene()
    {
        // Done before the clips and the binding set are made, and undone as the last step of the
        // destructor.
        BuildGenericBindingNames();
        const std::vector<SourceClip> sources = MakeSourceClips();
        for (int c = 0; c < kClipCount; ++c)
        {
            clips[c] = static_cast<AnimationClip*>(Object::Produce(&AnimationClip::s_TypeRecord, &AnimationClip::s_TypeRecord, 0, kMemAnimation, kCreateObjectDefault));
            for (int t = 0; t < kTransformCount; ++t)
            {
                clips[c]->AddPositionCurve(sources[c].positions[t], core::string(TransformPath(t).c_str()));
                clips[c]->AddRotationCurve(sources[c].rotations[t], core::string(TransformPath(t).c_str()));
            }
            // Runs once all curves of the clip are added, as it builds the compiled clip from
            // them.
            clips[c]->BuildMuscleClip();
        }
        set = BuildControllerBindingSet(clips, kClipCount, heap);
        // The context holds pointers into the set's table and does not own them, so the set must
        // outlive each use of the context. The default values and the buffer are created from this
        // same layout.
        context.m_ValueLayout = set->table->values;
        defaults = CreateValueArray(context.m_ValueLayout, heap);
        context.m_DefaultValues = defaults;
        context.m_BindingSet = set;
        context.m_ClipEntries = set->table->clips;
        context.m_ClipEntryCount = set->table->clipCount;
        buffer = CreateEvaluationBuffer(context.m_ValueLayout, false, false, false, heap);

        graph = PlayableGraph::Create("mix");
        mixer = CreateMixerPlayable(*graph);
        // The inputs must exist before the loop connects a playable to input c and sets its
        // weight.
        mixer->SetInputCount(kClipCount);
        for (int c = 0; c < kClipCount; ++c)
        {
            playables[c] = CreateClipPlayable(*graph);
            playables[c]->m_Clip = clips[c];
            // Comes after the clip is assigned and the context is filled in, because the playable
            // is set up for that pair.
            playables[c]->SetupMemory(context);
            PlayableGraph::Connect(playables[c], 0, mixer, c);
            mixer->SetInputWeight(c, kWeights[c]);
        }
    }

    // Takes things down from user to used: the graph with its playables goes first, then the
    // buffer and defaults, then the binding set whose layout they were made from, then the clips.
    ~MixScene()
    {
        graph->Destroy();
        // Called before anything the playables point to is freed, so that the director has handled
        // the graph's removal by then.
        GetDirectorManager().ProcessChanges();
        DestroyEvaluationBuffer(buffer, heap);
        DestroyValueArray(defaults, heap);
        DestroyControllerBindingSet(set, heap);
        for (AnimationClip* clip : clips)
            Object::DestroySingleObject(clip);
        DestroyGenericBindingNames();
    }

    // Guards the comparison: the table must hold exactly 30 positions and 30 rotations. Other
    // counts would mean the mixer does a different amount of work from the baseline.
    bool Bound() const
    {
        return set->table->positionCount == kTransformCount && set->table->rotationCount == kTransformCount;
    }

    // Declared ahead of the pointers it serves; it is still alive while the destructor body frees
    // them.
    anvora::memory::HeapAllocator heap { kMemAnimation };
    AnimationClip* clips[kClipCount] = {};
    ControllerBindingSet* set = nullptr;
    ValueArray* defaults = nullptr;
    EvaluationContext context;
    EvaluationBuffer* buffer = nullptr;
    PlayableGraph* graph = nullptr;
    AnimationMixerPlayable* mixer = nullptr;
    AnimationClipPlayable* playables[kClipCount] = {};
};

void MixPlayables(benchmark::State& state)
{
    MixScene scene;
    // The benchmark reports an error and stops here, as a timing from a badly bound scene would
    // look valid but mean nothing.
    if (!scene.Bound())
    {
        state.SkipWithError("the clips did not bind one position and one rotation per transform");
        return;
    }
    EvaluationParams params;
    EvaluationTarget target { scene.buffer };
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFramesPerPass; ++frame)
        {
            // All four clips are set to the same time. Frame 30, for example, is at half a second.
            for (AnimationClipPlayable* playable : scene.playables)
                playable->SetTime(static_cast<double>(frame) * kFrameStep);
            // Both passes write to the same target, the motion pass first and the pose pass
            // second.
            scene.mixer->EvaluateMotionPass(scene.context, params, target);
            scene.mixer->EvaluatePosePass(scene.context, params, target);
            benchmark::DoNotOptimize(scene.buffer->m_Values);
            benchmark::ClobberMemory();
        }
    }
    // An item is one animator frame, not one loop iteration, so the rate reads as frames per
    // second on both sides.
    state.SetItemsProcessed(state.iterations() * kFramesPerPass);
}

// For each transform it samples the four clips at the frame's time, sums them by weight and then
// normalises. The result vectors are sized before the loop, so storing a pose allocates nothing.
void MixSourceCurves(benchmark::State& state)
{
    std::vector<SourceClip> clips = MakeSourceClips();
    std::vector<Vector3f> positions(kTransformCount);
    std::vector<Quaternionf> rotations(kTransformCount);
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFramesPerPass; ++frame)
        {
            const float time = static_cast<float>(frame) * kFrameStep;
            for (int t = 0; t < kTransformCount; ++t)
            {
                Vector3f position(0.0f, 0.0f, 0.0f);
                // Starts at zero rather than identity, which would add a rotation of its own to
                // the sum.
                Quaternionf rotation(0.0f, 0.0f, 0.0f, 0.0f);
                float weightSum = 0.0f;
                for (int c = 0; c < kClipCount; ++c)
                {
                    const float weight = kWeights[c];
                    position = position + clips[c].positions[t].Evaluate(time) * weight;
                    const Quaternionf q = clips[c].rotations[t].Evaluate(time);
                    // Flips a sample that points away from the sum so far, because q and -q are
                    // one rotation and would cancel. The first sample meets a zero sum and is
                    // taken unchanged.
                    rotation = rotation + (Dot(rotation, q) < 0.0f ? -q : q) * weight;
                    weightSum += weight;
                }
                const float length = std::sqrt(Dot(rotation, rotation));
                // Dividing by the summed weight makes this a true average; here the sum is about
                // one, so it changes the position by rounding at most.
                positions[t] = position * (1.0f / weightSum);
                // When the samples cancel almost completely there is no usable direction, so the
                // identity replaces a division by a length near zero.
                rotations[t] = length > 1e-15f ? rotation * (1.0f / length) : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
            }
            benchmark::DoNotOptimize(positions.data());
            benchmark::DoNotOptimize(rotations.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kFramesPerPass);
}

BENCHMARK(MixSourceCurves);
BENCHMARK(MixPlayables);

void PrintLimits(const MedianCollector& times)
{
    // The two names are those of the functions registered above; renaming a benchmark means
    // changing them here too.
    times.PrintRatioWithinLimit("four clips over 30 transforms mixed through playables, both passes, against the source curves", "MixSourceCurves",
        "MixPlayables", 1.0);
}
}

// Five repetitions by default so that the summary uses medians.
int main(int argc, char** argv)
{
    BenchmarkProgram program;
    program.defaultRepetitions = 5;
    program.limits = PrintLimits;
    return RunBenchmarks(argc, argv, program);
}
