#pragma once

#include <cstdint>
#include <cstring>

// An 8-bit-per-channel colour in one 32-bit word, r in the lowest byte.
struct PackedColorRGBA
{
    uint8_t r, g, b, a;

    PackedColorRGBA() = default;
    constexpr PackedColorRGBA(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}

    static const char* GetTypeString() { return "PackedColorRGBA"; }
    // One "unsigned int" field "rgba". The colour is a byte sequence, not a number: a converting
    // read of byte-swapped data keeps the stored byte order (r first).
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t word;
        memcpy(&word, this, sizeof(word));
        if constexpr (TransferFunction::IsConvertingRead())
        {
            const int32_t result = transfer.BeginTransfer("rgba", "unsigned int", nullptr);
            if (result > 0)
                transfer.ReadStoredBytes(transfer.GetStoredPosition(), this, sizeof(word));
            if (result != 0)
                transfer.EndTransfer();
            return;
        }
        transfer.Transfer(word, "rgba");
        if constexpr (TransferFunction::IsReading())
            memcpy(this, &word, sizeof(word));
    }
};

static_assert(sizeof(PackedColorRGBA) == 4, "one 32-bit word");
