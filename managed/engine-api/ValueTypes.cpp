/*
 * Describes the integer vectors, rectangle, bounds, layer mask and property name to the managed
 * runtime, giving each its managed name, module, base type and private fields, so that the runtime
 * can find the fields by name.
 */
#include "managed/engine-api/ValueTypes.h"

#include "Platform/ManagedRuntime/ClassLibrary/Object.h"
#include "Platform/ManagedRuntime/Metadata/OrvaneRegistration.h"
#include "managed/engine-api/core/CoreModule.h"

ORVANE_CLASS(VorelEngine::Vector2Int, "VorelEngine", "Vector2Int", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(m_X, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Y, kOrvaneFieldPrivate);
}

ORVANE_CLASS(VorelEngine::Vector3Int, "VorelEngine", "Vector3Int", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(m_X, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Y, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Z, kOrvaneFieldPrivate);
}

ORVANE_CLASS(VorelEngine::RectInt, "VorelEngine", "RectInt", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(m_XMin, kOrvaneFieldPrivate);
    // The rectangle is kept as a minimum corner and a size, so moving m_XMin shifts it without
    // changing its width.
    ORVANE_FIELD(m_YMin, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Width, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Height, kOrvaneFieldPrivate);
}

ORVANE_CLASS(VorelEngine::BoundsInt, "VorelEngine", "BoundsInt", kCoreModule, System::ValueType)
{
    // Two nested Vector3Int values, six 32-bit integers in a row.
    ORVANE_FIELD(m_Position, kOrvaneFieldPrivate);
    ORVANE_FIELD(m_Size, kOrvaneFieldPrivate);
}

ORVANE_CLASS(VorelEngine::LayerMask, "VorelEngine", "LayerMask", kCoreModule, System::ValueType)
{
    using VorelEngine::LayerMask;
    ORVANE_FIELD(m_Mask, kOrvaneFieldPrivate);
    // Both conversions share one managed name, so the cast picks the C++ overload and the
    // signature tells them apart.
    ORVANE_METHOD("op_Implicit", static_cast<int32_t (*)(LayerMask)>(&LayerMask::op_Implicit), kOrvaneStatic, kOrvaneNotVirtual);
    ORVANE_METHOD("op_Implicit", static_cast<LayerMask (*)(int32_t)>(&LayerMask::op_Implicit), kOrvaneStatic, kOrvaneNotVirtual);
}

ORVANE_CLASS(VorelEngine::PropertyName, "VorelEngine", "PropertyName", kCoreModule, System::ValueType)
{
    ORVANE_FIELD(id, kOrvaneFieldPrivate);
}
