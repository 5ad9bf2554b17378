#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// Text or bytes stored as an asset.
class TextAsset : public NamedObject
{
    DECLARE_OBJECT_CLASS(TextAsset, NamedObject)
public:
    explicit TextAsset(MemLabelId label) : NamedObject(label) {}
};

void RegisterTextAssetType();
