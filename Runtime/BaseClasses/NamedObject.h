#pragma once

#include "Runtime/BaseClasses/ConstantString.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/SerializedData/SerializeDefines.h"

// Base of every named asset (textures, meshes, materials, shaders, clips ...): an object with a
// shared, immutable name.
class NamedObject : public EditorExtension
{
    DECLARE_OBJECT_CLASS(NamedObject, EditorExtension)
public:
    explicit NamedObject(MemLabelId label) : EditorExtension(label) {}

    const char* GetName() const override { return m_Name.c_str(); }
    // An equal name changes nothing; a new one is copied under the object's own label unless it
    // is a common name.
    void SetName(const char* name) override;

    // The one serialized field, "m_Name", a string. A name read from data is kept under the
    // String label; one set through SetName under the object's own label.
    DECLARE_OBJECT_SERIALIZE()

protected:
    ConstantString m_Name;
};

void RegisterNamedObjectType();
