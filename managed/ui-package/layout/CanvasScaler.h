#pragma once
// Sets its root canvas's scale factor and reference pixels per unit every frame, so that a UI laid
// out once at a design resolution, or in physical units, looks right on any screen. The canvas is
// written only when a computed value changes; nested canvases are left alone.
#include "managed/engine-api/math/Vector2.h"
#include "managed/ui-package/core/UiBehaviourBase.h"

namespace VorelEngine
{
struct Canvas;
}

namespace VorelEngine::UI
{
enum UiCanvasScalingMode : int32_t
{
    FixedPixelSize = 0,
    FollowScreenSize = 1,
    FixedPhysicalSize = 2,
};

enum UiScreenAspectRule : int32_t
{
    BlendWidthHeight = 0,
    ExtendArea = 1,
    CropArea = 2,
};

enum UiPhysicalUnit : int32_t
{
    Cm = 0,
    Mm = 1,
    Inch = 2,
    Point = 3,
    Pica = 4,
};

struct CanvasScaler : UiBehaviourBase
{
    enum : int32_t
    {
        kSlotApplyScaling = UiBehaviourBase::kVirtualSlotCount,
        kSlotApplyWorldSpace,
        kSlotApplyFixedPixelSize,
        kSlotApplyFollowScreenSize,
        kSlotApplyFixedPhysicalSize,
        kVirtualSlotCount
    };

    UiCanvasScalingMode m_ScalingMode;  // stored
    float m_UnitPixels;                 // stored; reference pixels per unit
    float m_UniformScale;               // stored; fixed-pixel mode; at least 0.01 through the setter
    Vector2 m_DesignResolution;         // stored; no component within 0.00001 of zero through the setter
    UiScreenAspectRule m_AspectRule;    // stored
    float m_WidthHeightBlend;           // stored; 0 width, 1 height
    UiPhysicalUnit m_LengthUnit;        // stored
    float m_FallbackDpi;                // stored; used while the screen reports none
    float m_SpriteDpi;                  // stored; at least 1 through the setter
    float m_DynamicUnitPixels;          // stored; the scale factor of world-space canvases
    Canvas* m_HostCanvas;               // the object's canvas, looked up on enable; may be null
    float m_LastScale;                  // the values last written to the canvas
    float m_LastUnitPixels;

    void ctor();

    UiCanvasScalingMode get_ScalingMode() { return m_ScalingMode; }
    void set_ScalingMode(UiCanvasScalingMode value) { m_ScalingMode = value; }
    float get_ReferencePixelsPerUnit() { return m_UnitPixels; }
    void set_ReferencePixelsPerUnit(float value) { m_UnitPixels = value; }
    float get_ScaleFactor() { return m_UniformScale; }
    void set_ScaleFactor(float value);
    Vector2 get_ReferenceResolution() { return m_DesignResolution; }
    void set_ReferenceResolution(Vector2 value);
    UiScreenAspectRule get_AspectRule() { return m_AspectRule; }
    void set_AspectRule(UiScreenAspectRule value) { m_AspectRule = value; }
    float get_MatchWidthOrHeight() { return m_WidthHeightBlend; }
    void set_MatchWidthOrHeight(float value) { m_WidthHeightBlend = value; }
    UiPhysicalUnit get_PhysicalUnit() { return m_LengthUnit; }
    void set_PhysicalUnit(UiPhysicalUnit value) { m_LengthUnit = value; }
    float get_FallbackScreenDPI() { return m_FallbackDpi; }
    void set_FallbackScreenDPI(float value) { m_FallbackDpi = value; }
    float get_DefaultSpriteDPI() { return m_SpriteDpi; }
    void set_DefaultSpriteDPI(float value);
    float get_DynamicPixelsPerUnit() { return m_DynamicUnitPixels; }
    void set_DynamicPixelsPerUnit(float value) { m_DynamicUnitPixels = value; }

    // Overridable steps.
    void ApplyScaling() { OrvaneCallVirtual<void>(this, kSlotApplyScaling); }
    void ApplyWorldSpace() { OrvaneCallVirtual<void>(this, kSlotApplyWorldSpace); }
    void ApplyFixedPixelSize() { OrvaneCallVirtual<void>(this, kSlotApplyFixedPixelSize); }
    void ApplyFollowScreenSize() { OrvaneCallVirtual<void>(this, kSlotApplyFollowScreenSize); }
    void ApplyFixedPhysicalSize() { OrvaneCallVirtual<void>(this, kSlotApplyFixedPhysicalSize); }
    void BaseApplyScaling();
    void BaseApplyWorldSpace();
    void BaseApplyFixedPixelSize();
    void BaseApplyFollowScreenSize();
    void BaseApplyFixedPhysicalSize();

    // Change-only writers.
    void PushScaleFactor(float value);
    void PushUnitPixels(float value);
    // Units of the physical unit per inch; 1 for an unknown unit.
    static float UnitsPerInch(UiPhysicalUnit unit);

    void OnEnable();
    void OnDisable();
    void Update() { ApplyScaling(); }
};
}
