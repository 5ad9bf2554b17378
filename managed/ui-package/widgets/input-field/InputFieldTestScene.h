#pragma once
// The scene of the input-field tests: the input-module scene (an overlay canvas on a 200 x 100
// pixel screen, an event system with a scripted source) with fields whose labels use the size-16
// bitmap test font (every character 10 wide), a composition text the source reports, the engine's
// key queue, a recording shell keyboard, and the platform code of the headless host.
#include <memory>
#include <string>
#include <vector>

#include "managed/ui-package/events/input-modules/InputModuleTestScene.h"
#include "managed/ui-package/widgets/input-field/InputField.h"

struct LayoutTestFont;

namespace VorelEngine
{
struct Font;
}

namespace InputFieldTests
{
// The composition text the scene's source reports; empty for none.
std::u16string& Composition();
// The composition mode last given to the scene's source; -1 for none.
int32_t SourceImeMode();

// What the shell's keyboard holds and was asked.
struct ShellKeyboardState
{
    int32_t creations = 0;
    int32_t keyboardType = -1;
    bool options[4] = {};   // autocorrection, multi-line, secure, alert
    std::string text;
    int32_t characterLimit = -1;
    bool active = false;
    int32_t status = 0;
    int32_t selectionStart = 0;
    int32_t selectionLength = 0;
};
ShellKeyboardState& ShellKeyboard();

// Every text each event raised, in order.
struct FieldJournal
{
    std::vector<std::string> changed;
    std::vector<std::string> ended;
};

class InputFieldTestScene : public InputModuleTests::InputModuleTestScene
{
protected:
    InputFieldTestScene();
    ~InputFieldTestScene() override;
    void SetUp() override;
    void TearDown() override;

    // A field of the given size on the canvas, its label filling it.
    VorelEngine::UI::InputField* MakeField(float width = 100.0f, float height = 20.0f);
    // Both events of the field noted in the journal from now on.
    void Listen(VorelEngine::UI::InputField* field);
    // The platform code the engine reports; 0 has no on-screen keyboard.
    static void SetPlatform(int32_t code);
    // Activates the field and runs the frame whose late update begins editing.
    void Focus(VorelEngine::UI::InputField* field);
    // Queues a key press for the next editing pass.
    static void QueueKey(int32_t keyCode, char16_t character, int32_t modifiers = 0);
    static void QueueCommand(const char* name);
    // Queues the characters as key presses without a key code.
    static void QueueTyping(const char* text);
    // The selected field's editing pass over the queued keys.
    void EditPass(VorelEngine::UI::InputField* field);
    static std::string TextOf(VorelEngine::UI::InputField* field);
    static std::string LabelTextOf(VorelEngine::UI::InputField* field);

    FieldJournal journal;
    VorelEngine::Font* font = nullptr;

private:
    std::unique_ptr<LayoutTestFont> m_Font;
};
}
