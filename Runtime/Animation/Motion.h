#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/SerializedData/UserList.h"

// Base of the assets an animator state plays. Keeps the objects that use it (controllers,
// playables) so that it can tell them when it changes or goes away.
class Motion : public NamedObject
{
    DECLARE_OBJECT_CLASS(Motion, NamedObject)
public:
    explicit Motion(MemLabelId label) : NamedObject(label), m_Users(this) {}

    // Seconds of one cycle; 0 without compiled data.
    virtual float GetCycleDuration() = 0;
    virtual float GetMeanAngularSpeed() = 0;
    virtual Vector3f GetMeanVelocity() = 0;
    virtual float GetPerceivedSpeed() = 0;
    // Drives human muscles rather than only generic values.
    virtual bool HasHumanoidCurves() = 0;
    virtual bool IsLoopingClip() = 0;
    // The instance ids of the clips the motion plays (label "DynamicArray").
    virtual dynamic_array<int32_t> CollectClipIDs() = 0;
    virtual bool IsLegacyClip() = 0;
    // Links the user's list with this motion's.
    virtual void AddUser(UserList& user) { m_Users.AddUser(user); }

    // Unlinks every user.
    void CleanupBeforeDestroy() override;
    UserList& GetUserList() { return m_Users; }

protected:
    UserList m_Users;
};

void RegisterMotionType();
