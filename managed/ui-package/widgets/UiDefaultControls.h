#pragma once
// Builds ready-made object hierarchies for the standard controls: game objects with rectangle
// transforms, parented and given their configured components. Each builder returns the root,
// which the caller places. Main thread only.
#include "managed/engine-api/color/Color.h"
#include "managed/engine-api/math/Vector2.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine
{
struct GameObject;
struct Sprite;
}

namespace VorelEngine::UI
{
struct Selectable;
struct Text;

struct UiDefaultControls : OrvaneObject
{
    // The sprites the built controls draw with; null ones are passed on as they are.
    struct Resources
    {
        Sprite* standard;               // raised controls: buttons, handles, toggles, the dropdown and its list
        Sprite* m_BackgroundSprite;     // panels, tracks and scroll views
        Sprite* m_FieldSprite;          // input fields
        Sprite* m_KnobSprite;           // the slider handle
        Sprite* m_CheckSprite;          // check marks
        Sprite* m_ArrowSprite;          // the dropdown arrow
        Sprite* m_MaskSprite;           // viewport masks
    };

    // Fixed at static initialisation.
    static Vector2 s_WideControlSize;
    static Vector2 s_NarrowControlSize;
    static Vector2 s_PictureSize;
    static Color s_ControlTint;
    static Color s_PanelTint;
    static Color s_LabelTint;

    // Building blocks.
    static GameObject* MakeRootElement(OrvaneString* name, Vector2 size);
    static GameObject* MakeChildElement(OrvaneString* name, GameObject* parent);
    // Nothing for a null parent; otherwise parents without keeping the world pose and takes the
    // parent's layer down the whole tree.
    static void AttachToParent(GameObject* child, GameObject* parent);
    static void SetLayerDeep(GameObject* object, int32_t layer);
    static void ApplyLabelDefaults(Text* text);
    // Works out the greys of a transition from a copy of the colour block and stores nothing:
    // built controls keep the default colour block.
    static void PrepareTransitionColours(Selectable* selectable);

    // Control builders.
    static GameObject* MakePanel(Resources resources);
    static GameObject* MakeButton(Resources resources);
    static GameObject* MakeLabel(Resources resources);
    static GameObject* MakePicture(Resources resources);
    static GameObject* MakeRawPicture(Resources resources);
    static GameObject* MakeSlider(Resources resources);
    static GameObject* MakeScrollbar(Resources resources);
    static GameObject* MakeToggle(Resources resources);
    static GameObject* MakeTextField(Resources resources);
    static GameObject* MakeDropdown(Resources resources);
    static GameObject* MakeScrollView(Resources resources);
};
}
