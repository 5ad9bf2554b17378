/*
 * Loads, checks and shares an avatar's constant, which lives in the avatar's own block allocator
 * together with its index arrays. A transfer reads the size first, makes room for the constant,
 * fills it and replaces it if it is corrupt; the consistency check can then rebuild the
 * human-to-avatar index array. Users are told after a load and before destruction, so they can
 * drop what they derived from the constant.
 */
#include "Runtime/Animation/Avatar.h"

#include "Runtime/Animation/Blobs/BlobStreamTransfer.h"
#include "Runtime/Animation/Pose/AvatarConstant.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord Avatar::s_TypeRecord {};

namespace
{
const size_t kAvatarBlockSize = 4096;

template<class TransferFunction>
uint64_t BytesLeftToRead(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsConvertingRead())
        return transfer.GetBytesLeft(transfer.GetStoredPosition());
    else
        return transfer.GetBytesLeft();
}
}

Avatar::Avatar(MemLabelId label) : NamedObject(label), m_Allocator(kAvatarBlockSize, label), m_Users(this)
{
}

Avatar::~Avatar()
{
    // The allocator goes last, as it holds the constant and its arrays.
    m_Users.Clear();
    m_Allocator.Release();
}

// Callers must expect null. Reserving up front is optional, so that a size that cannot be right
// does not lead to a large allocation.
AvatarConstant* Avatar::CreateDefaultConstant(uint32_t reserveSize, bool reserve)
{
    if (reserve)
        m_Allocator.Reserve(reserveSize);
    return NewRuntimeRecord<AvatarConstant>(m_Allocator, 16);
}

bool Avatar::IsHuman() const
{
    return m_Avatar != nullptr && !m_Avatar->m_Human.IsNull() && !m_Avatar->m_Human->m_Skeleton.IsNull() && m_Avatar->m_Human->m_Skeleton->m_Count != 0;
}

void Avatar::AwakeFromLoad(int32_t mode)
{
    Super::AwakeFromLoad(mode);
    // Sent after the base class has finished loading; the message carries no data.
    MessageData data;
    m_Users.SendMessage(kDidModifyAvatar, data);
}

void Avatar::CleanupBeforeDestroy()
{
    MessageData data;
    // Sent before the base cleanup, while the constant can still be reached by the users.
    m_Users.SendMessage(kDidModifyAvatar, data);
    Super::CleanupBeforeDestroy();
}

void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_Avatar == nullptr || m_Avatar->m_Human.IsNull() || m_Avatar->m_Human->m_Skeleton.IsNull())
        return;
    const Skeleton& humanSkeleton = *m_Avatar->m_Human->m_Skeleton;
    // Equal counts are taken as a valid map. A skeleton of 20 nodes with a recorded count of 0
    // gets a new array of 20 entries.
    if (humanSkeleton.m_Count == 0 || m_Avatar->m_HumanSkeletonIndexCount == humanSkeleton.m_Count)
        return;
    int32_t* indices = NewRuntimeArray(m_Allocator, humanSkeleton.m_Count, 4, int32_t(0));
    if (indices == nullptr)
        return;
    // With no avatar skeleton to look nodes up in, every human node is marked -1, meaning no
    // counterpart.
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
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // Set before the constant is transferred, so that the arrays inside it are allocated from
        // the avatar's allocator.
        transfer.SetUserData(static_cast<RuntimeBaseAllocator*>(&m_Allocator));
        transfer.Transfer(m_AvatarSize, "m_AvatarSize");
        if constexpr (TransferFunction::IsTypeTreeBuild())
        {
            // A type tree build only describes the layout, so a temporary does and the avatar
            // stays untouched.
            AvatarConstant fresh;
            transfer.Transfer(fresh, "m_Avatar");
        }
        else
        {
            if (m_Avatar == nullptr)
            {
                bool reserve = true;
                // The recorded size comes from the stream, so it is weighed against the bytes that
                // are left before it is reserved.
                if constexpr (TransferFunction::IsReading())
                    reserve = IsReasonableBlobReservation(m_AvatarSize, BytesLeftToRead(transfer));
                m_Avatar = CreateDefaultConstant(m_AvatarSize, reserve);
            }
            if (m_Avatar != nullptr)
                transfer.Transfer(*m_Avatar, "m_Avatar");
            else
            {
                // The constant is still passed through the stream, so that the names after it are
                // read from the right position.
                AvatarConstant unkept;
                transfer.Transfer(unkept, "m_Avatar");
            }
            if constexpr (TransferFunction::IsReading())
            {
                if (m_Avatar != nullptr && (transfer.IsOutOfRange() || !IsAvatarConstantValid(*m_Avatar)))
                {
                    LogFormatted(kLogModeError, 0, __LINE__, "Avatar '%s' has a corrupt constant or one whose indices do not hold; it keeps an empty constant.", GetName());
                    // Built without a reservation, since the recorded size belongs to the rejected
                    // data.
                    m_Avatar = CreateDefaultConstant(0, false);
                }
            }
        }
        TransferTOS(transfer, m_TOS);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Avatar)

void RegisterAvatarType()
{
    RegisterObjectClass<Avatar>({ "Avatar", "", "Animation", 90, kConcreteClass });
}
