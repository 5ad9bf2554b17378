/*
 * Ties a game object's transform hierarchy, avatar and controller to a playable graph whose
 * outputs supply the animation. EnsureBound is the gate: it runs BuildBindings when nothing is
 * bound, or rebuilds just the controller part after a topology change. The avatar data comes
 * first, then graph and controller playable, then the binding set gathered from the outputs, and
 * last the evaluation context handed to the playables. Change messages mostly tear this down
 * through ClearBindings and leave the rebuilding to a later call. Renderer events feed the
 * visibility that can pause the outputs, and parameter calls fan out to the collected controller
 * playables.
 */
#include "Runtime/Animation/Animator.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Animation/Bindings/AnimationBindingRegistry.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Bindings/AnimatorBindings.h"
#include "Runtime/Animation/AnimatorEvaluationRecords.h"
#include "Runtime/Animation/Avatars/Avatar.h"
#include "Runtime/Animation/Blobs/ControllerMemory.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Blobs/ValueArrayKernels.h"
#include "Runtime/Animation/Bindings/ControllerBindingSet.h"
#include "Runtime/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Director/EvaluationBuffer.h"
#include "Runtime/Animation/Director/StateMachineBehaviourMessages.h"
#include "Runtime/Animation/Bindings/GenericBinding.h"
#include "Runtime/Animation/Bindings/GenericBindingNames.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/Animation/Pose/AvatarEvaluation.h"
#include "Runtime/Animation/Pose/Skeleton.h"
#include "Runtime/Animation/Controllers/RuntimeAnimatorController.h"
#include "Runtime/Animation/StateMachine/ControllerWorkspace.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Culling/RendererScene.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"
#include "Runtime/SerializedData/SerializeImplementation.h"
#include "Runtime/Strings/StringUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Crc32.h"

TypeRecord Animator::s_TypeRecord {};

namespace
{
const int32_t kStoredFlagMeta = 0x800000;
// The meta flags of the file and path ids inside the avatar and controller references.
const int32_t kStoredReferenceMemberMeta = 0x800001;
// Material-property bindings: the renderers whose property sheets the animator writes.
const int32_t kRendererMaterialPropertyBinding = 22;

// Former names under which older files stored fields of the animation blobs.
void RegisterAnimationBlobRenames()
{
    // The arguments are the type, the former field name and the current one: AvatarConstant's
    // m_Skeleton, for instance, is read into the m_AvatarSkeleton used further down.
    RegisterRenamedField("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterRenamedField("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    RegisterRenamedField("LayerConstant", "m_StateMachineMotionSetIndex", "m_StateMachineSynchronizedLayerIndex");
    RegisterRenamedField("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterRenamedField("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
    RegisterRenamedField("StateConstant", "m_ID", "m_PathID");
    RegisterRenamedField("StateConstant", "m_MotionSetCount", "m_SynchronizedLayerCount");
    RegisterRenamedField("StateMachineConstant", "m_MotionSetCount", "m_SynchronizedLayerCount");
}

// Id 0, an id that no longer resolves and an object of another type all give null. Members keep
// ids instead of pointers and come through here at each use, so a destroyed object shows up as
// null rather than a dangling pointer.
template<class T>
T* ResolveAs(InstanceID id)
{
    Object* object = id != 0 ? Object::IDToPointer(id) : nullptr;
    return object != nullptr && object->IsDerivedFrom(&T::s_TypeRecord) ? static_cast<T*>(object) : nullptr;
}

// Declared ahead because InitializeClass takes their addresses before their definitions appear.
void HandleControllerModified(void* receiver, int32_t, MessageData&);
void HandleOverrideClipModified(void* receiver, int32_t, MessageData&);
void HandleMotionModified(void* receiver, int32_t, MessageData&);
void HandleMotionDeleted(void* receiver, int32_t, MessageData&);
void HandleAvatarModified(void* receiver, int32_t, MessageData&);
void HandleComponentAdded(void* receiver, int32_t, MessageData& data);
}

Animator::Animator(MemLabelId label)
    : Behaviour(label)
    , m_AvatarUser(this)
    , m_ControllerUsers(this)
    , m_OwnControllerUsers(this)
    , m_MotionUsers(this)
{
    // Paired with Teardown in CleanupBeforeDestroy.
    m_StreamBindings.Init();
}

// The callbacks are registered against the Animator type record, which is what lets the handlers
// cast their untyped receiver straight to Animator.
void Animator::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(&s_TypeRecord, kDidModifyAnimatorController, HandleControllerModified, nullptr);
    handler.RegisterMessageCallback(&s_TypeRecord, kDidModifyOverrideClip, HandleOverrideClipModified, nullptr);
    handler.RegisterMessageCallback(&s_TypeRecord, kDidModifyMotion, HandleMotionModified, nullptr);
    handler.RegisterMessageCallback(&s_TypeRecord, kDidDeleteMotion, HandleMotionDeleted, nullptr);
    handler.RegisterMessageCallback(&s_TypeRecord, kDidModifyAvatar, HandleAvatarModified, nullptr);
    handler.RegisterMessageCallback(&s_TypeRecord, kDidAddComponent, HandleComponentAdded, nullptr);
    RegisterAnimationBlobRenames();
    BuildGenericBindingNames();
    CreateAnimationBindingRegistry();
    RegisterStateMachineBehaviourMessages();
}

// Takes down the registry before the binding names, the reverse of the order in which
// InitializeClass built them.
void Animator::CleanupClass()
{
    DestroyAnimationBindingRegistry();
    DestroyGenericBindingNames();
}

namespace
{
void HandleControllerModified(void* receiver, int32_t, MessageData&)
{
    static_cast<Animator*>(receiver)->OnControllerModified();
}

void HandleOverrideClipModified(void* receiver, int32_t, MessageData&)
{
    static_cast<Animator*>(receiver)->OnOverrideClipModified();
}

// Only drops the bindings. ReleaseAvatarData resets the initialized flag, so the next EnsureBound
// call sees that and builds them again from the changed motion.
void HandleMotionModified(void* receiver, int32_t, MessageData&)
{
    static_cast<Animator*>(receiver)->ClearBindings();
}

void HandleMotionDeleted(void* receiver, int32_t, MessageData&)
{
    static_cast<Animator*>(receiver)->OnMotionDeleted();
}

void HandleAvatarModified(void* receiver, int32_t, MessageData&)
{
    static_cast<Animator*>(receiver)->ClearBindings();
}

// Added components other than renderers are ignored. A new renderer triggers a full recollection,
// which also brings the visible flag up to date.
void HandleComponentAdded(void* receiver, int32_t, MessageData& data)
{
    Component* added = data.GetData<Component*>();
    if (added != nullptr && added->IsDerivedFrom(&Renderer::s_TypeRecord))
        static_cast<Animator*>(receiver)->CollectRenderers();
}
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

Transform* Animator::GetTransform() const
{
    return GetGameObjectPtr() != nullptr ? GetGameObjectPtr()->QueryTransform() : nullptr;
}

// An animator without a game object counts as inactive, which keeps BuildBindings and
// CollectRenderers from running on it.
bool Animator::IsGameObjectActive() const
{
    return GetGameObjectPtr() != nullptr && GetGameObjectPtr()->IsActive();
}

void Animator::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // BuildBindings checks this flag itself, but CollectRenderers does not, so the early return is
    // what keeps the renderer list untouched during write-back.
    if ((m_StateFlags & kAnimatorInWriteBack) != 0)
        return;
    BuildBindings();
    CollectRenderers();
}

// Order matters: bindings go first, while the graph and its sources still exist to have their
// memory freed, then the playable, then the graph that owns it. The handles are reset afterwards
// so later calls see no graph.
void Animator::CleanupBeforeDestroy()
{
    ClearBindings();
    if (PlayableGraph* graph = m_Graph.Get())
    {
        DestroyControllerPlayable();
        // The output lets go of its source before the graph is destroyed.
        if (AnimationPlayableOutput* output = static_cast<AnimationPlayableOutput*>(m_Output.Get()))
            output->SetSourcePlayable(nullptr);
        graph->Destroy();
    }
    m_Graph = HPlayableGraph();
    m_Output = HPlayableOutput();
    m_MotionUsers.Clear();
    UnregisterRenderers();
    m_StreamBindings.Teardown();
    // The outputs leave the list as they drop their target.
    dynamic_array<AnimationPlayableOutput*> outputs(m_Outputs);
    // Walks a copy, because RemoveOutput erases from m_Outputs and would upset a loop over the
    // member itself.
    for (AnimationPlayableOutput* output : outputs)
        output->OnObjectGoingAway(this);
    Super::CleanupBeforeDestroy();
}

void Animator::Reset()
{
    Super::Reset();
    // Mode 0 collects no renderers and counts as visible throughout. Mode 2 makes UpdatePlayStates
    // pause the sources while nothing is visible.
    m_CullingMode = 0;
    // Mode 1 puts the graph in the fixed update phase and mode 2 gives it unscaled game time; 0
    // uses game time in the animation phase.
    m_UpdateMode = 0;
    m_ApplyRootMotion = false;
    m_HasTransformHierarchy = true;
    m_KeepAnimatorControllerStateOnDisable = false;
}

// Gives back the renderers' property sheets, drops the bindings and stops listening for renderer
// events. AwakeFromLoad or EnsureBound can build the bindings again; the renderer list returns
// through CollectRenderers.
void Animator::Deactivate(int32_t mode)
{
    Super::Deactivate(mode);
    ReleaseRendererSheets();
    ClearBindings();
    UnregisterRenderers();
}

void Animator::AddToManager()
{
    if (!IsAddedToManager())
        return;
    // The graph has to exist before the next step, since CreateControllerPlayable creates nothing
    // without one.
    if (!m_Graph.IsValid())
        CreateGraph();
    if (m_ControllerPlayable == nullptr)
        CreateControllerPlayable();
    if (PlayableGraph* graph = m_Graph.Get(); graph != nullptr && IsPlaying())
        graph->Play();
}

// Stops the graph but keeps it and its playables, so AddToManager can start the same graph again.
void Animator::RemoveFromManager()
{
    if (IsAddedToManager())
        return;
    if (PlayableGraph* graph = m_Graph.Get())
        graph->Stop();
}

// Mode 1 selects fixed update; any other value, including 2, falls to the animation phase.
void Animator::SetGraphPhase()
{
    if (PlayableGraph* graph = m_Graph.Get())
        graph->SetPhase(m_UpdateMode == 1 ? kDirectorFixedUpdate : kDirectorAnimationBegin);
}

// ---------------------------------------------------------------------------------------------
// Graph, output and controller playable

void Animator::CreateGraph()
{
    if (!m_Graph.IsValid())
    {
        // An object named "Hero" gets a graph named "Hero.Animator".
        const core::string name = FormatString("%s.Animator", GetName());
        PlayableGraph* graph = PlayableGraph::Create(name.c_str());
        m_Graph = graph->GetHandle();
        AnimationPlayableOutput* output = graph->CreateOutput<AnimationPlayableOutput>();
        output->m_Name = HashParameterName("AnimatorOuput");
        m_Output = output->GetHandle();
        output->SetTarget(this);
        if (m_ControllerPlayable != nullptr)
            output->SetSourcePlayable(m_ControllerPlayable);
        // The time source is chosen once, at creation, from the update mode held at that moment.
        graph->SetTimeSource(m_UpdateMode == 2 ? kGraphTimeUnscaledGameTime : kGraphTimeGameTime);
        SetGraphPhase();
    }
    // Runs even when the graph already existed, so each BuildBindings that gets this far rebinds
    // unbound playables of foreign controllers. Those of the animator's own controller are left
    // out here.
    RuntimeAnimatorController* own = GetRuntimeAnimatorController();
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        if (playable->GetController() != nullptr && playable->GetController() != own && !playable->IsBound())
            playable->Rebind();
}

// Can be called repeatedly: an existing playable is kept, and without a controller or a graph none
// is made. The graph is still started at the end if the animator is active in the manager and the
// game is playing.
void Animator::CreateControllerPlayable()
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    PlayableGraph* graph = m_Graph.Get();
    if (controller != nullptr && m_ControllerPlayable == nullptr && graph != nullptr)
    {
        m_ControllerPlayable = CreateAnimatorControllerPlayable(*graph);
        m_ControllerPlayable->SetController(controller);
        if (AnimationPlayableOutput* output = static_cast<AnimationPlayableOutput*>(m_Output.Get()))
            output->SetSourcePlayable(m_ControllerPlayable);
        // Held apart from m_ControllerUsers, which ClearControllerData empties on each rebuild.
        // This registration lasts until the own playable is destroyed or forgotten.
        m_OwnControllerUsers.AddUser(controller->GetUserList());
    }
    if (graph != nullptr && IsAddedToManager() && IsPlaying())
        graph->Play();
}

void Animator::DestroyControllerPlayable()
{
    PlayableGraph* graph = m_Graph.Get();
    if (m_ControllerPlayable != nullptr && graph != nullptr)
    {
        AnimatorControllerPlayable* playable = m_ControllerPlayable;
        // Disconnect the output before destroying the playable, so it is not left pointing at a
        // destroyed source.
        if (AnimationPlayableOutput* output = static_cast<AnimationPlayableOutput*>(m_Output.Get()))
            output->SetSourcePlayable(nullptr);
        graph->DestroyPlayable(playable->GetHandle());
        // SetParameter and others loop over this list, so the destroyed playable must leave it.
        // Only the pointer value is compared here; the playable is no longer read.
        m_ControllerPlayables.erase(std::remove(m_ControllerPlayables.begin(), m_ControllerPlayables.end(), playable), m_ControllerPlayables.end());
    }
    // Cleared even when the graph is already gone, in which case there is nothing left to destroy
    // through it.
    m_ControllerPlayable = nullptr;
    m_OwnControllerUsers.Clear();
}

// Null and already listed outputs are ignored. An output fed by the animator's own controller
// playable goes to the front, so its controller playables are collected ahead of those of other
// outputs.
void Animator::AddOutput(AnimationPlayableOutput* output)
{
    if (output == nullptr || std::find(m_Outputs.begin(), m_Outputs.end(), output) != m_Outputs.end())
        return;
    const bool own = m_ControllerPlayable != nullptr && output->GetSourcePlayable() == m_ControllerPlayable;
    if (own)
        m_Outputs.insert(m_Outputs.begin(), output);
    else
        m_Outputs.push_back(output);
    // The binding set depends on which outputs exist, so the old one is dropped. That leaves
    // m_BindingSet null, which makes the next EnsureBound rebuild with the new output included.
    ClearControllerData();
    // Brings the new output's source into the same paused or playing state as the others.
    UpdatePlayStates();
    CollectControllerPlayables();
}

void Animator::RemoveOutput(AnimationPlayableOutput* output)
{
    AnimationPlayableOutput** found = std::find(m_Outputs.begin(), m_Outputs.end(), output);
    if (found == m_Outputs.end())
        return;
    // When the output carrying the own playable leaves, the playable is only forgotten here, not
    // destroyed. A later CreateControllerPlayable can then make a fresh one.
    if (m_ControllerPlayable != nullptr && output->GetSourcePlayable() == m_ControllerPlayable)
    {
        m_ControllerPlayable = nullptr;
        m_OwnControllerUsers.Clear();
    }
    m_Outputs.erase(found);
    CollectControllerPlayables();
}

// Only marks the need to rebind; EnsureBound does the work later. The list of controller playables
// is refreshed at once, so parameter calls already reach the new tree.
void Animator::CheckTopologyBelow(Playable* source)
{
    if (source == nullptr)
        return;
    // The cast gives null for a source that is not an animation playable. It cannot be asked about
    // changes, so it is treated as changed.
    const AnimationPlayable* animation = dynamic_cast<const AnimationPlayable*>(source);
    if (animation == nullptr || animation->HasTopologyChanged())
        m_RebindPending = true;
    CollectControllerPlayables();
}

// Rebuilds the list from the current outputs. The static cast relies on the sources adding nothing
// but controller playables to the found list.
void Animator::CollectControllerPlayables()
{
    m_ControllerPlayables.clear();
    dynamic_array<AnimationPlayable*> found(kMemTempAlloc);
    for (AnimationPlayableOutput* output : m_Outputs)
        if (AnimationPlayable* source = output->GetAnimationSource())
            source->CollectControllerPlayables(found);
    for (AnimationPlayable* playable : found)
    {
        AnimatorControllerPlayable* controller = static_cast<AnimatorControllerPlayable*>(playable);
        // Two outputs may lead to the same controller playable. Without this check SetParameter
        // would apply a value to it twice.
        if (std::find(m_ControllerPlayables.begin(), m_ControllerPlayables.end(), controller) != m_ControllerPlayables.end())
            continue;
        m_ControllerPlayables.push_back(controller);
        // A high-water mark: it grows with the largest layer count met and is not lowered here
        // when playables disappear.
        m_LargestLayerCount = std::max(m_LargestLayerCount, controller->GetLayerCount());
    }
}

// ---------------------------------------------------------------------------------------------
// Bindings

Avatar* Animator::GetAvatar() const
{
    return ResolveAs<Avatar>(m_Avatar);
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return ResolveAs<RuntimeAnimatorController>(m_Controller);
}

// Builds the avatar data on first use. The result is null when there is neither an avatar constant
// nor a transform hierarchy, or when a part could not be created; the flag then stays unset and
// the next call tries again.
const AvatarConstant* Animator::GetAvatarConstant()
{
    if (!m_AvatarData.m_Initialized)
    {
        Avatar* avatar = GetAvatar();
        if (avatar != nullptr && avatar->GetAvatarConstant() != nullptr)
            m_AvatarUser.SetTarget(avatar->GetUserList());
        BuildAvatarData(avatar != nullptr ? avatar->GetAvatarConstant() : nullptr);
    }
    return m_AvatarData.m_Avatar;
}

// Caches the id of the animator's own transform. If the cached transform has been destroyed, or
// ClearBindings has reset the id to 0, the lookup fails and the current transform is taken
// instead.
Transform* Animator::GetAvatarRoot()
{
    if (Transform* cached = ResolveAs<Transform>(m_AvatarRoot))
        return cached;
    Transform* root = GetTransform();
    m_AvatarRoot = root != nullptr ? root->GetInstanceID() : 0;
    return root;
}

// Full rebuild from scratch. It does nothing during write-back or on an inactive object, and stops
// after the avatar step if there is no avatar constant to bind against.
void Animator::BuildBindings()
{
    if ((m_StateFlags & kAnimatorInWriteBack) != 0 || !IsGameObjectActive())
        return;
    ClearBindings();
    GetAvatarConstant();
    if (m_AvatarData.m_Avatar == nullptr)
        return;
    // The order is needed: the playable lives in the graph, BuildControllerData gathers clips
    // through the outputs, the playables size their memory from the resulting context, and the
    // renderers are read from the bound float targets.
    CreateGraph();
    CreateControllerPlayable();
    BuildControllerData();
    BindDataToPlayables();
    CollectPropertyRenderers();
}

void Animator::BuildAvatarData(const AvatarConstant* avatar)
{
    if (avatar == nullptr)
    {
        // With no avatar and no transform hierarchy there is nothing to derive a skeleton from, so
        // the data stays uninitialized.
        if (!m_HasTransformHierarchy)
            return;
        // Without an avatar the animator animates its hierarchy generically, from a root alone.
        m_AvatarData.m_OwnedAvatar = CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, xform(), m_BindingAllocator);
        if (m_AvatarData.m_OwnedAvatar == nullptr)
            return;
        avatar = m_AvatarData.m_OwnedAvatar;
    }
    AnimatorAvatarData& data = m_AvatarData;
    // This pointer is borrowed when it comes from an avatar object. Only m_OwnedAvatar is freed by
    // ReleaseAvatarData, so the two must be kept apart.
    data.m_Avatar = avatar;
    data.m_Input = CreateAvatarEvaluationInput(m_BindingAllocator);
    data.m_Memory = CreateAvatarMemory(*avatar, m_BindingAllocator);
    data.m_Poses = CreateAvatarSkeletonPoses(*avatar, m_BindingAllocator);
    data.m_Output = CreateAvatarOutputBuffers(*avatar, !m_HasTransformHierarchy, m_BindingAllocator);
    if (Transform* root = GetAvatarRoot())
    {
        // With a transform hierarchy the whole skeleton is bound; otherwise the exposed transforms
        // are. BuildControllerData later needs this binding for the second case.
        data.m_SkeletonBinding = m_HasTransformHierarchy ? CreateSkeletonBinding(*root, *avatar, m_BindingAllocator)
                                                         : CreateExposedTransformBinding(*root, *avatar, m_BindingAllocator);
    }
    // If one part is missing, the parts already made are released together. The skeleton binding
    // is not part of the test, so a missing root does not count as a failure here.
    if (data.m_Input == nullptr || data.m_Memory == nullptr || data.m_Poses == nullptr || data.m_Output == nullptr)
    {
        ReleaseAvatarData();
        return;
    }
    data.m_Initialized = true;
    UpdateGlobalRootPose();
}

// Copies the world position, rotation and scale of the animator's transform into the avatar
// memory. The unused fourth lane is 0 for the position and 1 for the scale.
void Animator::UpdateGlobalRootPose()
{
    Transform* transform = GetTransform();
    if (transform == nullptr || m_AvatarData.m_Memory == nullptr)
        return;
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    const Vector3f scale = transform->GetWorldScaleLossy();
    xform& root = m_AvatarData.m_Memory->m_AvatarX;
    root.t = Float4 { position.x, position.y, position.z, 0.0f };
    root.q = Float4 { rotation.x, rotation.y, rotation.z, rotation.w };
    root.s = Float4 { scale.x, scale.y, scale.z, 1.0f };
}

// Frees the values before the output buffers that hold them, and the owned avatar constant last
// because the other parts were created from it. It also runs on half-built data from
// BuildAvatarData. The final assignment clears the initialized flag.
void Animator::ReleaseAvatarData()
{
    AnimatorAvatarData& data = m_AvatarData;
    DestroySkeletonBinding(data.m_SkeletonBinding, m_BindingAllocator);
    FreeAvatarOutputValues(data.m_Output, m_BindingAllocator);
    DestroyAvatarOutputBuffers(data.m_Output, m_BindingAllocator);
    DestroyAvatarSkeletonPoses(data.m_Poses, m_BindingAllocator);
    DestroyAvatarMemory(data.m_Memory, m_BindingAllocator);
    DestroyAvatarEvaluationInput(data.m_Input, m_BindingAllocator);
    DestroyAvatarConstant(data.m_OwnedAvatar, m_BindingAllocator);
    m_AvatarData = AnimatorAvatarData();
}

// Picks or builds the binding set, binds it to the hierarchy, allocates the output values and
// publishes the context. Each early return leaves m_BindingSet null, which EnsureBound reads as
// not bound.
void Animator::BuildControllerData()
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    ClearControllerData();
    AnimationClip* streamClip = m_StreamBindings.GetBindingClip();
    const ControllerBindingSet* set = nullptr;
    // The controller's own set fits only when it is the single thing to bind. A second output or a
    // stream clip adds properties that set lacks, so a combined one is built instead.
    if (controller != nullptr && m_Outputs.size() == 1 && streamClip == nullptr)
    {
        // Borrowed from the controller: m_OwnedBindingSet stays null, so ClearControllerData does
        // not destroy it.
        set = controller->GetBindingSet();
        m_ControllerUsers.AddUser(controller->GetUserList());
    }
    else
    {
        dynamic_array<AnimationClip*> clips(kMemTempAlloc);
        for (AnimationPlayableOutput* output : m_Outputs)
        {
            if (AnimationPlayable* source = output->GetAnimationSource())
            {
                source->CollectClips(clips);
                // Registers with what the source uses, as the other branch does for the
                // controller.
                source->RegisterUsers(m_ControllerUsers);
            }
        }
        // The stream handles' clip claims a value slot for every property a handle names.
        if (streamClip != nullptr)
            clips.push_back(streamClip);
        // Without clips no set is made and the function returns just below.
        if (!clips.empty())
            set = m_OwnedBindingSet = BuildControllerBindingSet(clips.data(), uint32_t(clips.size()), m_BindingAllocator);
    }
    Transform* root = GetAvatarRoot();
    const AnimatorAvatarData& data = m_AvatarData;
    if (set == nullptr || set->table == nullptr || set->table->values == nullptr || root == nullptr || data.m_Avatar == nullptr)
        return;
    const bool allowSkip = m_AllowConstantClipSamplingOptimization;
    if (m_HasTransformHierarchy)
        m_BoundSet = BindControllerBindingSet(*set, *root, data.m_Avatar, allowSkip, m_BindingAllocator);
    else if (data.m_SkeletonBinding != nullptr)
        m_BoundSet = BindControllerBindingSetOptimized(*set, *root, *data.m_Avatar, *data.m_SkeletonBinding, allowSkip, m_BindingAllocator);
    // Binding can fail. m_BindingSet is assigned only after this test, so a non-null m_BindingSet
    // implies a bound set as well.
    if (m_BoundSet == nullptr)
        return;
    m_BindingSet = set;

    const bool humanoid = IsHumanoidAvatar(*data.m_Avatar);
    // A generic avatar with m_ApplyRootMotion off still gets motion storage if the binding table
    // holds root motion; a humanoid gets it regardless.
    const bool motion = m_ApplyRootMotion || humanoid || set->table->hasRootMotion;
    AllocateAvatarOutputValues(data.m_Output, motion, m_BoundSet->bound.layout, m_BindingAllocator);
    // The pass owns nothing: it points into the buffers of m_Output. ClearControllerData must
    // therefore reset it whenever those values are freed.
    EvaluationBuffer& pass = m_AvatarData.m_Pass;
    pass = EvaluationBuffer();
    pass.m_Values = data.m_Output->m_Values;
    pass.m_Mask = data.m_Output->m_ValueMask;
    pass.m_Motion = data.m_Output->m_Motion;
    pass.m_HumanPose = humanoid ? data.m_Output->m_HumanPoses[0] : nullptr;
    // Starts the slots from the bound set's values, so a slot that no clip writes does not hold
    // leftover memory.
    if (pass.m_Values != nullptr && m_BoundSet->bound.values != nullptr)
        ValueArrayCopy(*m_BoundSet->bound.values, *pass.m_Values);
    // Must come after the pass is filled, because the root motion flag of the context is taken
    // from the pass's motion pointer.
    RefreshDataDescriptor();
}

void Animator::ClearControllerData()
{
    // The playables free their memory while m_Context still describes the old bindings; the
    // context is replaced only by the last call in this function.
    for (AnimationPlayableOutput* output : m_Outputs)
        if (AnimationPlayable* source = output->GetAnimationSource())
            TraverseAnimationMemory(*source, m_Context, kFreeAnimationMemory);
    FreeAvatarOutputValues(m_AvatarData.m_Output, m_BindingAllocator);
    m_AvatarData.m_Pass = EvaluationBuffer();
    DestroyBoundBindingSet(m_BoundSet, m_BindingAllocator);
    m_BoundSet = nullptr;
    // Destroys just the set built here. One borrowed from the controller is merely forgotten two
    // lines below.
    DestroyControllerBindingSet(m_OwnedBindingSet, m_BindingAllocator);
    m_OwnedBindingSet = nullptr;
    m_BindingSet = nullptr;
    m_ControllerUsers.Clear();
    // With both sets null this empties the context and moves the version on, so anything still
    // holding the old version can tell it is stale.
    RefreshDataDescriptor();
}

// Rebuilds the context from the current sets. A full rebuild passes through here several times, so
// the version is not a count of rebuilds.
void Animator::RefreshDataDescriptor()
{
    const uint32_t version = uint32_t(m_BindingVersion);
    // Counts up in unsigned arithmetic to avoid signed overflow, and skips 0 and 1: 5 becomes 6,
    // while both 0 and 0xFFFFFFFF become 2.
    m_BindingVersion = (version == 0 || version == 0xFFFFFFFFu) ? 2 : int32_t(version + 1);
    // Reset before the early return, so an unbound animator carries an empty context and no
    // pointers into freed sets.
    m_Context = EvaluationContext();
    if (m_BindingSet == nullptr || m_BoundSet == nullptr)
        return;
    const AnimatorAvatarData& data = m_AvatarData;
    const bool humanoid = data.m_Avatar != nullptr && IsHumanoidAvatar(*data.m_Avatar);
    BindEvaluationContext(m_Context, *m_BindingSet, m_BoundSet->bound.values);
    // The bound layout: trailing constant transform bindings the scene already holds are dropped.
    m_Context.m_ValueLayout = m_BoundSet->bound.layout;
    m_Context.m_BindingVersion = m_BindingVersion;
    m_Context.m_Avatar = data.m_Avatar;
    m_Context.m_Animator = this;
    m_Context.m_TransformSlots = m_BoundSet->bound.nodeIndices;
    // One slot per skeleton node, or 0 when there are no node indices or no skeleton, so a loop
    // over the slots then does nothing.
    m_Context.m_TransformSlotCount = m_BoundSet->bound.nodeIndices != nullptr && !data.m_Avatar->m_AvatarSkeleton.IsNull() ? data.m_Avatar->m_AvatarSkeleton->m_Count : 0;
    m_Context.m_RootPositionSlot = m_BoundSet->rootPositionIndex;
    m_Context.m_RootRotationSlot = m_BoundSet->rootRotationIndex;
    m_Context.m_RootScaleSlot = m_BoundSet->rootScaleIndex;
    m_Context.m_RootBound = HasRootTransformValues(*m_BoundSet, false);
    m_Context.m_Humanoid = humanoid;
    // Set for non-humanoid avatars alone, even though humanoids also get a motion buffer.
    m_Context.m_RootMotion = !humanoid && data.m_Pass.m_Motion != nullptr;
    m_Context.m_SinglePose = true;
    // Comes last because the handles are resolved against the finished context.
    m_StreamBindings.ResolveStreamHandles(m_Context);
}

void Animator::BindDataToPlayables()
{
    RefreshDataDescriptor();
    for (AnimationPlayableOutput* output : m_Outputs)
    {
        AnimationPlayable* source = output->GetAnimationSource();
        if (source == nullptr)
            continue;
        // Memory is reallocated for the new layout first; refreshing the bindings before that
        // would work on storage sized for the old one.
        TraverseAnimationMemory(*source, m_Context, kReallocateAnimationMemory);
        source->RefreshBindings(m_Context, nullptr);
    }
    // The sources now match the context, so the request made by CheckTopologyBelow is settled.
    m_RebindPending = false;
    m_HasBehaviours = false;
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        m_HasBehaviours = m_HasBehaviours || playable->HasBehaviours();
}

// Drops everything derived from avatar, controller and clips. In the manager the controller
// playable survives, so a rebind does not need a new one; outside it the graph stops and the
// playable normally goes too.
void Animator::ClearBindings()
{
    // Write-back is still using the bindings, so a request that arrives during it is ignored.
    if ((m_StateFlags & kAnimatorInWriteBack) != 0)
        return;
    // Sent before anything is released, so listeners still find the old bindings in place.
    InvokeEvent(kObjectEventAnimatorBindingsReset);
    // Evaluation jobs may still be reading the buffers freed below, so wait for them first.
    CompleteJobFence(m_EvaluationFence);
    // Has to precede ReleaseAvatarData: it frees values held in m_AvatarData.m_Output, which the
    // next call destroys.
    ClearControllerData();
    ReleaseAvatarData();
    m_AvatarRoot = 0;
    if (!IsAddedToManager())
    {
        if (PlayableGraph* graph = m_Graph.Get())
            graph->Stop();
        // When kept, the playable is found again by CreateControllerPlayable, which then leaves it
        // in place instead of starting a new one.
        if (!m_KeepAnimatorControllerStateOnDisable)
            DestroyControllerPlayable();
    }
    m_AvatarUser.Clear();
}

// The playable is destroyed explicitly because ClearBindings keeps it while the animator is in the
// manager. The new controller is picked up at the next build.
void Animator::OnControllerModified()
{
    ClearBindings();
    DestroyControllerPlayable();
    // Controller playables of other outputs whose controller lost its constant cannot play on.
    RuntimeAnimatorController* own = GetRuntimeAnimatorController();
    // Loops over a copy, since destroying a playable can change the member list.
    dynamic_array<AnimatorControllerPlayable*> playables(m_ControllerPlayables);
    for (AnimatorControllerPlayable* playable : playables)
    {
        RuntimeAnimatorController* controller = playable->GetController();
        if (controller != nullptr && controller != own && controller->GetControllerConstant(0) == nullptr && playable->GetGraph() != nullptr)
            playable->GetGraph()->DestroyPlayable(playable->GetHandle());
    }
}

// Lighter than a controller change: the playables stay and only swap their state clips, then the
// binding data is rebuilt for the new clips.
void Animator::OnOverrideClipModified()
{
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        playable->RebindStateClips();
    // Nothing is bound yet, so the first BuildBindings will take in the new clips by itself.
    if (!m_AvatarData.m_Initialized)
        return;
    BuildControllerData();
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
    {
        TraverseAnimationMemory(*playable, m_Context, kReallocateAnimationMemory);
        playable->RefreshBindings(m_Context, nullptr);
    }
}

// Lets go of its own bindings first, then passes the message on to the users registered with this
// animator.
void Animator::OnMotionDeleted()
{
    ClearBindings();
    MessageData none;
    m_MotionUsers.SendMessage(kDidDeleteMotion, none);
}

// Brings the bindings up to date and reports whether they are usable. After a failed build
// m_BindingSet is still null, so each further call tries again.
bool Animator::EnsureBound()
{
    if (!m_AvatarData.m_Initialized || m_BindingSet == nullptr)
        BuildBindings();
    else if (m_RebindPending)
    {
        // Only the playable tree changed, so the avatar data is kept and the costlier full rebuild
        // avoided.
        BuildControllerData();
        BindDataToPlayables();
    }
    // Copied on each call, so a newly created playable and a changed speed are both covered.
    if (m_ControllerPlayable != nullptr && m_ControllerPlayable->GetControllerInput() != nullptr)
        m_ControllerPlayable->GetControllerInput()->m_Speed = m_Speed;
    return IsInitializedWithBindings();
}

void Animator::CollectPropertyRenderers()
{
    m_PropertyRenderers.clear();
    if (m_BindingSet == nullptr || m_BoundSet == nullptr)
        return;
    InstanceID previous = 0;
    // The two arrays are read in parallel by index, and the shorter count keeps the loop inside
    // both.
    const uint32_t count = std::min(uint32_t(m_BindingSet->floatBindingCount), m_BoundSet->floatCount);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (m_BindingSet->floatBindings[i].customType != kRendererMaterialPropertyBinding)
            continue;
        Object* target = m_BoundSet->floats[i].targetObject;
        // Skips only repeats that follow one another: targets 7, 7, 9, 7 are stored as 7, 9, 7.
        if (target != nullptr && target->IsDerivedFrom(&Renderer::s_TypeRecord) && target->GetInstanceID() != previous)
            m_PropertyRenderers.push_back(previous = target->GetInstanceID());
    }
}

// ---------------------------------------------------------------------------------------------
// Culling

void Animator::CollectRenderers()
{
    if (!IsGameObjectActive())
        return;
    // Drops the old registrations first; otherwise renderers found again would call back twice.
    UnregisterRenderers();
    // Without culling, visibility plays no part, so no renderer needs to be watched.
    if (m_CullingMode == 0)
    {
        m_Visible = true;
        return;
    }
    Transform* root = GetTransform();
    dynamic_array<Transform*> pending(kMemTempAlloc);
    if (root != nullptr)
        pending.push_back(root);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        // Children are pushed last to first so that the first child is popped first, giving
        // depth-first order in hierarchy order. The signed index lets the loop end cleanly for a
        // transform without children.
        for (int32_t i = int32_t(transform->GetChildCount()) - 1; i >= 0; --i)
            pending.push_back(transform->GetChild(i));
        GameObject* gameObject = transform->GetGameObjectPtr();
        // A game object contributes at most one renderer to the list.
        Component* renderer = gameObject != nullptr ? gameObject->QueryComponentByType(&Renderer::s_TypeRecord) : nullptr;
        if (renderer == nullptr)
            continue;
        m_CullingRenderers.push_back(renderer->GetInstanceID());
        renderer->AddEvent(&Animator::OnRendererEvent, this);
    }
    // A hierarchy with no renderers counts as not visible.
    m_Visible = AnyRendererVisible();
}

// Ids whose renderer has been destroyed resolve to null and are passed over, as are renderers not
// in a scene.
bool Animator::AnyRendererVisible() const
{
    for (InstanceID id : m_CullingRenderers)
    {
        const Renderer* renderer = ResolveAs<Renderer>(id);
        if (renderer != nullptr && renderer->IsInScene() && renderer->IsVisibleInScene())
            return true;
    }
    return false;
}

void Animator::OnRendererEvent(void* userData, Object* object, int32_t kind)
{
    Animator& animator = *static_cast<Animator*>(userData);
    // One visible renderer is enough, so no scan is needed; the other two events have to look at
    // the rest.
    if (kind == kObjectEventBecameVisible)
    {
        animator.SetVisible(true);
    }
    else if (kind == kObjectEventBecameInvisible)
    {
        animator.SetVisible(animator.AnyRendererVisible());
    }
    else if (kind == kObjectEventWillDestroy)
    {
        // The entry leaves the list before the scan below, so the dying renderer cannot count as
        // visible. The last id fills the gap and the order is not kept: removing 4 from {4, 8, 6}
        // leaves {6, 8}.
        dynamic_array<InstanceID>& list = animator.m_CullingRenderers;
        InstanceID* found = std::find(list.begin(), list.end(), object != nullptr ? object->GetInstanceID() : 0);
        if (found != list.end())
        {
            *found = list.back();
            list.pop_back();
        }
        animator.SetVisible(animator.AnyRendererVisible());
    }
}

// Removes the same callback and user data pair that CollectRenderers added. Renderers already
// destroyed no longer resolve and are skipped.
void Animator::UnregisterRenderers()
{
    for (InstanceID id : m_CullingRenderers)
        if (Renderer* renderer = ResolveAs<Renderer>(id))
            renderer->RemoveEvent(&Animator::OnRendererEvent, this);
    m_CullingRenderers.clear();
}

void Animator::ReleaseRendererSheets()
{
    for (InstanceID id : m_PropertyRenderers)
        if (Renderer* renderer = ResolveAs<Renderer>(id))
            renderer->ReleaseCustomPropertySheet();
    m_PropertyRenderers.clear();
}

void Animator::UpdatePlayStates()
{
    // Both conditions are needed: in the other culling modes the sources play on while unseen.
    const bool pause = !m_Visible && m_CullingMode == 2;
    for (AnimationPlayableOutput* output : m_Outputs)
    {
        Playable* source = output->GetSourcePlayable();
        if (source == nullptr)
            continue;
        if (pause)
            source->Pause();
        else
            source->Play();
    }
}

// ---------------------------------------------------------------------------------------------
// Parameters

uint32_t HashParameterName(const char* name)
{
    // Null gives 0. Otherwise the CRC covers the bytes of the name without its terminator, so
    // upper and lower case give different ids.
    if (name == nullptr)
        return 0;
    return Crc32End(Crc32Update(Crc32Begin(), name, std::strlen(name)));
}

// Applies one setter to each collected controller playable and merges the result codes, so one
// name reaches all controllers that feed this animator.
template<class Setter>
int32_t Animator::SetParameter(Setter setter)
{
    if (m_Outputs.empty())
        return kAnimatorNoBoundPlayables;
    // With no controller playable this starting code is returned as it is. Otherwise the
    // playables' codes are combined onto it bit by bit, so a bit set by one is not lost to a later
    // success.
    int32_t result = kAnimatorNoControllerPlayable;
    for (AnimatorControllerPlayable* playable : m_ControllerPlayables)
        result |= setter(*playable);
    return result;
}

int32_t Animator::SetFloatString(uint32_t id, float value)
{
    return SetParameter([&](AnimatorControllerPlayable& playable) { return playable.SetFloat(id, &value); });
}

int32_t Animator::SetBoolString(uint32_t id, uint8_t value)
{
    return SetParameter([&](AnimatorControllerPlayable& playable) { return playable.SetBool(id, &value); });
}

int32_t Animator::SetTriggerString(uint32_t id)
{
    return SetParameter([&](AnimatorControllerPlayable& playable) { return playable.SetTrigger(id); });
}

int32_t Animator::ResetTriggerString(uint32_t id)
{
    return SetParameter([&](AnimatorControllerPlayable& playable) { return playable.ResetTrigger(id); });
}

// Compares whole codes. Any other value gives an empty text, which LogParameterError takes as
// nothing to report. A null name is printed as empty.
core::string Animator::ParameterErrorText(int32_t code, const char* name)
{
    const char* format = nullptr;
    if (code == kParameterControlledByCurve)
        format = "Parameter '%s' is controlled by a curve.";
    else if (code == kParameterNotFound)
        format = "Parameter '%s' does not exist.";
    else if (code == kParameterTypeMismatch)
        format = "Parameter type '%s' does not match.";
    return format != nullptr ? FormatString(format, name != nullptr ? name : "") : core::string();
}

// The texts are built for every failing call; a misspelt name would otherwise fail unseen.
void Animator::LogParameterError(int32_t code, const char* name) const
{
    const core::string text = ParameterErrorText(code, name);
    // The text goes in as an argument of "%s", so a percent sign in a parameter name is not read
    // as a format.
    if (!text.empty())
        LogFormatted(kLogModeScriptingWarning, GetInstanceID(), __LINE__, "%s", text.c_str());
}

// ---------------------------------------------------------------------------------------------
// Stored form

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // The members hold plain instance ids, so the references pass through temporary PPtr values
    // for the transfer.
    PPtr<Avatar> avatar(m_Avatar);
    PPtr<RuntimeAnimatorController> controller(m_Controller);
    TransferPPtrWithMemberFlags(transfer, avatar, "m_Avatar", kStoredReferenceMemberMeta);
    TransferPPtrWithMemberFlags(transfer, controller, "m_Controller", kStoredReferenceMemberMeta);
    // The ids are copied back only when the pass may have changed them: on reading, or on a remap
    // that writes back. Plain writing leaves the members alone.
    bool resolve = TransferFunction::IsReading();
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        resolve = transfer.IsWritingBack();
    if (resolve)
    {
        m_Avatar = avatar.GetInstanceID();
        m_Controller = controller.GetInstanceID();
    }
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion", kStoredFlagMeta);
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending", kStoredFlagMeta);
    // Pads after the small flag fields so that what follows starts aligned.
    transfer.Align();
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Data of version 2 or older held a flag in place of the update mode. This runs after
        // m_UpdateMode was transferred, so the converted value wins: true becomes 1, fixed update,
        // and false becomes 0.
        if (transfer.IsStoredVersionAtMost(2))
        {
            bool animatePhysics = false;
            transfer.Transfer(animatePhysics, "m_AnimatePhysics");
            m_UpdateMode = animatePhysics ? 1 : 0;
        }
    }
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy", kStoredFlagMeta);
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization", kStoredFlagMeta);
    transfer.Transfer(m_KeepAnimatorControllerStateOnDisable, "m_KeepAnimatorControllerStateOnDisable", kStoredFlagMeta);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Animator)

SkinPose AcquireSkinPose(Animator& animator, int32_t rootNode, const TransformAccess&)
{
    // Returned empty, without matrices, whenever something needed is missing; callers must be
    // ready for that.
    SkinPose pose;
    const AnimatorAvatarData& data = animator.GetAvatarData();
    if (!data.m_Initialized || data.m_Avatar == nullptr || data.m_Avatar->m_AvatarSkeleton.IsNull() || data.m_Output == nullptr)
        return pose;
    const Skeleton& skeleton = *data.m_Avatar->m_AvatarSkeleton;
    const SkeletonPose* local = data.m_Output->m_SkeletonPose;
    // A pose with fewer nodes than the skeleton would be read past its end by the matrix steps
    // below.
    if (local == nullptr || skeleton.m_Count == 0 || local->m_Count < skeleton.m_Count)
        return pose;
    // Built per call: several renderers may skin from one animator at once.
    anvora::memory::HeapAllocator allocator(kMemTempJobAlloc);
    pose.temporary = CreateSkeletonMatrixPose(skeleton, allocator);
    if (pose.temporary == nullptr)
        return pose;
    // First turns the local node transforms into matrices, then combines them along the skeleton
    // in place, so the same buffer ends up holding global matrices.
    SkeletonPoseToMatrices(*local, *pose.temporary);
    SkeletonMatrixPoseComputeGlobal(skeleton, *pose.temporary, *pose.temporary);
    // Points into the temporary pose, so it is valid only until ReleaseSkinPose.
    pose.globals = pose.temporary->m_X.Get();
    pose.count = skeleton.m_Count;
    // A negative or too large node leaves the default rotation: with 60 nodes, 0 to 59 are
    // accepted while -1 and 60 are not.
    if (rootNode >= 0 && uint32_t(rootNode) < skeleton.m_Count)
        pose.rootRotation = NormalizeFloat4(SkeletonNodeGlobalRotation(skeleton, *local, rootNode));
    return pose;
}

// Uses an allocator with the same memory label as AcquireSkinPose, which the memory came from.
// Resetting the pose drops the globals pointer into the freed buffer.
void ReleaseSkinPose(SkinPose& pose)
{
    anvora::memory::HeapAllocator allocator(kMemTempJobAlloc);
    DestroySkeletonMatrixPose(pose.temporary, allocator);
    pose = SkinPose();
}

void RegisterAnimatorType()
{
    ClassCallbacks callbacks;
    // These hooks tie the message handlers, field renames and binding registry to the lifetime of
    // the registered class.
    callbacks.initialize = Animator::InitializeClass;
    callbacks.cleanup = Animator::CleanupClass;
    RegisterObjectClass<Animator>({ "Animator", "", "Animation", 95, kConcreteClass }, callbacks);
}
