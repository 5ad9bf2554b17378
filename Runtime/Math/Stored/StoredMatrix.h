#pragma once

// A 4x4 matrix as a "Matrix4x4f" field: sixteen floats "e00" to "e33" row by row, taken from
// column-major storage. Same bytes as Matrix4x4f.
struct StoredMatrix
{
    float e[16];

    static const char* GetTypeString() { return "Matrix4x4f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
            "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        // Column-major storage: element (row r, column c) at c * 4 + r.
        for (int c = 0; c < 4; ++c)
        {
            for (int r = 0; r < 4; ++r)
                transfer.Transfer(e[c * 4 + r], kNames[r * 4 + c]);
        }
    }
};
