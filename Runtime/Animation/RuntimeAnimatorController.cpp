/*
 * Links a controller to the clips it depends on and passes messages to its users, who hear of its
 * destruction while they are still linked.
 */
#include "Runtime/Animation/RuntimeAnimatorController.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"

TypeRecord RuntimeAnimatorController::s_TypeRecord {};

void RuntimeAnimatorController::NotifyUsers(const MessageIdentifier& message)
{
    MessageData data;
    m_Users.SendMessage(message, data);
}

void RuntimeAnimatorController::CleanupBeforeDestroy()
{
    // SendMessage goes through m_Users, so clearing the list first would leave nobody to tell.
    NotifyUsers(kDidModifyAnimatorController);
    m_Dependencies.Clear();
    m_Users.Clear();
    Super::CleanupBeforeDestroy();
}

void RuntimeAnimatorController::RelinkDependencies()
{
    // Clearing first drops clips no longer listed and keeps repeated calls from adding to old
    // links.
    m_Dependencies.Clear();
    const dynamic_array<PPtr<AnimationClip> > clips = GetDependencyClips();
    for (const PPtr<AnimationClip>& reference : clips)
    {
        AnimationClip* clip = reference;
        if (clip != nullptr)
            clip->AddUser(m_Dependencies);
    }
}

void RegisterRuntimeAnimatorControllerType()
{
    RegisterObjectClass<RuntimeAnimatorController>({ "RuntimeAnimatorController", "", "Animation", 93, kAbstractClass });
}
