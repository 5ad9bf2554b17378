#include "Runtime/Animation/Animator.h"

#include <algorithm>

#include "Runtime/Animation/AnimationBindingRegistry.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Director/AnimationPlayableOutput.h"
#include "Runtime/Animation/Director/StateMachineBehaviourMessages.h"
#include "Runtime/Animation/GenericBindingNames.h"
#include "Runtime/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/SerializedData/RenamedFieldTable.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord Animator::s_TypeRecord {};

namespace
{
const int32_t kStoredFlagMeta = 0x800000;

// Former names under which older files stored fields of the animation blobs.
void RegisterAnimationBlobRenames()
{
    RegisterRenamedField("ControllerConstant", "m_HumanLayerCount", "m_LayerCount");
    RegisterRenamedField("ControllerConstant", "m_HumanLayerArray", "m_LayerArray");
    RegisterRenamedField("LayerConstant", "m_StateMachineMotionSetIndex", "m_StateMachineSynchronizedLayerIndex");
    RegisterRenamedField("AvatarConstant", "m_Skeleton", "m_AvatarSkeleton");
    RegisterRenamedField("AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose");
    RegisterRenamedField("StateConstant", "m_ID", "m_PathID");
    RegisterRenamedField("StateConstant", "m_MotionSetCount", "m_SynchronizedLayerCount");
    RegisterRenamedField("StateMachineConstant", "m_MotionSetCount", "m_SynchronizedLayerCount");
}
}

void Animator::InitializeClass()
{
    RegisterAnimationBlobRenames();
    BuildGenericBindingNames();
    CreateAnimationBindingRegistry();
    RegisterStateMachineBehaviourMessages();
}

void Animator::CleanupClass()
{
    DestroyAnimationBindingRegistry();
    DestroyGenericBindingNames();
}

void Animator::AddOutput(AnimationPlayableOutput* output)
{
    if (output != nullptr && std::find(m_Outputs.begin(), m_Outputs.end(), output) == m_Outputs.end())
        m_Outputs.push_back(output);
}

void Animator::RemoveOutput(AnimationPlayableOutput* output)
{
    AnimationPlayableOutput** found = std::find(m_Outputs.begin(), m_Outputs.end(), output);
    if (found != m_Outputs.end())
        m_Outputs.erase(found);
}

void Animator::CheckTopologyBelow(Playable* source)
{
    if (source == nullptr)
        return;
    const AnimationPlayable* animation = dynamic_cast<const AnimationPlayable*>(source);
    if (animation == nullptr || animation->HasTopologyChanged())
        m_RebindPending = true;
}

void Animator::AnimatorPreparePhaseCallback(const dynamic_array<PlayableOutput*>&)
{
}

void Animator::AnimatorWritePhaseCallback(const dynamic_array<PlayableOutput*>&)
{
}

template<class TransferFunction>
void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    PPtr<Avatar> avatar(m_Avatar);
    PPtr<RuntimeAnimatorController> controller(m_Controller);
    transfer.Transfer(avatar, "m_Avatar");
    transfer.Transfer(controller, "m_Controller");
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
    transfer.Align();
    if constexpr (TransferFunction::IsConvertingRead())
    {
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

void RegisterAnimatorType()
{
    ClassCallbacks callbacks;
    callbacks.initialize = Animator::InitializeClass;
    callbacks.cleanup = Animator::CleanupClass;
    RegisterObjectClass<Animator>({ "Animator", "", "Animation", 95, kConcreteClass }, callbacks);
}
