/*
 * Defines the default values of the UI vertex and describes the text layout records to the managed
 * runtime. The static constructor fills the defaults when the class is initialised, and the class
 * descriptions list each record's fields. The list types over these records, and over the vector
 * and colour types that make up vertex channels, are registered here as well, one description per
 * element type.
 */
#include "managed/engine-api/text/UIVertex.h"

#include "Platform/ManagedRuntime/ClassLibrary/Collections/List.h"
#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"

namespace VorelEngine
{
// These three stay zero until cctor has run, so native readers must make sure the class is
// initialised first.
Color32 UIVertex::s_DefaultColor;
Vector4 UIVertex::s_DefaultTangent;
UIVertex UIVertex::simpleVert;

// The order matters: both defaults are set first because simpleVert copies them at the end.
void UIVertex::cctor()
{
    s_DefaultColor = Color32 { 255, 255, 255, 255 };
    s_DefaultTangent = Vector4 { 1.0f, 0.0f, 0.0f, -1.0f };
    // Clears position and all four uv sets; only normal, tangent and colour are then given values.
    simpleVert = UIVertex {};
    simpleVert.normal = Vector3 { 0.0f, 0.0f, -1.0f };
    simpleVert.tangent = s_DefaultTangent;
    simpleVert.color = s_DefaultColor;
}
}

using System::Collections::Generic::DescribeList;
using System::Collections::Generic::List;
using VorelEngine::UICharInfo;
using VorelEngine::UILineInfo;
using VorelEngine::UIVertex;

ORVANE_CLASS(UIVertex, "VorelEngine", "UIVertex", kTextRenderingModule, System::ValueType)
{
    ORVANE_FIELD(position, kOrvaneFieldPublic);
    ORVANE_FIELD(normal, kOrvaneFieldPublic);
    ORVANE_FIELD(tangent, kOrvaneFieldPublic);
    ORVANE_FIELD(color, kOrvaneFieldPublic);
    ORVANE_FIELD(uv0, kOrvaneFieldPublic);
    ORVANE_FIELD(uv1, kOrvaneFieldPublic);
    ORVANE_FIELD(uv2, kOrvaneFieldPublic);
    ORVANE_FIELD(uv3, kOrvaneFieldPublic);
    ORVANE_STATIC_FIELD(s_DefaultColor, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(s_DefaultTangent, kOrvaneFieldPrivate);
    ORVANE_STATIC_FIELD(simpleVert, kOrvaneFieldPublic);
    // Ties cctor to class initialisation, which is what makes the static fields above valid.
    ORVANE_STATIC_CONSTRUCTOR(&UIVertex::cctor);
}

// Plain data without statics, so no static constructor is needed; the same holds for UILineInfo.
ORVANE_CLASS(UICharInfo, "VorelEngine", "UICharInfo", kTextRenderingModule, System::ValueType)
{
    ORVANE_FIELD(cursorPos, kOrvaneFieldPublic);
    ORVANE_FIELD(charWidth, kOrvaneFieldPublic);
}

ORVANE_CLASS(UILineInfo, "VorelEngine", "UILineInfo", kTextRenderingModule, System::ValueType)
{
    ORVANE_FIELD(startCharIdx, kOrvaneFieldPublic);
    ORVANE_FIELD(height, kOrvaneFieldPublic);
    ORVANE_FIELD(topY, kOrvaneFieldPublic);
    ORVANE_FIELD(leading, kOrvaneFieldPublic);
}

// Each List instance is a separate C++ type, so each needs its own description. It names the open
// generic it is inflated from and its element type, while DescribeList supplies the members shared
// by all of them.
ORVANE_CLASS(List<UIVertex>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, UIVertex);
    DescribeList<UIVertex>(builder);
}

ORVANE_CLASS(List<UICharInfo>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, UICharInfo);
    DescribeList<UICharInfo>(builder);
}

ORVANE_CLASS(List<UILineInfo>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, UILineInfo);
    DescribeList<UILineInfo>(builder);
}

// The per-channel lists a UI mesh's vertices are split into and joined from.
ORVANE_CLASS(List<VorelEngine::Vector2>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, VorelEngine::Vector2);
    DescribeList<VorelEngine::Vector2>(builder);
}

ORVANE_CLASS(List<VorelEngine::Vector3>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, VorelEngine::Vector3);
    DescribeList<VorelEngine::Vector3>(builder);
}

ORVANE_CLASS(List<VorelEngine::Vector4>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, VorelEngine::Vector4);
    DescribeList<VorelEngine::Vector4>(builder);
}

// The element must be the engine API's Color32, the type of UIVertex::color, so that the colour
// channel can be stored in this list.
ORVANE_CLASS(List<VorelEngine::Color32>, "System.Collections.Generic", "List`1", "mscorlib.dll", System::Object)
{
    ORVANE_INFLATED_FROM(List<OrvaneGenericParameter<0>>, VorelEngine::Color32);
    DescribeList<VorelEngine::Color32>(builder);
}
