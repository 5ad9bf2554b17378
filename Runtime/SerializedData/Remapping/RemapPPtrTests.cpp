/*
 * Pins down how RemapPPtr walks a record: which fields reach the functor, in what order, and with
 * which combined meta flags. The functor used here logs each visit and answers a shifted id, so a
 * reference written by mistake would show. The test record mixes plain values, a string, single
 * references, arrays and a nested structure to reach each branch of the transfer.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/SerializedData/Remapping/RemapPPtr.h"

namespace
{
// Records every visit and answers id + 1000.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    InstanceID GenerateInstanceID(InstanceID id, int32_t metaFlags) override
    {
        visits.push_back({ id, metaFlags });
        return id + 1000;
    }

    std::vector<std::pair<InstanceID, int32_t> > visits;
};

struct Holder
{
    PPtr<Object> inner;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The holder is itself transferred with 0x40, so this reference is seen with 0x40 | 0x2 =
        // 0x42.
        transfer.Transfer(inner, "inner", 0x2);
    }
};

struct References
{
    int32_t plain = 3;
    core::string name { "name" };
    PPtr<Object> first;
    PPtr<Object> strong;
    dynamic_array<PPtr<Object> > list { kMemSerialization };
    dynamic_array<int32_t> numbers { kMemSerialization };
    Holder holder;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(plain, "plain");
        transfer.Transfer(name, "name");
        transfer.Transfer(first, "first");
        transfer.Transfer(strong, "strong", 0x40);
        transfer.Transfer(list, "list", 0x1);
        transfer.Transfer(numbers, "numbers", 0x40);
        transfer.Transfer(holder, "holder", 0x40);
    }
};
}

TEST(RemapPPtr, EveryReferenceReachesTheFunctorWithTheFlagsInForce)
{
    References data;
    data.first = PPtr<Object>(-20);
    // A null reference is visited like the others; the functor receives id 0.
    data.strong = PPtr<Object>(0);
    data.list.push_back(PPtr<Object>(-22));
    data.list.push_back(PPtr<Object>(-24));
    // The same number as the id in first, but a plain integer: an array of basic values is
    // skipped, so no second -20 may be recorded.
    data.numbers.push_back(-20);
    data.holder.inner = PPtr<Object>(-26);

    RecordingFunctor functor;
    RemapPPtr remap(0, false, functor);
    remap.Transfer(data, "Base");

    const std::vector<std::pair<InstanceID, int32_t> > expected = {
        { -20, 0 }, { 0, 0x40 }, { -22, 0x1 }, { -24, 0x1 }, { -26, 0x42 },
    };
    EXPECT_EQ(functor.visits, expected);
    // Pushes and pops balanced out over the whole walk, which leaves only the bottom entry.
    EXPECT_EQ(remap.GetMetaFlags(), 0);
    // Without write-back the references keep their ids.
    EXPECT_EQ(data.first.GetInstanceID(), -20);
    EXPECT_EQ(data.list[1].GetInstanceID(), -24);
    EXPECT_EQ(data.holder.inner.GetInstanceID(), -26);
}

TEST(RemapPPtr, MetaFlagStackRestoresThePreviousFlags)
{
    RecordingFunctor functor;
    RemapPPtr remap(0, true, functor);
    remap.PushMetaFlag(0x1);
    remap.PushMetaFlag(0x40);
    EXPECT_EQ(remap.GetMetaFlags(), 0x41);
    remap.PopMetaFlag();
    EXPECT_EQ(remap.GetMetaFlags(), 0x1);
    remap.PopMetaFlag();
    remap.PopMetaFlag();  // one pop too many keeps the bottom entry
    EXPECT_EQ(remap.GetMetaFlags(), 0);
}
