/*
 * Supplies the neutral answers of the controller base class and the message and link handling its
 * subclasses share. Changes come in through m_Dependencies, which links to clips, and go out
 * through m_Users. RelinkDependencies asks the virtual GetDependencyClips for the clips, so a
 * subclass decides what is linked.
 */
#include "Runtime/Animation/Controllers/RuntimeAnimatorController.h"

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"

TypeRecord RuntimeAnimatorController::s_TypeRecord {};

ControllerConstant* RuntimeAnimatorController::GetControllerConstant(int32_t)
{
    return nullptr;
}

const AnimationClipVector& RuntimeAnimatorController::GetAnimationClips()
{
    // The caller gets a reference, so the empty list has to outlive the call; one static list
    // serves all controllers.
    static const AnimationClipVector s_NoClips(kMemDynamicArray);
    return s_NoClips;
}

core::string RuntimeAnimatorController::StringFromID(uint32_t) const
{
    return core::string();
}

void RuntimeAnimatorController::NotifyUsers(const MessageIdentifier& message)
{
    MessageData data;
    m_Users.SendMessage(message, data);
}

void RuntimeAnimatorController::CleanupBeforeDestroy()
{
    NotifyUsers(kDidModifyAnimatorController);
    m_Dependencies.Clear();
    m_Users.Clear();
    Super::CleanupBeforeDestroy();
}

void RuntimeAnimatorController::RelinkDependencies()
{
    // Old links go first, so repeated calls do not pile up links to the same clip.
    m_Dependencies.Clear();
    const AnimationClipVector clips = GetDependencyClips();
    m_Dependencies.Reserve(static_cast<uint32_t>(clips.size()));
    for (const PPtr<AnimationClip>& reference : clips)
    {
        // The conversion gives null for an empty reference or a deleted clip, and such entries are
        // skipped.
        AnimationClip* clip = reference;
        if (clip != nullptr)
            clip->AddUser(m_Dependencies);
    }
}

void RegisterRuntimeAnimatorControllerType()
{
    RegisterObjectClass<RuntimeAnimatorController>({ "RuntimeAnimatorController", "", "Animation", 93, kAbstractClass });
}
