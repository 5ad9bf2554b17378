/*
 * Gives each test a freshly reset physics manager and short ways to place a collider in the world.
 * Add goes through MakeObject, which creates the game object, notes its id and places it, and then
 * attaches the component. The destructor walks the noted ids and destroys what still exists.
 */
#pragma once

// Physics test helpers: the process's physics manager reset for each test and colliders on game
// objects of their own, destroyed afterwards.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Colliders/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "Runtime/Transform/Transform.h"

class PhysicsTest : public ::testing::Test
{
protected:
    PhysicsTest() { Manager().Reset(); }
    ~PhysicsTest() override
    {
        // Children go with their parents; each object is looked up by id first.
        for (InstanceID id : m_GameObjects)
        {
            // An id that no longer resolves is skipped, so a test may destroy its own objects
            // early.
            if (Object* gameObject = Object::IDToPointer(id))
                DestroyGameObjectHierarchy(*static_cast<GameObject*>(gameObject));
        }
    }

    PhysicsManager& Manager() { return m_Manager.Get(); }

    GameObject& MakeObject(const Vector3f& position, const Vector3f& scale = Vector3f(1.0f, 1.0f, 1.0f), uint32_t layer = 0)
    {
        GameObject* gameObject = CreateGameObject("Physics Object", "Transform", nullptr);
        m_GameObjects.push_back(gameObject->GetInstanceID());
        gameObject->SetLayer(layer);
        // Pose and scale are set before Add attaches the component, so a collider starts out at
        // its final place and size.
        gameObject->QueryTransform()->SetPosition(position);
        gameObject->QueryTransform()->SetLocalScale(scale);
        return *gameObject;
    }

    // T must provide s_TypeRecord; the cast trusts that record to create a T.
    template<class T>
    T& Add(const Vector3f& position, const Vector3f& scale = Vector3f(1.0f, 1.0f, 1.0f), uint32_t layer = 0)
    {
        GameObject& gameObject = MakeObject(position, scale, layer);
        return *static_cast<T*>(AddComponentByType(gameObject, &T::s_TypeRecord, nullptr, nullptr));
    }

    static Transform& TransformOf(Collider& collider) { return *collider.GetGameObject().QueryTransform(); }

private:
    ScopedManager<PhysicsManager, kPhysicsManagerSlot> m_Manager;
    std::vector<InstanceID> m_GameObjects;
};
