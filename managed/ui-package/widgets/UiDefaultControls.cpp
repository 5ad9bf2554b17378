/*
 * Builds ready-to-use control trees: a builder makes a root object, hangs named children under it
 * where the control has parts, adds graphics and the control component, hands that component its
 * parts and lays out the rectangles. Objects come first because the later steps work on their
 * rectangle transforms and components. The small helpers in the unnamed namespace sit on top of
 * the public building blocks, and the scrollbar builder is reused whole by the dropdown and the
 * scroll view. Calls share only the static sizes and tints, so each one gives a fresh tree. The
 * registrations at the end describe the class to the managed runtime.
 */
#include "managed/ui-package/widgets/UiDefaultControls.h"

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "managed/engine-api/EngineObjects.h"
#include "managed/engine-api/core/RectTransform.h"
#include "managed/engine-api/sprites/Sprite.h"
#include "managed/engine-api/ui/CanvasRenderer.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/rendering/images/RawImage.h"
#include "managed/ui-package/rendering/images/UiImage.h"
#include "managed/ui-package/rendering/masking/Mask.h"
#include "managed/ui-package/text/Text.h"
#include "managed/ui-package/widgets/Button.h"
#include "managed/ui-package/widgets/ScrollRect.h"
#include "managed/ui-package/widgets/Scrollbar.h"
#include "managed/ui-package/widgets/Slider.h"
#include "managed/ui-package/widgets/Toggle.h"
#include "managed/ui-package/widgets/dropdown/Dropdown.h"
#include "managed/ui-package/widgets/input-field/InputField.h"

namespace VorelEngine::UI
{
namespace
{
using Resources = UiDefaultControls::Resources;

// Text's font-style value for italic.
constexpr int32_t kItalicFaceStyle = 2;
// Text anchors: middle left and middle centre.
constexpr int32_t kAlignMiddleLeft = 3;
// The two values differ only in the horizontal part, so both keep a single line of text vertically
// centred in its rectangle.
constexpr int32_t kAlignMiddleCentre = 4;

// Counts on the object having a rectangle transform, which both root and child elements are given
// on creation. Callers use the result without a null check.
RectTransform* RectOf(GameObject* object) { return OrvaneAs<RectTransform>(object->get_transform()); }

GameObject* Child(const char* name, GameObject* parent) { return UiDefaultControls::MakeChildElement(OrvaneNewString(name), parent); }

GameObject* Root(const char* name, Vector2 size) { return UiDefaultControls::MakeRootElement(OrvaneNewString(name), size); }

// Graphics draw through a canvas renderer on their object.
template<class T>
T* AddGraphic(GameObject* object)
{
    // The test keeps an object that already has a canvas renderer from being given a second one,
    // so the helper can be called on objects from elsewhere too.
    if (Object::op_Equality(object->GetComponent<CanvasRenderer>(), nullptr))
        object->AddComponent<CanvasRenderer>();
    return object->AddComponent<T>();
}

// Nine-slice drawing keeps a sprite's borders at their own size while the middle stretches, so one
// sprite serves a 160 x 30 button and a 20 x 20 toggle box alike. A white tint leaves the sprite's
// own colours as they are.
UiImage* AddSlicedImage(GameObject* object, Sprite* sprite, Color tint)
{
    UiImage* image = AddGraphic<UiImage>(object);
    image->SetBaseSprite(sprite);
    image->SetImageMode(DrawNineSlice);
    image->SetTint(tint);
    return image;
}

// Gives the label the shared tint and built-in font but leaves alignment to the caller. An empty
// string is fine for text that is filled in later, as in the dropdown.
Text* AddLabel(GameObject* object, const char* text)
{
    Text* label = AddGraphic<Text>(object);
    label->set_text(OrvaneNewString(text));
    UiDefaultControls::ApplyLabelDefaults(label);
    return label;
}

// Anchors are fractions of the parent's rectangle, from (0, 0) at the lower left to (1, 1) at the
// upper right. Only the anchors are written: a size delta set earlier keeps its value, so callers
// may set the size before or after this call.
void Anchor(RectTransform* rect, Vector2 anchorMin, Vector2 anchorMax)
{
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}

// Anchors spanning the parent with no size of their own.
void Fill(RectTransform* rect)
{
    Anchor(rect, Vector2 { 0.0f, 0.0f }, Vector2 { 1.0f, 1.0f });
    // With spanning anchors the size delta is added to the parent's size, so a value left from
    // before would make the rectangle larger or smaller than the parent. Zero makes both sizes
    // equal.
    rect->set_sizeDelta(Vector2 { 0.0f, 0.0f });
}

// The image gives the mask its shape, and turning off the mask graphic keeps that image itself
// from showing, so only the masked children are seen.
void MakeViewport(GameObject* viewport, Sprite* maskSprite)
{
    AddSlicedImage(viewport, maskSprite, Color::get_white());
    viewport->AddComponent<Mask>()->SetDrawsMaskGraphic(false);
}
}

// Wide size for the button, label, text field and dropdown. The panel starts from it too but gives
// it up at once.
Vector2 UiDefaultControls::s_WideControlSize { 160.0f, 30.0f };
// Lower size for the slider, scrollbar and toggle; the insets in their builders are worked out
// against its height of 20.
Vector2 UiDefaultControls::s_NarrowControlSize { 160.0f, 20.0f };
Vector2 UiDefaultControls::s_PictureSize { 100.0f, 100.0f };
Color UiDefaultControls::s_ControlTint { 1.0f, 1.0f, 1.0f, 1.0f };
// White at an alpha of about 100/255, so what lies behind a panel or scroll view shows through.
Color UiDefaultControls::s_PanelTint { 1.0f, 1.0f, 1.0f, 0.392f };
// Dark grey, about 0.196 in each channel, and fully opaque. The text field's hint derives its own
// tint from this one.
Color UiDefaultControls::s_LabelTint { 50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f };

// ---- Building blocks ----

GameObject* UiDefaultControls::MakeRootElement(OrvaneString* name, Vector2 size)
{
    // Allocation and construction are separate steps: the constructor call gives the object its
    // name before components are added. The root has no parent yet, and its size delta acts as its
    // plain width and height as long as its anchors meet in one point.
    GameObject* root = OrvaneNew<GameObject>();
    root->ctor(name);
    root->AddComponent<RectTransform>()->set_sizeDelta(size);
    return root;
}

GameObject* UiDefaultControls::MakeChildElement(OrvaneString* name, GameObject* parent)
{
    GameObject* child = OrvaneNew<GameObject>();
    child->ctor(name);
    // Added before attaching, so that the transform being parented below is already the rectangle
    // transform.
    child->AddComponent<RectTransform>();
    AttachToParent(child, parent);
    return child;
}

void UiDefaultControls::AttachToParent(GameObject* child, GameObject* parent)
{
    if (Object::op_Equality(parent, nullptr))
        return;
    // Passing false keeps the local values, so the sizes and offsets a builder has set are read
    // against the new parent instead of being recalculated to hold the old place on screen.
    child->get_transform()->SetParent(parent->get_transform(), false);
    // Walks the whole subtree because a control may arrive already built. The dropdown's
    // scrollbar, for instance, comes with its sliding area and handle, and those need the new
    // layer as well.
    SetLayerDeep(child, parent->get_layer());
}

// Sets the object first and then recurses into its children, so the call depth equals the depth of
// the tree. Layers that descendants had before are overwritten.
void UiDefaultControls::SetLayerDeep(GameObject* object, int32_t layer)
{
    object->set_layer(layer);
    Transform* transform = object->get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
        SetLayerDeep(transform->GetChild(i)->get_gameObject(), layer);
}

// Touches only tint and font, so text, style and alignment set earlier survive, and the order of
// those calls doesn't matter.
void UiDefaultControls::ApplyLabelDefaults(Text* text)
{
    text->SetTint(s_LabelTint);
    text->UseBuiltinFont();
}

void UiDefaultControls::PrepareTransitionColours(Selectable* selectable)
{
    UiColorBlock colours = selectable->GetTintColors();
    colours.m_HoverTint = Color { 0.882f, 0.882f, 0.882f, 1.0f };
    colours.m_PressTint = Color { 0.698f, 0.698f, 0.698f, 1.0f };
    colours.m_DisabledTint = Color { 0.521f, 0.521f, 0.521f, 1.0f };
}

// ---- Controls ----

GameObject* UiDefaultControls::MakePanel(Resources resources)
{
    GameObject* root = Root("Panel", s_WideControlSize);
    RectTransform* rect = RectOf(root);
    // Replaces the wide size given to the root: the size delta becomes zero and the panel takes
    // its size from whatever parent it is attached to.
    Fill(rect);
    rect->set_anchoredPosition(Vector2 { 0.0f, 0.0f });
    AddSlicedImage(root, resources.m_BackgroundSprite, s_PanelTint);
    return root;
}

GameObject* UiDefaultControls::MakeButton(Resources resources)
{
    GameObject* root = Root("Button", s_WideControlSize);
    GameObject* label = Child("Text", root);
    AddSlicedImage(root, resources.standard, s_ControlTint);
    PrepareTransitionColours(root->AddComponent<Button>());
    Text* text = AddLabel(label, "Button");
    // The caption is taken from the root's name and overrides the literal passed just above, so
    // changing the wording means changing the name given to the root.
    text->set_text(root->get_name());
    text->set_alignment(kAlignMiddleCentre);
    // The label covers the whole button, which is what makes the centred alignment centre the
    // caption on the button itself.
    Fill(RectOf(label));
    return root;
}

GameObject* UiDefaultControls::MakeLabel(Resources)
{
    // The text component sits on the root itself, so this control has no children.
    GameObject* root = Root("Text", s_WideControlSize);
    AddLabel(root, "New Text");
    return root;
}

GameObject* UiDefaultControls::MakePicture(Resources)
{
    GameObject* root = Root("Image", s_PictureSize);
    // No sprite or tint is set, and the resources argument is ignored; the caller chooses the
    // picture.
    AddGraphic<UiImage>(root);
    return root;
}

GameObject* UiDefaultControls::MakeRawPicture(Resources)
{
    GameObject* root = Root("RawImage", s_PictureSize);
    AddGraphic<RawImage>(root);
    return root;
}

GameObject* UiDefaultControls::MakeSlider(Resources resources)
{
    GameObject* root = Root("Slider", s_NarrowControlSize);
    GameObject* background = Child("Background", root);
    GameObject* fillArea = Child("Fill Area", root);
    GameObject* fill = Child("Fill", fillArea);
    GameObject* handleArea = Child("Handle Slide Area", root);
    GameObject* handle = Child("Handle", handleArea);

    AddSlicedImage(background, resources.m_BackgroundSprite, s_ControlTint);
    RectTransform* backgroundRect = RectOf(background);
    // The track takes the middle half of the height: on a root 20 high it runs from 5 to 15, so it
    // is 10 thick and as wide as the slider.
    Anchor(backgroundRect, Vector2 { 0.0f, 0.25f }, Vector2 { 1.0f, 0.75f });
    backgroundRect->set_sizeDelta(Vector2 { 0.0f, 0.0f });

    RectTransform* fillAreaRect = RectOf(fillArea);
    Anchor(fillAreaRect, Vector2 { 0.0f, 0.25f }, Vector2 { 1.0f, 0.75f });
    // The area is 160 - 20 = 140 wide. Centred it would run from 10 to 150; the shift of -5 moves
    // it to 5 to 145, which leaves room for the extra width of the fill.
    fillAreaRect->set_anchoredPosition(Vector2 { -5.0f, 0.0f });
    fillAreaRect->set_sizeDelta(Vector2 { -20.0f, 0.0f });

    AddSlicedImage(fill, resources.standard, s_ControlTint);
    // The fill is 10 wider than the span of its anchors, 5 on each side. When they span the whole
    // area, it runs from 0 to 150, starting at the slider's left edge and ending under the middle
    // of a handle at the far right.
    RectOf(fill)->set_sizeDelta(Vector2 { 10.0f, 0.0f });

    RectTransform* handleAreaRect = RectOf(handleArea);
    // Insets the area by 10 on each side, half the handle's width of 20. A handle centred on the
    // area's ends, at 10 and 150, then covers 0 to 20 or 140 to 160 and stays within the slider.
    handleAreaRect->set_sizeDelta(Vector2 { -20.0f, 0.0f });
    Anchor(handleAreaRect, Vector2 { 0.0f, 0.0f }, Vector2 { 1.0f, 1.0f });

    // The knob is a single shape and not a stretchable frame, so it goes without the nine-slice
    // mode that the other slider images use.
    UiImage* handleImage = AddGraphic<UiImage>(handle);
    handleImage->SetBaseSprite(resources.m_KnobSprite);
    handleImage->SetTint(s_ControlTint);
    RectOf(handle)->set_sizeDelta(Vector2 { 20.0f, 0.0f });

    Slider* slider = root->AddComponent<Slider>();
    // The slider receives the rectangles of the fill and the handle, not their areas; each part
    // stays a child of its area, which bounds its travel.
    slider->SetFill(RectOf(fill));
    slider->SetKnob(RectOf(handle));
    slider->SetStateGraphic(handleImage);
    slider->SetBarDirection(DirRightward);
    PrepareTransitionColours(slider);
    return root;
}

GameObject* UiDefaultControls::MakeScrollbar(Resources resources)
{
    GameObject* root = Root("Scrollbar", s_NarrowControlSize);
    GameObject* slidingArea = Child("Sliding Area", root);
    GameObject* handle = Child("Handle", slidingArea);

    AddSlicedImage(root, resources.m_BackgroundSprite, s_ControlTint);
    UiImage* handleImage = AddSlicedImage(handle, resources.standard, s_ControlTint);
    RectTransform* areaRect = RectOf(slidingArea);
    // On a root of 160 x 20 this leaves an area of 140 x 0. The handle's size delta of 20 x 20
    // adds the same amount back, so a handle whose anchors span the area covers the whole bar and
    // doesn't stick out at either end.
    areaRect->set_sizeDelta(Vector2 { -20.0f, -20.0f });
    Anchor(areaRect, Vector2 { 0.0f, 0.0f }, Vector2 { 1.0f, 1.0f });
    RectOf(handle)->set_sizeDelta(Vector2 { 20.0f, 20.0f });

    Scrollbar* scrollbar = root->AddComponent<Scrollbar>();
    scrollbar->SetHandle(RectOf(handle));
    scrollbar->SetStateGraphic(handleImage);
    PrepareTransitionColours(scrollbar);
    return root;
}

GameObject* UiDefaultControls::MakeToggle(Resources resources)
{
    GameObject* root = Root("Toggle", s_NarrowControlSize);
    Toggle* toggle = root->AddComponent<Toggle>();
    // The toggle starts checked. Its check mark doesn't exist yet at this point and is handed over
    // further down, once its image has been made.
    toggle->SetOn(true);
    GameObject* background = Child("Background", root);
    GameObject* checkmark = Child("Checkmark", background);
    GameObject* label = Child("Label", root);

    UiImage* backgroundImage = AddSlicedImage(background, resources.standard, s_ControlTint);
    UiImage* checkImage = AddGraphic<UiImage>(checkmark);
    checkImage->SetBaseSprite(resources.m_CheckSprite);
    Text* text = AddLabel(label, "Toggle");
    // As with the button, the root's name is what ends up as the caption, not the literal passed
    // above.
    text->set_text(root->get_name());

    toggle->m_CheckGraphic = checkImage;
    toggle->SetStateGraphic(backgroundImage);
    PrepareTransitionColours(toggle);

    RectTransform* backgroundRect = RectOf(background);
    // Pins the box to the top left corner. Its centre lies 10 in and 10 down, so at 20 x 20 it
    // covers x from 0 to 20 and the full height of a root 20 high.
    Anchor(backgroundRect, Vector2 { 0.0f, 1.0f }, Vector2 { 0.0f, 1.0f });
    backgroundRect->set_anchoredPosition(Vector2 { 10.0f, -10.0f });
    backgroundRect->set_sizeDelta(Vector2 { 20.0f, 20.0f });
    RectTransform* checkRect = RectOf(checkmark);
    // Centred on the box and of the same size, so the mark covers it exactly.
    Anchor(checkRect, Vector2 { 0.5f, 0.5f }, Vector2 { 0.5f, 0.5f });
    checkRect->set_anchoredPosition(Vector2 { 0.0f, 0.0f });
    checkRect->set_sizeDelta(Vector2 { 20.0f, 20.0f });
    RectTransform* labelRect = RectOf(label);
    Anchor(labelRect, Vector2 { 0.0f, 0.0f }, Vector2 { 1.0f, 1.0f });
    // The left inset is the box's width of 20 plus a gap of 3. With 5 off the right, 1 off the
    // bottom and 2 off the top, the label measures 132 x 17 in a toggle of 160 x 20.
    labelRect->set_offsetMin(Vector2 { 23.0f, 1.0f });
    labelRect->set_offsetMax(Vector2 { -5.0f, -2.0f });
    return root;
}

GameObject* UiDefaultControls::MakeTextField(Resources resources)
{
    GameObject* root = Root("InputField", s_WideControlSize);
    GameObject* placeholder = Child("Placeholder", root);
    GameObject* textObject = Child("Text", root);

    AddSlicedImage(root, resources.m_FieldSprite, s_ControlTint);
    InputField* field = root->AddComponent<InputField>();
    PrepareTransitionColours(field);

    Text* text = AddLabel(textObject, "");
    // Typed markup must show as the characters entered; with rich text on, a tag in the input
    // would be taken as formatting.
    text->set_supportRichText(false);
    // The placeholder keeps its own font; it takes the text's colour at half its alpha.
    Text* hint = AddGraphic<Text>(placeholder);
    hint->set_text(OrvaneNewString("Enter text..."));
    hint->set_fontStyle(kItalicFaceStyle);
    // Read only after the label defaults have been applied above. The alpha then goes from 1.0 to
    // 0.5 while the grey stays the same.
    Color hintTint = text->GetTint();
    hintTint.a *= 0.5f;
    hint->SetTint(hintTint);

    for (GameObject* child : { placeholder, textObject })
    {
        RectTransform* rect = RectOf(child);
        // Sets the anchors the offsets below are measured from. The offsets then replace the zero
        // size: 160 - 20 = 140 wide and 30 - 13 = 17 high, the same for both texts, so the hint
        // sits exactly where the typed text appears.
        Fill(rect);
        rect->set_offsetMin(Vector2 { 10.0f, 6.0f });
        rect->set_offsetMax(Vector2 { -10.0f, -7.0f });
    }
    field->SetLabel(text);
    field->SetHintGraphic(hint);
    return root;
}

// Makes the object tree first, then works outward from the scrollbar and the sample item to the
// list template and the root's dropdown component, and sets most rectangles at the end. The
// template holds the viewport, which holds the content, which holds the item; the scrollbar is a
// direct child of the template and so lies outside the viewport's mask.
GameObject* UiDefaultControls::MakeDropdown(Resources resources)
{
    GameObject* root = Root("Dropdown", s_WideControlSize);
    GameObject* captionObject = Child("Label", root);
    GameObject* arrow = Child("Arrow", root);
    GameObject* listTemplate = Child("Template", root);
    GameObject* viewport = Child("Viewport", listTemplate);
    GameObject* content = Child("Content", viewport);
    GameObject* item = Child("Item", content);
    GameObject* itemBackground = Child("Item Background", item);
    GameObject* itemCheck = Child("Item Checkmark", item);
    GameObject* itemLabelObject = Child("Item Label", item);
    GameObject* scrollbarObject = MakeScrollbar(resources);
    scrollbarObject->set_name(OrvaneNewString("Scrollbar"));
    AttachToParent(scrollbarObject, listTemplate);
    Scrollbar* scrollbar = scrollbarObject->GetComponent<Scrollbar>();
    scrollbar->ChangeDirection(DirUpward, true);
    RectTransform* scrollbarRect = RectOf(scrollbarObject);
    // Ties the bar to the right edge over the full height. The pivot in its top right corner keeps
    // its width inside the list.
    Anchor(scrollbarRect, Vector2 { 1.0f, 0.0f }, Vector2 { 1.0f, 1.0f });
    scrollbarRect->set_pivot(Vector2 { 1.0f, 1.0f });
    // Reads the width back after the change of direction, so the bar keeps whatever thickness that
    // step left, while the zero height makes it exactly as tall as the list.
    scrollbarRect->set_sizeDelta(Vector2 { scrollbarRect->get_sizeDelta().x, 0.0f });

    // The list's one item: a toggle with a background, a check mark and a label.
    Toggle* itemToggle = item->AddComponent<Toggle>();
    itemToggle->SetOn(true);
    UiImage* itemBackgroundImage = AddGraphic<UiImage>(itemBackground);
    // A flat light grey, about 0.961 in each channel, with no sprite, so the item's background is
    // a plain rectangle.
    itemBackgroundImage->SetTint(Color { 245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f });
    UiImage* itemCheckImage = AddGraphic<UiImage>(itemCheck);
    itemCheckImage->SetBaseSprite(resources.m_CheckSprite);
    Text* itemLabel = AddLabel(itemLabelObject, "");
    itemLabel->set_alignment(kAlignMiddleLeft);
    itemToggle->SetStateGraphic(itemBackgroundImage);
    itemToggle->m_CheckGraphic = itemCheckImage;

    AddSlicedImage(listTemplate, resources.standard, s_ControlTint);
    ScrollRect* scrollRect = listTemplate->AddComponent<ScrollRect>();
    scrollRect->SetScrolledContent(RectOf(content));
    // The viewport is the visible window and the content is what moves behind it, so the content
    // has to be a child of the viewport to be clipped by its mask.
    scrollRect->SetViewportRect(RectOf(viewport));
    scrollRect->SetAllowHorizontal(false);
    scrollRect->SetBounding(BoundHard);
    scrollRect->SetVerticalBar(scrollbar);
    scrollRect->SetVerticalBarShow(ShowWhenScrollableAndResizeView);
    // A negative gap lets the viewport reach 3 units under the bar instead of leaving a space
    // beside it.
    scrollRect->SetVerticalBarGap(-3.0f);
    MakeViewport(viewport, resources.m_MaskSprite);

    Text* caption = AddLabel(captionObject, "");
    caption->set_alignment(kAlignMiddleLeft);
    UiImage* arrowImage = AddGraphic<UiImage>(arrow);
    arrowImage->SetBaseSprite(resources.m_ArrowSprite);

    UiImage* rootImage = AddSlicedImage(root, resources.standard, s_ControlTint);
    Dropdown* dropdown = root->AddComponent<Dropdown>();
    dropdown->SetStateGraphic(rootImage);
    PrepareTransitionColours(dropdown);
    // The dropdown gets the template, the caption and the item's label as separate references; the
    // item label belongs to the item inside that template.
    dropdown->SetListTemplate(RectOf(listTemplate));
    dropdown->SetCaptionLabel(caption);
    dropdown->SetItemLabel(itemLabel);
    // Only gives the sample item a readable text that matches the first option below.
    itemLabel->set_text(OrvaneNewString("Option A"));
    auto* labels = OrvaneNew<System::Collections::Generic::List<OrvaneString*>>();
    labels->ctor();
    for (const char* option : { "Option A", "Option B", "Option C" })
        labels->Add(OrvaneNewString(option));
    dropdown->AppendOptions(labels);
    // Needs both the caption label and the options in place. The caption was created empty and
    // reads "Option A" from here on.
    dropdown->RefreshCaption();

    RectTransform* captionRect = RectOf(captionObject);
    Anchor(captionRect, Vector2 { 0.0f, 0.0f }, Vector2 { 1.0f, 1.0f });
    captionRect->set_offsetMin(Vector2 { 10.0f, 6.0f });
    // The right inset of 25 clears the arrow: it is 20 wide and centred 15 in from the right edge,
    // so it covers the strip from 5 to 25.
    captionRect->set_offsetMax(Vector2 { -25.0f, -7.0f });
    RectTransform* arrowRect = RectOf(arrow);
    Anchor(arrowRect, Vector2 { 1.0f, 0.5f }, Vector2 { 1.0f, 0.5f });
    arrowRect->set_sizeDelta(Vector2 { 20.0f, 20.0f });
    arrowRect->set_anchoredPosition(Vector2 { -15.0f, 0.0f });
    RectTransform* templateRect = RectOf(listTemplate);
    Anchor(templateRect, Vector2 { 0.0f, 0.0f }, Vector2 { 1.0f, 0.0f });
    // With the anchors on the control's bottom edge and the pivot at the list's top, the list
    // hangs downward. The offset of 2 lets it overlap the control slightly: of its 150 units, 2
    // lie above that edge and 148 below.
    templateRect->set_pivot(Vector2 { 0.5f, 1.0f });
    templateRect->set_anchoredPosition(Vector2 { 0.0f, 2.0f });
    templateRect->set_sizeDelta(Vector2 { 0.0f, 150.0f });
    RectTransform* viewportRect = RectOf(viewport);
    Anchor(viewportRect, Vector2 { 0.0f, 0.0f }, Vector2 { 1.0f, 1.0f });
    // Takes 18 off the width for the scrollbar. The pivot on the left edge puts the whole
    // reduction on the right, giving a window of 142 in a list 160 wide.
    viewportRect->set_sizeDelta(Vector2 { -18.0f, 0.0f });
    viewportRect->set_pivot(Vector2 { 0.0f, 1.0f });
    RectTransform* contentRect = RectOf(content);
    Anchor(contentRect, Vector2 { 0.0f, 1.0f }, Vector2 { 1.0f, 1.0f });
    // A pivot at the top makes the content grow downward from the top of the viewport when its
    // height changes.
    contentRect->set_pivot(Vector2 { 0.5f, 1.0f });
    contentRect->set_anchoredPosition(Vector2 { 0.0f, 0.0f });
    // The sample item is 20 high and centred in these 28, which leaves a margin of 4 above and
    // below it.
    contentRect->set_sizeDelta(Vector2 { 0.0f, 28.0f });
    RectTransform* itemRect = RectOf(item);
    Anchor(itemRect, Vector2 { 0.0f, 0.5f }, Vector2 { 1.0f, 0.5f });
    itemRect->set_sizeDelta(Vector2 { 0.0f, 20.0f });
    Fill(RectOf(itemBackground));
    RectTransform* checkRect = RectOf(itemCheck);
    Anchor(checkRect, Vector2 { 0.0f, 0.5f }, Vector2 { 0.0f, 0.5f });
    checkRect->set_sizeDelta(Vector2 { 20.0f, 20.0f });
    // The mark covers x from 0 to 20 at the item's left edge, and the label's left inset of 20
    // starts right where it ends.
    checkRect->set_anchoredPosition(Vector2 { 10.0f, 0.0f });
    RectTransform* itemLabelRect = RectOf(itemLabelObject);
    Anchor(itemLabelRect, Vector2 { 0.0f, 0.0f }, Vector2 { 1.0f, 1.0f });
    itemLabelRect->set_offsetMin(Vector2 { 20.0f, 1.0f });
    itemLabelRect->set_offsetMax(Vector2 { -10.0f, -2.0f });

    // Hidden last, once the template is fully set up. It serves as the pattern for the list and
    // must not show while the dropdown is closed.
    listTemplate->SetActive(false);
    return root;
}

// Uses two separate scrollbars, each built whole, renamed so they can be told apart, and then
// attached, which also passes the root's layer on to their inner parts. Only the second is turned
// upright.
GameObject* UiDefaultControls::MakeScrollView(Resources resources)
{
    GameObject* root = Root("Scroll View", Vector2 { 200.0f, 200.0f });
    GameObject* viewport = Child("Viewport", root);
    GameObject* content = Child("Content", viewport);
    GameObject* horizontal = MakeScrollbar(resources);
    horizontal->set_name(OrvaneNewString("Scrollbar Horizontal"));
    AttachToParent(horizontal, root);
    GameObject* vertical = MakeScrollbar(resources);
    vertical->set_name(OrvaneNewString("Scrollbar Vertical"));
    AttachToParent(vertical, root);
    vertical->GetComponent<Scrollbar>()->ChangeDirection(DirUpward, true);

    RectTransform* viewportRect = RectOf(viewport);
    Fill(viewportRect);
    viewportRect->set_pivot(Vector2 { 0.0f, 1.0f });
    MakeViewport(viewport, resources.m_MaskSprite);
    RectTransform* contentRect = RectOf(content);
    Anchor(contentRect, Vector2 { 0.0f, 1.0f }, Vector2 { 1.0f, 1.0f });
    // The content is 300 high in a view of 200, which leaves 100 to scroll at first. It is exactly
    // as wide as the viewport, so there is nothing to scroll sideways until it is made wider.
    contentRect->set_sizeDelta(Vector2 { 0.0f, 300.0f });
    // Pivot and anchors both sit at the top, so the view starts at the content's beginning and
    // added height extends it downward.
    contentRect->set_pivot(Vector2 { 0.0f, 1.0f });
    RectTransform* horizontalRect = RectOf(horizontal);
    Anchor(horizontalRect, Vector2 { 0.0f, 0.0f }, Vector2 { 1.0f, 0.0f });
    horizontalRect->set_pivot(Vector2 { 0.0f, 0.0f });
    // Only the length is replaced, by the full width of the view; the bar's own thickness is read
    // back and kept.
    horizontalRect->set_sizeDelta(Vector2 { 0.0f, horizontalRect->get_sizeDelta().y });
    RectTransform* verticalRect = RectOf(vertical);
    Anchor(verticalRect, Vector2 { 1.0f, 0.0f }, Vector2 { 1.0f, 1.0f });
    verticalRect->set_pivot(Vector2 { 1.0f, 1.0f });
    // The mirror case of the horizontal bar: thickness is now in x and the length follows the
    // view's height.
    verticalRect->set_sizeDelta(Vector2 { verticalRect->get_sizeDelta().x, 0.0f });

    ScrollRect* scrollRect = root->AddComponent<ScrollRect>();
    scrollRect->SetScrolledContent(contentRect);
    scrollRect->SetViewportRect(viewportRect);
    scrollRect->SetHorizontalBar(horizontal->GetComponent<Scrollbar>());
    scrollRect->SetVerticalBar(vertical->GetComponent<Scrollbar>());
    scrollRect->SetHorizontalBarShow(ShowWhenScrollableAndResizeView);
    scrollRect->SetVerticalBarShow(ShowWhenScrollableAndResizeView);
    // Both bars use the same gap as the dropdown's list, so the viewport reaches slightly under
    // them.
    scrollRect->SetHorizontalBarGap(-3.0f);
    scrollRect->SetVerticalBarGap(-3.0f);
    AddSlicedImage(root, resources.m_BackgroundSprite, s_PanelTint);
    return root;
}
}

using VorelEngine::UI::UiDefaultControls;

// Describes the sprite set as a value type nested in the controls class, which is why its own
// namespace is empty. The entries name the struct's members directly, so renaming a member means
// changing its line here too.
ORVANE_CLASS(UiDefaultControls::Resources, "", "Resources", kUiModule, System::ValueType)
{
    ORVANE_NESTED_IN(UiDefaultControls);
    ORVANE_FIELD(standard, kOrvaneFieldPublic);
    ORVANE_FIELD(m_BackgroundSprite, kOrvaneFieldPublic);
    ORVANE_FIELD(m_FieldSprite, kOrvaneFieldPublic);
    ORVANE_FIELD(m_KnobSprite, kOrvaneFieldPublic);
    ORVANE_FIELD(m_CheckSprite, kOrvaneFieldPublic);
    ORVANE_FIELD(m_ArrowSprite, kOrvaneFieldPublic);
    ORVANE_FIELD(m_MaskSprite, kOrvaneFieldPublic);
}

// Registers the functions as static and non-virtual under the same names as in C++. The sizes and
// tints are registered as private although the C++ struct leaves them public, so the two views
// differ in access. A new builder needs its own line here to be registered.
ORVANE_CLASS(UiDefaultControls, "VorelEngine.UI", "UiDefaultControls", kUiModule, System::Object)
{
    ORVANE_STATIC_FIELD(s_WideControlSize, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_NarrowControlSize, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_PictureSize, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_ControlTint, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_PanelTint, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_LabelTint, kOrvaneFieldPrivate);
    ORVANE_METHOD("MakeRootElement", &UiDefaultControls::MakeRootElement, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("MakeChildElement", &UiDefaultControls::MakeChildElement, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("AttachToParent", &UiDefaultControls::AttachToParent, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SetLayerDeep", &UiDefaultControls::SetLayerDeep, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("ApplyLabelDefaults", &UiDefaultControls::ApplyLabelDefaults, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("PrepareTransitionColours", &UiDefaultControls::PrepareTransitionColours, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("MakePanel", &UiDefaultControls::MakePanel, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("MakeButton", &UiDefaultControls::MakeButton, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("MakeLabel", &UiDefaultControls::MakeLabel, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("MakePicture", &UiDefaultControls::MakePicture, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("MakeRawPicture", &UiDefaultControls::MakeRawPicture, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("MakeSlider", &UiDefaultControls::MakeSlider, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("MakeScrollbar", &UiDefaultControls::MakeScrollbar, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("MakeToggle", &UiDefaultControls::MakeToggle, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("MakeTextField", &UiDefaultControls::MakeTextField, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("MakeDropdown", &UiDefaultControls::MakeDropdown, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("MakeScrollView", &UiDefaultControls::MakeScrollView, kOrvaneStatic, kOrvaneNotVirtual);
}
