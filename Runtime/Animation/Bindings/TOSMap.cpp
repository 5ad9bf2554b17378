/*
 * Moves the table of hashed names through serialization as a flat array of pairs. TransferTOS
 * copies the map into a temporary array where the pass needs its contents, hands that array to
 * TransferMap under "m_TOS", and rebuilds the map from it on reads.
 */
#include "Runtime/Animation/Bindings/TOSMap.h"

#include "Runtime/SerializedData/Remapping/RemapPPtr.h"
#include "Runtime/SerializedData/Streams/BinaryStreamRead.h"
#include "Runtime/SerializedData/Streams/BinaryStreamWrite.h"
#include "Runtime/SerializedData/TransferMap.h"
#include "Runtime/SerializedData/TypeTrees/TypeTreeBuild.h"

namespace
{
struct TOSPair
{
    enum : uint64_t { kStoredSize = 4 + 4 };   // the key and the name's length word

    uint32_t first = 0;
    core::string second { kMemAnimation };

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
};
}

template<class TransferFunction>
void TransferTOS(TransferFunction& transfer, TOSMap& table)
{
    // Hashes and names hold no object references, so a remapping pass has nothing to visit here.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        // Data without the table keeps the one in memory, so the converting read starts from it too.
        dynamic_array<TOSPair> pairs(kMemTempAlloc);
        if constexpr (!TransferFunction::IsReading() || TransferFunction::IsConvertingRead())
        {
            // Sized up front so that the loop can assign by index. The map iterates in ascending
            // key order, so equal tables are written identically.
            pairs.resize_initialized(table.size());
            size_t index = 0;
            for (const auto& [key, name] : table)
            {
                pairs[index].first = key;
                pairs[index].second = name;
                ++index;
            }
        }
        TransferMap(transfer, pairs, "m_TOS");
        if constexpr (TransferFunction::IsReading())
        {
            table.clear();
            for (const TOSPair& pair : pairs)
                table.emplace(pair.first, pair.second);
        }
    }
}

// The template body lives in this source file, so a further transfer type needs its own line here
// or its callers will not link.
template void TransferTOS(BinaryStreamRead&, TOSMap&);
template void TransferTOS(BinaryStreamWrite&, TOSMap&);
template void TransferTOS(ConvertingBinaryRead&, TOSMap&);
template void TransferTOS(TypeTreeBuild&, TOSMap&);
template void TransferTOS(RemapPPtr&, TOSMap&);
