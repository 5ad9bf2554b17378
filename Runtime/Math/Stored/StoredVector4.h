#pragma once

// The type-tree meta flag of fields that are vectors, quaternions or colours of plain floats.
constexpr int kTransferMetaFlagMathType = 0x200000;

// A four-float vector as a "Vector4f" field: "x", "y", "z", "w".
struct StoredVector4
{
    float x, y, z, w;

    static const char* GetTypeString() { return "Vector4f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};
