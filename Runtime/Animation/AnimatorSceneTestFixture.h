#pragma once

#include <map>
#include <string>
#include <vector>

#include "Platform/iOS/System/Uptime.h"
#include "Runtime/Animation/Clips/AnimationClipTestFixture.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/BaseClasses/Managers/ManagerContext.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Misc/ObjectDestruction.h"
#include "Runtime/Misc/PlayerLoop/PlayerLoop.h"
#include "Runtime/Testing/Objects/RecordingComponent.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataBuilder/Animation/AnimatorControllerWriter.h"

// A two-state controller: "Idle" holds the child "A" at the origin, "Walk" moves it from (0, 0, 0)
// to (2, 0, 0) over one second; the bool "Go" switches from Idle to Walk.
inline const char* const kIdleWalkController = R"(
parameter Go bool
parameter Speed float
parameter Lives int 3
layer Base
state Idle clip=Idle default loop
state Walk clip=Walk loop
transition Idle Walk when Go
)";

// Scenes of animated game objects stepped through the director's player-loop steps, with a time
// manager whose frames advance only when the test says. Everything is destroyed after each test.
class AnimatorSceneTest : public AnimationClipOwningTest
{
protected:
    void SetUp() override
    {
        AnimationClipOwningTest::SetUp();
        RecordingComponent::EnsureRegistered();
        RecordingComponent::Journal().clear();
        m_PreviousTime = GetManagerFromContext(kTimeManagerSlot);
        HoldUptime();
        m_Time = static_cast<TimeManager*>(Object::Produce(&TimeManager::s_TypeRecord, &TimeManager::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        m_Time->SetMaximumDeltaTime(1.0f);
        SetManagerInContext(kTimeManagerSlot, m_Time);
        // A scene an earlier test loaded leaves the director's next frame delta zeroed, as for
        // the first frame after a load; one sample before the test's own frames settles it.
        RunStep(kDirectorStepSampleTime);
        idle = PositionClip("A", Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        walk = PositionClip("A", Vector3f(0, 0, 0), Vector3f(2, 0, 0));
    }

    void TearDown() override
    {
        for (InstanceID id : m_GameObjects)
            if (Object* gameObject = Object::IDToPointer(id))
                DestroyObjectImmediate(gameObject);
        GetDirectorManager().ProcessChanges();
        for (Object* controller : m_Controllers)
            Object::DestroySingleObject(controller);
        SetManagerInContext(kTimeManagerSlot, m_PreviousTime);
        Object::DestroySingleObject(m_Time);
        ReleaseUptime();
        AnimationClipOwningTest::TearDown();
    }

    // A clip moving the transform at path linearly from `from` to `to` over one second.
    AnimationClip* PositionClip(const char* path, const Vector3f& from, const Vector3f& to)
    {
        AnimationClip* clip = MakeClip();
        AnimationCurveVec3 curve;
        const Vector3f slope = to - from;
        KeyframeVec3 first(0.0f, from), last(1.0f, to);
        first.inSlope = first.outSlope = last.inSlope = last.outSlope = slope;
        curve.m_Curve.push_back(first);
        curve.m_Curve.push_back(last);
        clip->AddPositionCurve(curve, path);
        clip->BuildMuscleClip();
        return clip;
    }

    AnimatorController* Compile(const char* text)
    {
        std::string error;
        const std::map<std::string, PPtr<AnimationClip> > clips = {
            {"Idle", PPtr<AnimationClip>(idle->GetInstanceID())},
            {"Walk", PPtr<AnimationClip>(walk->GetInstanceID())},
        };
        AnimatorController* controller = CreateAnimatorController("Locomotion", text, clips, error);
        EXPECT_NE(nullptr, controller) << error;
        if (controller != nullptr)
        {
            controller->AwakeFromLoad(0);
            m_Controllers.push_back(controller);
        }
        return controller;
    }

    // "Hero" with a child "A", and an animator on Hero playing controller (none for null);
    // configure runs on the animator before it wakes with its settings, as after loading.
    template<class Configure>
    Animator* MakeHero(RuntimeAnimatorController* controller, Configure configure)
    {
        GameObject* hero = MakeGameObject("Hero");
        m_GameObjects.push_back(hero->GetInstanceID());
        child = MakeGameObject("A", hero);
        hero->SetActive(false);
        Animator* animator = static_cast<Animator*>(AddComponentByType(*hero, &Animator::s_TypeRecord, nullptr, nullptr));
        animator->m_Controller = controller != nullptr ? controller->GetInstanceID() : 0;
        configure(*animator);
        hero->SetActive(true);
        return animator;
    }

    Animator* MakeHero(RuntimeAnimatorController* controller)
    {
        return MakeHero(controller, [](Animator&) {});
    }

    static void RunStep(uint32_t step) { GetPlayerLoopStepTable().nativeSteps[step](); }

    // Advances the game clock, then samples it for the director.
    void Tick(float seconds)
    {
        AdvanceHeldUptime(seconds);
        m_Time->Update();
        RunStep(kDirectorStepSampleTime);
    }

    // One frame of the animation steps.
    void Frame(float seconds)
    {
        Tick(seconds);
        RunStep(kDirectorStepAnimationBegin);
        RunStep(kDirectorStepAnimationEnd);
    }

    float ChildX() const { return child->QueryTransform()->GetLocalPosition().x; }

    AnimationClip* idle = nullptr;
    AnimationClip* walk = nullptr;
    GameObject* child = nullptr;
    std::vector<InstanceID> m_GameObjects;   // destroyed after the test unless a test did
    std::vector<Object*> m_Controllers;
    Object* m_PreviousTime = nullptr;
    TimeManager* m_Time = nullptr;
};
