#pragma once
// Components that change how objects are drawn: the swapper that shows one variant of the
// customisable model and recolours it from the choice slots 107 ... 110; the fader that spins its
// object, fades the alpha of its own and its children's materials and destroys its object; the
// animator of one float of the skybox material; and the toggle that hides its renderer at set-up.
#include "managed/game/GameScript.h"
#include "managed/engine-api/math/Vector3.h"

namespace VorelEngine
{
struct Material;
struct Renderer;
}

struct MaterialSwapper : VorelEngine::MonoBehaviour
{
    // At most this many renderers hold a copy made here: the six shown parts and a chosen variant
    // the scene set outside them.
    static constexpr int32_t kCopySlots = 8;

    VorelEngine::GameObject* chosen;  // kept when slot 107 is outside 0 ... 3
    VorelEngine::Material* material0;  // the source of the copies while slot 108 is 0, and so on
    VorelEngine::Material* material1;
    VorelEngine::Material* material2;
    VorelEngine::Material* material3;
    VorelEngine::Material* material4;
    VorelEngine::Material* material5;
    VorelEngine::Material* material6;
    VorelEngine::GameObject* variantA;        // slot 107 = 0
    VorelEngine::GameObject* variantASecond;  // shown with variant A only, recoloured with every choice
    VorelEngine::GameObject* variantB;        // slot 107 = 1, 2, 3
    VorelEngine::GameObject* variantC;
    VorelEngine::GameObject* variantD;
    VorelEngine::GameObject* extra0;  // shown while slot 109 is 0, 1, 2
    VorelEngine::GameObject* extra1;
    VorelEngine::GameObject* extra2;
    VorelEngine::GameObject* pairA0;  // first object of pair k, shown while slot 110 is k
    VorelEngine::GameObject* pairA1;
    VorelEngine::GameObject* pairA2;
    VorelEngine::GameObject* pairA3;
    VorelEngine::GameObject* pairA4;
    VorelEngine::GameObject* pairA5;
    VorelEngine::GameObject* base;  // shown and recoloured with every variant
    VorelEngine::GameObject* pairB0;  // second object of pair k
    VorelEngine::GameObject* pairB1;
    VorelEngine::GameObject* pairB2;
    VorelEngine::GameObject* pairB3;
    VorelEngine::GameObject* pairB4;
    VorelEngine::GameObject* pairB5;
    bool keepMaterials;  // skip the recolouring
    VorelEngine::Renderer* chosenRenderer;  // runtime caches of the last swap
    VorelEngine::Renderer* secondRenderer;
    // The copies made here and the renderer each went to; a copy is destroyed when its renderer
    // gets the next one. Made at the first recolouring.
    OrvaneArrayOf<VorelEngine::Renderer*>* copyOwners;
    OrvaneArrayOf<VorelEngine::Material*>* copies;

    void SetUp() { Swap(); }
    void Tick() {}
    // Recomputes the shown parts and their materials from the four choice slots.
    void Swap();

private:
    void GiveCopy(VorelEngine::Renderer* renderer, VorelEngine::Material* source);
};

struct MaterialFader : VorelEngine::MonoBehaviour
{
    VorelEngine::Vector3 spin;  // Euler degrees added to the local rotation every frame while spinning
    bool spinning;
    float fadeDelay;  // the last delay given to BeginFade or EventHandler5
    bool fading;      // the per-frame fade runs
    float remaining;  // fraction of the fade still to go
    float duration;   // seconds
    float alpha;      // last applied

    void ctor();
    void SetUp() {}
    void Tick();
    void EventHandler1(float x, float y, float z);
    void EventHandler2();
    void EventHandler3();
    void EventHandler4(bool fade, float fadeDuration);
    // Clears the object's particles after `second` seconds and destroys it after both; at once
    // when `first` is 0 or less.
    void EventHandler5(float first, float second);
    // Sets the fade flag and duration after the delay, at once without one.
    void BeginFade(bool fade, float delay, float fadeDuration);
    // The alpha on the transform's material and on its descendants', with the colour of the
    // fader's own material.
    void ApplyAlpha(VorelEngine::Transform* transform);
    System::Collections::IEnumerator* Routine1(bool fade, float delay, float fadeDuration);
    System::Collections::IEnumerator* Routine2(float delay);
    System::Collections::IEnumerator* Routine3(float delay);
};

struct SkyboxAnimator : VorelEngine::MonoBehaviour
{
    float speed;  // property units per second of game time
    bool running;

    void ctor();
    void Tick();
    void EventHandler1() { running = !running; }
};

struct RendererToggle : VorelEngine::MonoBehaviour
{
    void SetUp();
    void Tick() {}
};
