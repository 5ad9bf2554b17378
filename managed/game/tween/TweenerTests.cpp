/*
 * Launches tweens through the static forms of Tweener and checks what they leave behind. A test
 * builds a key and value table, launches it on a fresh object, then either reads the registered
 * table through Entry or steps frames and inspects the component and the object. Launching
 * registers a lower-cased copy of the table at once, while end values and speed-derived durations
 * are read only after a first frame. The registry and the list of received callbacks are shared
 * state, so indexes and counts depend on launch order. Messages are checked through a console
 * capture that is opened before the call expected to log.
 */
#include <gtest/gtest.h>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioTestSupport.h"
#include "Modules/Audio/Public/components/AudioSource.h"
#include "Platform/ManagedRuntime/OrvaneApi.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Registration/TypeRegistry.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Misc/ComponentDependencies.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialScripting.h"
#include "Runtime/Shaders/ShaderScripting.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "managed/engine-api/graphics/Light.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/graphics/Renderer.h"
#include "managed/engine-api/math/Rect.h"
#include "managed/engine-api/math/Vector4.h"
#include "managed/game/tween/TweenTestFixture.h"

namespace
{
using namespace GameTween;
using TweenTestScripts::Listener;
using TweenTestScripts::Received;
using VorelEngine::Color;
using VorelEngine::GameObject;
using VorelEngine::Vector2;
using VorelEngine::Vector3;

// Lets an expected callback sequence be written inline and compared as a whole with Received().
typedef std::vector<std::string> Lines;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class TweenerTest : public TweenTest
{
};

TEST_F(TweenerTest, BuildingTablesPairsKeysWithValuesOrRefusesAnOddCount)
{
    // No arguments give an empty table, which is a different result from the null returned for a
    // refused list.
    TweenArgs* empty = BuildTweenArgs();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->get_Count(), 0);

    ConsoleCapture console;
    // Three arguments leave the last key without a value. The whole table is refused, including
    // the complete first pair.
    EXPECT_EQ(BuildTweenArgs(Lit(XKey), 1.0f, Lit(YKey)), nullptr);
    EXPECT_TRUE(Logged(console, OddArgumentCountMessage));
}

TEST_F(TweenerTest, TableFormsConvertTheCallersNumbersAndLaunchALowerCasedCopy)
{
    GameObject* cube = MakeObject("Cube");
    // The table mixes an int, a double, a capital key and an easing alias, so one launch covers
    // both number conversion and key rewriting.
    TweenArgs* table = BuildTweenArgs(Text("X"), int32_t { 2 }, Lit(DelayKey), 0.1, Lit(EasingKeyAlias), Text("Linear"));
    Tweener::MoveBy(cube, table);

    // Conversion writes into the caller's own table: int 2 becomes a boxed float 2 under the
    // unchanged key "X", and the double 0.1 becomes 0.1f.
    EXPECT_TRUE(IsExactly<float>(table->get_Item(Text("X"))));
    EXPECT_EQ(OrvaneUnboxValue<float>(table->get_Item(Text("X"))), 2.0f);
    EXPECT_EQ(OrvaneUnboxValue<float>(Get(table, DelayKey)), 0.1f);
    ASSERT_EQ(Tweener::Count(), 1);
    TweenArgs* launched = Entry(0);
    // The registry holds a separate copy. Its keys are lower case, so the value the caller stored
    // under "X" is found there through XKey.
    EXPECT_NE(launched, table);
    EXPECT_EQ(Read<float>(launched, XKey), 2.0f);
    EXPECT_TRUE(Has(launched, EasingKey)) << "the capitalised alias is the easing key";
    EXPECT_EQ(Utf8(Read<OrvaneString*>(launched, KindKey)), Utf8(Lit(MoveKind)));
    EXPECT_EQ(Utf8(Read<OrvaneString*>(launched, MethodKey)), Utf8(Lit(ByMethod)));
    // The caller gave no identifier, so the launch supplied one of 36 characters.
    EXPECT_EQ(Utf8(Read<OrvaneString*>(launched, IdKey)).size(), 36u);
    EXPECT_EQ(Read<GameObject*>(launched, TargetKey), cube);
}

TEST_F(TweenerTest, BadTablesRaiseAtTheCallAndLaunchNothing)
{
    GameObject* cube = MakeObject("Cube");
    // The first table can be built because "x" and "X" are different keys. They collide only when
    // the launch lower-cases them into its copy, so the exception belongs to the MoveBy call.
    const struct
    {
        const char* name;
        TweenArgs* table;
        const char* raised;
    } cases[] = {
        { "keys equal but for case", BuildTweenArgs(Text("x"), 1.0f, Text("X"), 2.0f), "ArgumentException" },
        { "a null value", BuildTweenArgs(Lit(XKey), static_cast<OrvaneObject*>(nullptr)), "NullReferenceException" },
        { "no table", nullptr, "NullReferenceException" },
    };
    for (const auto& c : cases)
    {
        // The description is cut at its first colon, which leaves the exception's type name.
        // Without a colon, find returns npos and the whole text is compared.
        const std::string raised = DescribeRaised([&] { Tweener::MoveBy(cube, c.table); });
        EXPECT_EQ(raised.substr(0, raised.find(':')), std::string("System.") + c.raised) << c.name;
    }
    // For a null object the test accepts any exception and does not pin its type.
    EXPECT_NE(DescribeRaised([&] { Tweener::MoveTo(nullptr, Vector3 { 1, 0, 0 }, 1.0f); }), "");
    // A launch that raises must leave neither a registry entry nor a component on the object.
    EXPECT_EQ(Tweener::Count(), 0);
    EXPECT_EQ(TweenOn(cube), nullptr);
}

TEST_F(TweenerTest, ValueTweensChooseTheirMethodByTheFromValue)
{
    GameObject* cube = MakeObject("Cube");
    // Integer ends select the float method, and a value tween launched without easing has Linear
    // written into its table.
    Tweener::TweenValue(cube, BuildTweenArgs(Lit(FromKey), int32_t { 0 }, Lit(ToKey), int32_t { 1 }, Lit(UpdateCallbackKey), Text("Stepped")));
    ASSERT_EQ(Tweener::Count(), 1);
    EXPECT_EQ(Utf8(Read<OrvaneString*>(Entry(0), MethodKey)), Utf8(Lit(FloatMethod)));
    EXPECT_EQ(Read<EaseKind>(Entry(0), EasingKey), Linear);

    ConsoleCapture console;
    // A Vector4 start matches no value method, so the call logs and launches nothing. The next
    // call has a start but no end and is refused with another message.
    Tweener::TweenValue(cube, BuildTweenArgs(Lit(FromKey), VorelEngine::Vector4 { 0, 0, 0, 0 }, Lit(ToKey), 1.0f, Lit(UpdateCallbackKey), Text("Stepped")));
    EXPECT_TRUE(Logged(console, ValueTweenTypeMessage));
    Tweener::TweenValue(cube, BuildTweenArgs(Lit(FromKey), 0.0f, Lit(UpdateCallbackKey), Text("Stepped")));
    EXPECT_TRUE(Logged(console, ValueTweenMissingKeysMessage));
    // Still the single tween from the first call, so neither refused table was registered.
    EXPECT_EQ(Tweener::Count(), 1);
}

TEST_F(TweenerTest, LaunchedTablesSitNewestFirstAndKeepAGivenIdentifier)
{
    GameObject* a = MakeObject("A");
    GameObject* b = MakeObject("B");
    Tweener::MoveTo(a, BuildTweenArgs(Lit(XKey), 1.0f, Lit(IdKey), Text("mine")));
    Tweener::ScaleTo(b, Vector3 { 2, 2, 2 }, 1.0f);
    ASSERT_EQ(Tweener::Count(), 2);
    // New tables go in at the front: the scale launched second is entry 0, and the move launched
    // first has shifted to entry 1.
    EXPECT_EQ(Read<GameObject*>(Entry(0), TargetKey), b);
    EXPECT_EQ(Utf8(Read<OrvaneString*>(Entry(1), IdKey)), "mine");
    EXPECT_NE(Utf8(Read<OrvaneString*>(Entry(0), IdKey)), Utf8(Read<OrvaneString*>(Entry(1), IdKey)));
}

TEST_F(TweenerTest, ColourTweensReachEveryDescendantAndTheParentsTableEndsFirst)
{
    GameObject* parent = MakeObject("Parent");
    // Two children with one leaf each make four descendants, so with the parent the colour tween
    // must register five tables.
    for (const char* name : { "Left", "Right" })
        MakeObject("Leaf", MakeObject(name, parent));
    Tweener::ColorTo(parent, Color { 1, 0, 0, 1 }, 1.0f);
    ASSERT_EQ(Tweener::Count(), 5);
    // The parent's own table is inserted after those of its descendants, which puts it at the
    // front. It is also the one without the child mark.
    EXPECT_EQ(Read<GameObject*>(Entry(0), TargetKey), parent);
    EXPECT_FALSE(Has(Entry(0), IsChildKey));
    for (int32_t index = 1; index < 5; ++index)
        EXPECT_TRUE(Has(Entry(index), IsChildKey)) << index;

    // Empties the registry so that the count below starts from zero.
    Tweener::Registry()->Clear();
    Tweener::ColorTo(MakeObject("Alone", nullptr), BuildTweenArgs(Lit(ColorKey), Color {}, Lit(IncludeChildrenKey), false));
    // With children excluded the parent adds one table instead of five, which together with the
    // lone object makes two.
    Tweener::ColorTo(parent, BuildTweenArgs(Lit(ColorKey), Color {}, Lit(IncludeChildrenKey), false));
    EXPECT_EQ(Tweener::Count(), 2);
}

TEST_F(TweenerTest, ColourFromAppliesTheAmountAsAlphaAtOnce)
{
    GameObject* lamp = MakeObject("Lamp");
    VorelEngine::Light* light = lamp->AddComponent<VorelEngine::Light>();
    ASSERT_NE(light, nullptr);
    light->set_color(Color { 1, 1, 1, 1 });
    // Amount and alpha are both given and disagree. The light shows 0.5 with no frame stepped, so
    // the amount wins and the start colour is applied inside the call.
    Tweener::ColorFrom(lamp, BuildTweenArgs(Lit(AmountKey), 0.5f, Lit(AlphaKey), 0.2f, Lit(DurationKey), 0.25f));
    EXPECT_EQ(light->get_color().a, 0.5f);
    ASSERT_EQ(Tweener::Count(), 1);
    // The amount is taken out of the launched table once used, while the alpha key stays in it.
    EXPECT_FALSE(Has(Entry(0), AmountKey));
    EXPECT_TRUE(Has(Entry(0), AlphaKey));
    EXPECT_EQ(Read<Color>(Entry(0), ColorKey).a, 1.0f) << "the previous colour is the end";
}

TEST_F(TweenerTest, ColourTweensDriveEveryMaterialOfTheRenderer)
{
    GameObject* cube = MakeObject("Cube");
    // The renderer and its materials are set up on the native object, reached through the
    // wrapper's cached pointer.
    auto* native = static_cast<::GameObject*>(cube->m_CachedPtr);
    auto* renderer = static_cast<::Renderer*>(AddComponentByType(*native, FindTypeByName("MeshRenderer", 0), nullptr, nullptr));
    ASSERT_NE(renderer, nullptr);
    renderer->SetMaterialCount(3);
    // The red channel is 0, 0.1 and 0.2 in turn, so a row that copied another material's start
    // colour would show.
    for (int32_t index = 0; index < 3; ++index)
    {
        Material* material = MaterialScripting::CreateWithString(nullptr);
        material->SetColor(ShaderScripting::PropertyToID(reinterpret_cast<ScriptingStringPtr>(Text("_Color"))), ColorRGBAf(0.1f * static_cast<float>(index), 0, 0, 1));
        renderer->SetMaterialIDRaw(material->GetInstanceID(), index);
    }
    Tweener::ColorTo(cube, BuildTweenArgs(Lit(ColorKey), Color { 0, 1, 0, 1 }, Lit(AmountKey), 0.5f, Lit(DurationKey), 0.1f));
    Frame();
    Tweener* tween = TweenOn(cube);
    // Three slots for each of three materials make nine, stored row by row. Index 3 therefore
    // opens the row of material 1, whose red is 0.1.
    ASSERT_EQ(tween->colorSlots->Length(), 9);
    EXPECT_EQ(tween->colorSlots->Elements()[3].r, 0.1f) << "each row starts from its own material";
    // Ten more frames of 1/60 s are about 0.17 s, enough to finish the 0.1 s tween.
    Frames(10);
    OrvaneArrayOf<VorelEngine::Material*>* materials = cube->GetComponent<VorelEngine::Renderer>()->get_materials();
    for (int64_t index = 0; index < materials->Length(); ++index)
    {
        const Color now = materials->Elements()[index]->get_color();
        // The target colour has alpha 1, so reading 0.5 here shows that the amount replaced it on
        // each material.
        EXPECT_EQ(now.g, 1.0f) << index;
        EXPECT_EQ(now.a, 0.5f) << "the amount sets every row's alpha" << index;
    }
}

TEST_F(TweenerTest, PunchesAlwaysLaunchWithoutACurveAndOthersKeepWhatTheyWereGiven)
{
    GameObject* cube = MakeObject("Cube");
    // The caller asks for InCubic, but a punch overwrites any easing it is given with its own
    // curve.
    Tweener::PunchPosition(cube, BuildTweenArgs(Lit(AmountKey), Vector3 { 1, 0, 0 }, Lit(EasingKey), InCubic));
    EXPECT_EQ(Read<EaseKind>(Entry(0), EasingKey), PunchCurve);
    Tweener::MoveBy(cube, BuildTweenArgs(Lit(AmountKey), Vector3 { 1, 0, 0 }));
    // The move table is left without the easing key when the caller gave none, unlike a value
    // tween, which stores Linear.
    EXPECT_FALSE(Has(Entry(0), EasingKey));
    // This form launches a real table that holds a zero amount and a zero duration.
    Tweener::MoveByZero(cube);
    EXPECT_EQ(Read<Vector3>(Entry(0), AmountKey), Vector3::get_zero());
    EXPECT_EQ(Read<float>(Entry(0), DurationKey), 0.0f);
}

// The end value the generator chose, read after the first frame.
Vector3 EndOf(Tweener* tween) { return tween->vec3Slots->Elements()[1]; }

TEST_F(TweenerTest, RotationEndsTakeTheShorterWayOrCountTurns)
{
    // From 350 to 10 the difference is -340, so the shorter way is +20 and the end is 370. From 10
    // to 350 it is -20, giving -10. Exactly 180 stays positive. RotateBy counts turns, so 0.5
    // becomes 180 degrees, while RotateAdd takes 0.5 as degrees.
    const struct
    {
        float start;
        // The pointer's type picks the overload that takes a vector and a time, so the three forms
        // can share one loop.
        void (*form)(GameObject*, Vector3, float);
        float given;
        float end;
    } cases[] = {
        { 350, &Tweener::RotateTo, 10, 370 },
        { 10, &Tweener::RotateTo, 350, -10 },
        { 0, &Tweener::RotateTo, 180, 180 },
        { 0, &Tweener::RotateBy, 0.5f, 180 },
        { 0, &Tweener::RotateAdd, 0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        GameObject* cube = MakeObject("Cube");
        cube->get_transform()->set_eulerAngles({ 0, c.start, 0 });
        c.form(cube, Vector3 { 0, c.given, 0 }, 1.0f);
        // The end slot is read after this frame because the generator fills it then, not at
        // launch.
        Frame();
        ASSERT_NE(TweenOn(cube), nullptr);
        EXPECT_NEAR(EndOf(TweenOn(cube)).y, c.end, 1e-3f) << c.start << " " << c.given;
    }
}

TEST_F(TweenerTest, ScaleAxisKeysMultiplyOrAddOneComponent)
{
    GameObject* byCube = MakeObject("By");
    GameObject* addCube = MakeObject("Add");
    // A new object has scale 1, so the same key gives 1 * 2 = 2 when multiplying and 1 + 2 = 3
    // when adding. The axes not named must stay at 1 in both forms.
    Tweener::ScaleBy(byCube, BuildTweenArgs(Lit(XKey), 2.0f));
    Tweener::ScaleAdd(addCube, BuildTweenArgs(Lit(XKey), 2.0f));
    Frame();
    EXPECT_EQ(EndOf(TweenOn(byCube)), (Vector3 { 2, 1, 1 }));
    EXPECT_EQ(EndOf(TweenOn(addCube)), (Vector3 { 3, 1, 1 }));
}

TEST_F(TweenerTest, SpeedSetsTheDurationFromTheDistance)
{
    GameObject* holder = MakeObject("Holder");
    // The distance from (0, 0) to (3, 4) is 5, and at a speed of 2 that takes 2.5 seconds.
    Tweener::TweenValue(holder, BuildTweenArgs(Lit(FromKey), Vector2 { 0, 0 }, Lit(ToKey), Vector2 { 3, 4 }, Lit(SpeedKey), 2.0f,
        Lit(UpdateCallbackKey), Text("Stepped")));
    Frame();
    EXPECT_EQ(TweenOn(holder)->duration, 2.5f);
}

TEST_F(TweenerTest, PathsOfFewerThanTwoPointsAreRefusedAndNeverStep)
{
    // One point and no points must behave alike. The single point lies at x = 5, so a tween that
    // stepped even once could be seen in the position.
    for (int64_t count : { 1, 0 })
    {
        GameObject* cube = MakeObject("Cube");
        OrvaneArrayOf<Vector3>* path = OrvaneNewArrayOf<Vector3>(count);
        if (count > 0)
            path->Elements()[0] = Vector3 { 5, 0, 0 };
        ConsoleCapture console;
        Tweener::MoveTo(cube, BuildTweenArgs(Lit(PathKey), path, Lit(DurationKey), 0.1f));
        // After these frames the refusal must have been logged and both the table and the
        // component removed.
        Frames(3);
        EXPECT_TRUE(Logged(console, PathTooShortMessage)) << count;
        EXPECT_EQ(Position(cube), Vector3::get_zero()) << count;
        EXPECT_EQ(Tweener::Count(), 0) << count;
        EXPECT_EQ(TweenOn(cube), nullptr) << count;
    }
}

TEST_F(TweenerTest, PathMovesPassThroughTheirPointsAndEndOnTheLast)
{
    GameObject* cube = MakeObject("Cube");
    OrvaneArrayOf<Vector3>* path = OrvaneNewArrayOf<Vector3>(3);
    path->Elements()[0] = Vector3 { 0, 0, 0 };
    path->Elements()[1] = Vector3 { 1, 0, 0 };
    path->Elements()[2] = Vector3 { 2, 0, 0 };
    // A speed is given instead of a duration, so the time has to come from the measured path.
    Tweener::MoveTo(cube, BuildTweenArgs(Lit(PathKey), path, Lit(SpeedKey), 4.0f, Lit(EasingKey), Linear));
    Frame();
    // The speed measures the control points as a path: from -1 to 3.
    EXPECT_NEAR(TweenOn(cube)->duration, 1.0f, 1e-3f);
    EXPECT_EQ(TweenOn(cube)->vec3Slots->Length(), 5) << "standing on the first point adds two control points";
    // With the first frame this is about 0.52 s of a one second linear move, hence a position near
    // the middle point.
    Frames(30);
    EXPECT_NEAR(Position(cube).x, 1.0f, 0.1f);
    // By now 71 frames, about 1.18 s, have passed. The object rests on the last given point, x =
    // 2, and not on the added control point at 3.
    Frames(40);
    EXPECT_NEAR(Position(cube).x, 2.0f, 1e-5f);
}

TEST_F(TweenerTest, ClipsAddAQuietSourceAndLastTheClipOverItsPitch)
{
    // The host devices are reset before the manager wakes and again after its cleanup, so that
    // this test neither inherits nor leaves audio state.
    AudioKit::ResetHostAudioDevices();
    ScopedManager<AudioManager, kAudioManagerSlot> audio;
    audio.Get().Reset();
    audio.Get().AwakeFromLoad(0);
    auto* clip = static_cast<::AudioClip*>(Object::Produce(&::AudioClip::s_TypeRecord, &::AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    // 4800 samples at 48000 per second last 0.1 s, so at a pitch of 2 the tween has to last 0.05
    // s.
    clip->SetScriptReader(4800, 1, 48000, false);
    // A wrapper of the audio module's clip class around the native clip.
    OrvaneClass* clipClass = orvane_class_from_name(orvane_assembly_get_image(orvane_domain_assembly_open(orvane_domain_get(), "VorelEngine.AudioModule.dll")),
        "VorelEngine", "AudioClip");
    ASSERT_NE(clipClass, nullptr);
    auto* managedClip = reinterpret_cast<VorelEngine::Object*>(OrvaneNewObject(clipClass));
    // The managed object becomes a usable clip only through this pointer. The native clip is still
    // destroyed by hand at the end of the test.
    managedClip->m_CachedPtr = clip;

    GameObject* speaker = MakeObject("Speaker");
    GameObject* silent = MakeObject("Silent");
    Tweener::PlayClip(speaker, BuildTweenArgs(Lit(AudioClipKey), managedClip, Lit(PitchKey), 2.0f));
    // No clip is given here, so the tween has nothing to time itself by and its duration must be
    // 0.
    Tweener::PlayClip(silent, BuildTweenArgs(Lit(DelayKey), 0.0f));
    Frame();
    ASSERT_NE(TweenOn(speaker), nullptr);
    EXPECT_NEAR(TweenOn(speaker)->duration, 0.05f, 1e-5f);
    // The test never added a source, so finding one on the native object shows that the clip tween
    // added it.
    auto* source = static_cast<::AudioSource*>(static_cast<::GameObject*>(speaker->m_CachedPtr)->QueryComponentByType(&::AudioSource::s_TypeRecord));
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->GetPlayOnAwake());
    EXPECT_EQ(TweenOn(silent)->duration, 0.0f) << "a source without a clip plays nothing";
    // Six frames are 0.1 s, twice the length of the clip tween, so both tables must be gone.
    Frames(6);
    EXPECT_EQ(Tweener::Count(), 0);
    // The order matters: objects whose sources use the clip go first, then the clip, then the
    // manager's cleanup, which has to run while the scoped manager still exists.
    DestroyObjects();
    Object::DestroySingleObject(clip);
    audio.Get().CleanupBeforeDestroy();
    AudioKit::ResetHostAudioDevices();
}

TEST_F(TweenerTest, TwoTweensLaunchedInOneFrameReadTheirOwnTables)
{
    GameObject* cube = MakeObject("Cube");
    // Both launches happen before any frame, so the second table is at the front of the registry
    // while the first component has not yet run. Each component must still hold the kind of its
    // own launch.
    Tweener::MoveTo(cube, Vector3 { 1, 0, 0 }, 1.0f);
    Tweener::ScaleTo(cube, Vector3 { 2, 2, 2 }, 0.5f);
    OrvaneArrayOf<Tweener*>* tweens = cube->GetComponents<Tweener>();
    ASSERT_EQ(tweens->Length(), 2);
    // The kinds and the duration are already set with no frame stepped, and the components come
    // back in the order they were added.
    EXPECT_EQ(Utf8(tweens->Elements()[0]->kind), Utf8(Lit(MoveKind)));
    EXPECT_EQ(Utf8(tweens->Elements()[1]->kind), Utf8(Lit(ScaleKey)));
    EXPECT_EQ(tweens->Elements()[1]->duration, 0.5f);
}

TEST_F(TweenerTest, ANewTweenOfTheSameKindReplacesTheRunningOneUnlessItIsIdentical)
{
    GameObject* cube = MakeObject("Cube");
    Tweener::MoveTo(cube, Vector3 { 1, 0, 0 }, 1.0f);
    Frame();
    Tweener* first = TweenOn(cube);
    // The same target and time as the running move: the newcomer finds its equal, withdraws, and
    // leaves the first tween running.
    Tweener::MoveTo(cube, Vector3 { 1, 0, 0 }, 1.0f);
    Frame();
    EXPECT_TRUE(first->running);
    EXPECT_EQ(Tweener::Count(), 1) << "the identical one removed itself";
    Frames(2);
    EXPECT_EQ(cube->GetComponents<Tweener>()->Length(), 1);

    // A different target makes the tween count as new, so this time the older one gives way and
    // the remaining table holds x = 2.
    Tweener::MoveTo(cube, Vector3 { 2, 0, 0 }, 1.0f);
    Frame();
    EXPECT_EQ(Tweener::Count(), 1);
    EXPECT_EQ(Read<Vector3>(Entry(0), PositionKey), (Vector3 { 2, 0, 0 }));
    // The replaced component may already be destroyed, so the conversion to bool is tested first
    // and short-circuits before get_enabled is called on it.
    EXPECT_FALSE(VorelEngine::Object::op_Implicit(first) && first->get_enabled()) << "the running one was replaced";
}

TEST_F(TweenerTest, FirstStepAppliesZeroAndThePassEndsExactlyOnItsEnd)
{
    GameObject* holder = MakeObject("Holder");
    holder->AddComponent<Listener>();
    // OutBack runs past its end before settling, so the exact 10 must come from a final step on
    // the end value rather than from the last sampled one.
    Tweener::TweenValue(holder, BuildTweenArgs(Lit(FromKey), 0.0f, Lit(ToKey), 10.0f, Lit(DurationKey), 0.05f, Lit(EasingKey), OutBack,
        Lit(UpdateCallbackKey), Text("Stepped"), Lit(StartCallbackKey), Text("Began"), Lit(CompleteCallbackKey), Text("Ended")));
    Frames(6);
    // Stops the test before the indexes below could reach outside a list that is too short.
    ASSERT_GE(Received().size(), 4u);
    EXPECT_EQ(Received()[0], "Began");
    // The first step reports the start value before any progress is made, and it comes after the
    // start callback.
    EXPECT_EQ(Received()[1], "Stepped 0");
    EXPECT_EQ(Received()[Received().size() - 2], "Stepped 10") << "the exact end before the complete callback";
    EXPECT_EQ(Received().back(), "Ended");
}

TEST_F(TweenerTest, ProgressOfExactlyOneHalfSnapsBackToTheStart)
{
    GameObject* cube = MakeObject("Cube");
    Tweener::MoveTo(cube, BuildTweenArgs(Lit(XKey), 4.0f, Lit(EasingKey), Linear));
    Frame();
    Tweener* tween = TweenOn(cube);
    // Sets the progress by hand and finishes the pass directly. A linear move to 4 would stand at
    // 2 halfway, but exactly one half counts as the start side, so the object lands on 0.
    tween->progress = 0.5f;
    tween->FinishPass();
    EXPECT_EQ(Position(cube).x, 0.0f);
}

TEST_F(TweenerTest, LoopsRewindOrTurnBackAndEveryPassWaitsAndCallsBackAgain)
{
    GameObject* restart = MakeObject("Restart");
    GameObject* swing = MakeObject("Swing");
    swing->AddComponent<Listener>();
    // At 0.1 s a pass lasts about six frames, so the linear move advances by roughly 1/6 per
    // frame.
    Tweener::MoveTo(restart, BuildTweenArgs(Lit(XKey), 1.0f, Lit(DurationKey), 0.1f, Lit(LoopTypeKey), Text("restart"), Lit(EasingKey), Linear));
    Tweener::MoveTo(swing, BuildTweenArgs(Lit(XKey), 1.0f, Lit(DurationKey), 0.1f, Lit(DelayKey), 0.05f, Lit(LoopTypeKey), BackAndForth,
        Lit(EasingKey), Linear, Lit(StartCallbackKey), Text("Began"), Lit(CompleteCallbackKey), Text("Ended")));
    float restartMax = 0.0f;
    bool restartSeenAtStart = false;
    bool swungBack = false;
    for (int frame = 0; frame < 40; ++frame)
    {
        Frame();
        restartMax = std::max(restartMax, Position(restart).x);
        // The first pass also stands at 0, so only frames well after it count as evidence of a
        // rewind.
        restartSeenAtStart = restartSeenAtStart || (frame > 10 && Position(restart).x == 0.0f);
        // A swinging tween shows its full end value at the moment it has already turned round. The
        // component can be read every frame because a looping tween does not remove itself.
        swungBack = swungBack || (TweenOn(swing)->reversed && Position(swing).x == 1.0f);
    }
    // The highest value seen should be about 5/6, or 0.83. The end value 1 is not shown, because
    // the rewind puts the object back on its start in the same frame.
    EXPECT_GT(restartMax, 0.8f);
    EXPECT_LT(restartMax, 1.0f) << "a rewinding pass shows its start at once";
    EXPECT_TRUE(restartSeenAtStart);
    EXPECT_TRUE(swungBack);
    const Lines& received = Received();
    // A swing pass takes its 0.05 s delay plus 0.1 s, so forty frames hold more than two passes.
    // The repeated "Began" shows that the callbacks belong to the pass, not to the launch.
    ASSERT_GE(received.size(), 4u);
    EXPECT_EQ((Lines(received.begin(), received.begin() + 4)), (Lines { "Began", "Ended", "Began", "Ended" }));
    EXPECT_EQ(Tweener::Count(), 2);
}

TEST_F(TweenerTest, ChildCopiesSendNoCallbacks)
{
    GameObject* parent = MakeObject("Parent");
    GameObject* child = MakeObject("Child", parent);
    parent->AddComponent<Listener>();
    // The child listens too, so a callback sent by its copy of the tween would appear as a
    // duplicate in the shared list.
    child->AddComponent<Listener>();
    Tweener::ColorTo(parent, BuildTweenArgs(Lit(ColorKey), Color {}, Lit(DurationKey), 0.02f, Lit(StartCallbackKey), Text("Began"),
        Lit(CompleteCallbackKey), Text("Ended")));
    Frames(5);
    EXPECT_EQ(Received(), (Lines { "Began", "Ended" }));
}

TEST_F(TweenerTest, EasingThatNamesNoCurveWarnsOnceAndUsesTheDefault)
{
    // PunchCurve is a real member yet is refused when a caller asks for it. Together with a float
    // and a value beyond the enumeration, it must end in the same warning as an unknown name.
    const struct
    {
        const char* name;
        OrvaneObject* easing;
    } cases[] = {
        { "unknown name", Text("Wobbly") },
        { "a number", OrvaneBoxValue(3.0f) },
        { "the punch member", OrvaneBoxValue(PunchCurve) },
        { "past the members", OrvaneBoxValue(static_cast<EaseKind>(40)) },
    };
    for (const auto& c : cases)
    {
        GameObject* cube = MakeObject("Cube");
        // A new capture for each case keeps an earlier case's warning out of the count.
        ConsoleCapture console;
        Tweener::MoveTo(cube, BuildTweenArgs(Lit(XKey), 1.0f, Lit(DurationKey), 0.1f, Lit(EasingKey), c.easing));
        Frames(10);
        EXPECT_TRUE(Logged(console, EasingParseMessage)) << c.name;
        // Equal first and last positions mean the message occurs once. The check above is needed
        // as well, because a missing message would give npos from both searches.
        EXPECT_EQ(console.Text().find(Utf8(Lit(EasingParseMessage))), console.Text().rfind(Utf8(Lit(EasingParseMessage)))) << c.name;
        EXPECT_EQ(Position(cube).x, 1.0f) << c.name;
    }
}

TEST_F(TweenerTest, EnumeratedSettingsTakeMembersOrNamesAndWarnOtherwise)
{
    GameObject* cube = MakeObject("Cube");
    ConsoleCapture console;
    // Two settings are names in the wrong letter case and are accepted. The loop type is a float,
    // which is refused, logged and replaced by None.
    Tweener::MoveBy(cube, BuildTweenArgs(Lit(XKey), 1.0f, Lit(SpaceKey), Text("world"), Lit(LoopTypeKey), 2.0f, Lit(NamedColorKey), Text("_emissioncolor")));
    Tweener* tween = TweenOn(cube);
    EXPECT_EQ(tween->relativeSpace, VorelEngine::Space_World);
    EXPECT_EQ(tween->colorProperty, _EmissionColor);
    EXPECT_EQ(tween->loopMode, None);
    EXPECT_TRUE(Logged(console, LoopTypeParseMessage)) << "a number is neither a member nor a name";
    EXPECT_FALSE(Logged(console, SpaceParseMessage));
}

TEST_F(TweenerTest, ACallbackThatIsNoMethodNameRemovesTheTweenAndItsTable)
{
    GameObject* cube = MakeObject("Cube");
    ConsoleCapture console;
    // The callback value is a number, so the fault shows only when the tween tries to start. The
    // move is then dropped instead of running without its callback.
    Tweener::MoveTo(cube, BuildTweenArgs(Lit(XKey), 1.0f, Lit(StartCallbackKey), 7.0f));
    Frames(2);
    EXPECT_TRUE(Logged(console, CallbackNotTextMessage));
    EXPECT_EQ(Tweener::Count(), 0);
    EXPECT_EQ(TweenOn(cube), nullptr);
}

TEST_F(TweenerTest, TweensThatCannotRunRemoveThemselves)
{
    GameObject* unknown = MakeObject("Unknown");
    GameObject* bare = MakeObject("Bare");
    ConsoleCapture console;
    // Launch is called directly with a kind word of the test's choosing. Launching lower-cases the
    // keys but not the values, so "Move" reaches the generator choice as written and matches
    // nothing.
    Tweener::Launch(unknown, BuildTweenArgs(Lit(KindKey), Text("Move"), Lit(MethodKey), Lit(ToKey)));
    // A component added by hand has no launched table to read, so it must remove itself.
    bare->AddComponent<Tweener>();
    Frames(2);
    EXPECT_TRUE(Logged(console, NoGeneratorMessage)) << "kind words are compared by their exact text";
    EXPECT_TRUE(Logged(console, NoTweenTableMessage));
    EXPECT_EQ(Tweener::Count(), 0);
    EXPECT_EQ(TweenOn(unknown), nullptr);
    EXPECT_EQ(TweenOn(bare), nullptr);
}

TEST_F(TweenerTest, ShakesEndOnTheirStartAndPunchesWhereTheyBegan)
{
    GameObject* shaken = MakeObject("Shaken");
    GameObject* punched = MakeObject("Punched");
    shaken->get_transform()->set_position({ 1, 2, 3 });
    punched->get_transform()->set_position({ 1, 2, 3 });
    Tweener::ShakePosition(shaken, Vector3 { 1, 1, 1 }, 0.2f);
    Tweener::PunchPosition(punched, Vector3 { 0, 2, 0 }, 0.2f);
    // Both objects finish where they began, which would also hold if nothing had run. This flag
    // proves that the shake really displaced its object.
    bool moved = false;
    for (int frame = 0; frame < 20; ++frame)
    {
        Frame();
        moved = moved || Position(shaken) != Vector3 { 1, 2, 3 };
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(Position(shaken), (Vector3 { 1, 2, 3 }));
    EXPECT_EQ(Position(punched), (Vector3 { 1, 2, 3 }));
}
}
