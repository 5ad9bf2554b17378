/*
 * Checks the swapper, the fader, the skybox animator and the renderer toggle on scene objects,
 * stepping frames of 1/60 second and reading back renderers, materials and object lifetimes. The
 * base fixture makes materials through one kit per test and builds drawn objects from them. The
 * swapper fixture adds a complete model whose holder stays inactive until a test has written the
 * choice slots. Its tests compare which parts draw and which material ids they hold, while the
 * fader and skybox tests compare values and times with the frame count.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Camera/Settings/RenderSettings.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Managers/ScopedManager.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/graphics/Mesh.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/game/story-world/camera-and-effects/MaterialEffects.h"
#include "managed/game/testing/GameMaterialKit.h"
#include "managed/game/testing/StorySceneTest.h"

namespace
{
using VorelEngine::Color;
using VorelEngine::GameObject;
using ManagedMaterial = VorelEngine::Material;

class MaterialEffectsTest : public GameTesting::StorySceneTest
{
protected:
    void TearDown() override
    {
        // The objects go while the kit behind their materials still exists; the base class is torn
        // down last.
        DestroyObjects();
        m_Kit.reset();
        StorySceneTest::TearDown();
    }

    GameTesting::GameMaterialKit& Kit()
    {
        // Made at the first call and kept until TearDown, so the materials of one test share a
        // kit.
        if (m_Kit == nullptr)
            m_Kit = std::make_unique<GameTesting::GameMaterialKit>();
        return *m_Kit;
    }
    // A material with the colour property (and the skybox float).
    ManagedMaterial* MakeMaterial(Color colour)
    {
        // The colour property has to be declared, because ApplyAlpha passes over a material that
        // lacks it.
        ManagedMaterial* material = Kit().MakeMaterial({ { Lit(TextColorProp) }, { Lit(TextSkyboxProp) }, {} });
        material->SetColor(GameText(TextColorProp), colour);
        return material;
    }
    // An object drawn by a mesh renderer with the material.
    GameObject* MakeDrawn(const char* name, ManagedMaterial* material, GameObject* parent = nullptr)
    {
        GameObject* object = MakeObject(name, parent);
        // The material is assigned without a copy, so objects given the same one report the same
        // material id until something recolours them.
        Add<VorelEngine::MeshRenderer>(object)->set_material(material);
        return object;
    }
    static ::Renderer* NativeRenderer(GameObject* object)
    {
        // Goes past the managed wrapper to the engine's renderer, so the enabled flag and material
        // id are what the engine itself holds.
        return static_cast<::Renderer*>(object->GetComponent<VorelEngine::Renderer>()->m_CachedPtr);
    }
    static bool Drawn(GameObject* object) { return NativeRenderer(object)->GetEnabled(); }
    static int32_t MaterialId(GameObject* object) { return NativeRenderer(object)->GetMaterialID(0); }
    static Color ColourOf(GameObject* object)
    {
        return object->GetComponent<VorelEngine::Renderer>()->get_material()->GetColor(GameText(TextColorProp));
    }

    std::unique_ptr<GameTesting::GameMaterialKit> m_Kit;
};

// Builds a model with every part and object the swapper refers to, since Swap requires them all
// even when it hides them.
class MaterialSwapperTest : public MaterialEffectsTest
{
protected:
    void SetUp() override
    {
        MaterialEffectsTest::SetUp();
        GameObject* holder = MakeObject("Model");
        // Keeps the swapper from waking while its fields are still empty; a test activates the
        // holder once the slots are chosen, and that runs the first Swap.
        holder->SetActive(false);
        swapper = Add<MaterialSwapper>(holder);
        ManagedMaterial** sources[] = { &swapper->material0, &swapper->material1, &swapper->material2, &swapper->material3, &swapper->material4,
            &swapper->material5, &swapper->material6 };
        // Source k has red 0.1 * (k + 1), so a part's red value tells which source it was copied
        // from: 0.3 means material2.
        for (int k = 0; k < 7; ++k)
            *sources[k] = MakeMaterial(Color { 0.1f * static_cast<float>(k + 1), 0, 0, 1 });
        // Shared by the six parts. Equal ids therefore mean that neither part was recoloured.
        original = MakeMaterial(Color { 0, 0, 1, 1 });
        for (GameObject** part : { &swapper->variantA, &swapper->variantASecond, &swapper->variantB, &swapper->variantC, &swapper->variantD, &swapper->base })
            *part = MakeDrawn("Part", original, holder);
        GameObject** others[] = { &swapper->extra0, &swapper->extra1, &swapper->extra2, &swapper->pairA0, &swapper->pairA1, &swapper->pairA2,
            &swapper->pairA3, &swapper->pairA4, &swapper->pairA5, &swapper->pairB0, &swapper->pairB1, &swapper->pairB2, &swapper->pairB3,
            &swapper->pairB4, &swapper->pairB5 };
        for (GameObject** other : others)
            *other = MakeObject("Shown", holder);
    }
    // Only writes the slots. The model follows at the next Swap or when the holder is first
    // activated.
    void Choose(int variant, int colour, int extra, int pair)
    {
        StoryGlobals::Slot(107) = variant;
        StoryGlobals::Slot(108) = colour;
        StoryGlobals::Slot(109) = extra;
        StoryGlobals::Slot(110) = pair;
    }
    // The drawn parts, in the order variantA, variantASecond, variantB, variantC, variantD, base.
    std::vector<bool> DrawnParts() const
    {
        std::vector<bool> drawn;
        for (GameObject* part : Parts())
            drawn.push_back(Drawn(part));
        return drawn;
    }
    std::vector<GameObject*> Parts() const
    {
        return { swapper->variantA, swapper->variantASecond, swapper->variantB, swapper->variantC, swapper->variantD, swapper->base };
    }
    // The shown extras, then the shown pair objects as A0, B0, A1, B1, ...
    std::vector<bool> ShownOthers() const
    {
        // Pair k sits at indexes 3 + 2k and 4 + 2k, so pair 3 is expected at 9 and 10. The
        // object's own active flag is read, which does not depend on the holder.
        GameObject* const others[] = { swapper->extra0, swapper->extra1, swapper->extra2, swapper->pairA0, swapper->pairB0, swapper->pairA1,
            swapper->pairB1, swapper->pairA2, swapper->pairB2, swapper->pairA3, swapper->pairB3, swapper->pairA4, swapper->pairB4,
            swapper->pairA5, swapper->pairB5 };
        std::vector<bool> shown;
        for (GameObject* other : others)
            shown.push_back(other->get_activeSelf());
        return shown;
    }

    MaterialSwapper* swapper = nullptr;
    ManagedMaterial* original = nullptr;
};

// Goes through one model in sequence, so each step also checks what the swap before it left
// behind.
TEST_F(MaterialSwapperTest, TheChoiceSlotsPickTheDrawnPartsTheirColourAndTheShownObjects)
{
    Choose(0, 2, 1, 0);
    swapper->get_gameObject()->SetActive(true);
    EXPECT_EQ(DrawnParts(), std::vector<bool>({ true, true, false, false, false, true })) << "the set-up swaps";
    EXPECT_EQ(swapper->chosen, swapper->variantA);
    for (GameObject* part : { swapper->variantA, swapper->variantASecond, swapper->base })
    {
        // variantB was not chosen and still has the shared original, which makes it the reference
        // for an untouched part.
        EXPECT_NE(MaterialId(part), MaterialId(swapper->variantB)) << "a copy of its own";
        EXPECT_FLOAT_EQ(ColourOf(part).r, 0.3f) << "copied from material 2";
    }
    EXPECT_NE(MaterialId(swapper->variantA), MaterialId(swapper->base));
    EXPECT_EQ(ShownOthers(), std::vector<bool>({ false, true, false, true, true, false, false, false, false, false, false, false, false, false, false }));

    // Pair 3 draws none of the parts and recolours nothing.
    const int32_t before = MaterialId(swapper->variantA);
    // Extra 3 is outside 0 to 2, so all three extras are expected hidden, while pair 3 is shown
    // although the model is not.
    Choose(2, 5, 3, 3);
    swapper->Swap();
    EXPECT_EQ(DrawnParts(), std::vector<bool>(6, false));
    EXPECT_EQ(MaterialId(swapper->variantA), before);
    EXPECT_EQ(MaterialId(swapper->variantC), MaterialId(swapper->variantD)) << "still the scene's own material";
    EXPECT_EQ(ShownOthers(), std::vector<bool>({ false, false, false, false, false, false, false, false, false, true, true, false, false, false, false }));

    // Variant C; then 5 keeps it, and colour 7 changes no material but still draws.
    Choose(2, 7, 0, 5);
    swapper->Swap();
    EXPECT_EQ(swapper->chosen, swapper->variantC);
    EXPECT_EQ(MaterialId(swapper->variantC), MaterialId(swapper->variantD));
    // Variant 5 selects nothing, so chosen has to survive from the swap before.
    Choose(5, 7, 0, 5);
    swapper->Swap();
    EXPECT_EQ(swapper->chosen, swapper->variantC);
    EXPECT_EQ(DrawnParts(), std::vector<bool>({ false, false, false, true, false, true }));
    EXPECT_EQ(MaterialId(swapper->variantC), MaterialId(swapper->variantD));
    EXPECT_EQ(swapper->chosenRenderer, swapper->variantC->GetComponent<VorelEngine::Renderer>());
    // The second renderer is cached whichever variant is drawn.
    EXPECT_EQ(swapper->secondRenderer, swapper->variantASecond->GetComponent<VorelEngine::Renderer>());
}

// Follows copies by instance id: after a frame, an id that no longer resolves belongs to a
// destroyed material.
TEST_F(MaterialSwapperTest, ARecolouringDestroysTheCopiesItReplaces)
{
    Choose(0, 1, 0, 0);
    swapper->get_gameObject()->SetActive(true);
    std::vector<int32_t> first;
    for (GameObject* part : { swapper->variantA, swapper->variantASecond, swapper->base })
        first.push_back(MaterialId(part));
    // Moves from variant A to B. variantASecond and base get new copies and lose their old ones,
    // but variantA is not recoloured and has to keep its copy.
    Choose(1, 2, 0, 0);
    swapper->Swap();
    // Lets a frame pass so that the requested destruction has taken place before the ids are
    // looked up.
    Frame();
    EXPECT_NE(::Object::IDToPointer(first[0]), nullptr) << "variant A's copy is still its material";
    EXPECT_EQ(::Object::IDToPointer(first[1]), nullptr);
    EXPECT_EQ(::Object::IDToPointer(first[2]), nullptr);
    EXPECT_FLOAT_EQ(ColourOf(swapper->variantB).r, 0.3f);

    const int32_t secondB = MaterialId(swapper->variantB);
    Choose(0, 3, 0, 0);
    swapper->Swap();
    Frame();
    EXPECT_EQ(::Object::IDToPointer(first[0]), nullptr) << "replaced now";
    EXPECT_NE(::Object::IDToPointer(secondB), nullptr) << "variant B keeps drawing with its copy";
    // An original that had been destroyed would have no native pointer, so id 0 is looked up
    // instead of reading through null.
    EXPECT_NE(::Object::IDToPointer(original->m_CachedPtr != nullptr ? static_cast<::Object*>(original->m_CachedPtr)->GetInstanceID() : 0), nullptr)
        << "the scene's materials are never destroyed";
    EXPECT_TRUE(Game::Alive(swapper->material0));
}

// The child starts grey at 0.9, so finding 0.2 and 0.6 in it proves that the colour comes from the
// parent's material and not from its own.
TEST_F(MaterialEffectsTest, AFadeRunsFromAlphaOneOverItsDurationWithItsOwnColourThenDestroys)
{
    const struct
    {
        // Alpha after one frame is (1 - 1 / (60 * duration)) / duration: about 0.9833 for 1 second
        // and 0.4958 for 2 seconds.
        float duration;
        float firstAlpha;
    } cases[] = { { 1.0f, 1.0f - 1.0f / 60.0f }, { 2.0f, (1.0f - 1.0f / 120.0f) / 2.0f } };
    for (const auto& c : cases)
    {
        GameObject* object = MakeDrawn("Item", MakeMaterial(Color { 0.2f, 0.4f, 0.6f, 1.0f }));
        GameObject* child = MakeDrawn("Part", MakeMaterial(Color { 0.9f, 0.9f, 0.9f, 1.0f }), object);
        MaterialFader* fader = Add<MaterialFader>(object);
        EXPECT_EQ(fader->remaining, 1.0f);
        EXPECT_EQ(fader->duration, 1.0f);
        fader->EventHandler4(true, c.duration);
        const float start = Time();
        Frame();
        EXPECT_NEAR(fader->alpha, c.firstAlpha, 1e-5f) << c.duration;
        const Color tinted = ColourOf(child);
        EXPECT_FLOAT_EQ(tinted.r, 0.2f) << "the fader's own colour";
        EXPECT_FLOAT_EQ(tinted.b, 0.6f);
        EXPECT_NEAR(tinted.a, c.firstAlpha, 1e-5f);
        float goneAfter = -1.0f;
        // 200 frames are about 3.3 seconds, longer than both fades. If the object never goes,
        // goneAfter stays -1 and the check below fails.
        for (int frame = 0; frame < 200 && goneAfter < 0.0f; ++frame)
        {
            Frame();
            if (!Game::Alive(object))
                goneAfter = Time() - start;
        }
        // One and a half frames of tolerance, as the end can only be seen on a whole frame.
        EXPECT_NEAR(goneAfter, c.duration, 1.5f / 60.0f) << c.duration;
    }
}

// Takes the fader's timing, spin and hierarchy rules in turn, each on objects of its own.
TEST_F(MaterialEffectsTest, TheFaderStartsLaterEndsOnTimeSpinsPerFrameAndNeedsRenderersBelowIt)
{
    GameObject* later = MakeDrawn("Later", MakeMaterial(Color { 1, 1, 1, 1 }));
    MaterialFader* delayed = Add<MaterialFader>(later);
    delayed->BeginFade(true, 2.0f, 0.5f);
    EXPECT_EQ(delayed->fadeDelay, 2.0f);
    // 119 frames are about 1.98 seconds, just short of the 2 second delay; two more bring it to
    // about 2.02.
    Frames(119);
    EXPECT_FALSE(delayed->fading);
    Frames(2);
    EXPECT_TRUE(delayed->fading);
    EXPECT_EQ(delayed->duration, 0.5f);
    delayed->BeginFade(false, 0.0f, 3.0f);
    EXPECT_FALSE(delayed->fading) << "at once";
    EXPECT_EQ(delayed->duration, 3.0f);

    GameObject* atOnce = MakeDrawn("At once", MakeMaterial(Color { 1, 1, 1, 1 }));
    // With a first delay of 0 the object goes at once and the 5 seconds do not count.
    Add<MaterialFader>(atOnce)->EventHandler5(0.0f, 5.0f);
    GameObject* timed = MakeObject("Timed");
    Add<MaterialFader>(timed)->EventHandler5(1.0f, 0.5f);
    Frame();
    EXPECT_FALSE(Game::Alive(atOnce));
    // Together with the frame above this makes 89 frames, one short of the 90 that 1 + 0.5 seconds
    // take. The object has no particle system, so the clearing step halfway must pass without one.
    Frames(88);
    EXPECT_TRUE(Game::Alive(timed));
    Frames(3);
    EXPECT_FALSE(Game::Alive(timed)) << "after both delays";

    GameObject* spinner = MakeObject("Spinner");
    MaterialFader* spin = Add<MaterialFader>(spinner);
    spin->EventHandler1(0.0f, 1.0f, 0.0f);
    spin->EventHandler2();
    // One degree per frame gives 30 degrees; the ten frames after the stop must add nothing.
    Frames(30);
    spin->EventHandler3();
    Frames(10);
    EXPECT_TRUE(VorelEngine::Quaternion::op_Equality(spinner->get_transform()->get_localRotation(), VorelEngine::Quaternion::Euler(0, 30, 0)));

    // Without a renderer of its own the fader changes nothing; a bare child ends the step before
    // the destroy check, every frame.
    GameObject* bare = MakeObject("Bare");
    GameObject* bareChild = MakeDrawn("Child", MakeMaterial(Color { 0.5f, 0.5f, 0.5f, 1 }), bare);
    MaterialFader* unseen = Add<MaterialFader>(bare);
    unseen->EventHandler4(true, 1.0f);
    Frame();
    EXPECT_EQ(ColourOf(bareChild).a, 1.0f);
    // One frame at duration 0.01 takes about 1.67 off remaining, which brings it below 0 in a
    // single step.
    unseen->EventHandler4(true, 0.01f);
    Frame();
    EXPECT_FALSE(Game::Alive(bare)) << "the alpha still falls below 0";

    GameObject* parent = MakeDrawn("Parent", MakeMaterial(Color { 1, 1, 1, 1 }));
    MakeObject("Bare child", parent);
    MaterialFader* stuck = Add<MaterialFader>(parent);
    // remaining falls to about -0.67 in the first frame, so only the error raised for the child
    // without a renderer keeps the parent alive.
    stuck->EventHandler4(true, 0.01f);
    ConsoleCapture console;
    Frames(2);
    EXPECT_TRUE(console.Contains("NullReferenceException"));
    EXPECT_TRUE(Game::Alive(parent));
}

TEST_F(MaterialEffectsTest, TheSkyboxFloatMovesOnlyWhileToggledOnAndJumpsWhenResumed)
{
    // Provides the render settings that the animator asks for its skybox; they last only as long
    // as this scope.
    ScopedManager<RenderSettings, kRenderSettingsSlot> settings;
    ManagedMaterial* sky = MakeMaterial(Color { 0, 0, 0, 1 });
    settings.Get().m_SkyboxMaterial.SetInstanceID(static_cast<::Object*>(sky->m_CachedPtr)->GetInstanceID());
    OrvaneString* property = GameText(TextSkyboxProp);
    // A negative marker, which the positive time times 2 cannot produce, shows whether the
    // animator has written at all.
    sky->SetFloat(property, -1.0f);
    SkyboxAnimator* animator = Add<SkyboxAnimator>(MakeObject("Sky"));
    animator->speed = 2.0f;
    Frames(10);
    EXPECT_EQ(sky->GetFloat(property), -1.0f);
    animator->EventHandler1();
    Frame();
    EXPECT_FLOAT_EQ(sky->GetFloat(property), Time() * 2.0f);
    animator->EventHandler1();
    const float frozen = sky->GetFloat(property);
    Frames(30);
    EXPECT_EQ(sky->GetFloat(property), frozen);
    animator->EventHandler1();
    Frame();
    EXPECT_FLOAT_EQ(sky->GetFloat(property), Time() * 2.0f);
    // 31 frames at speed 2 add about 1.03, so the value has jumped ahead instead of going on from
    // where it froze.
    EXPECT_GT(sky->GetFloat(property), frozen + 0.9f);
    // The animator is still running and needs the skybox, so it goes before the scoped settings do
    // and not later in TearDown.
    DestroyObjects();
}

// No frame is stepped: adding the component to an active object is enough to run its set-up. The
// bare object must pass without a console message.
TEST_F(MaterialEffectsTest, TheToggleHidesItsRendererAtSetUp)
{
    GameObject* drawn = MakeDrawn("Drawn", MakeMaterial(Color { 1, 1, 1, 1 }));
    Add<RendererToggle>(drawn);
    EXPECT_FALSE(Drawn(drawn));
    ConsoleCapture console;
    Add<RendererToggle>(MakeObject("Bare"));
    EXPECT_TRUE(console.Text().empty()) << console.Text();
}
}
