/*
 * Builds a canvas scene with an input field whose surroundings are replaced by fakes. Keyboard
 * calls land in one state record, composition text comes from a string the test sets, and change
 * and end events go to the fixture's journal. Input reaches a field in two ways: queued events,
 * which EditPass drains, and the keyboard record, which a field reads during a step. The fakes
 * share file-level state, so SetUp resets it before a test and TearDown takes the hooks out again.
 */
#include "managed/ui-package/widgets/input-field/InputFieldTestScene.h"

#include "Modules/TextRendering/TextLayoutTestFont.h"
#include "Platform/iOS/Host/HostConfiguration.h"
#include "Platform/iOS/UIKit/UIPasteboard.h"
#include "PlatformDependent/iPhonePlayer/Input/ShellKeyboard.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Scripting/Objects/ScriptingObjectWrapper.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "managed/engine-api/imgui/Event.h"
#include "managed/engine-api/text/Font.h"
#include "managed/ui-package/text/Text.h"

namespace InputFieldTests
{
namespace
{
using VorelEngine::UI::InputField;

std::u16string s_Composition;
// -1 stands for no mode set yet, so a test can tell whether the source was called.
int32_t s_SourceImeMode = -1;
ShellKeyboardState s_Keyboard;
// Points at the running fixture's journal between SetUp and TearDown and is null otherwise. The
// two listeners use it unchecked, so they must not fire outside that span.
FieldJournal* s_Journal = nullptr;

// Reports the scene's composition text; the rest as the scripted source.
struct CompositionSource : InputModuleTests::ScriptedSource
{
    // Makes a new string from the current text at each call, so a test can change the composition
    // between frames.
    OrvaneString* GetCompositionText() { return OrvaneNewString(s_Composition.data(), static_cast<int32_t>(s_Composition.size())); }
    void SetImeMode(VorelEngine::IMECompositionMode mode) { s_SourceImeMode = mode; }
};

void NoteChanged(OrvaneObject*, OrvaneString* text) { s_Journal->changed.push_back(OrvaneStringToUTF8(text)); }
void NoteEnded(OrvaneObject*, OrvaneString* text) { s_Journal->ended.push_back(OrvaneStringToUTF8(text)); }

// The entries are matched by position and must keep the member order of ShellKeyboardCalls. They
// capture nothing and work on s_Keyboard, the record that tests read and write.
const ShellKeyboardCalls kShellKeyboard = {
    [](int32_t type, bool autocorrection, bool multiline, bool secure, bool alert, const char* text, const char*, int32_t limit) {
        // Counts openings across a test, so reopening shows up as 2 while the other fields hold
        // the latest values.
        ++s_Keyboard.creations;
        s_Keyboard.keyboardType = type;
        s_Keyboard.options[0] = autocorrection;
        s_Keyboard.options[1] = multiline;
        s_Keyboard.options[2] = secure;
        s_Keyboard.options[3] = alert;
        s_Keyboard.text = text;
        s_Keyboard.characterLimit = limit;
        s_Keyboard.active = true;
        s_Keyboard.status = 0;
    },
    [] { s_Keyboard.active = true; },
    [] { s_Keyboard.active = false; },
    [] { return s_Keyboard.text.c_str(); },
    [](const char* text) { s_Keyboard.text = text; },
    [] { return s_Keyboard.active; },
    [](int32_t limit) { s_Keyboard.characterLimit = limit; },
    [] { return s_Keyboard.status; },
    [](int32_t* start, int32_t* length) {
        *start = s_Keyboard.selectionStart;
        *length = s_Keyboard.selectionLength;
    },
    [](int32_t start, int32_t length) {
        s_Keyboard.selectionStart = start;
        s_Keyboard.selectionLength = length;
    },
};
}

std::u16string& Composition() { return s_Composition; }
int32_t SourceImeMode() { return s_SourceImeMode; }
ShellKeyboardState& ShellKeyboard() { return s_Keyboard; }

InputFieldTestScene::InputFieldTestScene() = default;
InputFieldTestScene::~InputFieldTestScene() = default;

// The base scene comes first, because the source override below needs its module and system
// objects.
void InputFieldTestScene::SetUp()
{
    InputModuleTestScene::SetUp();
    s_Composition.clear();
    s_SourceImeMode = -1;
    s_Keyboard = ShellKeyboardState();
    s_Journal = &journal;
    SetShellKeyboardCalls(kShellKeyboard);
    GetGUIEventManager().Clear();
    UIPasteboardClear();
    module->SetSourceOverride(Add<CompositionSource>(system->get_gameObject()));
    // The fixture owns this font, and the wrapper handed to labels refers to it, so it has to
    // outlive them.
    m_Font = std::make_unique<LayoutTestFont>();
    font = reinterpret_cast<VorelEngine::Font*>(GetOrCreateScriptingWrapper(m_Font->font));
}

// The base scene is torn down before the font is released, since its labels still use the font.
// The remaining lines undo global state that would otherwise carry over into the next test.
void InputFieldTestScene::TearDown()
{
    InputModuleTestScene::TearDown();
    m_Font.reset();
    VorelEngine::Font::textureRebuilt = nullptr;
    // Puts back the platform code that SetPlatform may have changed.
    GetHostConfiguration().runtimePlatform = 8;
    SetShellKeyboardCalls(ShellKeyboardCalls {});
    GetGUIEventManager().Clear();
    s_Journal = nullptr;
}

// The label is a child of the field's object with the same size. Its font must be set, because
// typed characters are accepted only if the label's font has them.
InputField* InputFieldTestScene::MakeField(float width, float height)
{
    VorelEngine::GameObject* object = MakeElement("Field", canvas->get_gameObject(), width, height);
    VorelEngine::GameObject* labelObject = MakeElement("Label", object, width, height);
    Add<VorelEngine::CanvasRenderer>(labelObject);
    auto* label = Add<VorelEngine::UI::Text>(labelObject);
    label->set_font(font);
    InputField* field = Add<InputField>(object);
    field->SetLabel(label);
    return field;
}

// The listeners ignore which field called them, so all fields listened to in a test write to the
// same journal.
void InputFieldTestScene::Listen(InputField* field)
{
    field->GetTextChanged()->AddListener(OrvaneNewDelegate<VorelEngine::Events::EventListener<OrvaneString*>>(field, &NoteChanged));
    field->GetEditEnded()->AddListener(OrvaneNewDelegate<VorelEngine::Events::EventListener<OrvaneString*>>(field, &NoteEnded));
}

void InputFieldTestScene::SetPlatform(int32_t code) { GetHostConfiguration().runtimePlatform = code; }

// Activation alone is not enough; the step runs a frame, after which the fixtures expect the field
// to have edit focus.
void InputFieldTestScene::Focus(InputField* field)
{
    field->Activate();
    Step();
}

// A key code of 0 queues a character without a command key, and a character of 0 a key without
// text. The modifiers are the same bits that HandleKey tests, 1 for shift and 2 for control.
void InputFieldTestScene::QueueKey(int32_t keyCode, char16_t character, int32_t modifiers)
{
    InputEvent key(0);
    key.type = VorelEngine::EventType_KeyDown;
    key.keyCode = static_cast<uint16_t>(keyCode);
    key.character = static_cast<int16_t>(character);
    key.modifiers = modifiers;
    GetGUIEventManager().QueueEvent(key);
}

void InputFieldTestScene::QueueCommand(const char* name)
{
    InputEvent command(0);
    command.type = VorelEngine::EventType_ExecuteCommand;
    command.SetCommandName(name);
    GetGUIEventManager().QueueEvent(command);
}

// Queues one event per byte, so it suits ASCII text only. Key code 0 keeps letters from being
// taken for shortcuts.
void InputFieldTestScene::QueueTyping(const char* text)
{
    for (const char* c = text; *c != 0; ++c)
        QueueKey(0, static_cast<char16_t>(*c));
}

// Calls the handler directly instead of waiting for a frame. Null is fine, as the handler then has
// no event to consume.
void InputFieldTestScene::EditPass(InputField* field) { field->HandleUpdateSelected(nullptr); }

std::string InputFieldTestScene::TextOf(InputField* field) { return OrvaneStringToUTF8(field->get_text()); }

std::string InputFieldTestScene::LabelTextOf(InputField* field) { return OrvaneStringToUTF8(field->GetLabel()->get_text()); }
}

using InputFieldTests::CompositionSource;
using VorelEngine::UI::UiInputSource;

// The slot numbers put both methods in the places UiInputSource reserves for them, so calls made
// through that type reach this source.
ORVANE_CLASS(CompositionSource, "InputFieldTests", "CompositionSource", kTestScriptImage, InputModuleTests::ScriptedSource)
{
    ORVANE_METHOD("GetCompositionText", &CompositionSource::GetCompositionText, kOrvaneInstance, UiInputSource::kSlotGetCompositionText);
    ORVANE_METHOD("SetImeMode", &CompositionSource::SetImeMode, kOrvaneInstance, UiInputSource::kSlotSetImeMode);
}
