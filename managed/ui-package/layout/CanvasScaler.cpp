/*
 * Computes a scale factor and a reference pixels per unit for the canvas on the same object, then
 * writes them through two change-only methods. Update and OnEnable enter through the virtual
 * ApplyScaling, whose body picks the world-space step or the step of the current mode; each step
 * ends in PushScaleFactor and PushUnitPixels. Those compare with the last pushed values, which the
 * constructor seeds and OnDisable pushes back. The class description at the end ties the virtual
 * slots to the Base bodies.
 */
#include "managed/ui-package/layout/CanvasScaler.h"

#include "Platform/ManagedRuntime/ClassLibrary/Enum.h"
#include "managed/engine-api/math/Mathf.h"
#include "managed/engine-api/services/display-and-input/Display.h"
#include "managed/engine-api/services/display-and-input/Screen.h"
#include "managed/engine-api/ui/Canvas.h"
#include "managed/ui-package/UiModule.h"
#include "managed/ui-package/UiStoredFields.h"

namespace
{
// Smallest magnitude a design resolution component may have when set through the property; both
// components are divisors in BaseApplyFollowScreenSize.
constexpr float kLeastResolution = 0.00001f;
// These two defaults are both the first remembered values and the values OnDisable puts back, so
// the two uses have to stay equal.
constexpr float kDefaultScale = 1.0f;
constexpr float kDefaultUnitPixels = 100.0f;

// Moves a value lying strictly between -0.00001 and 0.00001 out to the bound on its own side:
// -0.000001 becomes -0.00001. Zero goes to the positive bound.
float AwayFromZero(float value)
{
    if (value > -kLeastResolution && value < kLeastResolution)
        return VorelEngine::Mathf::Sign(value) * kLeastResolution;
    return value;
}
}

namespace VorelEngine::UI
{
void CanvasScaler::ctor()
{
    m_UnitPixels = 100.0f;
    m_UniformScale = 1.0f;
    m_DesignResolution = Vector2 { 800.0f, 600.0f };
    m_LengthUnit = Point;
    m_FallbackDpi = 96.0f;
    m_SpriteDpi = 96.0f;
    m_DynamicUnitPixels = 1.0f;
    // Nothing is written to a canvas here. The first push of exactly 1 or 100 is therefore
    // skipped, on the assumption that the canvas already holds it.
    m_LastScale = kDefaultScale;
    m_LastUnitPixels = kDefaultUnitPixels;
    UiBehaviourBase::ctor();
}

// Negative values and zero end up as 0.01 too. Only the field changes here; the canvas follows at
// the next ApplyScaling.
void CanvasScaler::set_ScaleFactor(float value) { m_UniformScale = Mathf::Max(0.01f, value); }
// The lower bound matters because BaseApplyFixedPhysicalSize divides by this value.
void CanvasScaler::set_DefaultSpriteDPI(float value) { m_SpriteDpi = Mathf::Max(1.0f, value); }

void CanvasScaler::set_ReferenceResolution(Vector2 value)
{
    m_DesignResolution = Vector2 { AwayFromZero(value.x), AwayFromZero(value.y) };
}

float CanvasScaler::UnitsPerInch(UiPhysicalUnit unit)
{
    switch (unit)
    {
    case Cm: return 2.54f;
    case Mm: return 25.4f;
    case Inch: return 1.0f;
    // Dividing the screen's dpi by this count gives pixels per unit: at 96 dpi a point is 96 / 72
    // = 1.333 pixels.
    case Point: return 72.0f;
    case Pica: return 6.0f;
    default: return 1.0f;
    }
}

// The comparison is with the remembered value and not with the canvas, so a scale set directly on
// the canvas stays until the computed value changes. A differing value dereferences m_HostCanvas,
// so callers must have ruled out null.
void CanvasScaler::PushScaleFactor(float value)
{
    if (value == m_LastScale)
        return;
    m_HostCanvas->set_scaleFactor(value);
    m_LastScale = value;
}

void CanvasScaler::PushUnitPixels(float value)
{
    if (value == m_LastUnitPixels)
        return;
    m_HostCanvas->set_referencePixelsPerUnit(value);
    m_LastUnitPixels = value;
}

// The null test has to come first, since the root test reads the canvas. The steps are called
// through their virtual wrappers, so an override of one step takes effect without replacing this
// method.
void CanvasScaler::BaseApplyScaling()
{
    if (Object::op_Equality(m_HostCanvas, nullptr) || !m_HostCanvas->get_isRootCanvas())
        return;
    // Tested before the mode, because a world-space canvas ignores m_ScalingMode.
    if (m_HostCanvas->get_renderMode() == RenderMode_WorldSpace)
    {
        ApplyWorldSpace();
        return;
    }
    switch (m_ScalingMode)
    {
    case FixedPixelSize: ApplyFixedPixelSize(); break;
    case FollowScreenSize: ApplyFollowScreenSize(); break;
    case FixedPhysicalSize: ApplyFixedPhysicalSize(); break;
    default: break;
    }
}

void CanvasScaler::BaseApplyWorldSpace()
{
    PushScaleFactor(m_DynamicUnitPixels);
    PushUnitPixels(m_UnitPixels);
}

void CanvasScaler::BaseApplyFixedPixelSize()
{
    PushScaleFactor(m_UniformScale);
    PushUnitPixels(m_UnitPixels);
}

// A screen of no width or height keeps the last scale: its ratios would be 0 or infinite.
void CanvasScaler::BaseApplyFollowScreenSize()
{
    Vector2 screen { static_cast<float>(Screen::get_width()), static_cast<float>(Screen::get_height()) };
    const int32_t display = m_HostCanvas->get_targetDisplay();
    // Display 0, and an index beyond the list, keep the Screen size read above; other displays use
    // their own rendering size.
    if (display > 0 && display < Display::displays->Length())
    {
        Display* target = Display::displays->Elements()[display];
        screen = Vector2 { static_cast<float>(target->get_renderingWidth()), static_cast<float>(target->get_renderingHeight()) };
    }
    if (screen.x == 0.0f || screen.y == 0.0f)
        return;
    // With a design of 800 by 600, a 1600 by 600 screen gives ratios of 2 and 1, the numbers used
    // below.
    const float ratioX = screen.x / m_DesignResolution.x;
    const float ratioY = screen.y / m_DesignResolution.y;
    float scale = 0.0f;
    switch (m_AspectRule)
    {
    // The smaller ratio, 1, leaves a canvas area of 1600 by 600 units, so the whole design fits
    // with room to spare.
    case ExtendArea: scale = Mathf::Min(ratioX, ratioY); break;
    // The larger ratio, 2, leaves 800 by 300 units, so the design's height is cut.
    case CropArea: scale = Mathf::Max(ratioX, ratioY); break;
    default:
    {
        // Blending in log space makes a blend of 0.5 the geometric mean of the two ratios.
        const float blended = Mathf::Lerp(Mathf::Log(ratioX, 2.0f), Mathf::Log(ratioY, 2.0f), m_WidthHeightBlend);
        // For ratios 2 and 1 the logarithms are 1 and 0; a blend of 0.5 gives 2 to the power 0.5,
        // about 1.414, where a plain average would give 1.5. Lerp clamps the blend, so 1.5 acts
        // like 1.
        scale = Mathf::Pow(2.0f, blended);
        break;
    }
    }
    PushScaleFactor(scale);
    PushUnitPixels(m_UnitPixels);
}

void CanvasScaler::BaseApplyFixedPhysicalSize()
{
    float dpi = Screen::get_dpi();
    // A density of 0 means the screen reports none, and would otherwise make the scale 0.
    if (dpi == 0.0f)
        dpi = m_FallbackDpi;
    const float perInch = UnitsPerInch(m_LengthUnit);
    PushScaleFactor(dpi / perInch);
    // Reference pixels are rescaled by the chosen unit and the sprite density: 100 * 72 / 96 = 75
    // for points with the default values.
    PushUnitPixels(m_UnitPixels * perInch / m_SpriteDpi);
}

// The canvas is looked up here and nowhere else in this class, so it must be known before
// ApplyScaling runs. Scaling at once avoids waiting for the first Update.
void CanvasScaler::OnEnable()
{
    UiBehaviourBase::BaseOnEnable();
    m_HostCanvas = GetComponent<Canvas>();
    ApplyScaling();
}

// Going through the push methods keeps the remembered values in step with the canvas, so a later
// enable compares against 1 and 100. Without a canvas there is nothing to restore, and the null
// test keeps the pushes from dereferencing it.
void CanvasScaler::OnDisable()
{
    if (Object::op_Inequality(m_HostCanvas, nullptr))
    {
        PushScaleFactor(kDefaultScale);
        PushUnitPixels(kDefaultUnitPixels);
    }
    UiBehaviourBase::BaseOnDisable();
}
}

using namespace VorelEngine::UI;

ORVANE_CLASS(UiCanvasScalingMode, "VorelEngine.UI", "UiCanvasScalingMode", kUiModule, System::Enum) {}
ORVANE_CLASS(UiScreenAspectRule, "VorelEngine.UI", "UiScreenAspectRule", kUiModule, System::Enum) {}
ORVANE_CLASS(UiPhysicalUnit, "VorelEngine.UI", "UiPhysicalUnit", kUiModule, System::Enum) {}

// Describes the class to the managed runtime under the names other code looks up. A new field or
// method needs an entry here besides its declaration in the header.
ORVANE_CLASS(CanvasScaler, "VorelEngine.UI", "CanvasScaler", kUiModule, UiBehaviourBase)
{
    ORVANE_FIELD(m_ScalingMode, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_UnitPixels, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_UniformScale, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_DesignResolution, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_AspectRule, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_WidthHeightBlend, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_LengthUnit, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_FallbackDpi, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_SpriteDpi, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_DynamicUnitPixels, kOrvaneFieldPrivate);
    DescribeUiStoredFields(builder, OrvaneClassOf<CanvasScaler>(), "CanvasScaler");
    // Runtime state, excluded from serialization: the canvas is found again on enable, and the
    // last two values only describe what this instance has pushed.
    ORVANE_FIELD(m_HostCanvas, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_LastScale, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_FIELD(m_LastUnitPixels, kOrvaneFieldPrivate | kOrvaneFieldNotSerialized);
    ORVANE_METHOD(".ctor", &CanvasScaler::ctor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_ScalingMode", &CanvasScaler::get_ScalingMode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_ScalingMode", &CanvasScaler::set_ScalingMode, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_ReferencePixelsPerUnit", &CanvasScaler::get_ReferencePixelsPerUnit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_ReferencePixelsPerUnit", &CanvasScaler::set_ReferencePixelsPerUnit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_ScaleFactor", &CanvasScaler::get_ScaleFactor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_ScaleFactor", &CanvasScaler::set_ScaleFactor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_ReferenceResolution", &CanvasScaler::get_ReferenceResolution, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_ReferenceResolution", &CanvasScaler::set_ReferenceResolution, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_AspectRule", &CanvasScaler::get_AspectRule, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_AspectRule", &CanvasScaler::set_AspectRule, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_MatchWidthOrHeight", &CanvasScaler::get_MatchWidthOrHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_MatchWidthOrHeight", &CanvasScaler::set_MatchWidthOrHeight, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_PhysicalUnit", &CanvasScaler::get_PhysicalUnit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_PhysicalUnit", &CanvasScaler::set_PhysicalUnit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_FallbackScreenDPI", &CanvasScaler::get_FallbackScreenDPI, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_FallbackScreenDPI", &CanvasScaler::set_FallbackScreenDPI, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_DefaultSpriteDPI", &CanvasScaler::get_DefaultSpriteDPI, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_DefaultSpriteDPI", &CanvasScaler::set_DefaultSpriteDPI, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_DynamicPixelsPerUnit", &CanvasScaler::get_DynamicPixelsPerUnit, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_DynamicPixelsPerUnit", &CanvasScaler::set_DynamicPixelsPerUnit, kOrvaneInstance, kOrvaneNotVirtual);
    // The slots hold the Base bodies. Registering a wrapper such as ApplyScaling instead would
    // make it dispatch to itself without end.
    ORVANE_METHOD("ApplyScaling", &CanvasScaler::BaseApplyScaling, kOrvaneInstance, CanvasScaler::kSlotApplyScaling);
    ORVANE_METHOD("ApplyWorldSpace", &CanvasScaler::BaseApplyWorldSpace, kOrvaneInstance, CanvasScaler::kSlotApplyWorldSpace);
    ORVANE_METHOD("ApplyFixedPixelSize", &CanvasScaler::BaseApplyFixedPixelSize, kOrvaneInstance, CanvasScaler::kSlotApplyFixedPixelSize);
    ORVANE_METHOD("ApplyFollowScreenSize", &CanvasScaler::BaseApplyFollowScreenSize, kOrvaneInstance, CanvasScaler::kSlotApplyFollowScreenSize);
    ORVANE_METHOD("ApplyFixedPhysicalSize", &CanvasScaler::BaseApplyFixedPhysicalSize, kOrvaneInstance, CanvasScaler::kSlotApplyFixedPhysicalSize);
    ORVANE_METHOD("PushScaleFactor", &CanvasScaler::PushScaleFactor, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("PushUnitPixels", &CanvasScaler::PushUnitPixels, kOrvaneInstance, kOrvaneNotVirtual);
    // These two take over slots of the base class, which is why their bodies call BaseOnEnable and
    // BaseOnDisable themselves.
    ORVANE_METHOD("OnEnable", &CanvasScaler::OnEnable, kOrvaneInstance, UiBehaviourBase::kSlotOnEnable);
    ORVANE_METHOD("OnDisable", &CanvasScaler::OnDisable, kOrvaneInstance, UiBehaviourBase::kSlotOnDisable);
    ORVANE_METHOD("Update", &CanvasScaler::Update, kOrvaneInstance, kOrvaneNotVirtual);
}
