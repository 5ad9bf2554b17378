#pragma once

#include "Runtime/Math/Geometry/Rect.h"

// A float rectangle as a "Rectf" field: "x", "y", "width", "height".
struct StoredRect
{
    Rectf& value;

    static const char* GetTypeString() { return "Rectf"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.width, "width");
        transfer.Transfer(value.height, "height");
    }
};
