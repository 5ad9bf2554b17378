/*
 * Keeps an avatar's constant in a blob allocator owned by the avatar, and tells its users when
 * that constant has changed or is about to go. The shared blob root transfer handles creating,
 * reading and validating the constant; this code supplies the factory and the check. The
 * human-to-avatar index array is derived data, rebuilt on its own when its count is off.
 */
#include "Runtime/Animation/Avatars/Avatar.h"

#include "Runtime/Animation/Blobs/BlobStreamTransfer.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord Avatar::s_TypeRecord {};

namespace
{
const size_t kAvatarBlockSize = 4096;
}

Avatar::Avatar(MemLabelId label) : NamedObject(label), m_Allocator(kAvatarBlockSize, label), m_Users(this)
{
}

Avatar::~Avatar()
{
    // The users are detached before the memory behind the constant is released.
    m_Users.Clear();
    m_Allocator.Release();
}

bool Avatar::IsHuman() const
{
    return m_Avatar != nullptr && !m_Avatar->m_Human.IsNull() && !m_Avatar->m_Human->m_Skeleton.IsNull() && m_Avatar->m_Human->m_Skeleton->m_Count != 0;
}

void Avatar::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    MessageData data;
    m_Users.SendMessage(kDidModifyAvatar, data);
}

void Avatar::CleanupBeforeDestroy()
{
    MessageData data;
    // Comes before the base cleanup, so users can let go while the avatar is still whole.
    m_Users.SendMessage(kDidModifyAvatar, data);
    Super::CleanupBeforeDestroy();
}

void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Avatar == nullptr || m_Avatar->m_Human.IsNull() || m_Avatar->m_Human->m_Skeleton.IsNull())
        return;
    const Skeleton& humanSkeleton = *m_Avatar->m_Human->m_Skeleton;
    if (humanSkeleton.m_Count == 0 || m_Avatar->m_HumanSkeletonIndexCount == humanSkeleton.m_Count)
        return;
    int32_t* indices = NewRuntimeArray(m_Allocator, humanSkeleton.m_Count, 4, int32_t(0));
    // If the allocation fails, the old count and array stay as they were; the two are replaced
    // together.
    if (indices == nullptr)
        return;
    // Without an avatar skeleton each human node maps to -1. A human skeleton of 3 nodes gives -1,
    // -1, -1.
    if (m_Avatar->m_AvatarSkeleton.IsNull())
        std::fill(indices, indices + humanSkeleton.m_Count, -1);
    else
        SkeletonBuildIndexArray(indices, humanSkeleton, *m_Avatar->m_AvatarSkeleton);
    m_Avatar->m_HumanSkeletonIndexCount = humanSkeleton.m_Count;
    m_Avatar->m_HumanSkeletonIndexArray.Set(indices);
}

template<class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Nothing beyond the base class takes part in a pass that remaps object references.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // Goes first, because the blob transfer on the next line is given this size.
        transfer.Transfer(m_AvatarSize, "m_AvatarSize");
        TransferBlobRoot(transfer, m_Avatar, m_AvatarSize, "m_Avatar", m_Allocator, [](RuntimeBaseAllocator& blob) { return NewRuntimeRecord<AvatarConstant>(blob, 16); },
            IsAvatarConstantValid, "An avatar constant");
        TransferTOS(transfer, m_TOS);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Avatar)

void RegisterAvatarType()
{
    RegisterObjectClass<Avatar>({ "Avatar", "", "Animation", 90, kConcreteClass });
}
