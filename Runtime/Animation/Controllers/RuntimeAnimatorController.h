#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/SerializedData/UserList.h"

class AnimationClip;
class MessageIdentifier;
class MonoBehaviour;
struct AnimationClipOverride;
struct ControllerBindingSet;
struct ControllerConstant;
struct StateMachineBehaviourVectorDescription;

typedef dynamic_array<PPtr<AnimationClip> > AnimationClipVector;
typedef dynamic_array<PPtr<MonoBehaviour> > StateMachineBehaviourVector;
typedef dynamic_array<AnimationClipOverride> AnimationClipOverrideVector;

// Base of the controllers an animator plays. Keeps the objects that use it and its links to the
// clips it depends on, so that a changed or deleted clip reaches the controller's users. Every
// query answers a neutral value here; the controllers override them.
class RuntimeAnimatorController : public NamedObject
{
    DECLARE_OBJECT_CLASS(RuntimeAnimatorController, NamedObject)
public:
    explicit RuntimeAnimatorController(MemLabelId label) : NamedObject(label), m_Users(this), m_Dependencies(this) {}

    // Tells the users ("OnDidModifyAnimatorController") before any link is cut, then unlinks the
    // clips and the users.
    void CleanupBeforeDestroy() override;

    // The compiled state machines, or null. Callers pass 1 when they go on to bind or evaluate it
    // and 0 when they only ask whether there is one; the controllers answer both alike.
    virtual ControllerConstant* GetControllerConstant(int32_t request);
    // The bindings of every clip the controller plays, or null; shared by every animator.
    virtual const ControllerBindingSet* GetBindingSet() { return nullptr; }
    // The clips the states play, indexed by the constant's clip ids.
    virtual const AnimationClipVector& GetAnimationClips();
    // The name behind an id of the constant; "" for an unknown id.
    virtual core::string StringFromID(uint32_t id) const;
    // The state-machine behaviours and which states they belong to; null when there are none.
    virtual const StateMachineBehaviourVector* GetStateMachineBehaviours() const { return nullptr; }
    virtual const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const { return nullptr; }
    // Whether the state machines may be evaluated on worker threads.
    virtual bool GetMultiThreadedStateMachine() const { return false; }
    // The clip replacements of an override controller; null for others.
    virtual AnimationClipOverrideVector* GetOverrideTable() { return nullptr; }
    // Links the dependencies anew to every dependency clip that still exists.
    virtual void RelinkDependencies();
    // A new list of the clips whose changes concern the controller.
    virtual AnimationClipVector GetDependencyClips() { return GetAnimationClips(); }

    // Sends message to every user, last linked first.
    void NotifyUsers(const MessageIdentifier& message);

    UserList& GetUserList() { return m_Users; }
    UserList& GetDependencies() { return m_Dependencies; }

protected:
    UserList m_Users;
    UserList m_Dependencies;
};

void RegisterRuntimeAnimatorControllerType();
