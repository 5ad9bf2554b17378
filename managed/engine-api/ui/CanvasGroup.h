#pragma once
// Alpha and interaction flags shared by everything below a game object.
#include "managed/engine-api/EngineObjects.h"

namespace VorelEngine
{
struct Camera;

struct CanvasGroup : Component
{
    float get_alpha();
    void set_alpha(float value);
    bool get_interactable();
    bool get_blocksRaycasts();
    bool get_ignoreParentGroups();
    // The group's hit filter: the same answer for every point.
    bool IsRaycastLocationValid(Vector2, Camera*) { return get_blocksRaycasts(); }
};
}
