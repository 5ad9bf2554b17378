#include "Tools/DataBuilder/Animation/ActorControllerWriter.h"

#include <cmath>
#include <map>

#include "Runtime/Animation/Clips/AnimationClip.h"
#include "Runtime/Animation/Controllers/AnimatorController.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Quaternionf.h"
#include "Tools/DataBuilder/Animation/AnimatorControllerWriter.h"
#include "Tools/DataBuilder/Animation/CharacterRig.h"

const char* const kActorControllerName = "Actor";

namespace
{
const char* const kBodyPath = "Body";
const int32_t kActionCount = 15;
const int32_t kGestureCount = 4;
const float kActionSeconds = 0.6f;

std::string Lettered(const char* prefix, int32_t index)
{
    return std::string(prefix) + char('A' + index);
}

// One key of a curve with the slope given at it.
template<class T>
KeyframeTpl<T> Key(float time, const T& value, const T& slope)
{
    KeyframeTpl<T> key(time, value);
    key.inSlope = key.outSlope = slope;
    return key;
}

// A clip over seconds of Body's height and its turn about the up axis, each a function of the
// fraction of the clip that gives the value and its derivative by that fraction.
struct BodyMotion
{
    float seconds;
    bool loop;
    std::function<void(float fraction, float& height, float& heightSlope)> height;
    std::function<void(float fraction, float& degrees, float& degreesSlope)> turn;
    bool drivesBones = false;             // the skinned figures' bones move too, in the gait
    CharacterGait gait = kCharacterIdle;
};

AnimationClip* MakeBodyClip(const std::string& name, const BodyMotion& motion, InstanceID id)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(&AnimationClip::s_TypeRecord, &AnimationClip::s_TypeRecord, id, kMemAnimation, kCreateObjectDefault));
    if (clip == nullptr)
        return nullptr;
    clip->SetName(name.c_str());
    const int32_t keys = 8;
    AnimationCurveVec3 position;
    AnimationCurveQuat rotation;
    for (int32_t key = 0; key <= keys; ++key)
    {
        const float fraction = float(key) / float(keys);
        const float time = fraction * motion.seconds;
        float height = 0.0f, heightSlope = 0.0f, degrees = 0.0f, degreesSlope = 0.0f;
        motion.height(fraction, height, heightSlope);
        motion.turn(fraction, degrees, degreesSlope);
        position.m_Curve.push_back(Key(time, Vector3f(0.0f, height, 0.0f), Vector3f(0.0f, heightSlope / motion.seconds, 0.0f)));
        // About y: (0, sin(a / 2), 0, cos(a / 2)), and its derivative by time.
        const float half = 0.5f * degrees * kPi / 180.0f;
        const float halfRate = 0.5f * degreesSlope * kPi / 180.0f / motion.seconds;
        rotation.m_Curve.push_back(Key(time, Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half)),
            Quaternionf(0.0f, std::cos(half) * halfRate, 0.0f, -std::sin(half) * halfRate)));
    }
    clip->AddPositionCurve(position, kBodyPath);
    clip->AddRotationCurve(rotation, kBodyPath);
    if (motion.drivesBones)
        AddCharacterBoneCurves(*clip, motion.gait, motion.seconds);
    clip->m_AnimationClipSettings.m_LoopTime = motion.loop;
    clip->m_AnimationClipSettings.m_StopTime = motion.seconds;
    clip->BuildMuscleClip();
    return clip;
}

void Still(float, float& value, float& slope)
{
    value = 0.0f;
    slope = 0.0f;
}

// Up and down count times over the clip, peaking at height: height x sin^2(count pi f).
std::function<void(float, float&, float&)> Bounce(float height, float count)
{
    return [height, count](float fraction, float& value, float& slope) {
        const float phase = count * kPi * fraction;
        value = height * std::sin(phase) * std::sin(phase);
        slope = height * count * kPi * std::sin(2.0f * phase);
    };
}

// A turn by degrees that starts and ends at rest: degrees x (3 f^2 - 2 f^3).
std::function<void(float, float&, float&)> Turn(float degrees)
{
    return [degrees](float fraction, float& value, float& slope) {
        value = degrees * fraction * fraction * (3.0f - 2.0f * fraction);
        slope = degrees * 6.0f * fraction * (1.0f - fraction);
    };
}

// The actions differ so that each reads on screen: by thirds a hop, a turn, then both, the turn
// going the other way on every other action, the hop a little higher each time round.
BodyMotion ActionMotion(int32_t action)
{
    const float hop = 0.25f + 0.05f * float(action / 3);
    const float degrees = (action % 2 == 0 ? 360.0f : -360.0f);
    switch (action % 3)
    {
        case 0: return BodyMotion { kActionSeconds, false, Bounce(hop, 1.0f), Still };
        case 1: return BodyMotion { kActionSeconds, false, Still, Turn(degrees) };
        default: return BodyMotion { kActionSeconds, false, Bounce(hop, 1.0f), Turn(degrees) };
    }
}
}

std::string GetActorControllerText()
{
    std::string text = "parameter Speed float\n";
    for (int32_t gesture = 0; gesture < kGestureCount; ++gesture)
        text += "parameter " + Lettered("Gesture", gesture) + " float\n";
    for (int32_t action = 0; action < kActionCount; ++action)
        text += "parameter " + Lettered("Action", action) + " trigger\n";
    text += "layer Base\n"
            "state Idle clip=Idle default loop\n"
            "state Walk clip=Walk loop\n"
            "transition Idle Walk duration=0.15 fixed when Speed > 0.5\n"
            "transition Walk Idle duration=0.15 fixed when Speed < 0.5\n";
    for (int32_t action = 0; action < kActionCount; ++action)
    {
        const std::string name = Lettered("Action", action);
        text += "state " + name + " clip=" + name + "\n";
        text += "transition any " + name + " duration=0.1 fixed when " + name + "\n";
        text += "transition " + name + " Idle exit=1.0 duration=0.1 fixed\n";
    }
    return text;
}

ActorControllerObjects CreateActorController(const std::function<InstanceID()>& bind, std::string& error)
{
    std::vector<std::pair<std::string, BodyMotion> > motions = {
        { "Idle", BodyMotion { 1.0f, true, Still, Still, true, kCharacterIdle } },
        { "Walk", BodyMotion { 1.0f, true, Bounce(0.08f, 2.0f), Still, true, kCharacterWalk } },
    };
    for (int32_t action = 0; action < kActionCount; ++action)
        motions.push_back({ Lettered("Action", action), ActionMotion(action) });

    ActorControllerObjects objects;
    std::map<std::string, PPtr<AnimationClip> > byName;
    for (const auto& [name, motion] : motions)
    {
        AnimationClip* clip = MakeBodyClip(name, motion, bind());
        if (clip == nullptr)
        {
            error = "cannot make the clip " + name;
            break;
        }
        objects.clips.push_back(clip);
        byName[name] = PPtr<AnimationClip>(clip->GetInstanceID());
    }
    if (objects.clips.size() == motions.size())
        objects.controller = CreateAnimatorController(kActorControllerName, GetActorControllerText(), byName, error, bind());
    if (objects.controller == nullptr)
    {
        for (AnimationClip* clip : objects.clips)
            Object::DestroySingleObject(clip);
        objects.clips.clear();
    }
    return objects;
}
