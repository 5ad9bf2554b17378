#include "Runtime/Input/InputManager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "PlatformDependent/iPhonePlayer/Input/TouchInput.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Textures/Texture2D.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Serialization/ObjectRoundTrip.h"

namespace
{
InputManager* MakeInputManager()
{
    return static_cast<InputManager*>(Object::Produce(&InputManager::s_TypeRecord, &InputManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
}

InputAxis* FindAxis(InputManager& input, const char* name, int32_t type)
{
    for (InputAxis& axis : input.GetAxes())
    {
        if (axis.GetName() == name && axis.type == type)
            return &axis;
    }
    return nullptr;
}

std::string Describe(InputManager& input)
{
    std::string text;
    for (const InputAxis& axis : input.GetAxes())
    {
        text += std::string(axis.GetName().c_str()) + "/" + axis.descriptiveName.c_str() + "/" + axis.descriptiveNegativeName.c_str();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"  // GCC 12 reports a false overlap when a literal is joined to a temporary string
        for (int32_t value : { axis.positiveButton, axis.negativeButton, axis.altPositiveButton, axis.altNegativeButton, axis.joyNum, axis.type, axis.axis })
            text += "," + std::to_string(value);
        for (float value : { axis.gravity, axis.dead, axis.sensitivity })
            text += "," + std::to_string(value);
#pragma GCC diagnostic pop
        text += axis.snap ? ",snap" : ",-";
        text += axis.invert ? ",invert;" : ",-;";
    }
    return text;
}

TouchRecord MakeTouch(float x, float y, int32_t phase, int32_t type = kTouchTypeDirect)
{
    TouchRecord record {};
    record.positionX = x;
    record.positionY = y;
    record.phase = phase;
    record.type = type;
    record.tapCount = 1;
    return record;
}

float ScreenHeight()
{
    const ScreenManager* screen = GetScreenManager();
    return screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
}

class InputManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Input = MakeInputManager();
        ASSERT_NE(m_Input, nullptr);
        GetGUIEventManager().Clear();
        ResetTouchesForFrame();
    }

    void TearDown() override
    {
        Object::DestroySingleObject(m_Input);
        GetGUIEventManager().Clear();
        ResetTouchesForFrame();
    }

    // Commits the touches as one frame and runs the emulation and the axis update.
    void TouchFrame(std::initializer_list<TouchRecord> touches)
    {
        std::vector<TouchRecord> records(touches);
        CommitTouchRecords(records.data(), static_cast<uint32_t>(records.size()));
        m_Input->EmulateMouseWithTouches(0);
    }

    std::vector<InputEvent> PopEvents()
    {
        std::vector<InputEvent> events;
        InputEvent event;
        while (GetGUIEventManager().PopEvent(event))
            events.push_back(event);
        return events;
    }

    InputManager* m_Input = nullptr;
};
}

TEST(InputKeyNames, NamesAndCodes)
{
    const struct
    {
        const char* name;
        int32_t code;
    } cases[] = {
        { "backspace", 8 }, { "return", 13 }, { "space", 32 }, { "!", 33 }, { "0", 48 }, { "?", 63 }, { "@", 64 },
        { "[", 91 }, { "\\", 92 }, { "`", 96 }, { "a", 97 }, { "z", 122 }, { "delete", 127 }, { "world 0", 160 },
        { "world 95", 255 }, { "[0]", 256 }, { "[+]", 270 }, { "equals", 272 }, { "up", 273 }, { "page down", 281 },
        { "f1", 282 }, { "f15", 296 }, { "numlock", 300 }, { "left ctrl", 306 }, { "undo", 322 }, { "mouse 0", 323 },
        { "mouse 6", 329 }, { "joystick button 0", 330 }, { "joystick button 19", 349 }, { "joystick 1 button 0", 350 },
        { "joystick 16 button 19", 669 },
    };
    for (const auto& testCase : cases)
    {
        EXPECT_EQ(StringToKey(testCase.name), testCase.code) << testCase.name;
        EXPECT_STREQ(KeyToString(testCase.code), testCase.name) << testCase.code;
    }
    for (const char* unknown : { "", "%", "A", "f16", "joystick 17 button 0", "mouse", "no such key" })
        EXPECT_EQ(StringToKey(unknown), 0) << unknown;
    EXPECT_EQ(StringToKey(nullptr), 0);
    for (int32_t unnamed : { 0, 37, 65, 90, 128, 297, 670, 900, -1 })
        EXPECT_STREQ(KeyToString(unnamed), "") << unnamed;

    // Every named code reads back as itself.
    int32_t named = 0;
    for (int32_t code = 1; code < kKeyCodeCount; ++code)
    {
        if (KeyToString(code)[0] == 0)
            continue;
        ++named;
        EXPECT_EQ(StringToKey(KeyToString(code)), code) << code;
    }
    EXPECT_EQ(named, 8 + 31 + 32 + 96 + 17 + 9 + 15 + 23 + 7 + 340);
}

TEST(InputKeyNames, JoystickButtonToKey)
{
    EXPECT_EQ(JoystickButtonToKey(0, 0), 330);
    EXPECT_EQ(JoystickButtonToKey(0, 19), 349);
    EXPECT_EQ(JoystickButtonToKey(1, 0), 350);
    EXPECT_EQ(JoystickButtonToKey(16, 19), 669);
    const int32_t outside[][2] = { { 17, 0 }, { -1, 0 }, { 1, 20 }, { 1, -1 } };
    for (const auto& pair : outside)
        EXPECT_EQ(JoystickButtonToKey(pair[0], pair[1]), 0) << pair[0] << " " << pair[1];
}

TEST_F(InputManagerTest, ResetGivesTheDefaultAxes)
{
    const char* const names[] = { "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Mouse X", "Mouse Y",
        "Mouse ScrollWheel", "Horizontal", "Vertical", "Fire1", "Fire2", "Fire3", "Jump", "Submit", "Submit", "Cancel" };
    m_Input->GetAxes().clear();
    m_Input->Reset();
    ASSERT_EQ(m_Input->GetAxes().size(), 18u);
    for (size_t index = 0; index < 18; ++index)
        EXPECT_STREQ(m_Input->GetAxes()[index].GetName().c_str(), names[index]) << index;

    const InputAxis& horizontal = m_Input->GetAxes()[0];
    EXPECT_EQ(horizontal.positiveButton, 275);
    EXPECT_EQ(horizontal.negativeButton, 276);
    EXPECT_EQ(horizontal.altPositiveButton, 100);
    EXPECT_EQ(horizontal.altNegativeButton, 97);
    EXPECT_TRUE(horizontal.snap);
    EXPECT_EQ(m_Input->GetAxes()[2].altPositiveButton, 323);
    EXPECT_EQ(m_Input->GetAxes()[8].axis, 2);
    EXPECT_FLOAT_EQ(m_Input->GetAxes()[9].dead, 0.19f);
    EXPECT_TRUE(m_Input->GetAxes()[10].invert);
    EXPECT_EQ(m_Input->GetAxes()[15].altPositiveButton, 330);
    EXPECT_EQ(m_Input->GetAxes()[16].positiveButton, 271);
}

TEST_F(InputManagerTest, KeyPressedAndReleasedBetweenFramesReadsAllThreeUntilTheFrameEnds)
{
    const int32_t space = StringToKey("space");
    m_Input->SetKeyState(space, true);
    m_Input->SetKeyState(space, false);
    EXPECT_TRUE(m_Input->GetKey(space));
    EXPECT_TRUE(m_Input->GetKeyDown(space));
    EXPECT_TRUE(m_Input->GetKeyUp(space));

    m_Input->EndFrame();
    EXPECT_FALSE(m_Input->GetKey(space));
    EXPECT_FALSE(m_Input->GetKeyDown(space));
    EXPECT_FALSE(m_Input->GetKeyUp(space));

    // A held key goes down once; a repeated press changes nothing.
    m_Input->SetKeyState(space, true);
    m_Input->EndFrame();
    m_Input->SetKeyState(space, true);
    EXPECT_TRUE(m_Input->GetKey(space));
    EXPECT_FALSE(m_Input->GetKeyDown(space));
    // Releasing a key that is not held raises no up.
    m_Input->SetKeyState(97, false);
    EXPECT_FALSE(m_Input->GetKeyUp(97));
}

TEST_F(InputManagerTest, KeyCodesOutsideTheTableAreIgnored)
{
    for (int32_t code : { 670, 671, -1, 100000, INT32_MIN })
    {
        m_Input->SetKeyState(code, true);
        EXPECT_FALSE(m_Input->GetKey(code)) << code;
        EXPECT_FALSE(m_Input->GetKeyDown(code)) << code;
        m_Input->SetKeyState(code, false);
        EXPECT_FALSE(m_Input->GetKeyUp(code)) << code;
    }
    m_Input->SetKeyState(669, true);
    EXPECT_TRUE(m_Input->GetKey(669));
    EXPECT_FALSE(m_Input->GetKey(668));
}

TEST_F(InputManagerTest, KeyAxisMovesWithSensitivityGravityAndSnap)
{
    const int32_t right = StringToKey("right");
    const int32_t left = StringToKey("left");
    auto frame = [this](float expected) {
        m_Input->ProcessInput(0.1f);
        EXPECT_NEAR(m_Input->GetAxis("Horizontal"), expected, 1e-5f);
        m_Input->EndFrame();
    };
    m_Input->SetKeyState(right, true);
    for (float expected : { 0.3f, 0.6f, 0.9f, 1.0f, 1.0f })
        frame(expected);
    EXPECT_FLOAT_EQ(m_Input->GetAxisRaw("Horizontal"), 1.0f);
    m_Input->SetKeyState(right, false);
    for (float expected : { 0.7f, 0.4f, 0.1f, 0.0f, 0.0f })
        frame(expected);
    EXPECT_FLOAT_EQ(m_Input->GetAxisRaw("Horizontal"), 0.0f);

    m_Input->SetKeyState(right, true);
    frame(0.3f);
    frame(0.6f);
    m_Input->SetKeyState(right, false);
    m_Input->SetKeyState(left, true);
    frame(0.0f);
    frame(-0.3f);
    EXPECT_FLOAT_EQ(m_Input->GetAxisRaw("Horizontal"), -1.0f);

    // Both directions held: the value stays, the raw value is 0.
    m_Input->SetKeyState(right, true);
    frame(-0.3f);
    EXPECT_FLOAT_EQ(m_Input->GetAxisRaw("Horizontal"), 0.0f);
}

TEST_F(InputManagerTest, JoystickAxesApplyTheDeadZoneAndInversion)
{
    const struct
    {
        int32_t axis;
        float stick;
        const char* name;
        float expected;
    } cases[] = {
        { 0, 0.1f, "Horizontal", 0.0f },
        { 0, 0.595f, "Horizontal", 0.5f },
        { 0, -0.595f, "Horizontal", -0.5f },
        { 0, 1.2f, "Horizontal", 1.0f },
        { 1, 0.595f, "Vertical", -0.5f },
    };
    for (const auto& testCase : cases)
    {
        m_Input->ResetInputAxes();
        m_Input->SetJoystickAxis(1, testCase.axis, testCase.stick);
        m_Input->ProcessInput(0.1f);
        EXPECT_NEAR(m_Input->GetAxis(testCase.name), testCase.expected, 1e-5f) << testCase.stick;
        EXPECT_NEAR(m_Input->GetAxisRaw(testCase.name), testCase.expected, 1e-5f) << testCase.stick;
    }
    // The inverted axis keeps its value over frames instead of flipping back.
    m_Input->ProcessInput(0.1f);
    EXPECT_NEAR(m_Input->GetAxis("Vertical"), -0.5f, 1e-5f);
}

TEST_F(InputManagerTest, AnyJoystickRowTakesTheLargestMagnitude)
{
    m_Input->SetJoystickAxis(1, 3, 0.3f);
    m_Input->SetJoystickAxis(2, 3, -0.6f);
    m_Input->SetJoystickAxis(16, 27, 0.25f);
    m_Input->SetJoystickAxis(0, 5, 0.9f);
    m_Input->ProcessInput(0.0f);
    EXPECT_FLOAT_EQ(m_Input->GetJoystickAxis(0, 3), -0.6f);
    EXPECT_FLOAT_EQ(m_Input->GetJoystickAxis(0, 27), 0.25f);
    EXPECT_FLOAT_EQ(m_Input->GetJoystickAxis(0, 5), 0.0f);

    m_Input->SetJoystickAxis(17, 0, 1.0f);
    m_Input->SetJoystickAxis(1, 28, 1.0f);
    m_Input->SetJoystickAxis(-1, 0, 1.0f);
    EXPECT_EQ(m_Input->GetJoystickAxis(17, 0), 0.0f);
    EXPECT_EQ(m_Input->GetJoystickAxis(1, 28), 0.0f);
    EXPECT_EQ(m_Input->GetJoystickAxis(-1, -1), 0.0f);
}

TEST_F(InputManagerTest, AxesSharingANameAnswerTogether)
{
    m_Input->SetKeyState(JoystickButtonToKey(0, 0), true);
    m_Input->ProcessInput(0.1f);
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Fire1"), 1.0f);
    EXPECT_FLOAT_EQ(m_Input->GetAxisRaw("Fire1"), 1.0f);
    EXPECT_TRUE(m_Input->GetButtonDown("Fire1"));
    EXPECT_TRUE(m_Input->GetButtonDown("Submit"));
    EXPECT_FALSE(m_Input->GetButtonDown("Fire2"));

    m_Input->EndFrame();
    EXPECT_FALSE(m_Input->GetButtonDown("Fire1"));
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Fire1"), 1.0f);

    // Of two axes with values of equal magnitude the earlier one answers.
    InputAxis* keys = FindAxis(*m_Input, "Horizontal", kAxisKeyOrMouseButton);
    InputAxis* stick = FindAxis(*m_Input, "Horizontal", kAxisJoystick);
    keys->value = 0.5f;
    stick->value = -0.5f;
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Horizontal"), 0.5f);
    stick->value = -0.75f;
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Horizontal"), -0.75f);

    EXPECT_EQ(m_Input->GetAxis("Unknown"), 0.0f);
    EXPECT_EQ(m_Input->GetAxis("horizontal"), 0.0f);
    EXPECT_EQ(m_Input->GetAxis(nullptr), 0.0f);
    EXPECT_FALSE(m_Input->GetButtonDown(nullptr));
}

TEST_F(InputManagerTest, MouseAxesFollowTheDeltas)
{
    m_Input->SetMouseDelta(Vector2f(5.0f, -2.0f));
    m_Input->SetMouseScrollDelta(Vector2f(7.0f, 3.0f));
    m_Input->ProcessInput(0.1f);
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Mouse X"), 0.5f);
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Mouse Y"), -0.2f);
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Mouse ScrollWheel"), 0.3f);
    EXPECT_FLOAT_EQ(m_Input->GetAxisRaw("Mouse X"), 0.5f);

    m_Input->EndFrame();
    EXPECT_EQ(m_Input->GetMouseDelta(), Vector2f::zero);
    EXPECT_EQ(m_Input->GetMouseScrollDelta(), Vector2f::zero);
}

TEST_F(InputManagerTest, ConsistencyCheckClearsAllInputState)
{
    m_Input->SetKeyState(97, true);
    m_Input->SetJoystickAxis(3, 2, 0.8f);
    m_Input->SetMouseDelta(Vector2f(1.0f, 1.0f));
    m_Input->SetKeyState(StringToKey("right"), true);
    m_Input->ProcessInput(0.1f);
    m_Input->CheckConsistency();
    EXPECT_FALSE(m_Input->GetKey(97));
    EXPECT_FALSE(m_Input->GetKeyDown(97));
    EXPECT_EQ(m_Input->GetJoystickAxis(3, 2), 0.0f);
    EXPECT_EQ(m_Input->GetMouseDelta(), Vector2f::zero);
    EXPECT_EQ(m_Input->GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(m_Input->GetAxisRaw("Horizontal"), 0.0f);
}

TEST_F(InputManagerTest, TouchesDriveTheMouseButtonsAndPosition)
{
    TouchFrame({ MakeTouch(100.0f, 200.0f, kTouchPhaseBegan), MakeTouch(300.0f, 400.0f, kTouchPhaseBegan) });
    EXPECT_TRUE(m_Input->GetKey(323));
    EXPECT_TRUE(m_Input->GetKey(324));
    EXPECT_FALSE(m_Input->GetKey(325));
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(200.0f, 300.0f));
    EXPECT_EQ(m_Input->GetMouseDelta(), Vector2f(200.0f, 300.0f));
    m_Input->EndFrame();

    // The second finger lifts: button 1 comes up, button 0 stays held.
    TouchFrame({ MakeTouch(110.0f, 200.0f, kTouchPhaseMoved), MakeTouch(300.0f, 400.0f, kTouchPhaseEnded) });
    EXPECT_TRUE(m_Input->GetKey(323));
    EXPECT_FALSE(m_Input->GetKeyDown(323));
    EXPECT_TRUE(m_Input->GetKeyUp(324));
    EXPECT_EQ(m_Input->GetMouseDelta(), Vector2f(5.0f, 0.0f));
    m_Input->EndFrame();

    TouchFrame({ MakeTouch(110.0f, 200.0f, kTouchPhaseCancelled) });
    EXPECT_TRUE(m_Input->GetKeyUp(323));
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(FLT_MAX, FLT_MAX));
    m_Input->EndFrame();

    // Without touches the position stays where it was.
    TouchFrame({});
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(FLT_MAX, FLT_MAX));
}

TEST_F(InputManagerTest, IndirectTouchesNeitherPressNorMoveTheMouse)
{
    TouchFrame({ MakeTouch(900.0f, 900.0f, kTouchPhaseBegan, kTouchTypeIndirect), MakeTouch(100.0f, 200.0f, kTouchPhaseBegan) });
    EXPECT_TRUE(m_Input->GetKey(323));
    EXPECT_FALSE(m_Input->GetKey(324));
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(100.0f, 200.0f));

    TouchFrame({ MakeTouch(900.0f, 900.0f, kTouchPhaseMoved, kTouchTypeIndirect) });
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(100.0f, 200.0f));
}

TEST_F(InputManagerTest, TouchesLeaveTheButtonsAloneWhenMouseEmulationIsOff)
{
    m_Input->SetSimulateMouseWithTouches(false);
    TouchFrame({ MakeTouch(100.0f, 200.0f, kTouchPhaseBegan) });
    EXPECT_FALSE(m_Input->GetKey(323));
    EXPECT_EQ(m_Input->GetMousePosition(), Vector2f(100.0f, 200.0f));
}

TEST_F(InputManagerTest, OneTouchQueuesDownDragAndUpEvents)
{
    const float height = ScreenHeight();
    TouchRecord touch = MakeTouch(10.0f, 20.0f, kTouchPhaseBegan);
    touch.tapCount = 2;
    TouchFrame({ touch });
    touch = MakeTouch(15.0f, 30.0f, kTouchPhaseMoved);
    TouchFrame({ touch });
    touch = MakeTouch(16.0f, 30.0f, kTouchPhaseEnded);
    TouchFrame({ touch });

    const std::vector<InputEvent> events = PopEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].type, kInputEventMouseDown);
    EXPECT_EQ(events[0].button, 0);
    EXPECT_EQ(events[0].mousePosition, Vector2f(10.0f, height - 20.0f));
    EXPECT_EQ(events[0].clickCount, 2);
    EXPECT_EQ(events[0].pressure, 1.0f);
    EXPECT_EQ(events[1].type, kInputEventMouseDrag);
    EXPECT_EQ(events[1].button, 0);
    EXPECT_EQ(events[1].delta, Vector2f(5.0f, 10.0f));
    EXPECT_EQ(events[1].mousePosition, Vector2f(15.0f, height - 30.0f));
    EXPECT_EQ(events[2].type, kInputEventMouseUp);
    EXPECT_EQ(events[2].mousePosition, Vector2f(16.0f, height - 30.0f));
    EXPECT_EQ(events[2].clickCount, 1);
    EXPECT_EQ(events[3].type, kInputEventMouseUp);
    EXPECT_EQ(events[3].mousePosition, Vector2f(FLT_MAX, FLT_MAX));
    EXPECT_EQ(events[3].pressure, 0.0f);
    EXPECT_EQ(events[3].delta, Vector2f::zero);
}

TEST_F(InputManagerTest, SecondTouchGivesButtonOneEventsAndAThirdNone)
{
    TouchFrame({ MakeTouch(0.0f, 0.0f, kTouchPhaseBegan) });
    PopEvents();
    TouchFrame({ MakeTouch(0.0f, 0.0f, kTouchPhaseStationary), MakeTouch(10.0f, 0.0f, kTouchPhaseBegan) });
    std::vector<InputEvent> events = PopEvents();
    // The average moved with both buttons held before: button 0 had been held, button 1 was not.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, kInputEventMouseDrag);
    EXPECT_EQ(events[0].button, 0);
    EXPECT_EQ(events[1].type, kInputEventMouseDown);
    EXPECT_EQ(events[1].button, 1);

    TouchFrame({ MakeTouch(0.0f, 0.0f, kTouchPhaseStationary), MakeTouch(10.0f, 0.0f, kTouchPhaseStationary),
        MakeTouch(50.0f, 0.0f, kTouchPhaseBegan) });
    events = PopEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, kInputEventMouseDrag);
    EXPECT_EQ(events[0].button, 1);
    EXPECT_TRUE(m_Input->GetKey(325));

    // Two fingers lift without moving the average: button 1 comes up, button 2 only as a key.
    TouchFrame({ MakeTouch(0.0f, 0.0f, kTouchPhaseStationary), MakeTouch(10.0f, 0.0f, kTouchPhaseEnded),
        MakeTouch(50.0f, 0.0f, kTouchPhaseEnded) });
    events = PopEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, kInputEventMouseUp);
    EXPECT_EQ(events[0].button, 1);
    EXPECT_EQ(events[1].type, kInputEventMouseUp);
    EXPECT_EQ(events[1].mousePosition, Vector2f(FLT_MAX, FLT_MAX));
    EXPECT_TRUE(m_Input->GetKey(323));
    EXPECT_TRUE(m_Input->GetKeyUp(324));
    EXPECT_TRUE(m_Input->GetKeyUp(325));
}

TEST_F(InputManagerTest, AxesSurviveEverySerializer)
{
    InputAxis& first = m_Input->GetAxes()[0];
    first.descriptiveName = "Left and right";
    first.descriptiveNegativeName = "Go left";
    first.joyNum = 4;
    first.positiveButton = 900;  // has no name: stored empty, read as none
    first.altNegativeButton = 37;
    InputAxis extra;
    extra.SetName("Extra axis with a long name");
    extra.type = kAxisJoystick;
    extra.axis = 27;
    extra.invert = true;
    extra.gravity = -2.5f;
    extra.positiveButton = 669;
    m_Input->GetAxes().push_back(extra);

    InputManager* expected = MakeInputManager();
    expected->GetAxes() = m_Input->GetAxes();
    expected->GetAxes()[0].positiveButton = 0;
    expected->GetAxes()[0].altNegativeButton = 0;
    const std::string description = Describe(*expected);
    Object::DestroySingleObject(expected);

    CheckObjectThroughEverySerializer(*m_Input, MakeInputManager, [&](InputManager& input) {
        return &input == m_Input ? description : Describe(input);
    });

    // Names read back with their hashes: the look-up finds the read axis.
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*m_Input);
    InputManager* read = MakeInputManager();
    read->GetAxes().clear();
    ASSERT_TRUE(ReadBinaryBytes(*read, bytes));
    read->GetAxes().back().value = 0.25f;
    EXPECT_FLOAT_EQ(read->GetAxis("Extra axis with a long name"), 0.25f);
    Object::DestroySingleObject(read);
}

TEST_F(InputManagerTest, TheStoredLayoutIsVersionTwoWithVersionThreeAxes)
{
    TypeTree tree;
    BuildTypeTree(*m_Input, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "InputManager");
    EXPECT_EQ(root.GetNode().m_Version, 2);
    const TypeTreeIterator axes = root.Children();
    ASSERT_FALSE(axes.IsNull());
    EXPECT_STREQ(axes.Name(), "m_Axes");
    EXPECT_STREQ(axes.Type(), "vector");
    const TypeTreeIterator element = axes.Children().Children().Next();
    EXPECT_STREQ(element.Type(), "InputAxis");
    EXPECT_EQ(element.GetNode().m_Version, 3);
    std::string fields;
    for (TypeTreeIterator field = element.Children(); !field.IsNull(); field = field.Next())
        fields += std::string(field.Name()) + ":" + field.Type() + ",";
    EXPECT_EQ(fields,
        "m_Name:string,descriptiveName:string,descriptiveNegativeName:string,negativeButton:string,positiveButton:string,"
        "altNegativeButton:string,altPositiveButton:string,gravity:float,dead:float,sensitivity:float,snap:bool,invert:bool,"
        "type:int,axis:int,joyNum:int,");
}

namespace
{
// An axis as stored with its buttons as names, for layouts written by hand.
struct StoredAxis
{
    core::string name;
    core::string positiveButton;
    core::string altPositiveButton;
    float sensitivity = 1.0f;

    static const char* GetTypeString() { return "InputAxis"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(positiveButton, "positiveButton");
        transfer.Transfer(altPositiveButton, "altPositiveButton");
        transfer.Transfer(sensitivity, "sensitivity");
    }
};

// The input manager as version 1 stored it: axes without the Submit and Cancel group.
struct StoredInputManagerVersion1
{
    dynamic_array<StoredAxis> axes;

    static const char* GetTypeString() { return "InputManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(axes, "m_Axes");
        transfer.Align();
    }
};

StoredAxis MakeStoredAxis(const char* name, const char* positive, const char* altPositive)
{
    StoredAxis axis;
    axis.name = name;
    axis.positiveButton = positive;
    axis.altPositiveButton = altPositive;
    return axis;
}
}

TEST_F(InputManagerTest, VersionOneDataGainsTheSubmitAndCancelAxes)
{
    StoredInputManagerVersion1 stored;
    stored.axes.push_back(MakeStoredAxis("Throttle", "space", "no such key"));
    stored.axes.push_back(MakeStoredAxis("Brake", "", "joystick 2 button 3"));
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);

    ASSERT_TRUE(ReadConvertingBytes(*m_Input, bytes, tree));
    const dynamic_array<InputAxis>& axes = m_Input->GetAxes();
    ASSERT_EQ(axes.size(), 5u);
    const char* const names[] = { "Throttle", "Brake", "Submit", "Submit", "Cancel" };
    for (size_t index = 0; index < 5; ++index)
        EXPECT_STREQ(axes[index].GetName().c_str(), names[index]) << index;
    EXPECT_EQ(axes[0].positiveButton, 32);
    EXPECT_EQ(axes[0].altPositiveButton, 0);
    EXPECT_EQ(axes[1].positiveButton, 0);
    EXPECT_EQ(axes[1].altPositiveButton, 373);
    // Fields not stored keep the new-axis values.
    EXPECT_FLOAT_EQ(axes[0].dead, 0.001f);
    EXPECT_FLOAT_EQ(axes[0].sensitivity, 1.0f);
    EXPECT_EQ(axes[4].positiveButton, 27);

    m_Input->GetAxes()[0].value = -0.5f;
    EXPECT_FLOAT_EQ(m_Input->GetAxis("Throttle"), -0.5f);
}

TEST_F(InputManagerTest, AnAxisCountThatCannotFitIsALoadErrorAndKeepsTheAxes)
{
    // The count is the last word of a manager without axes.
    m_Input->GetAxes().clear();
    const size_t countOffset = WriteBinaryBytes(*m_Input).size() - 4;
    m_Input->Reset();
    dynamic_array<uint8_t> bytes = WriteBinaryBytes(*m_Input);
    TypeTree tree;
    BuildTypeTree(*m_Input, tree);
    const std::string before = Describe(*m_Input);

    for (int32_t count : { 0x7FFFFFFF, -1, 19 })
    {
        SCOPED_TRACE(count);
        ConsoleCapture console;
        memcpy(bytes.data() + countOffset, &count, sizeof(count));
        InputManager* binary = MakeInputManager();
        binary->GetAxes().resize_initialized(1);
        const std::string kept = Describe(*binary);
        EXPECT_FALSE(ReadBinaryBytes(*binary, bytes));
        EXPECT_EQ(Describe(*binary), kept);
        Object::DestroySingleObject(binary);

        InputManager* converted = MakeInputManager();
        EXPECT_FALSE(ReadConvertingBytes(*converted, bytes, tree));
        EXPECT_EQ(Describe(*converted), before);
        Object::DestroySingleObject(converted);
        EXPECT_TRUE(console.Contains("is corrupted")) << console.Text();
    }
}

TEST(InputCursor, DefaultCursorTakesTheTextureAndHotspot)
{
    CursorSettings& untouched = SetDefaultCursor(nullptr, Vector2f(1.0f, 2.0f));
    const bool changedBefore = untouched.changed;
    EXPECT_EQ(&SetDefaultCursor(nullptr, Vector2f(3.0f, 4.0f)), &untouched);
    EXPECT_EQ(untouched.changed, changedBefore);

    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(&Texture2D::s_TypeRecord, &Texture2D::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(texture, nullptr);
    CursorSettings& cursor = SetDefaultCursor(texture, Vector2f(5.0f, 6.0f));
    EXPECT_EQ(cursor.defaultCursor.textureInstanceID, texture->GetInstanceID());
    EXPECT_EQ(cursor.defaultCursor.mode, 0);
    EXPECT_EQ(cursor.defaultCursor.hotspot, Vector2f(5.0f, 6.0f));
    EXPECT_EQ(cursor.currentCursor.textureInstanceID, texture->GetInstanceID());
    EXPECT_TRUE(cursor.changed);
    Object::DestroySingleObject(texture);
}
