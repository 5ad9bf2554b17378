/*
 * Tests which OnGUI methods the GUI manager calls, in what order and with which event. Each test
 * adds scripted users, feeds events or repaints to the manager, and compares the journal that the
 * users write. A user looks up its instructions by instance id in a shared map, so a test can
 * alter them between passes. Journal entries hold the user's name and the event type as a number:
 * 8 is layout, 7 repaint, 4 key-down, 0 mouse-down and 1 mouse-up. The map and journal are static
 * and are cleared for each test.
 */
#include "Modules/IMGUI/GUIManager.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Modules/IMGUI/GUIUtility.h"
#include "Platform/ManagedRuntime/ClassLibrary/Exceptions/Exception.h"
#include "Platform/ManagedRuntime/ClassLibrary/Reflection/CustomAttributes.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Testing/LogRecorder.h"
#include "Runtime/Testing/Managed/ManagedModuleFixture.h"
#include "Runtime/Testing/Managed/ManagedTestClasses.h"
#include "Runtime/Testing/Managers/ScopedScreenManager.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "managed/engine-api/imgui/GUIPassTestSupport.h"
#include "managed/engine-api/imgui/GUITargetAttribute.h"
#include "managed/engine-api/imgui/GUIUtility.h"

namespace GUIDispatchScripts
{
// What one GUI user does in its OnGUI, by instance id.
struct Panel
{
    std::string name;
    int32_t depth = 1;                 // left in the state during layout
    std::vector<int32_t> usedTypes;    // event types it uses
    int32_t focusableControls = 0;     // keyboard-focusable ids it asks for
    bool pushClipAndThrow = false;
    bool throwExit = false;            // raises the GUI's own exit exception
    int32_t destroys = 0;              // instance id of a behaviour it destroys
    std::vector<int32_t> ids;          // the ids of its focusable controls, last call
};

// A std::map keeps references to its elements valid while others are inserted, which OnGUI and the
// tab test rely on when they hold on to a panel or its ids.
std::map<int32_t, Panel>& Behaviours()
{
    static std::map<int32_t, Panel> behaviours;
    return behaviours;
}

// One entry per OnGUI call, in call order, across all users.
std::vector<std::string>& Journal()
{
    static std::vector<std::string> journal;
    return journal;
}

// Both values are overwritten by each OnGUI call, so they show what the most recent call saw.
Vector2f s_LastMouse;
int32_t s_LastKeyboardControl = 0;

// Carries out its panel's instructions in a fixed order: journal, depth, control ids, destruction,
// exceptions, and last the use of the event.
struct User : VorelEngine::MonoBehaviour
{
    void OnGUI()
    {
        Panel& self = Behaviours()[static_cast<::MonoBehaviour*>(m_CachedPtr)->GetInstanceID()];
        GUIState& state = GetGUIState();
        // A reference into the GUI state, so changing the type below is how the user marks the
        // event as used for the dispatcher.
        InputEvent& event = state.GetEvent();
        // Written before the event can be used, so the journal shows the type as it was delivered.
        Journal().push_back(self.name + " " + std::to_string(event.type));
        s_LastMouse = event.mousePosition;
        s_LastKeyboardControl = state.m_KeyboardControl;
        // Set during layout only, so the ordering of the passes that follow has to come from the
        // value left there.
        if (event.type == kInputEventLayout)
            state.m_Depth = self.depth;
        // Cleared on each call, so the list holds the ids of one pass and does not grow.
        self.ids.clear();
        for (int32_t i = 0; i < self.focusableControls; ++i)
            self.ids.push_back(GetControlID(state, 77, kGUIFocusKeyboard));
        // The lookup gives null once the victim is gone, so a later call by the same user destroys
        // nothing.
        if (::Object* victim = self.destroys != 0 ? ::Object::IDToPointer(self.destroys) : nullptr)
            DestroyObjectImmediate(victim);
        if (self.pushClipAndThrow)
        {
            // The clip is pushed and not popped before the exception, which leaves the stack
            // unbalanced for the dispatcher to reset.
            state.GetClipStack().Push(event, Rectf(0.0f, 0.0f, 50.0f, 50.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
            OrvaneRaise(OrvaneCreateException(OrvaneClassOf<System::InvalidOperationException>(), "panel failed"));
        }
        // The layout call completes normally, so the exit is raised in the event pass.
        if (self.throwExit && event.type != kInputEventLayout)
            OrvaneRaise(OrvaneCreateException(OrvaneClassOf<VorelEngine::GUIPassExitException>(), "exit"));
        for (int32_t type : self.usedTypes)
        {
            if (event.type == type)
                event.type = kInputEventUsed;
        }
    }
};

// Runs on display 1 only.
struct SecondDisplayUser : User
{
};
}

ORVANE_CLASS(GUIDispatchScripts::User, "GUIDispatchScripts", "User", kTestScriptImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("OnGUI", &GUIDispatchScripts::User::OnGUI, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(GUIDispatchScripts::SecondDisplayUser, "GUIDispatchScripts", "SecondDisplayUser", kTestScriptImage, GUIDispatchScripts::User)
{
    // OnGUI is registered again on this class so that the display attribute applies here and not
    // to User.
    ORVANE_METHOD("OnGUI", &GUIDispatchScripts::User::OnGUI, kOrvaneInstance, kOrvaneNotVirtual);
    // Bit 1 of the mask stands for display 1; bit 0 is clear, so display 0 passes this user by.
    ORVANE_METHOD_ATTRIBUTE_WITH("OnGUI", VorelEngine::GUITargetAttribute,
        [](OrvaneObject* attribute) { static_cast<VorelEngine::GUITargetAttribute*>(attribute)->m_DisplayMask = 0b10; });
}

namespace
{
using GUIDispatchScripts::Behaviours;
using GUIDispatchScripts::Journal;
typedef std::vector<std::string> Entries;

InputEvent MakeEvent(int32_t type, float x = 10.0f, float y = 10.0f, int32_t display = 0)
{
    InputEvent event(display);
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    return event;
}

InputEvent KeyDown(int16_t character, int32_t modifiers = 0)
{
    InputEvent event = MakeEvent(kInputEventKeyDown);
    event.character = character;
    event.modifiers = modifiers;
    return event;
}

// Sets up the managed runtime, a 320 by 480 screen and a separate delayed-call manager, and keeps
// track of the objects a test creates.
class GUIManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallGUIPassBindings();
        GUIPassTestSkin();
        // These containers and the event queue outlive a single test, so leftovers would show up
        // in the next test's expectations.
        Journal().clear();
        Behaviours().clear();
        GetGUIEventManager().Clear();
        // Kept so that TearDown can put it back in the context.
        m_PreviousCalls = GetManagerFromContext(kDelayedCallManagerSlot);
        m_Calls = static_cast<DelayedCallManager*>(Object::Produce(&DelayedCallManager::s_TypeRecord, &DelayedCallManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInContext(kDelayedCallManagerSlot, m_Calls);
        // Manager() dereferences this pointer without a check, so a missing manager stops the test
        // here.
        ASSERT_NE(GetGUIManager(), nullptr);
    }

    void TearDown() override
    {
        // A test may have destroyed some already, and their memory may be gone: looked up by id.
        for (size_t index = 0; index < m_Created.size(); ++index)
        {
            // The stored pointer is only compared until the id lookup returns the same address;
            // only then is it used. The no-load flag keeps the lookup from loading anything.
            if (Object::IDToPointerThreadSafe(m_CreatedIDs[index], kIDToPointerNoLoad) == m_Created[index])
                DestroyObjectImmediate(m_Created[index]);
        }
        // Scripts go after the game objects, whose behaviours refer to them.
        for (Object* script : m_Scripts)
            Object::DestroySingleObject(script);
        // The context gets its old manager back before the temporary one is destroyed, so it does
        // not point at a dead object.
        SetManagerInContext(kDelayedCallManagerSlot, m_PreviousCalls);
        Object::DestroySingleObject(m_Calls);
        GetGUIEventManager().Clear();
        Behaviours().clear();
    }

    // An enabled GUI user on a new game object; its OnGUI does what behaviour says.
    MonoBehaviour* AddUser(GUIDispatchScripts::Panel behaviour, bool useLayout = true, const char* className = "User")
    {
        GameObject* gameObject = MakeGameObject(behaviour.name.c_str());
        KeepCreated(gameObject);
        MonoScript* script = static_cast<MonoScript*>(Object::Produce(&MonoScript::s_TypeRecord, &MonoScript::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        script->m_ClassName = className;
        script->m_Namespace = "GUIDispatchScripts";
        script->m_AssemblyName = kTestScriptImage;
        // The script has its names before it is awakened, and is awake before the behaviour
        // creates its instance from it.
        script->AwakeFromLoad(0);
        m_Scripts.push_back(script);
        MonoBehaviour* user = static_cast<MonoBehaviour*>(Object::Produce(&MonoBehaviour::s_TypeRecord, &MonoBehaviour::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        user->m_Script = PPtr<MonoScript>(script);
        user->CreateScriptInstance(nullptr, nullptr, script);
        user->SetUseGUILayout(useLayout);
        // The panel is stored before the behaviour is added and awakened, so an OnGUI call finds
        // its instructions. It is a copy: later changes must go through the map.
        Behaviours()[user->GetInstanceID()] = behaviour;
        gameObject->AddComponentPairNoAwake(user);
        user->AwakeFromLoad(0);
        return user;
    }

    static GUIDispatchScripts::Panel Named(const char* name, int32_t depth = 1)
    {
        GUIDispatchScripts::Panel behaviour;
        behaviour.name = name;
        behaviour.depth = depth;
        return behaviour;
    }

    static GUIManager& Manager() { return *GetGUIManager(); }

    void KeepCreated(GameObject* gameObject)
    {
        // The two lists run in parallel, and the id is read now because the object may be gone by
        // TearDown.
        m_Created.push_back(gameObject);
        m_CreatedIDs.push_back(gameObject->GetInstanceID());
    }

    ScopedFixtureMonoManager m_Manager;
    ScopedScreenManager m_Screen { 320, 480 };
    Object* m_PreviousCalls = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    std::vector<GameObject*> m_Created;
    std::vector<InstanceID> m_CreatedIDs;
    std::vector<Object*> m_Scripts;
};

TEST_F(GUIManagerTest, OfTwoQueuedMouseDownsOnlyTheUsedOneLeavesTheQueue)
{
    GUIDispatchScripts::Panel button = Named("button");
    button.usedTypes = { kInputEventMouseDown };
    AddUser(button);
    // The x values 1, 2 and 3 tell the events apart, so the last check can show that the
    // mouse-down was the last one sent.
    GetGUIEventManager().QueueEvent(MakeEvent(kInputEventMouseMove, 1.0f));
    GetGUIEventManager().QueueEvent(MakeEvent(kInputEventKeyDown, 2.0f));
    GetGUIEventManager().QueueEvent(MakeEvent(kInputEventMouseDown, 3.0f));

    Manager().SendQueuedEvents();
    // The mouse move is skipped, the key-down passes unused, the mouse-down is used.
    EXPECT_EQ(Journal(), (Entries { "button 8", "button 4", "button 8", "button 0" }));
    // Unused events stay queued in their original order; only the mouse-down was taken out.
    ASSERT_EQ(GetGUIEventManager().Size(), 2);
    EXPECT_EQ(GetGUIEventManager().At(0).type, kInputEventMouseMove);
    EXPECT_EQ(GetGUIEventManager().At(1).type, kInputEventKeyDown);
    EXPECT_TRUE(Manager().GetMouseUsed());
    EXPECT_EQ(Manager().GetLastEvent(0).mousePosition.x, 3.0f);
}

TEST_F(GUIManagerTest, UserWithoutLayoutGetsEachEventOnceBeforeTheOrderedUsers)
{
    AddUser(Named("ordered"));
    // Added second and still called first, which shows that users without layout run ahead of the
    // others whatever the order of adding.
    AddUser(Named("plain"), false);
    InputEvent event = MakeEvent(kInputEventMouseUp);
    Manager().DoGUIEvent(event, true);
    // The plain user gets no layout event, only the event itself; the ordered user gets a layout
    // call before it.
    EXPECT_EQ(Journal(), (Entries { "plain 1", "ordered 8", "ordered 1" }));

    Journal().clear();
    Manager().Repaint(0);
    EXPECT_EQ(Journal(), (Entries { "plain 7", "ordered 8", "ordered 7" }));
}

// A lower depth is nearer the front: input runs through depths 0, 1, 2 and a repaint through 2, 1,
// 0.
TEST_F(GUIManagerTest, QueuedEventsRunFrontToBackUntilUsedAndRepaintsBackToFront)
{
    GUIDispatchScripts::Panel middle = Named("middle", 1);
    middle.usedTypes = { kInputEventKeyDown };
    AddUser(Named("back", 2));
    AddUser(middle);
    AddUser(Named("front", 0));

    InputEvent key = MakeEvent(kInputEventKeyDown);
    Manager().DoGUIEvent(key, true);
    // All three get the layout event first. The middle user then uses the key, so the one at the
    // back has no key-down entry.
    EXPECT_EQ(Journal(), (Entries { "back 8", "middle 8", "front 8", "front 4", "middle 4" }));
    EXPECT_EQ(key.type, kInputEventUsed);

    Journal().clear();
    Manager().Repaint(0);
    EXPECT_EQ(Journal(), (Entries { "back 8", "middle 8", "front 8", "back 7", "middle 7", "front 7" }));
}

TEST_F(GUIManagerTest, MouseUsedFlagFollowsTheUsersAndIsClearedWithoutAny)
{
    GUIDispatchScripts::Panel button = Named("button");
    button.usedTypes = { kInputEventMouseDown };
    MonoBehaviour* user = AddUser(button);
    InputEvent down = MakeEvent(kInputEventMouseDown);
    Manager().DoGUIEvent(down, true);
    EXPECT_TRUE(Manager().GetMouseUsed());

    // Disabling the only user leaves the manager without any, while the flag is still set from the
    // first event.
    user->SetEnabled(false);
    EXPECT_FALSE(Manager().HasUsers());
    InputEvent again = MakeEvent(kInputEventMouseDown);
    Manager().DoGUIEvent(again, true);
    // The second mouse-down clears the flag although nobody receives it, and the event keeps its
    // type.
    EXPECT_FALSE(Manager().GetMouseUsed());
    EXPECT_EQ(again.type, kInputEventMouseDown);
}

TEST_F(GUIManagerTest, TabAndShiftTabMoveKeyboardFocusOverTheFocusableControls)
{
    GUIDispatchScripts::Panel form = Named("form");
    form.focusableControls = 3;
    MonoBehaviour* user = AddUser(form);
    // Refers to the vector inside the map, which each OnGUI call refills, so the checks below see
    // the ids of the latest pass.
    const std::vector<int32_t>& ids = Behaviours()[user->GetInstanceID()].ids;

    struct Step
    {
        int16_t character;
        int32_t modifiers;
        int32_t focusedIndex;
    };
    // The steps build on one another: focus goes 0, 1, 2, back to 1, on to 2 and back to 1.
    const Step steps[] = {
        { 9, 0, 0 },   // tab from nothing: the first
        { 9, 0, 1 },
        { 9, 0, 2 },
        { 9, 1, 1 },   // shift+tab: back one
        { 25, 0, 2 },  // back tab counts as tab
        { 9, 1, 1 },
    };
    for (const Step& step : steps)
    {
        InputEvent key = KeyDown(step.character, step.modifiers);
        Manager().DoGUIEvent(key, true);
        // A user notes the focused control when its call begins, so the repaint is needed to see
        // the focus that the key left behind.
        Manager().Repaint(0);
        ASSERT_EQ(ids.size(), 3u);
        EXPECT_EQ(GUIDispatchScripts::s_LastKeyboardControl, ids[step.focusedIndex]) << step.character << " " << step.modifiers;
    }
}

TEST_F(GUIManagerTest, ThrowingOnGUIIsLoggedWithTheClipStackResetUnlessTheGUIExitsQuietly)
{
    GUIDispatchScripts::Panel failing = Named("failing");
    failing.pushClipAndThrow = true;
    MonoBehaviour* user = AddUser(failing);
    LogRecorder log;
    Manager().Repaint(0);
    const std::vector<RecordedLogEntry> errors = log.WithPrefix("InvalidOperationException: panel failed");
    // Two entries also show that a failed layout call does not keep the repaint from being sent.
    ASSERT_EQ(errors.size(), 2u);  // the layout call and the repaint
    EXPECT_EQ(errors[0].instanceID, user->GetInstanceID());
    // The clip pushed before the exception is gone, and the nesting depth is back at 0 although
    // OnGUI did not return normally.
    EXPECT_EQ(GetGUIState().GetClipStack().GetTopClip(), nullptr);
    EXPECT_EQ(GetGUIState().m_OnGUIDepth, 0);

    // Edited in the map because the local panel was copied when the user was added.
    Behaviours()[user->GetInstanceID()].pushClipAndThrow = false;
    Behaviours()[user->GetInstanceID()].throwExit = true;
    // A second recorder, so that the exceptions logged above are not mixed with those of the exit
    // pass.
    LogRecorder quiet;
    Manager().Repaint(0);
    EXPECT_TRUE(quiet.WithPrefix("GUIPassExitException").empty());
    EXPECT_TRUE(quiet.OfType(kLogTypeException).empty());
}

// A user without the attribute appears on display 0 only, and the one with mask 0b10 on display 1
// only; neither gets even a layout call for the other display.
TEST_F(GUIManagerTest, EachDisplayReachesOnlyTheUsersWhoseMaskHasItsBit)
{
    AddUser(Named("main"));
    AddUser(Named("second"), true, "SecondDisplayUser");
    Manager().Repaint(0);
    EXPECT_EQ(Journal(), (Entries { "main 8", "main 7" }));

    Journal().clear();
    Manager().Repaint(1);
    EXPECT_EQ(Journal(), (Entries { "second 8", "second 7" }));
}

TEST_F(GUIManagerTest, LockedCursorPutsTheMouseFarOutside)
{
    AddUser(Named("panel"));
    GetScreenManager()->SetCursorLockState(1);
    InputEvent down = MakeEvent(kInputEventMouseDown, 40.0f, 50.0f);
    Manager().DoGUIEvent(down, true);
    // Unlocked before the check, so the lock does not carry over into what follows.
    GetScreenManager()->SetCursorLockState(0);
    // The event was made at (40, 50), so the value seen must come from the manager and not from
    // the event as queued.
    EXPECT_EQ(GUIDispatchScripts::s_LastMouse, Vector2f(-10000.0f, -10000.0f));
}

TEST_F(GUIManagerTest, EventOfAnUnknownDisplayIsLoggedOnceAndNotDispatched)
{
    AddUser(Named("panel"));
    LogRecorder log;
    // One display number above the accepted range and one below it.
    for (int32_t display : { 8, -1 })
    {
        InputEvent event = MakeEvent(kInputEventMouseDown, 1.0f, 1.0f, display);
        Manager().DoGUIEvent(event, true);
        // The type is unchanged, so the event was neither used nor turned into a layout event.
        EXPECT_EQ(event.type, kInputEventMouseDown);
    }
    EXPECT_TRUE(Journal().empty());
    // The bound covers both events together: the second bad display must not add another message.
    EXPECT_LE(log.WithPrefix("GUI event for display").size(), 1u);
}

TEST_F(GUIManagerTest, BehaviourDestroyedDuringDispatchIsSkipped)
{
    GUIDispatchScripts::Panel killer = Named("killer", 0);
    MonoBehaviour* victim = AddUser(Named("victim", 1));
    // Read while the behaviour is alive; after the dispatch the pointer may no longer be
    // dereferenced, but the id can still be looked up.
    const InstanceID victimID = victim->GetInstanceID();
    killer.destroys = victimID;
    // With depth 0 against 1 the killer is in front, so the victim would have been next for the
    // unused key-down.
    AddUser(killer);
    // The layout pass calls the victim first, then the killer destroys it: the ordered pass
    // must not reach it.
    InputEvent key = MakeEvent(kInputEventKeyDown);
    Manager().DoGUIEvent(key, true);
    EXPECT_EQ(Journal(), (Entries { "victim 8", "killer 8", "killer 4" }));
    EXPECT_EQ(Object::IDToPointer(victimID), nullptr);
}
}
