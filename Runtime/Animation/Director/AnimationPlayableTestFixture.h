#pragma once

#include <cstring>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Bindings/ControllerBindingSet.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Clips/AnimationClipTestFixture.h"
#include "Runtime/Animation/Director/AnimationPlayable.h"
#include "Runtime/Animation/Director/EvaluationBuffer.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Utilities/Crc32.h"

// Tests that evaluate animation playables: a graph, clips, and a context bound to the clips'
// binding set the way the animator binds one. Everything is released after each test.
class AnimationPlayableGraphTest : public AnimationClipOwningTest
{
protected:
    void SetUp() override
    {
        AnimationClipOwningTest::SetUp();
        graph = PlayableGraph::Create("animation");
    }

    void TearDown() override
    {
        graph->Destroy();
        GetDirectorManager().ProcessChanges();
        for (EvaluationBuffer* buffer : m_Buffers)
            DestroyEvaluationBuffer(buffer, m_Heap);
        for (ValueArray* values : m_Arrays)
            DestroyValueArray(values, m_Heap);
        DestroyControllerBindingSet(m_Set, m_Heap);
        AnimationClipOwningTest::TearDown();
    }

    // A clip with one linear float curve on the animator's attribute, from (0, from) to (1, to).
    AnimationClip* FloatClip(const char* attribute, float from, float to)
    {
        AnimationClip* clip = MakeClip();
        AddFloat(*clip, attribute, from, to);
        return clip;
    }

    static void AddFloat(AnimationClip& clip, const char* attribute, float from, float to)
    {
        AnimationCurve curve;
        for (Keyframe key : {Keyframe(0.0f, from), Keyframe(1.0f, to)})
        {
            key.inSlope = key.outSlope = to - from;
            curve.AddKey(key);
        }
        clip.AddFloatCurve(curve, "", &Animator::s_TypeRecord, attribute, 0);
    }

    // Binds the clips: one value slot per unique binding, default values zero unless set later.
    void Bind(std::vector<AnimationClip*> clips)
    {
        for (AnimationClip* clip : clips)
            if (clip != nullptr && clip->GetMuscleClip() == nullptr)
                clip->BuildMuscleClip();
        DestroyControllerBindingSet(m_Set, m_Heap);
        m_Set = BuildControllerBindingSet(clips.data(), uint32_t(clips.size()), m_Heap);
        defaults = NewValues();
        context = EvaluationContext();
        BindEvaluationContext(context, *m_Set, defaults);
    }

    // The float slot of an animator attribute, -1 when unbound.
    int32_t FloatSlot(const char* attribute) const
    {
        const int32_t index = FindValueIndex(m_Set->table->values, Crc32Of(attribute));
        return index < 0 ? -1 : int32_t(m_Set->table->values->m_ValueArray[index].m_Index);
    }

    ValueArray* NewValues()
    {
        m_Arrays.push_back(CreateValueArray(m_Set->table->values, m_Heap));
        return m_Arrays.back();
    }

    EvaluationBuffer* NewBuffer()
    {
        m_Buffers.push_back(CreateEvaluationBuffer(context.m_ValueLayout, context.m_RootMotion, context.m_Humanoid, context.m_SinglePose, m_Heap));
        return m_Buffers.back();
    }

    static uint32_t Crc32Of(const char* text) { return Crc32End(Crc32Update(Crc32Begin(), text, std::strlen(text))); }

    PlayableGraph* graph = nullptr;
    EvaluationContext context;
    ValueArray* defaults = nullptr;
    anvora::memory::HeapAllocator m_Heap { kMemAnimation };
    ControllerBindingSet* m_Set = nullptr;
    std::vector<EvaluationBuffer*> m_Buffers;
    std::vector<ValueArray*> m_Arrays;
};
