/*
 * Turns raw key, mouse, joystick and touch state into named axes, and keeps the table that links
 * key codes to names. Input sources write state through the setters, ProcessInput then updates the
 * axes from it, the getters read the results, and EndFrame clears what is valid for one frame
 * only. Touches can stand in for the mouse, both as key state and as queued GUI events. Axes are
 * stored with key names instead of codes, so the name table must exist before axes are created,
 * read or written.
 */
#include "Runtime/Input/InputManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/BaseClasses/OpenHashMap.h"
#include "Runtime/BaseClasses/Registration/ClassRegistration.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/NamedInputRegistry.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/SerializedData/SerializeImplementation.h"

TypeRecord InputManager::s_TypeRecord {};

namespace
{
// The key-name table: a name per code, and the codes sorted by name for look-ups.
struct KeyNameTable
{
    // Room for 23 characters and the terminator; snprintf cuts off longer names. "joystick 1
    // button 10" takes 20 characters.
    enum { kNameCapacity = 24 };

    char names[kKeyCodeCount][kNameCapacity];
    uint16_t codesByName[kKeyCodeCount];
    int32_t namedCount;           // entries of codesByName in use
    int32_t joystickBaseCode;     // the code of "joystick button 0"
};

KeyNameTable* s_KeyNames = nullptr;

// The position in this list fixes the code: FillKeyNames numbers the entries from 300, so
// "numlock" is 300 and "left shift" is 304. An entry inserted in the middle would shift the codes
// after it. The same holds for the two lists below, which start at 273 and 266.
const char* const kModifierAndSystemKeyNames[] = { "numlock", "caps lock", "scroll lock", "right shift", "left shift", "right ctrl",
    "left ctrl", "right alt", "left alt", "right cmd", "left cmd", "left super", "right super", "alt gr", "compose", "help",
    "print screen", "sys req", "break", "menu", "power", "euro", "undo" };
const char* const kNavigationKeyNames[] = { "up", "down", "right", "left", "insert", "home", "end", "page up", "page down" };
const char* const kKeypadKeyNames[] = { "[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals" };

void SetKeyName(KeyNameTable& table, int32_t code, const char* name)
{
    snprintf(table.names[code], KeyNameTable::kNameCapacity, "%s", name);
}

void SetNumberedKeyName(KeyNameTable& table, int32_t code, const char* format, int32_t number)
{
    snprintf(table.names[code], KeyNameTable::kNameCapacity, format, number);
}

template<size_t Count>
void SetKeyNames(KeyNameTable& table, int32_t firstCode, const char* const (&names)[Count])
{
    for (size_t index = 0; index < Count; ++index)
        SetKeyName(table, firstCode + static_cast<int32_t>(index), names[index]);
}

void FillKeyNames(KeyNameTable& table)
{
    // An empty name marks a code without a key, and SortKeyNames leaves such codes out. The zeros
    // also terminate the one-character names written below.
    memset(table.names, 0, sizeof(table.names));
    const struct
    {
        int32_t code;
        const char* name;
    } singles[] = { { 8, "backspace" }, { 9, "tab" }, { 12, "clear" }, { 13, "return" }, { 19, "pause" }, { 27, "escape" },
        { 32, "space" }, { 127, "delete" } };
    for (const auto& single : singles)
        SetKeyName(table, single.code, single.name);
    // Printable keys are named by their character; '%' has no key, upper-case letters neither.
    for (int32_t code = 33; code <= 122; ++code)
    {
        if (code != '%' && (code <= 64 || code >= 91))
            table.names[code][0] = static_cast<char>(code);
    }
    for (int32_t world = 0; world < 96; ++world)
        SetNumberedKeyName(table, 160 + world, "world %d", world);
    for (int32_t digit = 0; digit < 10; ++digit)
        SetNumberedKeyName(table, 256 + digit, "[%d]", digit);
    SetKeyNames(table, 266, kKeypadKeyNames);
    SetKeyNames(table, 273, kNavigationKeyNames);
    // Function keys count from 1, so "f1" is code 282 and "f15" is 296.
    for (int32_t function = 1; function <= 15; ++function)
        SetNumberedKeyName(table, 281 + function, "f%d", function);
    SetKeyNames(table, 300, kModifierAndSystemKeyNames);
    for (int32_t button = 0; button < 7; ++button)
        SetNumberedKeyName(table, kMouseButtonKeyCode + button, "mouse %d", button);
    // Row 0 has names without a joystick number. Row n starts kJoystickButtonCount * n codes
    // further on, and JoystickButtonToKey relies on the same layout.
    for (int32_t button = 0; button < kJoystickButtonCount; ++button)
        SetNumberedKeyName(table, 330 + button, "joystick button %d", button);
    for (int32_t joystick = 1; joystick < kJoystickRowCount; ++joystick)
    {
        for (int32_t button = 0; button < kJoystickButtonCount; ++button)
        {
            snprintf(table.names[330 + kJoystickButtonCount * joystick + button], KeyNameTable::kNameCapacity, "joystick %d button %d",
                joystick, button);
        }
    }
}

void SortKeyNames(KeyNameTable& table)
{
    table.namedCount = 0;
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
    {
        if (table.names[code][0] != 0)
            table.codesByName[table.namedCount++] = static_cast<uint16_t>(code);
    }
    // The order must be the strcmp order that the binary search in StringToKey uses.
    std::sort(table.codesByName, table.codesByName + table.namedCount,
        [&table](uint16_t a, uint16_t b) { return strcmp(table.names[a], table.names[b]) < 0; });
}

void BuildKeyNameTable()
{
    if (s_KeyNames != nullptr)
        return;
    KeyNameTable* table = NewObjectWithLabel<KeyNameTable>(kMemInput);
    FillKeyNames(*table);
    SortKeyNames(*table);
    // The table is published before the next line because StringToKey reads it through s_KeyNames;
    // with the two lines swapped the base code would be 0.
    s_KeyNames = table;
    table->joystickBaseCode = StringToKey("joystick button 0");
}

void FreeKeyNameTable()
{
    DeleteObjectWithLabel(s_KeyNames, kMemInput);
    // With the pointer cleared, look-ups return an empty name or code 0 instead of reading freed
    // memory, and the table can be built again.
    s_KeyNames = nullptr;
}

// The sum is 56 bytes. TransferAxes hands it to the reader so that a stored axis count is checked
// before an array of that length is created.
enum : uint64_t
{
    // Seven strings of at least their length word, three floats, two flags padded to 4, three ints.
    kMinimumStoredAxisSize = 7 * 4 + 3 * 4 + 4 + 3 * 4,
};

// An off-screen pointer position: nothing stays under it.
const Vector2f kNoPointerPosition(FLT_MAX, FLT_MAX);

// One row of the default table, with keys given by name. It has no joystick number, so these axes
// keep joyNum 0, the row that merges the joysticks.
struct DefaultAxis
{
    const char* name;
    int32_t type;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    int32_t axis;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;
};

// Several names occur more than once, for example "Horizontal" for keys and for a stick; GetAxis
// picks the strongest of them. A sensitivity of 3 reaches full deflection in a third of a second,
// while 1000 gets there in one step at usual frame times: 0.02 s * 1000 = 20, limited to 1.
const DefaultAxis kDefaultAxes[] = {
    { "Horizontal", kAxisKeyOrMouseButton, "right", "left", "d", "a", 0, 3.0f, 0.001f, 3.0f, true, false },
    { "Vertical", kAxisKeyOrMouseButton, "up", "down", "w", "s", 0, 3.0f, 0.001f, 3.0f, true, false },
    { "Fire1", kAxisKeyOrMouseButton, "left ctrl", "", "mouse 0", "", 0, 1000.0f, 0.001f, 1000.0f, false, false },
    { "Fire2", kAxisKeyOrMouseButton, "left alt", "", "mouse 1", "", 0, 1000.0f, 0.001f, 1000.0f, false, false },
    { "Fire3", kAxisKeyOrMouseButton, "left shift", "", "mouse 2", "", 0, 1000.0f, 0.001f, 1000.0f, false, false },
    { "Jump", kAxisKeyOrMouseButton, "space", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false },
    { "Mouse X", kAxisMouseMovement, "", "", "", "", 0, 0.0f, 0.0f, 0.1f, false, false },
    { "Mouse Y", kAxisMouseMovement, "", "", "", "", 1, 0.0f, 0.0f, 0.1f, false, false },
    { "Mouse ScrollWheel", kAxisMouseMovement, "", "", "", "", 2, 0.0f, 0.0f, 0.1f, false, false },
    { "Horizontal", kAxisJoystick, "", "", "", "", 0, 0.0f, 0.19f, 1.0f, false, false },
    { "Vertical", kAxisJoystick, "", "", "", "", 1, 0.0f, 0.19f, 1.0f, false, true },
    { "Fire1", kAxisKeyOrMouseButton, "joystick button 0", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false },
    { "Fire2", kAxisKeyOrMouseButton, "joystick button 1", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false },
    { "Fire3", kAxisKeyOrMouseButton, "joystick button 2", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false },
    { "Jump", kAxisKeyOrMouseButton, "joystick button 3", "", "", "", 0, 1000.0f, 0.001f, 1000.0f, false, false },
    // The Submit/Cancel group, also appended to data stored before it existed.
    { "Submit", kAxisKeyOrMouseButton, "return", "", "joystick button 0", "", 0, 1000.0f, 0.001f, 1000.0f, false, false },
    { "Submit", kAxisKeyOrMouseButton, "enter", "", "space", "", 0, 1000.0f, 0.001f, 1000.0f, false, false },
    { "Cancel", kAxisKeyOrMouseButton, "escape", "", "joystick button 1", "", 0, 1000.0f, 0.001f, 1000.0f, false, false },
};
const size_t kDefaultAxisCount = sizeof(kDefaultAxes) / sizeof(kDefaultAxes[0]);
// Index of the first "Submit" row. Fifteen rows come before it, so this number must change when a
// row is added or removed above.
const size_t kFirstSubmitAndCancelAxis = 15;

void AppendDefaultAxes(dynamic_array<InputAxis>& axes, size_t first)
{
    for (size_t index = first; index < kDefaultAxisCount; ++index)
    {
        const DefaultAxis& source = kDefaultAxes[index];
        InputAxis axis;
        axis.SetName(source.name);
        axis.type = source.type;
        // Names are resolved at this moment; without the key-name table, or for an empty name, the
        // code is 0.
        axis.positiveButton = StringToKey(source.positive);
        axis.negativeButton = StringToKey(source.negative);
        axis.altPositiveButton = StringToKey(source.altPositive);
        axis.altNegativeButton = StringToKey(source.altNegative);
        axis.axis = source.axis;
        axis.gravity = source.gravity;
        axis.dead = source.dead;
        axis.sensitivity = source.sensitivity;
        axis.snap = source.snap;
        axis.invert = source.invert;
        axes.push_back(axis);
    }
}

// Limits the value to -1 to 1, returns 0 inside the dead zone and stretches the rest so that the
// output starts at 0 on the zone's edge instead of jumping. With dead 0.19, a value of 0.595 gives
// (0.595 - 0.19) / 0.81 = 0.5.
float ApplyDeadZone(float value, float dead)
{
    if (value > 1.0f)
        return 1.0f;
    if (value < -1.0f)
        return -1.0f;
    if (value > -dead && value < dead)
        return 0.0f;
    const float magnitude = (std::fabs(value) - dead) / (1.0f - dead);
    return value < 0.0f ? -magnitude : magnitude;
}

// Stops at zero instead of crossing it: 0.05 with a step of 0.06 becomes 0, not -0.01.
float MoveTowardsZero(float value, float step)
{
    if (value > 0.0f)
        return std::max(value - step, 0.0f);
    if (value < 0.0f)
        return std::min(value + step, 0.0f);
    return value;
}

// A key code stored as its name; on reading, an unknown or empty name is code 0 and an absent
// field keeps the code.
template<class TransferFunction>
void TransferKey(TransferFunction& transfer, int32_t& key, const char* name)
{
    // Starts out as the present key's name: this is what a write stores, and a read replaces it.
    core::string keyName(KeyToString(key));
    transfer.Transfer(keyName, name);
    if constexpr (TransferFunction::IsConvertingRead())
    {
        if (transfer.DidReadLastField())
            key = StringToKey(keyName.c_str());
    }
    else if constexpr (TransferFunction::IsReading())
    {
        key = StringToKey(keyName.c_str());
    }
}

float GetScreenHeight()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
}
}

InputAxis::InputAxis()
    : positiveButton(0)
    , negativeButton(0)
    , altPositiveButton(0)
    , altNegativeButton(0)
    , joyNum(0)
    , type(kAxisKeyOrMouseButton)
    , value(0.0f)
    , rawValue(0.0f)
    , axis(0)
    , gravity(0.0f)
    , dead(0.001f)
    , sensitivity(0.1f)
    , snap(false)
    , invert(false)
    , m_NameHash(openhash::HashString(""))
{
}

// Sets name and hash together. ForEachAxisNamed compares the hash first, so a name changed without
// its hash could no longer be found.
void InputAxis::SetName(const char* name)
{
    m_Name = name != nullptr ? name : "";
    m_NameHash = openhash::HashString(m_Name.c_str());
}

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The value is stored inverted between frames, and key axes build on last frame's value.
    // Undoing the inversion first lets UpdateButtons work in the plain direction: a stored -0.5
    // becomes 0.5, may grow to 0.6 and is stored as -0.6.
    if (invert)
        value = -value;
    if (type == kAxisJoystick)
    {
        const float stick = input.GetJoystickAxis(joyNum, axis);
        rawValue = stick;
        value = ApplyDeadZone(stick * sensitivity, dead);
    }
    else if (type == kAxisMouseMovement)
    {
        const Vector2f& mouse = input.GetMouseDelta();
        const Vector2f& scroll = input.GetMouseScrollDelta();
        // Axis 0 and 1 are the mouse movement, 3 is the horizontal scroll, and any other number, 2
        // included, is the vertical scroll. The result is a movement per frame, so it is neither
        // multiplied by the frame time nor limited to 1.
        const float movement = axis == 0 ? mouse.x : axis == 1 ? mouse.y : axis == 3 ? scroll.x : scroll.y;
        rawValue = movement;
        value = movement * sensitivity;
    }
    else if (type == kAxisKeyOrMouseButton)
    {
        UpdateButtons(input, deltaTime);
    }
    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

void InputAxis::UpdateButtons(const InputManager& input, float deltaTime)
{
    const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
    const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
    rawValue = 0.0f;
    // Opposite keys held together freeze the value where it is, while the raw value reads 0.
    if (positive && negative)
        return;
    if (positive)
    {
        // With snap, reversing direction spends one update at exactly 0 and starts to grow on the
        // next.
        if (snap && value < 0.0f)
            value = 0.0f;
        else
        {
            value += deltaTime * sensitivity;
            // While the value is still on the other side, gravity helps to bring it back. With a
            // step of 0.1 s and both rates at 3, -0.5 rises to -0.2 and then, still negative, to
            // 0.1. The negative direction below mirrors this.
            if (value < 0.0f)
                value += deltaTime * gravity;
        }
        value = std::min(value, 1.0f);
        rawValue = 1.0f;
    }
    else if (negative)
    {
        if (snap && value > 0.0f)
            value = 0.0f;
        else
        {
            value -= deltaTime * sensitivity;
            if (value > 0.0f)
                value -= deltaTime * gravity;
        }
        value = std::max(value, -1.0f);
        rawValue = -1.0f;
    }
    else if (gravity != 0.0f)
    {
        value = MoveTowardsZero(value, deltaTime * gravity);
    }
}

// The order of the calls is the stored layout, so fields must not be moved; the negative keys come
// before the positive ones.
template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    // The name was read straight into the member, bypassing SetName, so its hash has to be brought
    // up to date here.
    if constexpr (TransferFunction::IsReading())
        m_NameHash = openhash::HashString(m_Name.c_str());
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferKey(transfer, negativeButton, "negativeButton");
    TransferKey(transfer, positiveButton, "positiveButton");
    TransferKey(transfer, altNegativeButton, "altNegativeButton");
    TransferKey(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity");
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    // Pads the two one-byte flags to four bytes before the integers that follow.
    transfer.Align();
    transfer.Transfer(type, "type");
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

InputManager::InputManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_Axes(kMemDynamicArray)
    , m_MouseDelta(0.0f, 0.0f)
    , m_ScrollDelta(0.0f, 0.0f)
    , m_MousePosition(0.0f, 0.0f)
    , m_JoystickAxes()
    , m_CompositionCursorPos(0.0f, 0.0f)
    , m_TextFieldInput(false)
    , m_IMECompositionMode(0)
    , m_ShouldQuit(false)
    , m_ShouldQuitNextFrame(false)
    , m_SimulateMouseWithTouches(true)
    , m_PreviousActiveTouches(0)
    , m_PreviousTouchPosition(0.0f, 0.0f)
    , m_PreviousMouseDown { false, false }
{
    // Needs the key-name table to be built already, otherwise each default binding would become
    // code 0.
    SetupDefaultAxes();
}

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    // Drops held keys and joystick values too, not just the axis values.
    ResetInputAxes();
}

void InputManager::Reset()
{
    Super::Reset();
    // SetupDefaultAxes appends, so the old axes must go first or the defaults would be added
    // behind them.
    m_Axes.clear();
    m_CompositionString.Resize(0);
    SetupDefaultAxes();
}

void InputManager::SetupDefaultAxes()
{
    AppendDefaultAxes(m_Axes, 0);
}

void InputManager::AppendSubmitAndCancelAxes()
{
    AppendDefaultAxes(m_Axes, kFirstSubmitAndCancelAxis);
}

// Derives the one-frame down and up marks from changes of the held state. Repeated presses of a
// held key give no second down mark, and releasing a key that is not held gives no up mark. Codes
// outside the table are ignored.
void InputManager::SetKeyState(int32_t key, bool pressed)
{
    // Codes come from devices and plug-ins as well as from the key table.
    if (key < 0 || key >= kKeyCodeCount)
        return;
    const bool held = m_KeysHeld.test(static_cast<size_t>(key));
    if (pressed)
    {
        if (!held)
            m_KeysDown.set(static_cast<size_t>(key));
        m_KeysHeld.set(static_cast<size_t>(key));
        return;
    }
    if (held)
        m_KeysUp.set(static_cast<size_t>(key));
    m_KeysHeld.reset(static_cast<size_t>(key));
}

bool InputManager::GetKey(int32_t key) const
{
    if (key < 0 || key >= kKeyCodeCount)
        return false;
    // The down mark counts as well, so a key pressed and released within one frame still reads as
    // pressed for that frame.
    return m_KeysHeld.test(static_cast<size_t>(key)) || m_KeysDown.test(static_cast<size_t>(key));
}

bool InputManager::GetKeyDown(int32_t key) const
{
    return key >= 0 && key < kKeyCodeCount && m_KeysDown.test(static_cast<size_t>(key));
}

bool InputManager::GetKeyUp(int32_t key) const
{
    return key >= 0 && key < kKeyCodeCount && m_KeysUp.test(static_cast<size_t>(key));
}

// Positions outside the array are ignored. Row 0 is recomputed by each ProcessInput, so a value
// written there does not last; joysticks belong in the rows from 1 up.
void InputManager::SetJoystickAxis(int32_t row, int32_t axis, float value)
{
    if (row < 0 || row >= kJoystickRowCount || axis < 0 || axis >= kJoystickAxisCount)
        return;
    m_JoystickAxes[row][axis] = value;
}

float InputManager::GetJoystickAxis(int32_t row, int32_t axis) const
{
    if (row < 0 || row >= kJoystickRowCount || axis < 0 || axis >= kJoystickAxisCount)
        return 0.0f;
    return m_JoystickAxes[row][axis];
}

// Visits each axis of that name, since names may repeat. The hash quickly rules out most others,
// and the string comparison settles equal hashes of different names.
template<class Visit>
void InputManager::ForEachAxisNamed(const char* name, Visit visit) const
{
    if (name == nullptr)
        return;
    const uint32_t hash = openhash::HashString(name);
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.GetNameHash() == hash && strcmp(axis.GetName().c_str(), name) == 0)
            visit(axis);
    }
}

// Among axes of the same name the largest magnitude wins, with its sign: keys at 0.4 and a stick
// at -0.7 give -0.7. On a tie the earlier axis is kept, and an unknown name gives 0.
float InputManager::GetAxis(const char* name) const
{
    float result = 0.0f;
    ForEachAxisNamed(name, [&result](const InputAxis& axis) {
        if (std::fabs(axis.value) > std::fabs(result))
            result = axis.value;
    });
    return result;
}

float InputManager::GetAxisRaw(const char* name) const
{
    float result = 0.0f;
    ForEachAxisNamed(name, [&result](const InputAxis& axis) {
        // Key axes report the unsmoothed -1, 0 or 1. Mouse and joystick axes return the processed
        // value, with sensitivity and, for joysticks, the dead zone applied.
        const float raw = axis.type == kAxisKeyOrMouseButton ? axis.rawValue : axis.value;
        if (std::fabs(raw) > std::fabs(result))
            result = raw;
    });
    return result;
}

bool InputManager::GetButtonDown(const char* name) const
{
    bool down = false;
    ForEachAxisNamed(name, [this, &down](const InputAxis& axis) {
        if (axis.type != kAxisKeyOrMouseButton)
            return;
        // The negative buttons count as well, so "left" going down makes the button "Horizontal"
        // go down.
        for (int32_t key : { axis.positiveButton, axis.negativeButton, axis.altPositiveButton, axis.altNegativeButton })
            down = down || GetKeyDown(key);
    });
    return down;
}

void InputManager::ProcessInput()
{
    const TimeManager* time = GetTimeManager();
    // Without a time manager the step is 0, so key axes neither build up nor fall back.
    ProcessInput(time != nullptr ? time->GetDeltaTime() : 0.0f);
}

void InputManager::ProcessInput(float deltaTime)
{
    // Row 0 takes, per axis, the value of largest magnitude over the joysticks.
    float* anyJoystick = m_JoystickAxes[0];
    // Cleared first, or the largest value of an earlier frame would stay after the stick is
    // released.
    std::fill(anyJoystick, anyJoystick + kJoystickAxisCount, 0.0f);
    for (int32_t row = 1; row < kJoystickRowCount; ++row)
    {
        for (int32_t axis = 0; axis < kJoystickAxisCount; ++axis)
        {
            if (std::fabs(m_JoystickAxes[row][axis]) > std::fabs(anyJoystick[axis]))
                anyJoystick[axis] = m_JoystickAxes[row][axis];
        }
    }
    // Must follow the merge above, because axes with joyNum 0 read row 0.
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

// Call it after the frame's readers are done, since the down and up marks are lost here. Held
// keys, the joystick rows and the mouse position carry over to the next frame.
void InputManager::EndFrame()
{
    m_KeysDown.reset();
    m_KeysUp.reset();
    m_MouseDelta = Vector2f::zero;
    m_ScrollDelta = Vector2f::zero;
    m_InputString.Resize(0);
}

// Forgets held keys without setting up marks. A key that is still physically pressed gets a new
// down mark when its source next reports it.
void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    m_KeysHeld.reset();
    m_KeysDown.reset();
    m_KeysUp.reset();
    for (float(&row)[kJoystickAxisCount] : m_JoystickAxes)
        std::fill(row, row + kJoystickAxisCount, 0.0f);
    m_MouseDelta = Vector2f::zero;
    m_ScrollDelta = Vector2f::zero;
}

void InputManager::EmulateMouseWithTouches(int32_t display)
{
    const int32_t active = static_cast<int32_t>(CountActiveTouches());
    bool down[3];
    for (int32_t button = 0; button < 3; ++button)
    {
        // The number of touches decides which buttons are down: two touches hold buttons 0 and 1.
        // With the simulation switched off this array is still filled, so the GUI events below are
        // still queued and only the key state is left alone.
        down[button] = button < active;
        if (!m_SimulateMouseWithTouches)
            continue;
        if (down[button])
            SetKeyState(kMouseButtonKeyCode + button, true);
        else if (button < m_PreviousActiveTouches)
            SetKeyState(kMouseButtonKeyCode + button, false);
    }
    m_PreviousActiveTouches = active;
    // Must run before the events are queued, as they carry the position and the delta computed
    // here.
    UpdateMouseFromTouches();
    QueueEmulatedMouseEvents(display, down);
}

void InputManager::UpdateMouseFromTouches()
{
    const uint32_t count = TouchRecordCount();
    Vector2f sum(0.0f, 0.0f);
    uint32_t indirect = 0;
    bool cancelled = false;
    TouchRecord record;
    for (uint32_t index = 0; index < count && CopyTouchRecord(index, &record); ++index)
    {
        if (record.type == kTouchTypeIndirect)
        {
            ++indirect;
            continue;
        }
        // The loop keeps going after a cancelled touch so that the indirect touches are still
        // counted for the division below.
        if (cancelled)
            continue;
        if (record.phase == kTouchPhaseCancelled)
        {
            // Replaces the sum collected so far; even after the division the position is far off
            // the screen.
            sum = kNoPointerPosition;
            cancelled = true;
        }
        else
        {
            sum += Vector2f(record.positionX, record.positionY);
        }
    }
    // Indirect touches do not point at the screen: the position averages the others only.
    if (count <= indirect)
        return;
    // Two touches at (100, 200) and (300, 400) put the mouse at (200, 300). The early return above
    // keeps the divisor from being zero.
    m_MousePosition = sum * (1.0f / static_cast<float>(count - indirect));
    m_MouseDelta = m_MousePosition - m_PreviousTouchPosition;
    m_ScrollDelta = Vector2f::zero;
    m_PreviousTouchPosition = m_MousePosition;
}

InputEvent InputManager::MakeEmulatedMouseEvent(int32_t display) const
{
    InputEvent event(display);
    // Touch positions count from the bottom and GUI positions from the top: on a screen 1000 high,
    // y 300 becomes 700.
    event.mousePosition = Vector2f(m_MousePosition.x, GetScreenHeight() - m_MousePosition.y);
    event.delta = m_MouseDelta;
    event.pressure = 1.0f;
    event.clickCount = 1;
    const uint32_t active = CountActiveTouches();
    TouchRecord record;
    // The highest tap count among the active touches is used, and never less than 1.
    for (uint32_t index = 0; index < active && CopyTouchRecord(index, &record); ++index)
        event.clickCount = std::max(event.clickCount, record.tapCount);
    return event;
}

void InputManager::QueueEmulatedMouseEvents(int32_t display, const bool down[3])
{
    GUIEventManager& events = GetGUIEventManager();
    // A sum of squared lengths, so the threshold below stands for a movement of about 0.001.
    const float movement = Dot(m_MouseDelta, m_MouseDelta) + Dot(m_ScrollDelta, m_ScrollDelta);
    if (movement > 0.000001f)
    {
        InputEvent event = MakeEmulatedMouseEvent(display);
        event.type = kInputEventMouseMove;
        event.button = 0;
        // A drag needs the button down now and on the previous call, so the frame of the press
        // itself gives no drag. When both buttons qualify, the one event is reported for button 1.
        if (down[0] && m_PreviousMouseDown[0])
            event.type = kInputEventMouseDrag;
        if (down[1] && m_PreviousMouseDown[1])
        {
            event.type = kInputEventMouseDrag;
            event.button = 1;
        }
        // A move without a held button is not an event here.
        if (event.type == kInputEventMouseDrag)
            events.QueueEvent(event);
    }
    for (int32_t button = 0; button < 2; ++button)
    {
        // Only a change of state makes an event. A third touch changes the key state of its button
        // but queues nothing here.
        if (down[button] == m_PreviousMouseDown[button])
            continue;
        InputEvent event = MakeEmulatedMouseEvent(display);
        event.type = down[button] ? kInputEventMouseDown : kInputEventMouseUp;
        event.button = button;
        events.QueueEvent(event);
        if (!down[button])
        {
            // After the real release a second mouse-up follows, for button 0 at the off-screen
            // position, so the last pointer position the GUI sees is not where the finger was.
            InputEvent away(display);
            away.type = kInputEventMouseUp;
            away.mousePosition = kNoPointerPosition;
            events.QueueEvent(away);
        }
        // Updated only now, because the drag check above needs the state of the previous call.
        m_PreviousMouseDown[button] = down[button];
    }
}

template<class TransferFunction>
void InputManager::TransferAxes(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsConvertingRead())
    {
        ConversionFunction converter = nullptr;
        const int32_t result = transfer.BeginTransfer("m_Axes", "vector", &converter);
        // An absent field returns without EndTransfer; a field of another type keeps the present
        // axes but still has to be ended.
        if (result == kConvertingFieldAbsent)
            return;
        // Older layouts may store less per axis; every one stores at least one 4-byte word.
        if (result != kConvertingFieldOtherType)
            transfer.ReadCheckedArray(4, [&](int32_t count) { ReadAxes(transfer, count); });
        transfer.EndTransfer();
    }
    else if constexpr (TransferFunction::IsReading())
    {
        int32_t count = 0;
        // A count that cannot fit is reported by the reader; the axes stay as they were.
        if (!transfer.ReadArrayCount(count, kMinimumStoredAxisSize))
            return;
        ReadAxes(transfer, count);
        transfer.Align();
    }
    else
    {
        transfer.Transfer(m_Axes, "m_Axes");
        transfer.Align();
    }
}

template<class TransferFunction>
void InputManager::ReadAxes(TransferFunction& transfer, int32_t count)
{
    // The axes are read into a separate array and replace the old ones in one step, so a failed
    // read cannot leave a half-filled list.
    dynamic_array<InputAxis> axes(kMemDynamicArray);
    axes.resize_initialized(static_cast<size_t>(count));
    for (InputAxis& axis : axes)
        transfer.Transfer(axis, "data");
    // Data that ran out part way is reported by the reader; the axes stay as they were.
    if (!transfer.IsOutOfRange())
        m_Axes = axes;
}

template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // No field refers to another object.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        transfer.SetVersion(2);
        TransferAxes(transfer);
        if constexpr (TransferFunction::IsConvertingRead())
        {
            // Version 1 data has no Submit and Cancel axes, so the last three default rows are
            // added. This has to come after TransferAxes, which replaces the whole list.
            if (transfer.IsStoredVersionAtMost(1))
                AppendSubmitAndCancelAxes();
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(InputManager)

InputManager* GetInputManager()
{
    return static_cast<InputManager*>(GetManagerFromContext(kInputManagerSlot));
}

// Codes without a key, codes out of range and a missing table give an empty string, not null. The
// pointer leads into the table and is valid only until the table is freed.
const char* KeyToString(int32_t key)
{
    if (s_KeyNames == nullptr || key < 0 || key >= kKeyCodeCount)
        return "";
    return s_KeyNames->names[key];
}

// Returns 0 for an unknown name, so 0 also means no key. Matching is exact, including case:
// "space" is found, "Space" is not.
int32_t StringToKey(const char* name)
{
    if (s_KeyNames == nullptr || name == nullptr || name[0] == 0)
        return 0;
    const KeyNameTable& table = *s_KeyNames;
    const uint16_t* end = table.codesByName + table.namedCount;
    const uint16_t* found = std::lower_bound(table.codesByName, end, name,
        [&table](uint16_t code, const char* wanted) { return strcmp(table.names[code], wanted) < 0; });
    // The search stops at the first name that is not smaller, which for an unknown name is merely
    // its neighbour, so equality has to be checked.
    if (found == end || strcmp(table.names[*found], name) != 0)
        return 0;
    return *found;
}

int32_t JoystickButtonToKey(int32_t row, int32_t button)
{
    if (s_KeyNames == nullptr || row < 0 || row >= kJoystickRowCount || button < 0 || button >= kJoystickButtonCount)
        return 0;
    // With "joystick button 0" at code 330, row 0 gives 330 + button, and each further row adds
    // kJoystickButtonCount. Arguments out of range give 0.
    return s_KeyNames->joystickBaseCode + kJoystickButtonCount * row + button;
}

int32_t JoystickNameRegistry::Register(const char* name)
{
    return FindOrAddInputName(name);
}

void JoystickNameRegistry::SetConnected(const char* name, bool connected)
{
    SetInputNameState(name, connected ? 1 : 0);
}

// The settings are one static object shared by all callers. A null texture changes nothing, so
// such a call simply reads the current settings; otherwise the new default also becomes the
// current cursor at once.
CursorSettings& SetDefaultCursor(Texture2D* texture, const Vector2f& hotspot)
{
    static CursorSettings s_Cursor {};
    if (texture == nullptr)
        return s_Cursor;
    // Keeps the texture's instance ID, not a pointer to it.
    s_Cursor.defaultCursor = CursorSettings::Cursor { 0, texture->GetInstanceID(), hotspot };
    s_Cursor.currentCursor = s_Cursor.defaultCursor;
    s_Cursor.changed = true;
    return s_Cursor;
}

void RegisterInputManagerType()
{
    ClassCallbacks callbacks {};
    // Ties the life of the key-name table to the registered class, whose constructor needs the
    // table for its default axes.
    callbacks.initialize = BuildKeyNameTable;
    callbacks.cleanup = FreeKeyNameTable;
    RegisterObjectClass<InputManager>({ "InputManager", "", "Core", 13, kConcreteClass }, callbacks);
}
