#pragma once

#include <bitset>
#include <cstdint>

#include "Runtime/BaseClasses/Managers/GameManager.h"
#include "Runtime/Containers/CoreString.h"
#include "Runtime/Containers/DynamicArray.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/SerializedData/SerializeDefines.h"

class InputManager;
struct InputEvent;
class Texture2D;

enum
{
    kKeyCodeCount = 670,       // key codes are 0-669; 0 is no key
    kMouseButtonKeyCode = 323, // mouse button b is key code 323 + b
    kJoystickRowCount = 17,    // row 0 is any joystick, rows 1-16 joystick n
    kJoystickAxisCount = 28,
    kJoystickButtonCount = 20,
};

enum InputAxisType : int32_t
{
    kAxisKeyOrMouseButton = 0,
    kAxisMouseMovement = 1,
    kAxisJoystick = 2,
};

// One named virtual axis. Several axes may share a name; look-ups take them all.
struct InputAxis
{
    InputAxis();

    void SetName(const char* name);
    const core::string& GetName() const { return m_Name; }
    uint32_t GetNameHash() const { return m_NameHash; }

    // Moves the value towards its target for this frame, from the state of input.
    void Update(const InputManager& input, float deltaTime);

    static const char* GetTypeString() { return "InputAxis"; }
    // Version 3; the four buttons are stored as key names.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    core::string descriptiveName;          // display text; not read at run time
    core::string descriptiveNegativeName;  // display text; not read at run time
    int32_t positiveButton;                // key codes; 0 = none
    int32_t negativeButton;
    int32_t altPositiveButton;
    int32_t altNegativeButton;
    int32_t joyNum;                        // 0 = any joystick, 1-16 = joystick n
    int32_t type;                          // InputAxisType
    float value;
    float rawValue;                        // unsmoothed
    int32_t axis;                          // joystick axis, or 0 x, 1 y, 2 scroll y, 3 scroll x
    float gravity;                         // units per second back to 0
    float dead;                            // joystick dead zone
    float sensitivity;                     // speed towards the target, or a multiplier
    bool snap;                             // pressing against the sign jumps to 0 first
    bool invert;

private:
    void UpdateButtons(const InputManager& input, float deltaTime);

    core::string m_Name;
    uint32_t m_NameHash;                   // FNV-1a of m_Name, kept in step with it
};

// The classic input state scripts query: keys and buttons held, pressed and released this frame,
// the emulated mouse, joystick axes and the named virtual axes. The platform layer feeds it; the
// player loop updates the axes early in the frame and ends the frame. Main thread only.
class InputManager : public GlobalGameManager
{
    DECLARE_OBJECT_CLASS(InputManager, GlobalGameManager)
    // Stored: "m_Axes", version 2; version 1 data gains the Submit and Cancel axes.
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit InputManager(MemLabelId label);

    // Clears all input state.
    void CheckConsistency() override;
    // The default axes only.
    void Reset() override;

    // Codes outside 0-669 are ignored.
    void SetKeyState(int32_t key, bool pressed);
    bool GetKey(int32_t key) const;
    bool GetKeyDown(int32_t key) const;
    bool GetKeyUp(int32_t key) const;

    // Writes outside the rows and axes are ignored; reads there give 0.
    void SetJoystickAxis(int32_t row, int32_t axis, float value);
    float GetJoystickAxis(int32_t row, int32_t axis) const;

    // Of the axes with that name, the value of largest magnitude (the earlier on ties); 0 when
    // none has it.
    float GetAxis(const char* name) const;
    // The same over the raw value of button axes and the value of the others.
    float GetAxisRaw(const char* name) const;
    // Whether any button axis of that name had one of its buttons go down this frame.
    bool GetButtonDown(const char* name) const;

    // The per-frame axis update with the time manager's active delta time.
    void ProcessInput();
    void ProcessInput(float deltaTime);
    // Clears the pressed and released sets, the mouse and scroll deltas and the input string.
    void EndFrame();
    // Zeroes every axis, key set, joystick value and the mouse and scroll deltas.
    void ResetInputAxes();
    void SetupDefaultAxes();
    // Turns the frame's touches into mouse buttons 0-2 and a mouse position, and queues the
    // matching GUI events for display.
    void EmulateMouseWithTouches(int32_t display);

    dynamic_array<InputAxis>& GetAxes() { return m_Axes; }
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    const Vector2f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector2f& delta) { m_MouseDelta = delta; }
    const Vector2f& GetMouseScrollDelta() const { return m_ScrollDelta; }
    void SetMouseScrollDelta(const Vector2f& delta) { m_ScrollDelta = delta; }
    const core::string& GetInputString() const { return m_InputString; }
    const core::string& GetCompositionString() const { return m_CompositionString; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    int32_t GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int32_t mode) { m_IMECompositionMode = mode; }
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool active) { m_TextFieldInput = active; }
    // Set by a quit request, cleared when it is cancelled.
    bool ShouldQuit() const { return m_ShouldQuit || m_ShouldQuitNextFrame; }
    void SetShouldQuit(bool quit) { m_ShouldQuit = m_ShouldQuitNextFrame = quit; }
    // The two quit-request flags one by one; a quit request sets both.
    bool GetQuitRequest() const { return m_ShouldQuit; }
    bool GetQuitRequestNextFrame() const { return m_ShouldQuitNextFrame; }
    void SetQuitRequestNextFrame(bool quit) { m_ShouldQuitNextFrame = quit; }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }
    void SetSimulateMouseWithTouches(bool simulate) { m_SimulateMouseWithTouches = simulate; }

protected:
    ~InputManager() override = default;

private:
    typedef std::bitset<kKeyCodeCount> KeySet;

    template<class TransferFunction>
    void TransferAxes(TransferFunction& transfer);
    template<class TransferFunction>
    void ReadAxes(TransferFunction& transfer, int32_t count);
    void AppendSubmitAndCancelAxes();
    // Calls visit with every axis of that name: hash first, then the full name.
    template<class Visit>
    void ForEachAxisNamed(const char* name, Visit visit) const;
    void UpdateMouseFromTouches();
    // An event at the mouse position in GUI coordinates, as every emulated event starts.
    InputEvent MakeEmulatedMouseEvent(int32_t display) const;
    void QueueEmulatedMouseEvents(int32_t display, const bool down[3]);

    dynamic_array<InputAxis> m_Axes;
    KeySet m_KeysHeld;
    KeySet m_KeysDown;                 // went down this frame
    KeySet m_KeysUp;                   // came up this frame
    Vector2f m_MouseDelta;
    Vector2f m_ScrollDelta;
    Vector2f m_MousePosition;          // pixels, origin bottom-left
    float m_JoystickAxes[kJoystickRowCount][kJoystickAxisCount];
    core::string m_InputString;        // cleared every frame
    core::string m_CompositionString;  // the input method's composition text
    Vector2f m_CompositionCursorPos;
    bool m_TextFieldInput;             // cleared by the immediate-mode GUI before each repaint
    int32_t m_IMECompositionMode;
    bool m_ShouldQuit;
    bool m_ShouldQuitNextFrame;
    bool m_SimulateMouseWithTouches;   // touches drive mouse buttons 0-2
    // Touch emulation state carried from one frame to the next.
    int32_t m_PreviousActiveTouches;
    Vector2f m_PreviousTouchPosition;
    bool m_PreviousMouseDown[2];       // buttons 0 and 1, for the GUI events
};

// The manager of the manager table; null before the global managers are loaded.
InputManager* GetInputManager();

// The name of a key code; empty for codes without one and outside 0-669. Never null.
const char* KeyToString(int32_t key);
// The code of a key name; 0 for an empty or unknown name.
int32_t StringToKey(const char* name);
// The key code of button of joystick row (0 = any joystick); 0 outside rows 0-16 and buttons 0-19.
int32_t JoystickButtonToKey(int32_t row, int32_t button);

// Joystick rows of named devices, over the named input registry.
struct JoystickNameRegistry
{
    // The index of the name's entry, added as connected when missing.
    static int32_t Register(const char* name);
    static void SetConnected(const char* name, bool connected);
};

// The process-wide cursor settings. Nothing in the engine reads them back yet.
struct CursorSettings
{
    struct Cursor
    {
        int32_t mode;
        int32_t textureInstanceID;
        Vector2f hotspot;
    };
    Cursor defaultCursor;
    Cursor currentCursor;
    bool changed;
};

// With a texture, makes it the default and current cursor; without one changes nothing.
CursorSettings& SetDefaultCursor(Texture2D* texture, const Vector2f& hotspot);

void RegisterInputManagerType();
