/*
 * Drives four scene components from engine callbacks and event calls. The swapper reads its choice
 * slots, switches renderers and objects on or off, and gives parts fresh material copies,
 * recording each copy beside its renderer so that the next recolouring can destroy it. The fader's
 * event methods set flags and numbers, start coroutines or destroy the object at once; its
 * per-frame step turns the object, lowers the alpha and destroys the object when that reaches
 * zero. The skybox animator and the renderer toggle do one small step each. The registrations at
 * the end tie callback names to the C++ methods.
 */
#include "managed/game/story-world/camera-and-effects/MaterialEffects.h"

#include "Platform/ManagedRuntime/OrvaneCoroutine.h"
#include "managed/engine-api/graphics/Material.h"
#include "managed/engine-api/graphics/RenderSettings.h"
#include "managed/engine-api/graphics/Renderer.h"
#include "managed/engine-api/math/Quaternion.h"
#include "managed/engine-api/particles/ParticleSystem.h"
#include "managed/engine-api/services/Time.h"
#include "managed/game/story-director/StoryGlobals.h"
#include "managed/game/story-director/StorySlot.h"

using namespace VorelEngine;
using Game::Need;

namespace
{
// Both the object and its renderer are required: Need raises on a missing one, which ends the swap
// at that point.
Renderer* RendererOf(GameObject* object)
{
    return Need(Need(object)->GetComponent<Renderer>());
}

void Show(GameObject* object, bool shown)
{
    Need(object)->SetActive(shown);
}
}

// Hides everything first and then shows what the slots select, so old choices do not linger. For
// example, variant 2, colour 4, extra 1 and pair 0 draw variantC and base with copies of material4
// and show extra1, pairA0 and pairB0.
void MaterialSwapper::Swap()
{
    for (GameObject* part : { variantA, variantASecond, variantB, variantC, variantD, base })
        RendererOf(part)->set_enabled(false);
    const int32_t pair = StoryGlobals::Slot(kSlotWalkerPair);
    // Pairs 3 and 4 appear without the model: its six parts stay hidden, and chosen, the cached
    // renderers and the materials keep their earlier values.
    if (pair != 3 && pair != 4)
    {
        const int32_t variant = StoryGlobals::Slot(kSlotWalkerVariant);
        if (variant == 0)
        {
            chosen = variantA;
            RendererOf(variantASecond)->set_enabled(true);
        }
        else if (variant >= 1 && variant <= 3)
        {
            GameObject* const others[] = { variantB, variantC, variantD };
            // Variants 1 to 3 become indexes 0 to 2. A value outside 0 to 3 enters neither branch,
            // so the previous chosen is drawn again and must already be set.
            chosen = others[variant - 1];
        }
        RendererOf(chosen)->set_enabled(true);
        RendererOf(base)->set_enabled(true);
        chosenRenderer = RendererOf(chosen);
        secondRenderer = RendererOf(variantASecond);
        const int32_t colour = StoryGlobals::Slot(kSlotWalkerColour);
        // A colour outside 0 to 6 changes no material although the parts are still drawn; the
        // check also keeps the index within the seven sources.
        if (!keepMaterials && colour >= 0 && colour <= 6)
        {
            Material* const sources[] = { material0, material1, material2, material3, material4, material5, material6 };
            GiveCopy(chosenRenderer, sources[colour]);
            GiveCopy(secondRenderer, sources[colour]);
            GiveCopy(RendererOf(base), sources[colour]);
        }
    }
    GameObject* const extras[] = { extra0, extra1, extra2 };
    for (GameObject* extra : extras)
        Show(extra, false);
    const int32_t extra = StoryGlobals::Slot(kSlotWalkerExtra);
    if (extra >= 0 && extra <= 2)
        Show(extras[extra], true);
    GameObject* const firsts[] = { pairA0, pairA1, pairA2, pairA3, pairA4, pairA5 };
    GameObject* const seconds[] = { pairB0, pairB1, pairB2, pairB3, pairB4, pairB5 };
    for (int32_t k = 0; k < 6; ++k)
    {
        Show(firsts[k], false);
        Show(seconds[k], false);
    }
    // Here 3 and 4 count like the other pairs. Any value outside 0 to 5 leaves all twelve objects
    // hidden.
    if (pair >= 0 && pair <= 5)
    {
        Show(firsts[pair], true);
        Show(seconds[pair], true);
    }
}

// Gives the renderer a material of its own, so the source and the other parts are not affected by
// changes to it. copyOwners and copies run in parallel: one index holds a renderer and the copy
// last recorded for it.
void MaterialSwapper::GiveCopy(Renderer* renderer, Material* source)
{
    Material* copy = OrvaneNew<Material>();
    copy->ctor(source);
    renderer->set_material(copy);
    if (copies == nullptr)
    {
        copyOwners = OrvaneNewArrayOf<Renderer*>(kCopySlots);
        copies = OrvaneNewArrayOf<Material*>(kCopySlots);
    }
    // The renderer's earlier copy is no longer drawn by anything: it goes.
    int32_t slot = -1;
    // The renderer's existing slot is looked for before a free one, because a second entry for the
    // same renderer would leave its old copy undestroyed. A hit here also skips the second loop.
    for (int32_t index = 0; index < kCopySlots && slot < 0; ++index)
    {
        if (copyOwners->Elements()[index] == renderer)
            slot = index;
    }
    for (int32_t index = 0; index < kCopySlots && slot < 0; ++index)
    {
        if (copyOwners->Elements()[index] == nullptr)
            slot = index;
    }
    if (slot < 0)
        return;
    // The new copy is already on the renderer, so destroying the old one does not take away a
    // material in use. A slot used for the first time holds no copy yet.
    if (Game::Alive(copies->Elements()[slot]))
        Object::Destroy(copies->Elements()[slot]);
    copyOwners->Elements()[slot] = renderer;
    copies->Elements()[slot] = copy;
}

namespace
{
// Waits, then hands the values to the per-frame fade. remaining is not reset, so a fade that
// already ran partway goes on from where it stood.
OrvaneCoroutine FadeAfter(MaterialFader* self, bool fade, float delay, float fadeDuration)
{
    co_yield Game::Seconds(delay);
    self->fading = fade;
    self->duration = fadeDuration;
}

OrvaneCoroutine ClearParticlesAfter(MaterialFader* self, float delay)
{
    co_yield Game::Seconds(delay);
    ParticleSystem* particles = self->GetComponent<ParticleSystem>();
    if (Game::Alive(particles))
        particles->Clear(true);
}

OrvaneCoroutine DestroyAfter(MaterialFader* self, float delay)
{
    co_yield Game::Seconds(delay);
    Object::Destroy(self->get_gameObject());
}
}

void MaterialFader::ctor()
{
    fadeDelay = 1.0f;
    remaining = 1.0f;
    duration = 1.0f;
    alpha = 1.0f;
}

// Spinning and fading are independent. The turn is applied once per frame without the frame time,
// so a spin of 1 degree gives 30 degrees after 30 frames at whatever rate they come.
void MaterialFader::Tick()
{
    Transform* own = get_transform();
    if (spinning)
        own->set_localRotation(Quaternion::op_Multiply(own->get_localRotation(), Quaternion::Euler(spin)));
    if (!fading)
        return;
    // With duration 2 and a frame of 1/60 s, remaining goes from 1 to about 0.9917 and alpha
    // becomes about 0.4958. remaining still reaches 0 after duration seconds, so the second
    // division changes the starting alpha and not the end time.
    remaining -= Time::get_deltaTime() / duration;
    // Divided by the duration once more: a longer fade also starts fainter.
    alpha = remaining / duration;
    ApplyAlpha(own);
    if (alpha <= 0.0f)
        Object::Destroy(get_gameObject());
}

// Walks the hierarchy depth first from the transform passed in. Each call fetches the fader's own
// renderer for the colour, while the transform supplies the material that receives it.
void MaterialFader::ApplyAlpha(Transform* transform)
{
    Renderer* ownRenderer = GetComponent<Renderer>();
    // Without a renderer on the fader's own object there is no colour to hand down, so the
    // children are left alone too.
    if (!Game::Alive(ownRenderer))
        return;
    OrvaneString* colourName = GameText(TextColorProp);
    // Each transform reached needs a renderer, since Need raises on a missing one and ends the
    // walk.
    Material* material = Need(Need(transform)->GetComponent<Renderer>())->get_material();
    if (material->HasProperty(colourName))
    {
        const Color colour = ownRenderer->get_material()->GetColor(colourName);
        material->SetColor(colourName, Color { colour.r, colour.g, colour.b, alpha });
    }
    const int32_t childCount = transform->get_childCount();
    for (int32_t index = 0; index < childCount; ++index)
        ApplyAlpha(transform->GetChild(index));
}

void MaterialFader::EventHandler1(float x, float y, float z) { spin = Vector3 { x, y, z }; }
void MaterialFader::EventHandler2() { spinning = true; }
void MaterialFader::EventHandler3() { spinning = false; }

// Takes effect at the next Tick. remaining is kept, so switching off and on again pauses and
// resumes the fade, with the new duration applied to the part still to go.
void MaterialFader::EventHandler4(bool fade, float fadeDuration)
{
    fading = fade;
    duration = fadeDuration;
}

void MaterialFader::EventHandler5(float first, float second)
{
    fadeDelay = first;
    // The negated comparison sends NaN down the immediate path as well.
    if (!(first > 0.0f))
    {
        Object::Destroy(get_gameObject());
        return;
    }
    // Both waits start now and run side by side: with first 1 and second 0.5, the particles are
    // cleared at 0.5 s and the object is destroyed at 1.5 s.
    StartCoroutine(Routine2(second));
    StartCoroutine(Routine3(first + second));
}

// During the delay a running fade keeps its old values. A later call does not cancel one that is
// still waiting, so the last to write fading and duration wins.
void MaterialFader::BeginFade(bool fade, float delay, float fadeDuration)
{
    fadeDelay = delay;
    if (delay > 0.0f)
    {
        StartCoroutine(Routine1(fade, delay, fadeDuration));
        return;
    }
    fading = fade;
    duration = fadeDuration;
}

System::Collections::IEnumerator* MaterialFader::Routine1(bool fade, float delay, float fadeDuration) { return FadeAfter(this, fade, delay, fadeDuration); }
System::Collections::IEnumerator* MaterialFader::Routine2(float delay) { return ClearParticlesAfter(this, delay); }
System::Collections::IEnumerator* MaterialFader::Routine3(float delay) { return DestroyAfter(this, delay); }

void SkyboxAnimator::ctor()
{
    speed = 1.0f;
}

// The value is the game time times speed, not a running sum: speed 2 at 10 s writes 20, and after
// a pause the value jumps ahead. The skybox material is required only while running.
void SkyboxAnimator::Tick()
{
    if (running)
        Need(RenderSettings::get_skybox())->SetFloat(GameText(TextSkyboxProp), Time::get_time() * speed);
}

// A missing renderer is accepted. Only the renderer is switched off; the object stays active.
void RendererToggle::SetUp()
{
    Renderer* renderer = GetComponent<Renderer>();
    if (Game::Alive(renderer))
        renderer->set_enabled(false);
}

// Awake leads to SetUp and so to the first Swap; a later change of the slots needs another call of
// Swap. The copy arrays are kept out of serialization because they describe materials made at run
// time.
ORVANE_CLASS(MaterialSwapper, "", "MaterialSwapper", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(chosen, kOrvaneFieldPublic);
    ORVANE_FIELD(material0, kOrvaneFieldPublic);
    ORVANE_FIELD(material1, kOrvaneFieldPublic);
    ORVANE_FIELD(material2, kOrvaneFieldPublic);
    ORVANE_FIELD(material3, kOrvaneFieldPublic);
    ORVANE_FIELD(material4, kOrvaneFieldPublic);
    ORVANE_FIELD(material5, kOrvaneFieldPublic);
    ORVANE_FIELD(material6, kOrvaneFieldPublic);
    ORVANE_FIELD(variantA, kOrvaneFieldPublic);
    ORVANE_FIELD(variantASecond, kOrvaneFieldPublic);
    ORVANE_FIELD(variantB, kOrvaneFieldPublic);
    ORVANE_FIELD(variantC, kOrvaneFieldPublic);
    ORVANE_FIELD(variantD, kOrvaneFieldPublic);
    ORVANE_FIELD(extra0, kOrvaneFieldPublic);
    ORVANE_FIELD(extra1, kOrvaneFieldPublic);
    ORVANE_FIELD(extra2, kOrvaneFieldPublic);
    ORVANE_FIELD(pairA0, kOrvaneFieldPublic);
    ORVANE_FIELD(pairA1, kOrvaneFieldPublic);
    ORVANE_FIELD(pairA2, kOrvaneFieldPublic);
    ORVANE_FIELD(pairA3, kOrvaneFieldPublic);
    ORVANE_FIELD(pairA4, kOrvaneFieldPublic);
    ORVANE_FIELD(pairA5, kOrvaneFieldPublic);
    ORVANE_FIELD(base, kOrvaneFieldPublic);
    ORVANE_FIELD(pairB0, kOrvaneFieldPublic);
    ORVANE_FIELD(pairB1, kOrvaneFieldPublic);
    ORVANE_FIELD(pairB2, kOrvaneFieldPublic);
    ORVANE_FIELD(pairB3, kOrvaneFieldPublic);
    ORVANE_FIELD(pairB4, kOrvaneFieldPublic);
    ORVANE_FIELD(pairB5, kOrvaneFieldPublic);
    ORVANE_FIELD(keepMaterials, kOrvaneFieldPublic);
    ORVANE_FIELD(chosenRenderer, kOrvaneFieldPublic);
    ORVANE_FIELD(secondRenderer, kOrvaneFieldPublic);
    ORVANE_FIELD(copyOwners, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(copies, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD("Awake", &MaterialSwapper::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Swap", &MaterialSwapper::Swap, kOrvaneInstance, kOrvaneNotVirtual);
}
// Update is the name that leads to Tick. The empty SetUp has no entry.
ORVANE_CLASS(MaterialFader, "", "MaterialFader", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(spin, kOrvaneFieldPublic);
    ORVANE_FIELD(spinning, kOrvaneFieldPublic);
    ORVANE_FIELD(fadeDelay, kOrvaneFieldPublic);
    ORVANE_FIELD(fading, kOrvaneFieldPublic);
    ORVANE_FIELD(remaining, kOrvaneFieldPublic);
    ORVANE_FIELD(duration, kOrvaneFieldPublic);
    ORVANE_FIELD(alpha, kOrvaneFieldPublic);
    ORVANE_METHOD(".ctor", &MaterialFader::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &MaterialFader::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler1", &MaterialFader::EventHandler1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler2", &MaterialFader::EventHandler2, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler3", &MaterialFader::EventHandler3, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler4", &MaterialFader::EventHandler4, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler5", &MaterialFader::EventHandler5, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("BeginFade", &MaterialFader::BeginFade, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("ApplyAlpha", &MaterialFader::ApplyAlpha, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine1", &MaterialFader::Routine1, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine2", &MaterialFader::Routine2, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Routine3", &MaterialFader::Routine3, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(SkyboxAnimator, "", "SkyboxAnimator", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_FIELD(speed, kOrvaneFieldPublic);
    ORVANE_FIELD(running, kOrvaneFieldPublic);
    ORVANE_METHOD(".ctor", &SkyboxAnimator::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("Update", &SkyboxAnimator::Tick, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("EventHandler1", &SkyboxAnimator::EventHandler1, kOrvaneInstance, kOrvaneNotVirtual);
}
ORVANE_CLASS(RendererToggle, "", "RendererToggle", Game::kGameImage, VorelEngine::MonoBehaviour)
{
    ORVANE_METHOD("Awake", &RendererToggle::SetUp, kOrvaneInstance, kOrvaneNotVirtual);
}
