/*
 * Checks how the curves of several clips merge into one set of slots: the binding counts, the
 * order of transforms, the default values and each clip's map from slot to curve. A test makes
 * clips, adds curves and hands them to Build, which bakes clips that have no muscle clip yet and
 * then builds the set. The fixture owns one set at a time, so a second Build frees the first and
 * teardown frees the last.
 */
#include "Runtime/Animation/Bindings/ControllerBindingSet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Bindings/GenericBindingNames.h"
#include "Runtime/Animation/Blobs/RuntimeBaseAllocator.h"
#include "Runtime/Animation/Blobs/ValueArray.h"
#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Clips/AnimationClipTestFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
// Both keys hold the same value, so the curve has a length of one second yet counts as constant.
AnimationCurveVec3 Still(const Vector3f& value)
{
    AnimationCurveVec3 curve;
    curve.m_Curve.push_back(KeyframeVec3(0.0f, value));
    curve.m_Curve.push_back(KeyframeVec3(1.0f, value));
    return curve;
}

// Only x changes, from 0 to 1, which is enough for the whole position to count as varying.
AnimationCurveVec3 Moving()
{
    AnimationCurveVec3 curve;
    curve.m_Curve.push_back(KeyframeVec3(0.0f, Vector3f(0, 0, 0)));
    curve.m_Curve.push_back(KeyframeVec3(1.0f, Vector3f(1, 0, 0)));
    return curve;
}

AnimationCurve Ramp()
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, 0.0f));
    curve.AddKey(Keyframe(1.0f, 1.0f));
    return curve;
}

uint32_t Hash(const char* text)
{
    return Crc32End(Crc32Update(Crc32Begin(), text, std::strlen(text)));
}

class ControllerBindingSetTest : public AnimationClipOwningTest
{
protected:
    void TearDown() override
    {
        // The set's table keeps raw clip pointers, so the set goes before the base fixture is torn
        // down. A test that built no set passes null here.
        DestroyControllerBindingSet(m_Set, m_Allocator);
        AnimationClipOwningTest::TearDown();
    }

    // The returned reference is valid only until the next Build or teardown. Null clips are passed
    // on rather than dropped, so a clip's index in the table equals its index in the argument.
    const ControllerBindingSet& Build(std::vector<AnimationClip*> clips)
    {
        DestroyControllerBindingSet(m_Set, m_Allocator);
        for (AnimationClip* clip : clips)
            if (clip != nullptr && clip->GetMuscleClip() == nullptr)
                clip->BuildMuscleClip();
        m_Set = BuildControllerBindingSet(clips.data(), uint32_t(clips.size()), m_Allocator);
        return *m_Set;
    }

    anvora::memory::HeapAllocator m_Allocator { kMemAnimation };
    ControllerBindingSet* m_Set = nullptr;
};
}

TEST_F(ControllerBindingSetTest, NoClipsGiveEmptyArrays)
{
    const ControllerBindingSet& set = Build({});
    EXPECT_EQ(0u, set.floatBindingCount + set.intBindingCount + set.pptrBindingCount + set.transformBindingCount + set.defaultValueCount);
    ASSERT_NE(nullptr, set.table->values);
    EXPECT_EQ(0u, set.table->values->m_Count);
    EXPECT_EQ(-1, set.table->gravityWeightIndex);
    EXPECT_EQ(4, set.table->discreteStride) << "object-reference tables hold one instance id per entry";
}

TEST_F(ControllerBindingSetTest, TransformsConstantInEveryClipSortLastAndKeepTheirValues)
{
    AnimationClip* walk = MakeClip();
    walk->AddPositionCurve(Moving(), "Spine");
    walk->AddPositionCurve(Still(Vector3f(0, 1, 0)), "Hips");
    AnimationClip* run = MakeClip();
    run->AddPositionCurve(Still(Vector3f(0, 1, 0)), "Hips");

    // Spine moves in walk, so it comes first and is the one varying binding. Hips holds (0, 1, 0)
    // in both clips, so it sorts last and contributes three defaults, of which index 1 is y.
    const ControllerBindingSet& set = Build({ walk, run });
    ASSERT_EQ(2u, set.transformBindingCount);
    EXPECT_EQ(1, set.varyingTransformCount);
    EXPECT_EQ(Hash("Spine"), set.transformBindings[0].path);
    EXPECT_EQ(Hash("Hips"), set.transformBindings[1].path);
    ASSERT_EQ(3u, set.defaultValueCount);
    EXPECT_EQ(1.0f, set.defaultValues[1]);

    run->ClearCurves();
    // Hips is still constant within each clip, but 1 and 1.00001 differ between them. That makes
    // it varying, so both positions count as varying and no defaults remain.
    run->AddPositionCurve(Still(Vector3f(0, 1.00001f, 0)), "Hips");
    // This frees the first set, so the earlier reference must not be read from here on.
    const ControllerBindingSet& changed = Build({ walk, run });
    EXPECT_EQ(2, changed.varyingTransformCount);
    EXPECT_EQ(0u, changed.defaultValueCount);
    EXPECT_EQ(2u, changed.table->positionCount);
}

TEST_F(ControllerBindingSetTest, QuaternionAndEulerRotationsShareOneSlot)
{
    AnimationClip* turn = MakeClip();
    AnimationCurveQuat spin;
    spin.m_Curve.push_back(KeyframeQuat(0.0f, Quaternionf(0, 0, 0, 1)));
    spin.m_Curve.push_back(KeyframeQuat(1.0f, Quaternionf(0, 1, 0, 0)));
    turn->AddPositionCurve(Moving(), "Arm");
    turn->AddRotationCurve(spin, "Arm");
    AnimationClip* tilt = MakeClip();
    AnimationCurveVec3 euler = Moving();
    euler.m_RotationOrder = 2;
    tilt->m_EulerCurves.push_back(Vector3Curve { "Arm", euler });

    // The null clip in the middle keeps its own entry, which is why tilt is found at index 2 and
    // not 1.
    const ControllerBindingSet& set = Build({ turn, nullptr, tilt });
    const ClipBindingTable& table = *set.table;
    ASSERT_EQ(1u, table.rotationCount);
    EXPECT_EQ(3, table.clips[0].rotationMap[0]) << "after the three position curves";
    EXPECT_EQ(-1, table.clips[0].eulerMap[0]);
    EXPECT_EQ(0, table.clips[2].eulerMap[0]);
    EXPECT_EQ(-1, table.clips[2].rotationMap[0]);
    EXPECT_EQ(2, table.clips[2].eulerOrderMap[0]);
    // Three position curves at indices 0 to 2 and four quaternion curves at 3 to 6 make seven.
    EXPECT_EQ(7u, table.clips[0].curvesToSample);

    EXPECT_EQ(nullptr, table.clips[1].clip);
    EXPECT_EQ(nullptr, table.clips[1].positionMap);
    EXPECT_EQ(0u, table.clips[1].curvesToSample);
}

TEST_F(ControllerBindingSetTest, AClipWithoutConstantKeepsItsPointerOnly)
{
    AnimationClip* empty = MakeClip();
    // Calls the builder directly because Build would bake the clip first, and the case needs a
    // clip with no muscle clip. Storing the result in m_Set lets teardown free it.
    m_Set = BuildControllerBindingSet(&empty, 1, m_Allocator);
    EXPECT_EQ(empty, m_Set->table->clips[0].clip);
    EXPECT_EQ(nullptr, m_Set->table->clips[0].floatMap);
}

TEST_F(ControllerBindingSetTest, GravityWeightIsFoundByItsHash)
{
    AnimationClip* clip = MakeClip();
    clip->AddFloatCurve(Ramp(), "", &Animator::s_TypeRecord, "Speed", 0);
    clip->AddFloatCurve(Ramp(), "", &Animator::s_TypeRecord, "GravityWeight", 0);
    const ControllerBindingSet& set = Build({ clip });
    ASSERT_EQ(2u, set.floatBindingCount);
    const int32_t index = set.table->gravityWeightIndex;
    ASSERT_GE(index, 0);
    // The index is checked through the stored hash, so the test does not depend on whether Speed
    // or GravityWeight sorts first.
    EXPECT_EQ(Hash("GravityWeight"), set.table->values->m_ValueArray[index].m_ID);
}

TEST_F(ControllerBindingSetTest, AReferenceSortingBeforeAnIntCurveKeepsOneSlotEach)
{
    AnimationClip* clip = MakeClip();
    clip->m_SampleRate = 30.0f;
    clip->AddFloatCurve(Ramp(), "", &Animator::s_TypeRecord, "Mode", 0);
    AddSpriteSwap(*clip, InstanceID(12), InstanceID(14));
    // Baking here creates the bindings that are edited below. Build bakes only clips without a
    // muscle clip.
    clip->BuildMuscleClip();
    // The float curve stands for an enum field of a script: an int curve.
    dynamic_array<GenericBinding>& bindings = clip->m_ClipBindingConstant.genericBindings;
    ASSERT_EQ(2u, bindings.size());
    // The two bindings may sort either way, so the position of the int curve is looked up. If the
    // reference comes first, intCurve is 1 and the reference is curve 0, which is 1 - intCurve.
    const uint32_t intCurve = bindings[0].isPPtrCurve != 0 ? 1 : 0;
    bindings[intCurve].isIntCurve = 1;

    const ControllerBindingSet& set = Build({ clip });
    const ClipBindingTable& table = *set.table;
    ASSERT_EQ(1u, set.intBindingCount);
    ASSERT_EQ(1u, set.pptrBindingCount);
    ASSERT_EQ(2u, table.intCount);
    const ValueArrayConstant& values = *table.values;
    // Each binding's value-array index is the slot its clip map uses.
    for (uint32_t v = 0; v < values.m_Count; ++v)
    {
        const ValueConstant& value = values.m_ValueArray[v];
        ASSERT_EQ(uint32_t(kIntType), value.m_Type);
        const bool isReference = value.m_ID == Hash("m_Sprite");
        // Reads the map through the value's own index, so a value layout and a clip map that
        // ordered the two slots differently would fail here.
        EXPECT_EQ(isReference ? int16_t(1 - intCurve) : int16_t(intCurve), table.clips[0].intMap[value.m_Index]) << v;
        EXPECT_EQ(isReference ? 1 : 0, table.clips[0].pptrFlags[value.m_Index]) << v;
    }
}
