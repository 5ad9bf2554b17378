#pragma once
// The scene of the input module tests: an overlay canvas on a 200 x 100 pixel screen with a
// graphic raycaster, an event system with a standalone module whose input comes from a scripted
// source, and receivers that note what they hear in one journal.
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "managed/engine-api/services/display-and-input/Input.h"
#include "managed/ui-package/events/EventSystem.h"
#include "managed/ui-package/events/input-modules/StandaloneInputModule.h"
#include "managed/ui-package/events/input-modules/UiInputSource.h"
#include "managed/ui-package/rendering/UiGraphicTestScene.h"

namespace InputModuleTests
{
// The input the scripted source reports this frame.
struct ScriptedInput
{
    bool hasMouse = true;
    VorelEngine::Vector2 mouse {};
    bool down[3] = {};
    bool up[3] = {};
    bool held[3] = {};
    VorelEngine::Vector2 scroll {};
    bool touchSupported = false;
    std::vector<VorelEngine::Touch> touches;
    std::map<std::string, float> axes;
    std::vector<std::string> buttonsDown;
};
ScriptedInput& Scripted();

// "name:what" for each event heard, in order; a click is "name:click<tally>".
std::vector<std::string>& Heard();
// Adds "name:what" under the component's object name.
void Note(VorelEngine::Component* receiver, const std::string& what);

struct ScriptedSource : VorelEngine::UI::UiInputSource
{
    bool HasMouse() { return Scripted().hasMouse; }
    bool MouseButtonWentDown(int32_t button) { return Scripted().down[button]; }
    bool MouseButtonWentUp(int32_t button) { return Scripted().up[button]; }
    bool MouseButtonHeld(int32_t button) { return Scripted().held[button]; }
    VorelEngine::Vector2 GetMousePoint() { return Scripted().mouse; }
    VorelEngine::Vector2 GetMouseScroll() { return Scripted().scroll; }
    bool SupportsTouch() { return Scripted().touchSupported; }
    int32_t GetTouchTotal() { return static_cast<int32_t>(Scripted().touches.size()); }
    VorelEngine::Touch GetTouchAt(int32_t index) { return Scripted().touches.at(static_cast<size_t>(index)); }
    float ReadAxisRaw(OrvaneString* axisName);
    bool ButtonWentDown(OrvaneString* buttonName);
};

// Hears hover, press, click and drag events.
struct TapJournal : VorelEngine::MonoBehaviour
{
    void HandlePointerEnter(VorelEngine::UI::UiPointerEventData*) { Note(this, "enter"); }
    void HandlePointerExit(VorelEngine::UI::UiPointerEventData*) { Note(this, "exit"); }
    void HandlePointerDown(VorelEngine::UI::UiPointerEventData*) { Note(this, "down"); }
    void HandlePointerUp(VorelEngine::UI::UiPointerEventData*) { Note(this, "up"); }
    void HandlePointerClick(VorelEngine::UI::UiPointerEventData* record);
    void HandlePotentialDrag(VorelEngine::UI::UiPointerEventData*) { Note(this, "potential"); }
    void HandleBeginDrag(VorelEngine::UI::UiPointerEventData*) { Note(this, "begin"); }
    void HandleDrag(VorelEngine::UI::UiPointerEventData*) { Note(this, "drag"); }
    void HandleEndDrag(VorelEngine::UI::UiPointerEventData*) { Note(this, "end"); }
    void HandleDrop(VorelEngine::UI::UiPointerEventData*) { Note(this, "drop"); }
};

// Hears release, click and drop only: it takes no press of its own.
struct ClickJournal : VorelEngine::MonoBehaviour
{
    void HandlePointerUp(VorelEngine::UI::UiPointerEventData*);
    void HandlePointerClick(VorelEngine::UI::UiPointerEventData* record);
    void HandleDrop(VorelEngine::UI::UiPointerEventData*);
};

// Hears the selection's events; consumes update-selected while m_ConsumeTick is set.
struct NavJournal : VorelEngine::MonoBehaviour
{
    bool m_ConsumeTick;

    void HandleUpdateSelected(VorelEngine::UI::UiEventData* record);
    void HandleMove(VorelEngine::UI::UiAxisEventData* record);
    void HandleSubmit(VorelEngine::UI::UiEventData*) { Note(this, "submit"); }
    void HandleCancel(VorelEngine::UI::UiEventData*) { Note(this, "cancel"); }
};

VorelEngine::Touch MakeTouch(int32_t finger, VorelEngine::TouchPhase phase, VorelEngine::Vector2 position);

class InputModuleTestScene : public UiGraphicTests::UiGraphicTestScene
{
protected:
    void SetUp() override;

    // A 10 x 10 graphic at the pixel position, under the parent or the canvas, with a receiver
    // of type T when T is not void.
    template<class T>
    VorelEngine::GameObject* Element(const char* name, VorelEngine::Vector2 at, VorelEngine::GameObject* parent = nullptr)
    {
        VorelEngine::GameObject* object = Place(name, at, parent);
        if constexpr (!std::is_void_v<T>)
            Add<T>(object);
        return object;
    }
    // One frame with the scripted input, whose one-frame flags are then cleared.
    void Step();

    ScopedScreenManager screen { 200, 100 };
    VorelEngine::Canvas* canvas = nullptr;
    VorelEngine::UI::EventSystem* system = nullptr;
    VorelEngine::UI::StandaloneInputModule* module = nullptr;

private:
    VorelEngine::GameObject* Place(const char* name, VorelEngine::Vector2 at, VorelEngine::GameObject* parent);
};
}
