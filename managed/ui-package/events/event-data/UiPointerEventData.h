#pragma once
// The state of one pointer (a mouse button or a touch) across frames. A module keeps one record
// per pointer key and reuses it every frame.
#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "managed/ui-package/events/event-data/UiEventData.h"
#include "managed/ui-package/events/raycasters/RaycastResult.h"

namespace VorelEngine
{
struct Camera;
}

namespace VorelEngine::UI
{
enum UiPointerButton : int32_t
{
    LeftButton = 0,
    RightButton = 1,
    MiddleButton = 2,
};

struct UiPointerEventData : UiEventData
{
    using ObjectList = System::Collections::Generic::List<GameObject*>;

    GameObject* m_EnteredObject;        // the lowest object that received pointer-enter
    GameObject* m_PressedObject;        // changed only through SetPressedObject
    GameObject* m_LastPressedObject;    // the pressed object before its last change
    GameObject* m_RawPressedObject;     // hit at press time, whether or not it handles presses
    GameObject* m_DragObject;           // handles drags for the current press
    RaycastResult pointerCurrentRaycast;    // first usable hit this frame
    RaycastResult pointerPressRaycast;      // the current hit at press time
    ObjectList* m_HoveredObjects;       // entered and not yet exited, lowest first; never null
    bool m_ClickEligible;               // a release may still make a click
    int32_t m_PointerKey;               // -1, -2, -3 the left, right, middle button; a touch's finger id
    Vector2 m_ScreenPosition;
    Vector2 m_MoveDelta;                // since the previous frame
    Vector2 m_PressScreenPosition;
    Vector3 m_LegacyWorldPosition;      // obsolete; never written here
    Vector3 m_LegacyWorldNormal;        // obsolete; never written here
    float m_LastClickTime;              // unscaled seconds of the last press
    int32_t m_ClickTally;               // presses on one object, each within 0.3 s of the previous
    Vector2 m_ScrollAmount;             // this frame's scroll
    bool m_ApplyDragThreshold;          // a drag starts only past the drag threshold
    bool m_IsDragging;
    UiPointerButton m_Button;           // every touch is the left button

    void ctor(EventSystem* owner);

    GameObject* GetEnteredObject() { return m_EnteredObject; }
    void SetEnteredObject(GameObject* value) { m_EnteredObject = value; }
    GameObject* GetPressedObject() { return m_PressedObject; }
    // Keeps one step of history: the replaced object becomes the last pressed one. Setting the
    // object already pressed (a destroyed one equals null) changes nothing.
    void SetPressedObject(GameObject* value);
    GameObject* GetLastPressedObject() { return m_LastPressedObject; }
    void SetLastPressedObject(GameObject* value) { m_LastPressedObject = value; }
    GameObject* GetRawPressedObject() { return m_RawPressedObject; }
    void SetRawPressedObject(GameObject* value) { m_RawPressedObject = value; }
    GameObject* GetDragObject() { return m_DragObject; }
    void SetDragObject(GameObject* value) { m_DragObject = value; }
    RaycastResult GetCurrentRaycast() { return pointerCurrentRaycast; }
    void SetCurrentRaycast(RaycastResult value) { pointerCurrentRaycast = value; }
    RaycastResult GetPressRaycast() { return pointerPressRaycast; }
    void SetPressRaycast(RaycastResult value) { pointerPressRaycast = value; }
    // The list itself; callers change it in place.
    ObjectList* GetHoveredObjects() { return m_HoveredObjects; }
    bool GetClickEligible() { return m_ClickEligible; }
    void SetClickEligible(bool value) { m_ClickEligible = value; }
    int32_t GetPointerKey() { return m_PointerKey; }
    void SetPointerKey(int32_t value) { m_PointerKey = value; }
    Vector2 GetScreenPosition() { return m_ScreenPosition; }
    void SetScreenPosition(Vector2 value) { m_ScreenPosition = value; }
    Vector2 GetMoveDelta() { return m_MoveDelta; }
    void SetMoveDelta(Vector2 value) { m_MoveDelta = value; }
    Vector2 GetPressScreenPosition() { return m_PressScreenPosition; }
    void SetPressScreenPosition(Vector2 value) { m_PressScreenPosition = value; }
    Vector3 GetLegacyWorldPosition() { return m_LegacyWorldPosition; }
    void SetLegacyWorldPosition(Vector3 value) { m_LegacyWorldPosition = value; }
    Vector3 GetLegacyWorldNormal() { return m_LegacyWorldNormal; }
    void SetLegacyWorldNormal(Vector3 value) { m_LegacyWorldNormal = value; }
    float GetLastClickTime() { return m_LastClickTime; }
    void SetLastClickTime(float value) { m_LastClickTime = value; }
    int32_t GetClickTally() { return m_ClickTally; }
    void SetClickTally(int32_t value) { m_ClickTally = value; }
    Vector2 GetScrollAmount() { return m_ScrollAmount; }
    void SetScrollAmount(Vector2 value) { m_ScrollAmount = value; }
    bool GetApplyDragThreshold() { return m_ApplyDragThreshold; }
    void SetApplyDragThreshold(bool value) { m_ApplyDragThreshold = value; }
    bool GetIsDragging() { return m_IsDragging; }
    void SetIsDragging(bool value) { m_IsDragging = value; }
    UiPointerButton GetButton() { return m_Button; }
    void SetButton(UiPointerButton value) { m_Button = value; }

    // Any non-zero component counts, however small: squaring a tiny delta would round it to zero.
    bool HasMoved() { return m_MoveDelta.x != 0.0f || m_MoveDelta.y != 0.0f; }
    bool HasScroll() { return m_ScrollAmount.x != 0.0f || m_ScrollAmount.y != 0.0f; }
    // The event camera of the raycaster of the current or the press hit; null, without asking
    // anything, when that raycaster is null or destroyed.
    Camera* GetEnterCamera() { return CameraOf(pointerCurrentRaycast); }
    Camera* GetPressCamera() { return CameraOf(pointerPressRaycast); }
    OrvaneString* DescribeText();

private:
    static Camera* CameraOf(const RaycastResult& hit);
};
}
