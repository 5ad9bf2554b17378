#pragma once

#include <cstdint>

#include "Runtime/Animation/Avatars/AvatarPlayback.h"
#include "Runtime/Animation/Bindings/StreamHandleBindings.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Director/EvaluationBuffer.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Director/Core/PlayableHandle.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/Float4.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/SerializedData/UserList.h"

class AnimationPlayableOutput;
class AnimatorControllerPlayable;
class Avatar;
class Playable;
class PlayableOutput;
class RuntimeAnimatorController;
class Transform;
struct AnimatorSkeletonBinding;
struct AvatarConstant;
struct AvatarEvaluationInput;
struct AvatarMemory;
struct AvatarOutputBuffers;
struct AvatarSkeletonPoses;
struct BoundBindingSet;
struct ControllerBindingSet;
struct SkeletonMatrix;
struct SkeletonMatrixPose;
struct TransformAccess;
struct ValueArray;
struct AnimatorBatchEntry;

// Bits of the animator's state flags: the step it is inside.
enum AnimatorStateFlags : uint8_t
{
    kAnimatorInRootMotion = 0x02,
    kAnimatorInIK = 0x04,
    kAnimatorFiringEvents = 0x08,
    kAnimatorInWriteBack = 0x10,
};

// What the animator does with its recorder; off unless a recording is set up.
enum AnimatorRecorderMode : int32_t
{
    kAnimatorRecorderOffline = 0,
    kAnimatorRecorderPlayback = 1,
    kAnimatorRecorderRecord = 2,
};

// Answers of the parameter setters: the controller playables' bits ORed, or the animator's own.
enum AnimatorParameterResult : int32_t
{
    kAnimatorNoControllerPlayable = 0,
    kAnimatorNoBoundPlayables = 64,
};

// What one binding of the animator keeps between the steps of a frame: the avatar it evaluates
// and the evaluation records made for it. All exist together (m_Initialized) or none does.
struct AnimatorAvatarData
{
    const AvatarConstant* m_Avatar = nullptr;
    AvatarConstant* m_OwnedAvatar = nullptr;            // the default avatar built here; freed with the data
    AvatarEvaluationInput* m_Input = nullptr;           // delta time and settings of the frame
    AvatarMemory* m_Memory = nullptr;                   // the root's global pose at the last evaluation
    AvatarSkeletonPoses* m_Poses = nullptr;             // working poses and the write half's bytes
    AvatarOutputBuffers* m_Output = nullptr;            // values, mask and motion of the frame
    AnimatorSkeletonBinding* m_SkeletonBinding = nullptr;   // the transforms of the skeleton nodes; may be null
    EvaluationBuffer m_Pass;                            // the output's records as the passes write them; owns nothing
    bool m_GlobalSkeletonPoseValid = false;
    bool m_Initialized = false;
};

// Root motion of the last state pass, in world space.
struct AnimatorRootMotion
{
    Vector3f m_DeltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf m_DeltaRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Vector3f m_Velocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_AngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f m_PivotPosition = Vector3f(0.0f, 0.0f, 0.0f);
};

// Animates its game object from an animator controller and an avatar. It owns a playable graph
// named after the game object whose output targets it; the director calls its prepare and write
// halves each frame while the graph plays (enabling plays the graph, disabling stops it). Other
// outputs may target it too. Main thread, except the state and write passes, which run as jobs
// over the animator's own records.
class Animator : public Behaviour
{
    DECLARE_OBJECT_CLASS(Animator, Behaviour)
public:
    explicit Animator(MemLabelId label);

    // Stored after the behaviour's fields (version 3): the avatar and controller references, the
    // culling and update modes, then six flags. Data of version 2 or older keeps the update mode
    // in "m_AnimatePhysics" (1 when set, else 0).
    DECLARE_OBJECT_SERIALIZE()

    // Builds and frees the generic binding name table that clips and animators look names up in,
    // registers the former names of the animation blobs' stored fields and the messages the
    // animator answers.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(int32_t mode) override;
    void CleanupBeforeDestroy() override;
    void Reset() override;
    void Deactivate(int32_t mode) override;

    // The outputs this animator evaluates: each is in the list while it has a live source playable
    // and this animator as its target. The output fed by the own controller playable stands first.
    // Adding twice or removing an absent output does nothing.
    void AddOutput(AnimationPlayableOutput* output);
    void RemoveOutput(AnimationPlayableOutput* output);
    const dynamic_array<AnimationPlayableOutput*>& GetOutputs() const { return m_Outputs; }
    // An output's source was reconnected: when the animation graph below it was rewired, the
    // binding is rebuilt before the next evaluation. A source of another kind may hide any
    // change, so it always asks for the rebinding.
    void CheckTopologyBelow(Playable* source);
    bool IsRebindPending() const { return m_RebindPending; }

    // The director-phase callbacks the outputs register: the prepare half and the write half of
    // the animators' evaluation.
    static void AnimatorPreparePhaseCallback(const dynamic_array<PlayableOutput*>& outputs);
    static void AnimatorWritePhaseCallback(const dynamic_array<PlayableOutput*>& outputs);

    // Builds what is missing of the binding; whether the animator can be evaluated.
    bool EnsureBound();
    bool IsInitializedWithBindings() const { return m_AvatarData.m_Initialized && m_BindingSet != nullptr; }
    void BuildBindings();
    void ClearBindings();
    // Change messages of the assets it uses: the controller ("OnDidModifyAnimatorController")
    // loses its playable and bindings, an override's clips ("OnDidModifyOverrideClip") rebind in
    // place, a deleted clip ("OnDidDeleteMotion") clears the bindings and is passed on.
    void OnControllerModified();
    void OnOverrideClipModified();
    void OnMotionDeleted();

    // Visibility of the renderers under the animator (always visible in culling mode 0).
    void CollectRenderers();
    void SetVisible(bool visible);
    bool IsVisible() const { return m_Visible; }

    Avatar* GetAvatar() const;
    // Builds the avatar data first when needed; null without an avatar constant.
    const AvatarConstant* GetAvatarConstant();
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;

    HPlayableGraph GetGraph() const { return m_Graph; }
    HPlayableOutput GetOutputHandle() const { return m_Output; }
    AnimatorControllerPlayable* GetControllerPlayable() const { return m_ControllerPlayable; }
    const dynamic_array<AnimatorControllerPlayable*>& GetControllerPlayables() const { return m_ControllerPlayables; }
    int32_t GetLargestLayerCount() const { return m_LargestLayerCount; }
    const AnimatorAvatarData& GetAvatarData() const { return m_AvatarData; }
    const AnimatorRootMotion& GetRootMotion() const { return m_RootMotion; }
    const EvaluationContext& GetEvaluationContext() const { return m_Context; }
    const dynamic_array<InstanceID>& GetCullingRenderers() const { return m_CullingRenderers; }
    const BoundBindingSet* GetBoundBindingSet() const { return m_BoundSet; }
    StreamHandleBindings& GetStreamBindings() { return m_StreamBindings; }
    // The fence of the pose evaluation. Jobs that read the pose (skinning) are scheduled after it
    // and leave their own fence here, so whoever waits for the animator waits for them too.
    JobFence& GetPoseJobFence() { return m_EvaluationFence; }
    uint8_t GetStateFlags() const { return m_StateFlags; }

    // Parameters by name id. Each answers the controller playables' result bits ORed, 64 without
    // bound outputs and 0 without controller playables.
    bool GetHasBoundPlayables() const { return !m_Outputs.empty(); }
    int32_t SetFloatString(uint32_t id, float value);
    int32_t SetBoolString(uint32_t id, uint8_t value);
    int32_t SetTriggerString(uint32_t id);
    int32_t ResetTriggerString(uint32_t id);
    // The text a failure code selects for the parameter name, empty when the code selects none.
    static core::string ParameterErrorText(int32_t code, const char* name);
    // Logs that text as a warning naming this animator; nothing for a code that selects no text.
    void LogParameterError(int32_t code, const char* name) const;

    InstanceID m_Avatar = 0;
    InstanceID m_Controller = 0;
    int32_t m_CullingMode = 0;               // 0 always animate, 1 cull updates, 2 cull completely
    int32_t m_UpdateMode = 0;                // 0 normal, 1 physics, 2 unscaled time
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;
    bool m_KeepAnimatorControllerStateOnDisable = false;
    // While recording with a speed of 0 or more, each write half adds a frame timed speed × delta.
    int32_t m_RecorderMode = kAnimatorRecorderOffline;
    float m_RecorderSpeed = 1.0f;
    AvatarPlayback m_AvatarPlayback { kMemAnimation };

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    friend struct AnimatorUpdate;

    bool IsGameObjectActive() const;
    Transform* GetTransform() const;
    void SetGraphPhase();
    void CreateGraph();
    void CreateControllerPlayable();
    void DestroyControllerPlayable();
    void BuildAvatarData(const AvatarConstant* avatar);
    void ReleaseAvatarData();
    void BuildControllerData();
    void ClearControllerData();
    void RefreshDataDescriptor();
    void BindDataToPlayables();
    void CollectControllerPlayables();
    void UpdatePlayStates();
    bool AnyRendererVisible() const;
    void UnregisterRenderers();
    void ReleaseRendererSheets();
    void CollectPropertyRenderers();
    void UpdateGlobalRootPose();
    Transform* GetAvatarRoot();
    template<class Setter>
    int32_t SetParameter(Setter setter);

    static void OnRendererEvent(void* userData, Object* object, int32_t kind);

    dynamic_array<AnimationPlayableOutput*> m_Outputs { kMemAnimation };
    bool m_RebindPending = false;
    bool m_Visible = false;
    uint8_t m_StateFlags = 0;
    bool m_HasBehaviours = false;
    float m_Speed = 1.0f;
    bool m_FireEvents = true;
    anvora::memory::HeapAllocator m_BindingAllocator { kMemAnimation };
    AnimatorAvatarData m_AvatarData;
    // Controller data: the set the bound playables evaluate against and how it is bound here.
    const ControllerBindingSet* m_BindingSet = nullptr;
    ControllerBindingSet* m_OwnedBindingSet = nullptr;   // a combined set built here, else null
    BoundBindingSet* m_BoundSet = nullptr;              // its values are the defaults of unanimated slots
    StreamHandleBindings m_StreamBindings;
    EvaluationContext m_Context;
    JobFence m_EvaluationFence;
    AnimatorRootMotion m_RootMotion;
    dynamic_array<AnimatorControllerPlayable*> m_ControllerPlayables { kMemAnimation };
    int32_t m_LargestLayerCount = 0;
    dynamic_array<InstanceID> m_CullingRenderers { kMemAnimation };
    dynamic_array<InstanceID> m_PropertyRenderers { kMemAnimation };
    UserListNode m_AvatarUser;
    UserList m_ControllerUsers;
    UserList m_OwnControllerUsers;
    UserList m_MotionUsers;
    AnimatorControllerPlayable* m_ControllerPlayable = nullptr;
    int32_t m_BindingVersion = 1;
    HPlayableGraph m_Graph;
    HPlayableOutput m_Output;
    InstanceID m_AvatarRoot = 0;
};

// What the skin-pose job reads of an animator after its pose fence: the global matrix of every
// avatar-skeleton node (relative to the animator) and the global rotation of the renderer's root
// node. globals is null when the animator has no evaluated skeleton.
struct SkinPose
{
    const SkeletonMatrix* globals = nullptr;
    uint32_t count = 0;
    Float4 rootRotation = {0.0f, 0.0f, 0.0f, 1.0f};
    SkeletonMatrixPose* temporary = nullptr;   // built for the call; ReleaseSkinPose frees it
};

// Any thread, after the pose fence; the animator's records are only read. transforms is the
// animator's own transform access as the renderer captured it.
SkinPose AcquireSkinPose(Animator& animator, int32_t rootNode, const TransformAccess& transforms);
void ReleaseSkinPose(SkinPose& pose);

// The name id of a parameter or output name: CRC-32 of its bytes; 0 for null or "".
uint32_t HashParameterName(const char* name);

void RegisterAnimatorType();
