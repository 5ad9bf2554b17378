#pragma once
// An animation module that answers every operation neutrally; test doubles override what they watch.
#include "Runtime/Animation/IAnimation.h"
#include "Runtime/Jobs/JobFence.h"

class NullAnimation : public IAnimation
{
public:
    bool MatchSkeletonBones(Animator&, const uint32_t*, int32_t, int16_t*) override { return false; }
    void RegisterBindingInterface(const TypeRecord*, int32_t, IAnimationBinding*) override {}
    JobFence& GetPoseJobFence(Animator&) override { return m_Fence; }
    IAnimatedPropertyEvaluator* CreatePropertyEvaluator(const FloatCurve*, size_t, ScriptingObject*) override { return nullptr; }
    void DestroyOwned(IAnimatedPropertyEvaluator*& evaluator) override { evaluator = nullptr; }

private:
    JobFence m_Fence;
};
