#pragma once

#include <cstdint>

#include "Runtime/Containers/CoreString.h"

// A 128-bit identifier: the 16 identifier bytes in memory order, read as four little-endian
// 32-bit words.
struct GUID
{
    uint32_t data[4];

    bool operator==(const GUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] && data[3] == other.data[3];
    }
    bool operator!=(const GUID& other) const { return !(*this == other); }

    // Stored as four "unsigned int" words.
    static const char* GetTypeString() { return "GUID"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }
};

// A new random identifier. Should the system's random source fail, the error is logged and
// the identifier is all zero.
void CreateGUID(GUID* guid);

// 32 lower-case hex digits: per word, eight digits from its lowest nibble to its highest.
core::string GUIDToString(const GUID& guid);
