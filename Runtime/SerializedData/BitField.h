#pragma once

#include <cstdint>

// A 32-bit layer mask as stored: "m_Bits" in a versioned "BitField" node. Masks of version 1
// had 16 layers; one with bit 5 set was an everything mask and is widened to all 32 layers.
struct BitField
{
    uint32_t m_Bits = 0xFFFFFFFFu;

    static const char* GetTypeString() { return "BitField"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", 0x400001);
        if constexpr (TransferFunction::IsConvertingRead())
        {
            if (transfer.IsStoredVersion(1) && (m_Bits & (1u << 5)) != 0)
                m_Bits |= 0xFFFF0000u;
        }
    }
};
