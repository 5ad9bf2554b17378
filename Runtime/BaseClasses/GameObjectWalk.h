#pragma once

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Transform/Transform.h"

// Walks the game objects under root depth first, with a stack of its own: a tree read from a
// file may be deeper than the thread's stack. enter(object) runs before the object's children and
// returns false to skip them and leave; leave(object) runs after them. Children are read live, one
// at a time, as a recursive walk would read them, so callbacks may change later child lists.
template<class Enter, class Leave>
void WalkGameObjectHierarchy(GameObject& root, Enter enter, Leave leave)
{
    struct Pending
    {
        GameObject* object;
        uint32_t nextChild;
    };
    if (!enter(root))
        return;
    dynamic_array<Pending> pending(kMemTempAlloc);
    pending.push_back(Pending { &root, 0 });
    while (!pending.empty())
    {
        Pending& top = pending.back();
        GameObject& object = *top.object;
        Transform* transform = object.QueryTransform();
        if (transform != nullptr && top.nextChild < transform->GetChildCount())
        {
            GameObject* child = transform->GetChild(static_cast<int32_t>(top.nextChild++))->GetGameObjectPtr();
            if (child != nullptr && enter(*child))
                pending.push_back(Pending { child, 0 });
            continue;
        }
        pending.pop_back();
        leave(object);
    }
}
