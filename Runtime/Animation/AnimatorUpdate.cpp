/*
 * Runs the animators of a playable graph in two halves, each fed with a list of playable outputs.
 * The prepare half evaluates state and motion in jobs, then fires events, sends behaviour messages
 * and applies root motion one animator at a time. The write half evaluates the pose, gives
 * humanoids their IK callbacks, writes transforms one hierarchy per job item and finishes with
 * component properties. The halves share no batch: what passes between them sits in the animator's
 * own records, chiefly its pass buffer, input and force flag. Script callbacks can release or
 * destroy animators, so steps that follow them test the entry and its bindings again.
 */
#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Bindings/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorEvaluationRecords.h"
#include "Runtime/Animation/Blobs/ControllerMemory.h"
#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Blobs/ValueArrayKernels.h"
#include "Runtime/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Director/EvaluationBuffer.h"
#include "Runtime/Animation/Pose/AvatarEvaluation.h"
#include "Runtime/Animation/Pose/ClipMotionResult.h"
#include "Runtime/Animation/Pose/Skeleton.h"
#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/BaseClasses/Registration/EngineRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Math/Float4Conversion.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

// The playable is kept as a handle and resolved with Get() at each use, so one that has gone away
// by then shows up as null and is skipped.
struct AnimatorBatchInput
{
    float weight;
    HPlayable playable;
};

// One animator taking part in a batch. Lives for one callback.
struct AnimatorBatchEntry
{
    // Transform and hierarchy are looked up once while the entries are collected; the write jobs
    // then work from these cached pointers.
    Transform* transform = nullptr;
    // Sort key of BuildGroups. Entries without a transform have null here and so fall into one
    // common group.
    TransformHierarchy* hierarchy = nullptr;
    uint64_t extraMask = 0;       // transform change interest added to every write (update mode 1)
    Animator* animator = nullptr;   // null once a callback destroyed it
    InstanceID animatorID = 0;
    bool humanoid = false;
    dynamic_array<AnimatorBatchInput> inputs { kMemTempJobAlloc };   // the own controller playable first
    AnimationClipEventList events { kMemTempJobAlloc };
};

namespace
{
typedef dynamic_array<AnimatorBatchEntry*> AnimatorGroup;

// The single 1 bit of the callback restrictions: set around behaviour messages, events and
// write-back, so that scripts cannot destroy what the batch still walks.
struct ScopedCallbackRestriction
{
    // Restoring the saved value instead of clearing the bit keeps nested scopes correct: an inner
    // scope that ends leaves the outer one's restriction in force.
    uint32_t previous;
    ScopedCallbackRestriction() : previous(SetCallbackRestrictions(GetCallbackRestrictions() | 1u)) {}
    ~ScopedCallbackRestriction() { SetCallbackRestrictions(previous); }
};

// Animators (or hierarchy groups) per job iteration: one animator's pass is far cheaper than
// scheduling a job, so each iteration takes a run of them; a batch of one run stays on the
// calling thread.
enum : size_t { kItemsPerIteration = 8 };

// Work is a template argument rather than a stored pointer, so the job needs just the array as its
// user data.
template<class Item, void (*Work)(Item&)>
struct ParallelRuns
{
    // Blocks until all items are done, so callers may keep the array on their stack and read the
    // results right after. The item count is rounded up to whole runs: 20 items give (20 + 7) / 8
    // = 3 iterations.
    static void Run(dynamic_array<Item>& items)
    {
        if (items.size() <= kItemsPerIteration)
        {
            for (Item& item : items)
                Work(item);
            return;
        }
        JobFence fence;
        ScheduleParallelJob(fence, &Iteration, &items, int32_t((items.size() + kItemsPerIteration - 1) / kItemsPerIteration), nullptr);
        CompleteJobFence(fence);
    }

    // Handles the run that starts at index * 8. With 20 items, index 2 covers items 16 to 19,
    // because the end is clamped to the array size instead of reaching 24.
    static void Iteration(void* userData, uint32_t index)
    {
        dynamic_array<Item>& items = *static_cast<dynamic_array<Item>*>(userData);
        const size_t end = std::min(items.size(), (size_t(index) + 1) * kItemsPerIteration);
        for (size_t i = size_t(index) * kItemsPerIteration; i < end; ++i)
            Work(items[i]);
    }
};

// True when the game object's mask of supported messages has the bit of this message. The index
// must lie in 0 to 31, since shifting a 32-bit one by more, or by a negative amount, is undefined.
// Without a game object the answer is false.
bool SupportsMessage(const Animator& animator, const MessageIdentifier& message)
{
    const GameObject* gameObject = animator.GetGameObjectPtr();
    const int32_t index = message.messageIndex;
    return gameObject != nullptr && index >= 0 && index < 32 && (gameObject->GetSupportedMessages() & (1u << index)) != 0;
}

Vector3f ComponentProduct(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(a.x * b.x, a.y * b.y, a.z * b.z);
}

}

// The per-frame road of every animator: the prepare half (state machines, events, behaviour
// messages, root motion) and the write half (pose, IK callbacks, transform and property write).
struct AnimatorUpdate
{
    // The arrays point into each other: an entry's inputs refer to firstInputs, sortedEntries to
    // entries, and groups to sortedEntries. None of the three targets may reallocate while it is
    // referred to, which is why they are reserved up front.
    struct Batch
    {
        dynamic_array<AnimatorBatchEntry> entries { kMemTempAlloc };
        // Each entry's first input, carved from one block; only an animator with several
        // outputs grows a list of its own.
        dynamic_array<AnimatorBatchInput> firstInputs { kMemTempJobAlloc };
        dynamic_array<AnimatorGroup> groups { kMemTempAlloc };
        dynamic_array<AnimatorBatchEntry*> sortedEntries { kMemTempAlloc };   // the groups' storage
        uint64_t removedObjects = 0;   // the object removal count when the entries were last checked
        float graphDelta = 0.0f;
        float unscaledDelta = 0.0f;
        uint64_t extraMask = 0;
    };

    // Runs the requested halves, prepare before write, with the same time steps. With immediate
    // set, disabled animators are taken along as well.
    static void UpdateAnimatorsBatch(const dynamic_array<PlayableOutput*>& outputs, bool prepare, bool write, bool immediate)
    {
        Batch batch;
        // The graph of the first output supplies the delta for the whole batch; without outputs or
        // without a graph it stays 0, which later steps treat as no time passed.
        if (!outputs.empty() && outputs[0]->GetGraph() != nullptr)
            batch.graphDelta = float(outputs[0]->GetGraph()->GetLastDeltaTime());
        if (DirectorManager* director = GetDirectorManagerPtr())
            batch.unscaledDelta = director->GetFrameSample().unscaledDeltaTime;
        batch.extraMask = TransformChangeDispatch::GetPermanentInterestMask(1u << 6);
        if (prepare)
            PrepareHalf(outputs, batch, immediate);
        if (write)
        {
            // The write half collects anew, because callbacks of the prepare half may have
            // destroyed, disabled or rebound animators. The old entries go first, as their inputs
            // refer to the firstInputs block that CollectEntries empties and refills.
            batch.entries.clear();
            WriteHalf(outputs, batch, immediate);
        }
    }

    // Turns outputs into one entry per animator, merging several outputs of one animator into the
    // inputs of a single entry. Outputs that lack a target or a source, cannot be bound or are
    // culled for this half are dropped.
    static void CollectEntries(const dynamic_array<PlayableOutput*>& outputs, Batch& batch, bool writeHalf, bool immediate)
    {
        batch.entries.reserve(outputs.size());
        batch.firstInputs.clear();
        // This reservation is required, not a mere saving: entries keep pointers to elements of
        // this array. At most one element is added per output, so it cannot outgrow the reserved
        // size and move.
        batch.firstInputs.reserve(outputs.size());
        // Baseline for LiveAnimator: as long as the count stays at this value, the entries need no
        // new lookup.
        batch.removedObjects = Object::GetRemovedFromMapsCount();
        for (PlayableOutput* base : outputs)
        {
            AnimationPlayableOutput* output = static_cast<AnimationPlayableOutput*>(base);
            Animator* animator = output->GetTarget();
            Playable* source = output->GetSourcePlayable();
            if (animator == nullptr || source == nullptr)
                continue;
            if (!animator->GetEnabled() && !immediate)
                continue;
            // Binding comes before the culling test, which reads the animator's memory record.
            if (!animator->EnsureBound())
                continue;
            // A hidden animator with a nonzero culling mode gets no write half. Its prepare half
            // still runs in mode 1, so the state machines keep advancing, but in mode 2 just when
            // an evaluation was forced.
            if (animator->m_CullingMode != 0 && !animator->m_Visible)
            {
                const bool forced = animator->m_AvatarData.m_Memory->m_ForceEvaluate;
                if (writeHalf || (animator->m_CullingMode == 2 && !forced))
                    continue;
            }
            AnimationPlayable* playable = output->GetAnimationSource();
            if (playable == nullptr)
                continue;
            const AnimatorBatchInput input { output->GetWeight(), playable->GetHandle() };
            const bool own = playable == animator->m_ControllerPlayable;
            AnimatorBatchEntry* existing = nullptr;
            // The search through the entries is linear, so it is limited to animators with more
            // than one output; with a single output no earlier entry can exist.
            if (animator->m_Outputs.size() > 1)
                for (AnimatorBatchEntry& entry : batch.entries)
                    if (entry.animator == animator)
                        existing = &entry;
            if (existing != nullptr)
            {
                // The animator's own controller goes to the front wherever its output stands in
                // the list; the others keep their output order. Inputs are evaluated, blended and
                // asked for events in this sequence.
                if (own)
                    existing->inputs.insert(existing->inputs.begin(), input);
                else
                    existing->inputs.push_back(input);
                continue;
            }
            batch.entries.emplace_back();
            AnimatorBatchEntry& entry = batch.entries.back();
            entry.transform = animator->GetTransform();
            entry.hierarchy = entry.transform != nullptr ? entry.transform->GetTransformAccess().hierarchy : nullptr;
            entry.extraMask = animator->m_UpdateMode == 1 ? batch.extraMask : 0;
            entry.animator = animator;
            entry.animatorID = animator->GetInstanceID();
            entry.humanoid = animator->m_Context.m_Humanoid;
            batch.firstInputs.push_back(input);
            entry.inputs.assign_external(&batch.firstInputs.back(), 1);
            // Starting state for the IK loop of WriteHalf, which clears the first-pass flag after
            // the animator's first layer and sets the pending flag anew after each layer.
            if (writeHalf && entry.humanoid)
            {
                animator->m_AvatarData.m_Poses->m_IKSolvePending = true;
                animator->m_AvatarData.m_Poses->m_IKFirstPass = true;
            }
        }
    }

    // Scripts called without restriction may destroy an animator: the entry forgets it, and every
    // later step skips it. The entries are looked up again only after some object went away.
    static Animator* LiveAnimator(Batch& batch, AnimatorBatchEntry& entry)
    {
        const uint64_t removed = Object::GetRemovedFromMapsCount();
        if (removed != batch.removedObjects)
        {
            batch.removedObjects = removed;
            for (AnimatorBatchEntry& each : batch.entries)
                if (each.animator != nullptr && Object::IDToPointer(each.animatorID) != each.animator)
                    each.animator = nullptr;
        }
        return entry.animator;
    }

    // ---------------------------------------------------------------------------------------
    // Prepare half

    static void PrepareHalf(const dynamic_array<PlayableOutput*>& outputs, Batch& batch, bool immediate)
    {
        // Outputs with a target but no source playable get no entry in CollectEntries, so their
        // animators are bound here instead.
        for (PlayableOutput* base : outputs)
        {
            AnimationPlayableOutput* output = static_cast<AnimationPlayableOutput*>(base);
            if (output->GetTarget() != nullptr && output->GetSourcePlayable() == nullptr)
                output->GetTarget()->EnsureBound();
        }
        CollectEntries(outputs, batch, false, immediate);
        for (AnimatorBatchEntry& entry : batch.entries)
        {
            Animator& animator = *entry.animator;
            // Update mode 2 follows unscaled time, but just while playing. Otherwise the graph
            // delta applies, as it does for the other modes.
            const bool unscaled = animator.m_UpdateMode == 2 && IsPlaying();
            AvatarEvaluationInput& input = *animator.m_AvatarData.m_Input;
            input.m_DeltaTime = unscaled ? batch.unscaledDelta : batch.graphDelta;
            input.m_LinearVelocityBlending = animator.m_LinearVelocityBlending;
            // Evaluation still in flight for this animator has to finish before its scene bindings
            // are read and the state pass writes its buffers.
            CompleteJobFence(animator.m_EvaluationFence);
            animator.m_AvatarData.m_GlobalSkeletonPoseValid = false;
            animator.m_StreamBindings.ReadSceneProperties();
            animator.m_StreamBindings.RefreshSceneTransforms();
        }
        ParallelRuns<AnimatorBatchEntry, &StatePassJob>::Run(batch.entries);

        {
            // The scope ends before the root motion loop below, whose move message is sent without
            // this restriction.
            ScopedCallbackRestriction restriction;
            for (AnimatorBatchEntry& entry : batch.entries)
            {
                // Checked per animator and not once for the loop, since the events of one animator
                // may release the bindings of another.
                if (LiveAnimator(batch, entry) == nullptr || !entry.animator->IsInitializedWithBindings())
                    continue;
                Animator& animator = *entry.animator;
                FireGatheredEvents(animator, entry.events);
                // An event handler may have released this animator's bindings, so they are tested
                // again before the behaviours get their messages.
                if (animator.IsInitializedWithBindings())
                    SendStateMachineMessages(animator.m_ControllerPlayables, animator.m_HasBehaviours, kStateEnterMessage | kStateExitMessage | kStateUpdateMessage);
            }
        }
        for (AnimatorBatchEntry& entry : batch.entries)
        {
            if (LiveAnimator(batch, entry) == nullptr)
                continue;
            Animator& animator = *entry.animator;
            // Advanced after the enter, exit and update messages and before root motion, for each
            // controller playable, even if the animator has lost its bindings.
            for (AnimatorControllerPlayable* playable : animator.m_ControllerPlayables)
                playable->AdvanceFirstEval();
            if (animator.IsInitializedWithBindings())
                RootMotionStep(animator, entry.extraMask);
            // The move message may have destroyed the animator, so the entry is checked before the
            // reference is used again.
            if (LiveAnimator(batch, entry) == nullptr || animator.m_AvatarData.m_Memory == nullptr)
                continue;
            bool& forced = animator.m_AvatarData.m_Memory->m_ForceEvaluate;
            // A culled animator does not reach WriteBackStep, which retires the force flag for
            // visible ones, so it is retired here. A request survives a step of zero: with a delta
            // of 0.016 the flag becomes false, with 0 it keeps its value.
            if (animator.m_CullingMode != 0 && !animator.m_Visible)
                forced = forced && batch.graphDelta == 0.0f;
        }
    }

    // The root's global pose is read by root motion, humanoid evaluation, the built-in
    // root-motion application and the recorder; a plain generic animator leaves it alone.
    static bool ReadsRootPose(const Animator& animator)
    {
        return animator.m_Context.m_RootMotion || animator.m_Context.m_Humanoid || animator.m_ApplyRootMotion || animator.m_RecorderMode == kAnimatorRecorderRecord;
    }

    // Runs in a job, so it touches just its own entry and animator. Events are gathered into the
    // entry here and fired later by FireGatheredEvents on the calling thread.
    static void StatePassJob(AnimatorBatchEntry& entry)
    {
        if (entry.animator == nullptr || !entry.animator->IsInitializedWithBindings())
            return;
        Animator& animator = *entry.animator;
        // Must precede StatePass, which uses this pose to turn the motion of the clips into global
        // motion.
        if (ReadsRootPose(animator))
            animator.UpdateGlobalRootPose();
        StatePass(entry);
        // If this update was started from within one of the animator's own events, no further
        // events are gathered; FireGatheredEvents would refuse to fire them.
        if ((animator.m_StateFlags & kAnimatorFiringEvents) == 0)
            for (const AnimatorBatchInput& input : entry.inputs)
                if (AnimationPlayable* playable = static_cast<AnimationPlayable*>(input.playable.Get()))
                    playable->CollectEvents(entry.events, 1.0f);
    }

    // Evaluates every input into the animator's output: a single input of weight 1 straight into
    // it, several by weight through temporaries.
    static void EvaluateInputs(AnimatorBatchEntry& entry, bool motionPass)
    {
        Animator& animator = *entry.animator;
        EvaluationBuffer& output = animator.m_AvatarData.m_Pass;
        const EvaluationContext& context = animator.m_Context;
        AnimatorPassSettings settings;
        EvaluationParams params;
        params.m_Settings = &settings;
        params.m_ExtraValues = motionPass;
        // The weight must be exactly 1. A lone input of weight 0.5 takes the blending road below,
        // where the defaults make up for the missing weight.
        if (entry.inputs.size() == 1 && entry.inputs[0].weight == 1.0f)
        {
            if (AnimationPlayable* playable = static_cast<AnimationPlayable*>(entry.inputs[0].playable.Get()))
                EvaluateOne(*playable, context, params, output, motionPass);
            return;
        }
        anvora::memory::HeapAllocator temporary(kMemTempJobAlloc);
        ValueArrayWeight* weights = CreateValueArrayWeight(context.m_ValueLayout, temporary);
        ValueArrayMask* written = CreateValueArrayMask(context.m_ValueLayout, temporary);
        // Without temporaries or a value array to write to there is nothing to blend; the output
        // keeps its present contents.
        if (weights == nullptr || written == nullptr || output.m_Values == nullptr)
        {
            DestroyValueArrayWeight(weights, temporary);
            DestroyValueArrayMask(written, temporary);
            return;
        }
        // The accumulated weights must start at zero, because ValueArrayAccumulate adds each
        // input's share to them.
        ValueArrayWeightClear(*weights);
        for (const AnimatorBatchInput& input : entry.inputs)
        {
            AnimationPlayable* playable = static_cast<AnimationPlayable*>(input.playable.Get());
            // Written as a negated comparison so that a NaN weight is skipped along with zero and
            // negative ones.
            if (playable == nullptr || !(input.weight > 0.0f))
                continue;
            EvaluationBuffer* scratch = CreateEvaluationBuffer(context.m_ValueLayout, false, false, true, temporary);
            if (scratch == nullptr)
                continue;
            // The scratch buffer starts from the default values, so entries the playable leaves
            // alone hold defaults and not uninitialised memory.
            if (scratch->m_Values != nullptr && context.m_DefaultValues != nullptr)
                ValueArrayCopy(*context.m_DefaultValues, *scratch->m_Values);
            EvaluateOne(*playable, context, params, *scratch, motionPass);
            if (scratch->m_Values != nullptr && scratch->m_Mask != nullptr)
                ValueArrayAccumulate(*scratch->m_Values, *scratch->m_Mask, *output.m_Values, *written, *weights, input.weight);
            DestroyEvaluationBuffer(scratch, temporary);
        }
        // Runs once after the last input, when the total weights are known, to bring in the
        // defaults. With a single input of weight 0.25, the remaining 0.75 of a value is left to
        // its default.
        ValueArrayBlendDefault(context.m_DefaultValues, *written, *weights, *output.m_Values);
        if (output.m_Mask != nullptr)
            ValueArrayMaskCopy(*written, *output.m_Mask);
        DestroyValueArrayWeight(weights, temporary);
        DestroyValueArrayMask(written, temporary);
    }

    // Prepares a playable as far as needed and runs one pass on it. Memory comes first, then the
    // bindings, then the evaluation that relies on both.
    static void EvaluateOne(AnimationPlayable& playable, const EvaluationContext& context, const EvaluationParams& params, EvaluationBuffer& buffer, bool motionPass)
    {
        // Playables that still need binding are bound first.
        if (NeedsMemoryUpdate(playable))
            TraverseAnimationMemory(playable, context, kUpdateAnimationMemory);
        if (playable.m_RefreshBindings)
            playable.RefreshBindings(context, nullptr);
        EvaluationTarget target { &buffer };
        if (motionPass)
            playable.EvaluateMotionPass(context, params, target);
        else
            playable.EvaluatePosePass(context, params, target);
    }

    // Evaluates the motion pass and derives the animator's root motion from it. Root motion, mask
    // and clip motion are reset beforehand, so an animator whose inputs yield nothing does not
    // repeat the movement of the previous frame.
    static void StatePass(AnimatorBatchEntry& entry)
    {
        Animator& animator = *entry.animator;
        AnimatorAvatarData& data = animator.m_AvatarData;
        AvatarEvaluationInput& input = *data.m_Input;
        animator.m_RootMotion = AnimatorRootMotion();
        EvaluationBuffer& output = data.m_Pass;
        if (output.m_Mask != nullptr)
            ValueArrayMaskClear(*output.m_Mask);
        if (output.m_Motion != nullptr)
            ResetBufferMotion(output);
        EvaluateInputs(entry, true);
        // Read by RootMotionStep, which applies built-in root motion only once this pass has run.
        input.m_RootPoseValid = true;
        // Animators with neither root motion nor a humanoid stop here and keep the default root
        // motion set above.
        if (output.m_Motion == nullptr || !(animator.m_Context.m_RootMotion || animator.m_Context.m_Humanoid))
            return;
        const ClipMotionResult& motion = *output.m_Motion;
        const xform& root = data.m_Memory->m_AvatarX;
        const Quaternionf rotation = ToQuaternion(root.q);
        const Vector3f scale = ToVector3(root.s);
        const float delta = input.m_DeltaTime;
        const Vector3f deltaPosition = ToVector3(motion.m_MotionX.t);
        // Without velocity blending the velocity comes from the distance moved: 0.1 units in 0.02
        // seconds give 5 units per second. A delta of 0 gives zero velocity instead of a division
        // by zero.
        const Vector3f velocity = input.m_LinearVelocityBlending ? ToVector3(motion.m_Velocity) : (delta != 0.0f ? deltaPosition / delta : Vector3f(0.0f, 0.0f, 0.0f));
        AnimatorRootMotion& result = animator.m_RootMotion;
        // Scale is applied in the root's local axes before the rotation turns the result into
        // global space. With a scale of 2, a local step of 0.1 becomes 0.2 along the turned axis.
        result.m_DeltaPosition = RotateVectorByQuat(rotation, ComponentProduct(scale, deltaPosition));
        // Unlike the position, the rotation stays relative to the root, so ApplyBuiltinRootMotion
        // multiplies it onto the right of the root's rotation.
        result.m_DeltaRotation = NormalizeOrIdentity(ToQuaternion(motion.m_MotionX.q));
        result.m_Velocity = RotateVectorByQuat(rotation, ComponentProduct(scale, velocity));
        result.m_AngularVelocity = RotateVectorByQuat(rotation, ToVector3(motion.m_AngularVelocity));
        result.m_PivotPosition = ToVector3(root.t);
    }

    // Built-in root motion: the taker of "OnAnimatorMoveBuiltin" (a physics body, an agent) moves
    // the object itself; otherwise the animator moves its transform.
    static void RootMotionStep(Animator& animator, uint64_t extraMask)
    {
        animator.m_StateFlags |= kAnimatorInRootMotion;
        bool handled = false;
        if (SupportsMessage(animator, kAnimatorMove))
        {
            const InstanceID id = animator.GetInstanceID();
            MessageData none;
            animator.SendMessage(kAnimatorMove, none);
            // Support for the message is enough to count as handled, whatever the handler did with
            // the motion.
            handled = true;
            // The handler may have destroyed the animator. The ID was saved before the call, so
            // this test reads nothing from the object, and the state flag needs no reset.
            if (Object::IDToPointer(id) != &animator)
                return;
        }
        {
            ScopedCallbackRestriction restriction;
            // The call stands to the left of the || so that the behaviours get their message even
            // when a script already handled the move; the other way round it would be
            // short-circuited away.
            handled = SendStateMachineMessages(animator.m_ControllerPlayables, animator.m_HasBehaviours, kStateMoveMessage) || handled;
        }
        // Handlers may have released the records, so the bindings are tested first; the input
        // record is read only after that.
        if (animator.IsInitializedWithBindings() && !handled && animator.m_ApplyRootMotion && animator.m_AvatarData.m_Input->m_RootPoseValid)
            ApplyBuiltinRootMotion(animator);
        // The root's own curves, unless a script or behaviour moved it; root motion owns its position and rotation.
        // The transform is looked up last: most animators have no root curves.
        if (animator.IsInitializedWithBindings() && !handled && animator.m_AvatarData.m_Pass.m_Values != nullptr
            && HasRootTransformValues(*animator.m_BoundSet, animator.m_ApplyRootMotion))
            if (Transform* root = animator.GetTransform())
                WriteRootTransformValues(*animator.m_BoundSet, *animator.m_AvatarData.m_Pass.m_Values, *root, animator.m_ApplyRootMotion, extraMask != 0);
        animator.m_StateFlags &= uint8_t(~kAnimatorInRootMotion);
    }

    // Computes the new root rotation, offers the move to the message's taker and sets the
    // transform itself if nobody applied it.
    static void ApplyBuiltinRootMotion(Animator& animator)
    {
        const AnimatorRootMotion& motion = animator.m_RootMotion;
        Transform* transform = animator.GetTransform();
        if (transform == nullptr)
            return;
        // A copy: the handler of the message below may release the animator's records.
        const xform root = animator.m_AvatarData.m_Memory->m_AvatarX;
        const Quaternionf target = NormalizeOrIdentity(ToQuaternion(root.q) * motion.m_DeltaRotation);
        RootMotionData record { motion.m_DeltaPosition, target, 1.0f, false };
        MessageData data;
        data.SetData(&record, &PlainTypes::RootMotionData);
        animator.SendMessage(kAnimatorMoveBuiltin, data);
        // The handler reports back through the record, which lives on this stack frame; with
        // didApply set, the transform is left to it.
        if (record.didApply)
            return;
        // Compared exactly, without tolerance: even the smallest motion is applied, while a true
        // standstill does not touch the transform and so reports no change.
        const bool still = motion.m_DeltaPosition == Vector3f(0.0f, 0.0f, 0.0f) && motion.m_DeltaRotation == Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        if (still)
            return;
        transform->SetPositionAndRotation(ToVector3(root.t) + motion.m_DeltaPosition, target);
        // The stored global root pose dates from before the move and has to follow it, so that
        // later readers start from the new place.
        animator.UpdateGlobalRootPose();
    }

    // Fires the events gathered by the state pass and then frees the list. The state flag keeps an
    // update started by a handler from firing events of the same animator again. With m_FireEvents
    // off, the gathered events are dropped.
    static void FireGatheredEvents(Animator& animator, AnimationClipEventList& events)
    {
        if ((animator.m_StateFlags & kAnimatorFiringEvents) != 0)
            return;
        animator.m_StateFlags |= kAnimatorFiringEvents;
        if (animator.m_FireEvents)
        {
            // The bindings are tested before each event, since a handler may release them; the
            // remaining events are then discarded.
            for (size_t i = 0; i < events.size() && animator.IsInitializedWithBindings(); ++i)
            {
                AnimationClipEventInfo& info = events[i];
                if (info.m_Clip == nullptr)
                    continue;
                // Lives on the stack for this one call, like the window that points to it and to
                // the event's state info.
                struct { int32_t clip; float weight; } clipRecord { info.m_ClipInstanceID, info.m_Weight };
                ClipEventWindow window;
                window.currentTime = info.m_CurrentTime;
                window.previousTime = info.m_PreviousTime;
                window.stateInfo = &info.m_State;
                window.clipInfo = &clipRecord;
                window.speed = info.m_EffectiveSpeed;
                info.m_Clip->FireEventsInWindow(window, animator);
            }
        }
        events.clear_dealloc();
        animator.m_StateFlags &= uint8_t(~kAnimatorFiringEvents);
    }

    // ---------------------------------------------------------------------------------------
    // Write half

    static void WriteHalf(const dynamic_array<PlayableOutput*>& outputs, Batch& batch, bool immediate)
    {
        CollectEntries(outputs, batch, true, immediate);
        if (batch.entries.empty())
            return;
        BuildGroups(batch);
        const bool humanoids = std::any_of(batch.entries.begin(), batch.entries.end(), [](const AnimatorBatchEntry& entry) { return entry.humanoid; });
        if (!humanoids)
        {
            // Without humanoids nothing runs between the pose pass and the transform write, so
            // one job does both, a hierarchy group per iteration.
            for (AnimatorBatchEntry& entry : batch.entries)
                entry.animator->m_AvatarData.m_Poses->m_NeedsWrite = true;
            ParallelRuns<AnimatorGroup, &PoseAndWriteGroupJob>::Run(batch.groups);
            WriteBackSteps(batch);
            return;
        }
        ParallelRuns<AnimatorBatchEntry, &PosePassJob>::Run(batch.entries);

        int32_t ikLayers = 0;
        for (AnimatorBatchEntry& entry : batch.entries)
        {
            Animator& animator = *entry.animator;
            // The loop runs as far as the humanoid with the most layers. An animator with a
            // largest count of 0 still asks for one layer if its input needs IK on layer 0: counts
            // of 3 and 0 with that need give max(3, 1) = 3.
            if (entry.humanoid)
                ikLayers = std::max(ikLayers, animator.m_LargestLayerCount != 0 ? animator.m_LargestLayerCount : int32_t(animator.m_AvatarData.m_Input->m_NeedsIKOnLayer0));
            animator.m_AvatarData.m_Poses->m_NeedsWrite = true;
        }
        // Layers form the outer loop, so all humanoids pass one layer before any of them gets the
        // next.
        for (int32_t layer = 0; layer < ikLayers; ++layer)
        {
            for (AnimatorBatchEntry& entry : batch.entries)
            {
                if (!entry.humanoid || LiveAnimator(batch, entry) == nullptr || !entry.animator->IsInitializedWithBindings())
                    continue;
                Animator& animator = *entry.animator;
                const bool needed = LayerNeedsIK(animator, layer);
                if (needed)
                    IKStep(animator, layer);
                // The IK message may have destroyed this animator or released its records, so both
                // are tested before the pose flags are written.
                if (LiveAnimator(batch, entry) == nullptr || !animator.IsInitializedWithBindings())
                    continue;
                animator.m_AvatarData.m_Poses->m_IKFirstPass = false;
                animator.m_AvatarData.m_Poses->m_IKSolvePending = needed;
            }
        }
        // The write jobs test entries just for null and cannot look objects up themselves, so
        // animators destroyed in the last callbacks are cleared from the batch here.
        for (AnimatorBatchEntry& entry : batch.entries)
            LiveAnimator(batch, entry);
        ParallelRuns<AnimatorGroup, &WriteGroupJob>::Run(batch.groups);
        WriteBackSteps(batch);
    }

    // Runs on the calling thread after the transform jobs have completed, one animator after the
    // other, because it writes to scene objects.
    static void WriteBackSteps(Batch& batch)
    {
        ScopedCallbackRestriction restriction;
        for (AnimatorBatchEntry& entry : batch.entries)
            if (LiveAnimator(batch, entry) != nullptr)
                WriteBackStep(*entry.animator, batch.graphDelta);
    }

    // True if the input asks for IK on layer 0 or at least one controller has its IK pass on for
    // this layer. Controllers can have different layer counts, so the index is checked against
    // each one's own count before the array is read.
    static bool LayerNeedsIK(const Animator& animator, int32_t layer)
    {
        if (layer == 0 && animator.m_AvatarData.m_Input->m_NeedsIKOnLayer0)
            return true;
        for (AnimatorControllerPlayable* playable : animator.m_ControllerPlayables)
        {
            const ControllerConstant* constant = playable->GetMemory().m_Constant;
            if (constant != nullptr && uint32_t(layer) < constant->m_LayerCount && constant->m_LayerArray[layer]->m_IKPass)
                return true;
        }
        return false;
    }

    // Sends the script message first, then the behaviours' IK message, with the in-IK state flag
    // set throughout.
    static void IKStep(Animator& animator, int32_t layer)
    {
        animator.m_StateFlags |= kAnimatorInIK;
        if (SupportsMessage(animator, kAnimatorIK))
        {
            const InstanceID id = animator.GetInstanceID();
            MessageData data;
            data.SetData(layer, &PlainTypes::Int);
            animator.SendMessage(kAnimatorIK, data);
            // As in RootMotionStep, a destroyed animator must not be touched again, not even to
            // clear its flag.
            if (Object::IDToPointer(id) != &animator)
                return;
        }
        {
            ScopedCallbackRestriction restriction;
            SendStateMachineMessages(animator.m_ControllerPlayables, animator.m_HasBehaviours, kStateIKMessage);
        }
        animator.m_StateFlags &= uint8_t(~kAnimatorInIK);
    }

    // The tests cover animators that were destroyed or lost their bindings; their entries stay in
    // the batch and are passed over.
    static void PosePassJob(AnimatorBatchEntry& entry)
    {
        if (entry.animator != nullptr && entry.animator->IsInitializedWithBindings())
            EvaluateInputs(entry, false);
    }

    // Entries sorted by hierarchy and cut where it changes: one group writes one hierarchy, so the
    // groups' writes never touch the same transforms.
    static void BuildGroups(Batch& batch)
    {
        dynamic_array<AnimatorBatchEntry*>& sorted = batch.sortedEntries;
        sorted.reserve(batch.entries.size());
        batch.groups.reserve(batch.entries.size());
        for (AnimatorBatchEntry& entry : batch.entries)
            sorted.push_back(&entry);
        const auto byHierarchy = [](const AnimatorBatchEntry* a, const AnimatorBatchEntry* b) { return a->hierarchy < b->hierarchy; };
        // Entries often arrive in hierarchy order already; the sort's buffer is then not needed.
        if (!std::is_sorted(sorted.begin(), sorted.end(), byHierarchy))
            std::stable_sort(sorted.begin(), sorted.end(), byHierarchy);
        // Each group is a run of the sorted list.
        for (size_t first = 0; first < sorted.size();)
        {
            size_t end = first + 1;
            while (end < sorted.size() && sorted[end]->hierarchy == sorted[first]->hierarchy)
                ++end;
            batch.groups.push_back(AnimatorGroup(kMemTempAlloc));
            // The group borrows its run of the sorted list without copying it, so that list must
            // stay unchanged until the jobs are done.
            batch.groups.back().assign_external(&sorted[first], end - first);
            first = end;
        }
    }

    // Evaluates the poses of the whole group before writing the first transform. Doing both in one
    // job saves a second round of scheduling.
    static void PoseAndWriteGroupJob(AnimatorGroup& group)
    {
        for (AnimatorBatchEntry* entry : group)
            PosePassJob(*entry);
        WriteGroupJob(group);
    }

    // Writes the entries of one hierarchy in sequence within a single job item, which keeps two
    // threads from writing the same hierarchy.
    static void WriteGroupJob(AnimatorGroup& group)
    {
        for (AnimatorBatchEntry* entry : group)
        {
            if (entry->animator == nullptr)
                continue;
            Animator& animator = *entry->animator;
            AnimatorAvatarData& data = animator.m_AvatarData;
            if (!animator.IsInitializedWithBindings() || !data.m_Poses->m_NeedsWrite || data.m_Pass.m_Values == nullptr)
                continue;
            // Clearing the flag ties each write to one request from WriteHalf; a second pass over
            // the same animator would write nothing.
            data.m_Poses->m_NeedsWrite = false;
            const ValueArray& values = *data.m_Pass.m_Values;
            // The skeleton goes first, so for a transform that both calls address, the value of
            // the direct binding is the one that remains.
            if (entry->humanoid)
                WriteHumanoidSkeleton(data, *animator.m_BoundSet, values, entry->extraMask);
            if (animator.m_HasTransformHierarchy)
                WriteTransformBindings(*animator.m_BoundSet, values, entry->transform, entry->extraMask);
        }
    }

    // The skeleton nodes a humanoid's transforms follow, from the values and the binding's default
    // pose; the root node is the animator's own and moves by root motion.
    static void WriteHumanoidSkeleton(AnimatorAvatarData& data, const BoundBindingSet& bound, const ValueArray& values, uint64_t extraMask)
    {
        const AnimatorSkeletonBinding* binding = data.m_SkeletonBinding;
        SkeletonPose* pose = data.m_Output->m_SkeletonPose;
        if (binding == nullptr || binding->defaultPose == nullptr || pose == nullptr || bound.bound.nodeIndices == nullptr || data.m_Avatar->m_AvatarSkeleton.IsNull())
            return;
        const Skeleton& skeleton = *data.m_Avatar->m_AvatarSkeleton;
        // Both poses must have room for each skeleton node, as the conversion walks the skeleton's
        // nodes; a shorter pose leaves the transforms unwritten.
        if (pose->m_Count < skeleton.m_Count || binding->defaultPose->m_Count < skeleton.m_Count)
            return;
        ValuesToSkeletonPose(skeleton, *binding->defaultPose, values, bound.bound.nodeIndices, *pose, nullptr, true);
        WriteSkeletonPoseToTransforms(*binding, *pose, 1, extraMask);
    }

    // Main thread, after the transform writes: the animated properties of components, then the
    // scene handles' cached values.
    static void WriteBackStep(Animator& animator, float graphDelta)
    {
        // An inactive game object ends the step before anything happens: no properties are
        // written, the force flag is kept and no frame is recorded.
        if (!animator.IsInitializedWithBindings() || animator.GetGameObjectPtr() == nullptr || !animator.GetGameObjectPtr()->IsActive())
            return;
        animator.m_StateFlags |= kAnimatorInWriteBack;
        // Transform changes made by the jobs are queued before the component properties are
        // written.
        if (Transform* transform = animator.GetTransform())
            transform->QueueHierarchyChanges();
        if (const ValueArray* values = animator.m_AvatarData.m_Pass.m_Values)
        {
            const BoundBindingSet& bound = *animator.m_BoundSet;
            // Most animators animate transforms only: no component property to write.
            if (bound.floatCount != 0 || bound.intCount != 0 || bound.pptrCount != 0)
            {
                WriteFloatBindings(bound, *values);
                WriteObjectReferenceBindings(bound, *values);
                WriteIntBindings(bound, *values);
            }
        }
        animator.m_StreamBindings.WriteSceneHandles();
        animator.m_StateFlags &= uint8_t(~kAnimatorInWriteBack);
        // An evaluation was forced for this frame and is now done, so the flag falls, except at a
        // delta of 0, where it stays for the next update. The record is tested again because the
        // property writes came in between.
        if (animator.m_AvatarData.m_Memory != nullptr)
            animator.m_AvatarData.m_Memory->m_ForceEvaluate = animator.m_AvatarData.m_Memory->m_ForceEvaluate && graphDelta == 0.0f;
        RecordStep(animator, graphDelta);
    }

    // Recording comes last, once the frame's values are written, and advances by the scaled step:
    // a recorder speed of 0.5 and a delta of 0.02 record 0.01 seconds.
    static void RecordStep(Animator& animator, float graphDelta)
    {
        // The negated comparison rejects a NaN speed as well as negative ones; a speed of 0 is
        // accepted and records a step of length 0.
        if (animator.m_RecorderMode != kAnimatorRecorderRecord || !(animator.m_RecorderSpeed >= 0.0f) || animator.m_AvatarData.m_Memory == nullptr)
            return;
        // An animator without its own controller playable is recorded with a null controller
        // memory.
        const ControllerMemory* controller = animator.m_ControllerPlayable != nullptr ? animator.m_ControllerPlayable->GetMemory().m_ControllerMemory : nullptr;
        animator.m_AvatarPlayback.RecordFrame(*animator.m_AvatarData.m_Memory, controller, animator.m_RecorderSpeed * graphDelta);
    }
};

// The prepare phase of a regular graph update; disabled animators are skipped because immediate is
// false.
void Animator::AnimatorPreparePhaseCallback(const dynamic_array<PlayableOutput*>& outputs)
{
    AnimatorUpdate::UpdateAnimatorsBatch(outputs, true, false, false);
}

// The write phase of a regular graph update. It evaluates the pose again from the playables as the
// prepare phase left them.
void Animator::AnimatorWritePhaseCallback(const dynamic_array<PlayableOutput*>& outputs)
{
    AnimatorUpdate::UpdateAnimatorsBatch(outputs, false, true, false);
}

// Stores the visibility and, when a hidden animator comes into view, runs an immediate update. An
// animator not added to its manager just remembers the value.
void Animator::SetVisible(bool visible)
{
    const bool becameVisible = !m_Visible && visible;
    // Set before the update below, since CollectEntries reads it and would otherwise still cull
    // the animator.
    m_Visible = visible;
    if (!IsAddedToManager())
        return;
    const float delta = m_Graph.Get() != nullptr ? float(m_Graph.Get()->GetLastDeltaTime()) : 0.0f;
    // With a delta of 0 no catching up takes place. EnsureBound stands last, so binding is
    // attempted only if the other conditions hold, and its success is what allows the memory
    // record to be read below.
    if (becameVisible && delta != 0.0f && EnsureBound())
    {
        // Catch up at once, so the first visible frame does not show the pose of when it was culled.
        dynamic_array<PlayableOutput*> outputs(kMemTempAlloc);
        // Copied into a list of base pointers, the type the batch takes; changes that callbacks
        // make to m_Outputs do not disturb it.
        for (AnimationPlayableOutput* output : m_Outputs)
            outputs.push_back(output);
        // In culling mode 2 the state machines stood still while hidden and must be advanced
        // first. In mode 1 the prepare half kept running, so writing the pose is enough unless an
        // evaluation was forced.
        const bool prepare = m_CullingMode == 2 || m_AvatarData.m_Memory->m_ForceEvaluate;
        AnimatorUpdate::UpdateAnimatorsBatch(outputs, prepare, true, true);
        if (m_AvatarData.m_Memory != nullptr)
            m_AvatarData.m_Memory->m_ForceEvaluate = true;
    }
    UpdatePlayStates();
}
