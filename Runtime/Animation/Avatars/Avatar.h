#pragma once

#include "Runtime/Animation/Bindings/TOSMap.h"
#include "Runtime/Animation/Blobs/ChainedAllocator.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/SerializedData/UserList.h"

struct AvatarConstant;

// The skeleton mapping of an animated model: one AvatarConstant blob in the avatar's own blob
// allocator, the path names behind its name hashes, and the animators that use it.
class Avatar : public NamedObject
{
    DECLARE_OBJECT_CLASS(Avatar, NamedObject)
public:
    explicit Avatar(MemLabelId label);
    ~Avatar() override;

    // After the name: "m_AvatarSize" (the blob size), "m_Avatar" (the constant) and "m_TOS". A
    // read makes a missing constant after reserving the recorded size; a writer writes a default
    // constant when there is none. A constant that is corrupt or whose indices do not hold is
    // replaced by a default one, with an error.
    DECLARE_OBJECT_SERIALIZE()

    // Tell the users ("OnDidModifyAvatar") after every load and before destruction.
    void AwakeFromLoad(int32_t mode) override;
    void CleanupBeforeDestroy() override;
    // Rebuilds the human-to-avatar node map when its size does not match the human skeleton.
    void CheckConsistency() override;

    // May be null.
    const AvatarConstant* GetAvatarConstant() const { return m_Avatar; }
    // A constant with a human whose skeleton has nodes.
    bool IsHuman() const;
    const TOSMap& GetTOS() const { return m_TOS; }
    UserList& GetUserList() { return m_Users; }

    // Replaces the constant and the names; the constant must live in GetAllocator().
    void SetAvatarConstant(AvatarConstant* constant, uint32_t blobSize) { m_Avatar = constant; m_AvatarSize = blobSize; }
    TOSMap& GetMutableTOS() { return m_TOS; }
    anvora::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }

private:
    anvora::memory::ChainedAllocator m_Allocator;
    AvatarConstant* m_Avatar = nullptr;
    TOSMap m_TOS;
    uint32_t m_AvatarSize = 0;
    UserList m_Users;
};

void RegisterAvatarType();
