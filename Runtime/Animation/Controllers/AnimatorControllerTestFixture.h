/*
 * Gives controller tests ready-made controllers, overrides and clips lists, plus an object that
 * counts change messages. The suite set-up hooks the counter's type into the message handler;
 * Watch then links one counter to one controller's user list, and the test reads its count.
 * Objects from Make belong to the fixture, while those from Produce are left to the caller.
 */
#pragma once

#include "Runtime/Animation/Clips/AnimationClipTestFixture.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Animation/Controllers/AnimatorOverrideController.h"
#include "Runtime/Animation/Blobs/ControllerConstant.h"
#include "Runtime/BaseClasses/Messaging/MessageHandler.h"
#include "Runtime/BaseClasses/Messaging/MessageIdentifiers.h"
#include "Runtime/Testing/Objects/TestTypeRegistration.h"

// Counts the "OnDidModifyAnimatorController" messages of the controller it is linked to.
class ControllerChangeCounter : public Object
{
public:
    explicit ControllerChangeCounter(MemLabelId label) : Object(label), node(this) {}

    // Inline, so that every source file including this header shares one record, whose address
    // identifies the type.
    inline static TypeRecord s_TypeRecord {};
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }
    static void RegisterType()
    {
        RegisterTestType(&s_TypeRecord, "ControllerChangeCounter", 990894, &Object::s_TypeRecord,
            [](MemLabelId label, ObjectCreationMode) -> Object* { return NewObjectWithLabel<ControllerChangeCounter>(label, label); });
    }
    // Hands RegisterType over during static initialization, so no test has to register the type
    // before making a counter.
    inline static const TestTypesAtStartUp s_Registration { RegisterType };

    UserListNode node;
    // Nothing here sets it back to 0: a test with several steps sees the running total.
    int received = 0;
};

// Tests of controller assets: makes controllers and clips, destroyed after each test.
class AnimatorControllerTest : public AnimationClipOwningTest
{
protected:
    static void SetUpTestSuite()
    {
        // The cast holds because the callback is registered for the counter's own type record.
        // Registration comes before Initialize.
        GetMessageHandler().RegisterMessageCallback(&ControllerChangeCounter::s_TypeRecord, kDidModifyAnimatorController,
            [](void* receiver, int32_t, MessageData&) { ++static_cast<ControllerChangeCounter*>(receiver)->received; }, nullptr);
        GetMessageHandler().Initialize();
    }

    // An object the caller destroys.
    template<class T>
    static T* Produce()
    {
        return static_cast<T*>(Object::Produce(&T::s_TypeRecord, &T::s_TypeRecord, 0, kMemAnimation, kCreateObjectDefault));
    }

    // An object destroyed after the test, before those made earlier.
    template<class T>
    T* Make()
    {
        T* object = Produce<T>();
        // Newest first: after a base and then its override, the list reads override, base, and the
        // override goes before the base it refers to.
        m_Objects.insert(m_Objects.begin(), object);
        return object;
    }

    // A controller playing clips (by index), with an empty constant unless told otherwise.
    AnimatorController* MakeController(std::initializer_list<AnimationClip*> clips, bool withConstant = true)
    {
        // The controller is not awoken, so a test can still fill its tables and must call
        // AwakeFromLoad itself to get a binding set. Without a constant that call builds none. The
        // constant is allocated from the controller's own allocator, as SetControllerConstant
        // demands.
        AnimatorController* controller = Make<AnimatorController>();
        if (withConstant)
            controller->SetControllerConstant(NewRuntimeRecord<ControllerConstant>(controller->GetAllocator(), 8), 0);
        for (AnimationClip* clip : clips)
            controller->GetMutableAnimationClips().push_back(PPtr<AnimationClip>(clip));
        return controller;
    }

    // An override of base replacing clips as listed (original, replacement), awoken.
    AnimatorOverrideController* MakeOverride(RuntimeAnimatorController* base, std::initializer_list<std::pair<InstanceID, InstanceID> > replacements)
    {
        AnimatorOverrideController* controller = Make<AnimatorOverrideController>();
        controller->SetController(PPtr<RuntimeAnimatorController>(base));
        for (const auto& [original, replacement] : replacements)
            controller->GetOverrideTable()->push_back(AnimationClipOverride { PPtr<AnimationClip>(original), PPtr<AnimationClip>(replacement) });
        // Comes last, so that the override awakes with its base and replacements in place. The
        // base is not awoken here.
        controller->AwakeFromLoad(0);
        return controller;
    }

    ControllerChangeCounter* Watch(RuntimeAnimatorController& controller)
    {
        // Counts from the moment of linking; earlier changes are missed. Made after the
        // controller, the counter is also destroyed before it.
        ControllerChangeCounter* counter = Make<ControllerChangeCounter>();
        counter->node.SetTarget(controller.GetUserList());
        return counter;
    }

    static std::vector<InstanceID> IDs(const AnimationClipVector& clips)
    {
        // Order and duplicates are kept, so a test can compare the whole vector with an expected
        // list.
        std::vector<InstanceID> ids;
        for (const PPtr<AnimationClip>& clip : clips)
            ids.push_back(clip.GetInstanceID());
        return ids;
    }
};
