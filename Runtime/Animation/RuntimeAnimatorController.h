#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/UserList.h"

class AnimationClip;
class MessageIdentifier;

// Base of the controllers an animator plays. Keeps the objects that use it and its links to the
// clips it depends on, so that a changed or deleted clip reaches the controller's users.
class RuntimeAnimatorController : public NamedObject
{
    DECLARE_OBJECT_CLASS(RuntimeAnimatorController, NamedObject)
public:
    explicit RuntimeAnimatorController(MemLabelId label) : NamedObject(label), m_Users(this), m_Dependencies(this) {}

    // Tells the users ("OnDidModifyAnimatorController") before any link is cut, then unlinks the
    // clips and the users.
    void CleanupBeforeDestroy() override;

    // The clips the controller plays; none in the base.
    virtual dynamic_array<PPtr<AnimationClip> > GetAnimationClips() const { return dynamic_array<PPtr<AnimationClip> >(kMemDynamicArray); }
    // The clips whose changes concern the controller; its played clips unless a controller says
    // otherwise.
    virtual dynamic_array<PPtr<AnimationClip> > GetDependencyClips() const { return GetAnimationClips(); }
    // Links the dependencies anew to every dependency clip that still exists.
    virtual void RelinkDependencies();

    // Sends message to every user, last linked first.
    void NotifyUsers(const MessageIdentifier& message);

    UserList& GetUserList() { return m_Users; }
    UserList& GetDependencies() { return m_Dependencies; }

protected:
    UserList m_Users;
    UserList m_Dependencies;
};

void RegisterRuntimeAnimatorControllerType();
