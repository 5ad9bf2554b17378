/*
 * Builds the scene for the input module tests and moves it on one frame at a time. A test writes
 * its input into Scripted() and calls Step; the module reads that input through ScriptedSource,
 * and the journals on the elements add what they receive to Heard(). Both stores are shared by the
 * whole process, so SetUp resets them before each test. After each pass Step drops the input that
 * lasts one frame and keeps the rest.
 */
#include "managed/ui-package/events/input-modules/InputModuleTestScene.h"

#include <algorithm>
#include <unordered_map>

#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/ui-package/events/event-data/UiAxisEventData.h"
#include "managed/ui-package/events/raycasters/UiGraphicRaycaster.h"
#include "managed/ui-package/events/event-data/UiPointerEventData.h"
#include "managed/ui-package/events/receivers/IUiBeginDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiCancelReceiver.h"
#include "managed/ui-package/events/receivers/IUiDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiDropReceiver.h"
#include "managed/ui-package/events/receivers/IUiEndDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiMoveReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerClickReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerDownReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerEnterReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerExitReceiver.h"
#include "managed/ui-package/events/receivers/IUiPointerUpReceiver.h"
#include "managed/ui-package/events/receivers/IUiPotentialDragReceiver.h"
#include "managed/ui-package/events/receivers/IUiSubmitReceiver.h"
#include "managed/ui-package/events/receivers/IUiUpdateSelectedReceiver.h"

namespace InputModuleTests
{
using VorelEngine::GameObject;
using VorelEngine::Vector2;
using VorelEngine::Vector3;

// The script lives outside the ScriptedSource component, which has no state of its own, so a test
// can change the input without holding the component.
ScriptedInput& Scripted()
{
    static ScriptedInput input;
    return input;
}

// Returned by reference, so tests can clear the journal or reserve room in it as well as read it.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// Names are read once per receiver: reading one makes a managed string, which would show in
// the allocation checks of later frames.
void Note(VorelEngine::Component* receiver, const std::string& what)
{
    // The first event of a receiver pays for its name and later ones find it here. A test that
    // counts managed allocations therefore lets its receivers hear something before it starts
    // counting.
    static std::unordered_map<const void*, std::string> names;
    auto found = names.find(receiver);
    if (found == names.end())
        found = names.emplace(receiver, OrvaneStringToUTF8(receiver->get_gameObject()->get_name())).first;
    Heard().push_back(found->second + ":" + what);
}

float ScriptedSource::ReadAxisRaw(OrvaneString* axisName)
{
    // An axis the test did not set reads as 0. Using find keeps the read from adding an entry:
    // with only "Horizontal" set to 1, asking for "Vertical" gives 0 and the map still holds one
    // axis.
    const auto found = Scripted().axes.find(OrvaneStringToUTF8(axisName));
    return found != Scripted().axes.end() ? found->second : 0.0f;
}

bool ScriptedSource::ButtonWentDown(OrvaneString* buttonName)
{
    // The names are compared exactly, case included, and a button not listed is simply not down.
    const std::vector<std::string>& down = Scripted().buttonsDown;
    return std::find(down.begin(), down.end(), OrvaneStringToUTF8(buttonName)) != down.end();
}

// The tally is read while the event is being handled, because the record is reused and may hold
// another value later. A first click on "Button" is noted as "Button:click1".
void TapJournal::HandlePointerClick(VorelEngine::UI::UiPointerEventData* record) { Note(this, "click" + std::to_string(record->GetClickTally())); }

void ClickJournal::HandlePointerUp(VorelEngine::UI::UiPointerEventData*) { Note(this, "up"); }
void ClickJournal::HandlePointerClick(VorelEngine::UI::UiPointerEventData* record) { Note(this, "click" + std::to_string(record->GetClickTally())); }
void ClickJournal::HandleDrop(VorelEngine::UI::UiPointerEventData*) { Note(this, "drop"); }

void NavJournal::HandleUpdateSelected(VorelEngine::UI::UiEventData* record)
{
    // Noted before the flag is looked at, so a consumed tick still shows in the journal.
    Note(this, "tick");
    if (m_ConsumeTick)
        record->Consume();
}

// The direction is written as its enum number, so expected lines carry that number straight after
// "move".
void NavJournal::HandleMove(VorelEngine::UI::UiAxisEventData* record) { Note(this, "move" + std::to_string(static_cast<int32_t>(record->GetDirection()))); }

VorelEngine::Touch MakeTouch(int32_t finger, VorelEngine::TouchPhase phase, Vector2 position)
{
    // Value-initialised, so the fields not set below are zero rather than whatever was on the
    // stack.
    VorelEngine::Touch touch {};
    touch.m_FingerId = finger;
    touch.m_Position = position;
    touch.m_Phase = phase;
    return touch;
}

void InputModuleTestScene::SetUp()
{
    UiGraphicTestScene::SetUp();
    // The statics outlive a test: without this reset, a button held at the end of one test would
    // still be held at the start of the next.
    Scripted() = ScriptedInput {};
    Heard().clear();
    canvas = MakeCanvas("Canvas");
    canvas->get_transform()->set_position(Vector3 { 50.0f, 50.0f, 0.0f });
    // The raycaster sits on the canvas's own object, while the event system, its module and the
    // scripted source share a second one.
    Add<VorelEngine::UI::UiGraphicRaycaster>(canvas->get_gameObject());
    GameObject* systemObject = MakeObject("Event System");
    system = Add<VorelEngine::UI::EventSystem>(systemObject);
    module = Add<VorelEngine::UI::StandaloneInputModule>(systemObject);
    // From here the module reads the script instead of the engine's input. A test of the real
    // input path undoes this by setting the override to null, as the headless tap test does.
    module->SetSourceOverride(Add<ScriptedSource>(systemObject));
}

GameObject* InputModuleTestScene::Place(const char* name, Vector2 at, GameObject* parent)
{
    GameObject* object = MakeGraphic(name, parent != nullptr ? parent : canvas->get_gameObject())->get_gameObject();
    // Placed after the parent is chosen, so the position means the same pixel for a nested element
    // as for one directly under the canvas. Depth 0 is the canvas's own depth.
    object->get_transform()->set_position(Vector3 { at.x, at.y, 0.0f });
    return object;
}

void InputModuleTestScene::Step()
{
    // The pass must run before the clearing below, or the module would never see the one-frame
    // input the test has just set.
    RunPass();
    Frame();
    ScriptedInput& input = Scripted();
    // Only the edges are cleared; held, the mouse position and the axes stay until the test
    // changes them. With down[0] and held[0] set, the first Step shows a press and the second only
    // a held button. A release needs held[0] turned off and up[0] turned on by the test.
    std::fill(std::begin(input.down), std::end(input.down), false);
    std::fill(std::begin(input.up), std::end(input.up), false);
    input.scroll = Vector2 {};
    input.buttonsDown.clear();
    // Touches move on: began becomes moved, ended and cancelled ones are gone.
    std::erase_if(input.touches, [](const VorelEngine::Touch& touch) { return touch.m_Phase == VorelEngine::TouchPhase_Ended || touch.m_Phase == VorelEngine::TouchPhase_Canceled; });
    // Finished touches are erased first, since this loop would turn them stationary and keep them
    // alive. A touch set to began is seen as began in one Step and as stationary in the next; once
    // the test sets it to ended, one more Step reports that and removes it.
    for (VorelEngine::Touch& touch : input.touches)
        touch.m_Phase = VorelEngine::TouchPhase_Stationary;
}
}

using namespace InputModuleTests;
using VorelEngine::UI::UiInputSource;

// Each method takes over the slot of its UiInputSource counterpart, so the module's virtual calls
// land in the script. A method registered as not virtual would leave the base body in the slot.
ORVANE_CLASS(ScriptedSource, "InputModuleTests", "ScriptedSource", kTestScriptImage, UiInputSource)
{
    ORVANE_METHOD("HasMouse", &ScriptedSource::HasMouse, kOrvaneInstance, UiInputSource::kSlotHasMouse);
    ORVANE_METHOD("MouseButtonWentDown", &ScriptedSource::MouseButtonWentDown, kOrvaneInstance, UiInputSource::kSlotMouseButtonWentDown);
    ORVANE_METHOD("MouseButtonWentUp", &ScriptedSource::MouseButtonWentUp, kOrvaneInstance, UiInputSource::kSlotMouseButtonWentUp);
    ORVANE_METHOD("MouseButtonHeld", &ScriptedSource::MouseButtonHeld, kOrvaneInstance, UiInputSource::kSlotMouseButtonHeld);
    ORVANE_METHOD("GetMousePoint", &ScriptedSource::GetMousePoint, kOrvaneInstance, UiInputSource::kSlotGetMousePoint);
    ORVANE_METHOD("GetMouseScroll", &ScriptedSource::GetMouseScroll, kOrvaneInstance, UiInputSource::kSlotGetMouseScroll);
    ORVANE_METHOD("SupportsTouch", &ScriptedSource::SupportsTouch, kOrvaneInstance, UiInputSource::kSlotSupportsTouch);
    ORVANE_METHOD("GetTouchTotal", &ScriptedSource::GetTouchTotal, kOrvaneInstance, UiInputSource::kSlotGetTouchTotal);
    ORVANE_METHOD("GetTouchAt", &ScriptedSource::GetTouchAt, kOrvaneInstance, UiInputSource::kSlotGetTouchAt);
    ORVANE_METHOD("ReadAxisRaw", &ScriptedSource::ReadAxisRaw, kOrvaneInstance, UiInputSource::kSlotReadAxisRaw);
    ORVANE_METHOD("ButtonWentDown", &ScriptedSource::ButtonWentDown, kOrvaneInstance, UiInputSource::kSlotButtonWentDown);
}

// Interfaces and methods come in pairs: the interface marks the component as a receiver of the
// event, and the method of the matching name notes it. A new event needs both lines.
ORVANE_CLASS(TapJournal, "InputModuleTests", "TapJournal", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    using namespace VorelEngine::UI;
    ORVANE_INTERFACE(IUiPointerEnterReceiver);
    ORVANE_INTERFACE(IUiPointerExitReceiver);
    ORVANE_INTERFACE(IUiPointerDownReceiver);
    ORVANE_INTERFACE(IUiPointerUpReceiver);
    ORVANE_INTERFACE(IUiPointerClickReceiver);
    ORVANE_INTERFACE(IUiPotentialDragReceiver);
    ORVANE_INTERFACE(IUiBeginDragReceiver);
    ORVANE_INTERFACE(IUiDragReceiver);
    ORVANE_INTERFACE(IUiEndDragReceiver);
    ORVANE_INTERFACE(IUiDropReceiver);
    ORVANE_METHOD("HandlePointerEnter", &TapJournal::HandlePointerEnter, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerExit", &TapJournal::HandlePointerExit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerDown", &TapJournal::HandlePointerDown, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerUp", &TapJournal::HandlePointerUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerClick", &TapJournal::HandlePointerClick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePotentialDrag", &TapJournal::HandlePotentialDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleBeginDrag", &TapJournal::HandleBeginDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleDrag", &TapJournal::HandleDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleEndDrag", &TapJournal::HandleEndDrag, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleDrop", &TapJournal::HandleDrop, kOrvaneInstance, kOrvaneNotVirtual);
}

// The pointer-down interface is left out on purpose of the test role: adding it would make the
// element take presses itself and change which object a click belongs to.
ORVANE_CLASS(ClickJournal, "InputModuleTests", "ClickJournal", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    using namespace VorelEngine::UI;
    ORVANE_INTERFACE(IUiPointerUpReceiver);
    ORVANE_INTERFACE(IUiPointerClickReceiver);
    ORVANE_INTERFACE(IUiDropReceiver);
    ORVANE_METHOD("HandlePointerUp", &ClickJournal::HandlePointerUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandlePointerClick", &ClickJournal::HandlePointerClick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleDrop", &ClickJournal::HandleDrop, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(NavJournal, "InputModuleTests", "NavJournal", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    using namespace VorelEngine::UI;
    ORVANE_INTERFACE(IUiUpdateSelectedReceiver);
    ORVANE_INTERFACE(IUiMoveReceiver);
    ORVANE_INTERFACE(IUiSubmitReceiver);
    ORVANE_INTERFACE(IUiCancelReceiver);
    // Read at each tick, so a test can switch consuming on or off between two Steps.
    ORVANE_FIELD(m_ConsumeTick, kOrvaneFieldPublic);
    ORVANE_METHOD("HandleUpdateSelected", &NavJournal::HandleUpdateSelected, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleMove", &NavJournal::HandleMove, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleSubmit", &NavJournal::HandleSubmit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("HandleCancel", &NavJournal::HandleCancel, kOrvaneInstance, kOrvaneNotVirtual);
}
