#pragma once
// The fixture of the mover tests: components configured before their set-up runs, as the scene
// data assigns their fields, and positions and rotations read back.
#include "managed/engine-api/math/Quaternion.h"
#include "managed/game/testing/StorySceneTest.h"

namespace GameTesting
{
class MoverSceneTest : public StorySceneTest
{
protected:
    // A new object at the position.
    VorelEngine::GameObject* MakeAt(const char* name, VorelEngine::Vector3 position)
    {
        VorelEngine::GameObject* object = MakeObject(name);
        object->get_transform()->set_position(position);
        return object;
    }
    // An object at the origin turned by the Euler angles, as a pose to swing to.
    VorelEngine::Transform* MakePose(const char* name, float x, float y, float z)
    {
        VorelEngine::Transform* pose = MakeObject(name)->get_transform();
        pose->set_rotation(VorelEngine::Quaternion::Euler(x, y, z));
        return pose;
    }
    // The component on the object, its fields set by `configure` before its set-up runs.
    template<class T, class Configure>
    T* AddConfigured(VorelEngine::GameObject* object, Configure configure)
    {
        const bool active = object->get_activeSelf();
        object->SetActive(false);
        T* component = Add<T>(object);
        configure(component);
        object->SetActive(active);
        return component;
    }
    // The component on a new object at the position.
    template<class T, class Configure>
    T* Make(const char* name, VorelEngine::Vector3 position, Configure configure)
    {
        return AddConfigured<T>(MakeAt(name, position), configure);
    }
    static VorelEngine::Quaternion Rotation(VorelEngine::Component* component) { return component->get_transform()->get_rotation(); }
    static bool SameRotation(VorelEngine::Quaternion a, VorelEngine::Quaternion b)
    {
        return VorelEngine::Quaternion::op_Equality(a, b);
    }
    static float DistanceBetween(VorelEngine::Vector3 a, VorelEngine::Vector3 b) { return VorelEngine::Vector3::Distance(a, b); }
};
}
