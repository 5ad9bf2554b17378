#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Animation/Bindings/GenericBindingNames.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/BaseClasses/GameObject.h"

// Tests that make clips: the generic binding names exist during each test, and every object the
// test made is destroyed after it, in the order of m_Objects.
class AnimationClipOwningTest : public ::testing::Test
{
protected:
    void SetUp() override { BuildGenericBindingNames(); }

    void TearDown() override
    {
        for (Object* object : m_Objects)
            Object::DestroySingleObject(object);
        DestroyGenericBindingNames();
    }

    AnimationClip* MakeClip()
    {
        AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(&AnimationClip::s_TypeRecord, &AnimationClip::s_TypeRecord, 0, kMemAnimation, kCreateObjectDefault));
        m_Objects.push_back(clip);
        return clip;
    }

    // A game object's "m_Sprite" switching from first to second at half a second.
    static void AddSpriteSwap(AnimationClip& clip, InstanceID first, InstanceID second)
    {
        PPtrCurve swap;
        swap.classID = &GameObject::s_TypeRecord;
        swap.attribute = "m_Sprite";
        swap.curve.push_back(PPtrKeyframe { 0.0f, PPtr<Object>(first) });
        swap.curve.push_back(PPtrKeyframe { 0.5f, PPtr<Object>(second) });
        clip.m_PPtrCurves.push_back(swap);
    }

    std::vector<Object*> m_Objects;
};
