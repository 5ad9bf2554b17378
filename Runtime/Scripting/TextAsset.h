#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/CoreString.h"

// Text or bytes stored as an asset; also the base of the script asset.
class TextAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(TextAsset, NamedObject)
public:
    explicit TextAsset(MemLabelId label);

    // After the name: "m_Script" as a length and its bytes, then aligned to 4.
    DECLARE_OBJECT_SERIALIZE()

    const core::string& GetText() const { return m_Script; }
    void SetText(const core::string& text) { m_Script = text; }

protected:
    core::string m_Script;  // may hold any bytes, zeros included
};

void RegisterTextAssetType();
