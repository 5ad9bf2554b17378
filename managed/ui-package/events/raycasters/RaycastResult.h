#pragma once
// One hit found by a raycaster, copied by value. The zero value (every field zero or null) is the
// empty result that modules keep when nothing is under a pointer.
#include "managed/engine-api/math/Vector2.h"
#include "managed/engine-api/math/Vector3.h"

struct OrvaneString;

namespace VorelEngine
{
struct GameObject;
}

namespace VorelEngine::UI
{
struct UiRaycasterBase;

struct RaycastResult
{
    GameObject* m_GameObject;       // the object hit; reached through Get/SetGameObject
    UiRaycasterBase* raycaster;     // the raycaster that found the hit
    float hitDistance;              // from the ray origin or the camera
    float appendIndex;              // results already in the list when this one was appended
    int32_t graphicDepth;           // a UI graphic's depth; 0 for physics hits
    int32_t sortLayerId;            // the sorting layer's id, not its order value
    int32_t layerOrder;             // order within the sorting layer
    Vector3 worldPosition;
    Vector3 worldNormal;
    Vector2 screenPoint;            // pointer position in screen pixels

    GameObject* GetGameObject() const { return m_GameObject; }
    void SetGameObject(GameObject* value) { m_GameObject = value; }
    // Both the raycaster and the object are live.
    bool HasTarget() const;
    // Nothing hit; the normal points up.
    void MakeEmpty();
    // Label and value pairs, one a line; empty without target.
    OrvaneString* DescribeText() const;
};
}
