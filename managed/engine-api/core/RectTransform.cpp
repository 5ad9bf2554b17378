#include "managed/engine-api/core/RectTransform.h"

#include "Platform/ManagedRuntime/Calls/OrvaneDelegate.h"
#include "Platform/ManagedRuntime/Calls/OrvaneInternalCalls.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"
#include "managed/engine-api/services/logging/Debug.h"

namespace
{
using VorelEngine::Rect;
using VorelEngine::RectTransform;
using VorelEngine::Vector2;

typedef void (*Vector2Call)(RectTransform*, Vector2*);

void (*s_GetRect)(RectTransform*, Rect*) = nullptr;
Vector2Call s_GetAnchorMin = nullptr;
Vector2Call s_SetAnchorMin = nullptr;
Vector2Call s_GetAnchorMax = nullptr;
Vector2Call s_SetAnchorMax = nullptr;
Vector2Call s_GetAnchoredPosition = nullptr;
Vector2Call s_SetAnchoredPosition = nullptr;
Vector2Call s_GetSizeDelta = nullptr;
Vector2Call s_SetSizeDelta = nullptr;
Vector2Call s_GetPivot = nullptr;
Vector2Call s_SetPivot = nullptr;

Vector2 Read(RectTransform* self, Vector2Call& slot, const char* signature)
{
    Vector2 value {};
    OrvaneInternalCall(slot, signature)(self, &value);
    return value;
}

void Write(RectTransform* self, Vector2 value, Vector2Call& slot, const char* signature) { OrvaneInternalCall(slot, signature)(self, &value); }
}

namespace VorelEngine
{
RectTransform::ReapplyDrivenProperties* RectTransform::reapplyDrivenProperties = nullptr;

void RectTransform::ReapplyDrivenProperties::Invoke(RectTransform* driven) { OrvaneDelegateInvoke<void>(this, driven); }

void RectTransform::add_reapplyDrivenProperties(ReapplyDrivenProperties* value)
{
    OrvaneEventExchange(reapplyDrivenProperties, value, &OrvaneDelegateCombine);
}

void RectTransform::remove_reapplyDrivenProperties(ReapplyDrivenProperties* value)
{
    OrvaneEventExchange(reapplyDrivenProperties, value, &OrvaneDelegateRemove);
}

void RectTransform::SendReapplyDrivenProperties(RectTransform* driven)
{
    if (ReapplyDrivenProperties* listeners = reapplyDrivenProperties)
        listeners->Invoke(driven);
}

Rect RectTransform::get_rect()
{
    Rect value {};
    OrvaneInternalCall(s_GetRect, "VorelEngine.RectTransform::get_rect_Injected(VorelEngine.Rect&)")(this, &value);
    return value;
}

Vector2 RectTransform::get_anchorMin() { return Read(this, s_GetAnchorMin, "VorelEngine.RectTransform::get_anchorMin_Injected(VorelEngine.Vector2&)"); }
void RectTransform::set_anchorMin(Vector2 value) { Write(this, value, s_SetAnchorMin, "VorelEngine.RectTransform::set_anchorMin_Injected(VorelEngine.Vector2&)"); }
Vector2 RectTransform::get_anchorMax() { return Read(this, s_GetAnchorMax, "VorelEngine.RectTransform::get_anchorMax_Injected(VorelEngine.Vector2&)"); }
void RectTransform::set_anchorMax(Vector2 value) { Write(this, value, s_SetAnchorMax, "VorelEngine.RectTransform::set_anchorMax_Injected(VorelEngine.Vector2&)"); }

Vector2 RectTransform::get_anchoredPosition()
{
    return Read(this, s_GetAnchoredPosition, "VorelEngine.RectTransform::get_anchoredPosition_Injected(VorelEngine.Vector2&)");
}

void RectTransform::set_anchoredPosition(Vector2 value)
{
    Write(this, value, s_SetAnchoredPosition, "VorelEngine.RectTransform::set_anchoredPosition_Injected(VorelEngine.Vector2&)");
}

Vector2 RectTransform::get_sizeDelta() { return Read(this, s_GetSizeDelta, "VorelEngine.RectTransform::get_sizeDelta_Injected(VorelEngine.Vector2&)"); }
void RectTransform::set_sizeDelta(Vector2 value) { Write(this, value, s_SetSizeDelta, "VorelEngine.RectTransform::set_sizeDelta_Injected(VorelEngine.Vector2&)"); }
Vector2 RectTransform::get_pivot() { return Read(this, s_GetPivot, "VorelEngine.RectTransform::get_pivot_Injected(VorelEngine.Vector2&)"); }
void RectTransform::set_pivot(Vector2 value) { Write(this, value, s_SetPivot, "VorelEngine.RectTransform::set_pivot_Injected(VorelEngine.Vector2&)"); }

void RectTransform::set_offsetMin(Vector2 value)
{
    const Vector2 offset = value - (get_anchoredPosition() - Vector2::Scale(get_sizeDelta(), get_pivot()));
    set_sizeDelta(get_sizeDelta() - offset);
    set_anchoredPosition(get_anchoredPosition() + Vector2::Scale(offset, Vector2::get_one() - get_pivot()));
}

void RectTransform::set_offsetMax(Vector2 value)
{
    const Vector2 offset = value - (get_anchoredPosition() + Vector2::Scale(get_sizeDelta(), Vector2::get_one() - get_pivot()));
    set_sizeDelta(get_sizeDelta() + offset);
    set_anchoredPosition(get_anchoredPosition() + Vector2::Scale(offset, get_pivot()));
}

Vector2 RectTransform::GetParentSize()
{
    Transform* parent = get_parent();
    if (parent == nullptr || parent->klass != OrvaneClassOf<RectTransform>() || !Object::op_Implicit(parent))
        return Vector2 { 0.0f, 0.0f };
    const Rect parentRect = static_cast<RectTransform*>(parent)->get_rect();
    return Vector2 { parentRect.m_Width, parentRect.m_Height };
}

void RectTransform::SetSizeWithCurrentAnchors(int32_t axis, float size)
{
    Vector2 sizeDelta = get_sizeDelta();
    const Vector2 parentSize = GetParentSize();
    const float anchorMax = get_anchorMax().get_Item(axis);
    sizeDelta.set_Item(axis, size - parentSize.get_Item(axis) * (anchorMax - get_anchorMin().get_Item(axis)));
    set_sizeDelta(sizeDelta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(int32_t edge, float inset, float size)
{
    const int32_t axis = (edge == 2 || edge == 3) ? 1 : 0;
    const bool farEdge = edge == 2 || edge == 1;
    const float anchor = farEdge ? 1.0f : 0.0f;
    Vector2 anchorMin = get_anchorMin();
    anchorMin.set_Item(axis, anchor);
    set_anchorMin(anchorMin);
    Vector2 anchorMax = get_anchorMax();
    anchorMax.set_Item(axis, anchor);
    set_anchorMax(anchorMax);
    Vector2 sizeDelta = get_sizeDelta();
    sizeDelta.set_Item(axis, size);
    set_sizeDelta(sizeDelta);
    const float pivot = get_pivot().get_Item(axis);
    Vector2 position = get_anchoredPosition();
    position.set_Item(axis, farEdge ? -inset - size * (1.0f - pivot) : inset + size * pivot);
    set_anchoredPosition(position);
}

void RectTransform::GetLocalCorners(OrvaneArrayOf<Vector3>* corners)
{
    if (corners == nullptr || corners->Length() < 4)
    {
        Debug::LogError(OrvaneNewString("Calling GetLocalCorners with an array that is null or has less than 4 elements."));
        return;
    }
    const Rect r = get_rect();
    Vector3* out = corners->Elements();
    out[0] = Vector3 { r.m_XMin, r.m_YMin, 0.0f };
    out[1] = Vector3 { r.m_XMin, r.m_YMin + r.m_Height, 0.0f };
    out[2] = Vector3 { r.m_XMin + r.m_Width, r.m_YMin + r.m_Height, 0.0f };
    out[3] = Vector3 { r.m_XMin + r.m_Width, r.m_YMin, 0.0f };
}

void RectTransform::GetWorldCorners(OrvaneArrayOf<Vector3>* corners)
{
    if (corners == nullptr || corners->Length() < 4)
    {
        Debug::LogError(OrvaneNewString("Calling GetWorldCorners with an array that is null or has less than 4 elements."));
        return;
    }
    GetLocalCorners(corners);
    const Matrix4x4 toWorld = get_localToWorldMatrix();
    for (int32_t i = 0; i < 4; ++i)
        corners->Elements()[i] = toWorld.MultiplyPoint(corners->Elements()[i]);
}
}

ORVANE_CLASS(RectTransform::ReapplyDrivenProperties, "", "ReapplyDrivenProperties", kCoreModule, System::MulticastDelegate)
{
    ORVANE_NESTED_IN(RectTransform);
    ORVANE_CLASS_FLAGS(kOrvaneClassSealed);
    ORVANE_METHOD("Invoke", &RectTransform::ReapplyDrivenProperties::Invoke, kOrvaneInstance, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::RectTransform, "VorelEngine", "RectTransform", kCoreModule, VorelEngine::Transform)
{
    ORVANE_STATIC_FIELD(reapplyDrivenProperties, kOrvaneFieldPrivate);
    ORVANE_METHOD("add_reapplyDrivenProperties", &RectTransform::add_reapplyDrivenProperties, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("remove_reapplyDrivenProperties", &RectTransform::remove_reapplyDrivenProperties, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("SendReapplyDrivenProperties", &RectTransform::SendReapplyDrivenProperties, kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("get_rect", &RectTransform::get_rect, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_anchorMin", &RectTransform::get_anchorMin, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_anchorMin", &RectTransform::set_anchorMin, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_anchorMax", &RectTransform::get_anchorMax, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_anchorMax", &RectTransform::set_anchorMax, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_anchoredPosition", &RectTransform::get_anchoredPosition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_anchoredPosition", &RectTransform::set_anchoredPosition, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_sizeDelta", &RectTransform::get_sizeDelta, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_sizeDelta", &RectTransform::set_sizeDelta, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("get_pivot", &RectTransform::get_pivot, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_pivot", &RectTransform::set_pivot, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_offsetMin", &RectTransform::set_offsetMin, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("set_offsetMax", &RectTransform::set_offsetMax, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetParentSize", &RectTransform::GetParentSize, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("SetInsetAndSizeFromParentEdge", &RectTransform::SetInsetAndSizeFromParentEdge, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetLocalCorners", &RectTransform::GetLocalCorners, kOrvaneInstance, kOrvaneNotVirtual);
    ORVANE_METHOD("GetWorldCorners", &RectTransform::GetWorldCorners, kOrvaneInstance, kOrvaneNotVirtual);
}
