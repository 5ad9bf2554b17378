#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/SerializedData/TypeTrees/RenamedFieldTable.h"

namespace
{
std::vector<std::string> Names(const FormerFieldNames& former)
{
    std::vector<std::string> names;
    for (int32_t index = 0; index < former.count; ++index)
        names.push_back(former.names[index]);
    return names;
}
}

TEST(RenamedFieldTable, FindGivesTheFormerNamesOfOneFieldInTextOrder)
{
    RenamedFieldTable table;
    // Keys and names compared as texts, not as pointers.
    const std::string camera = "Camera";
    table.Add("Camera", "zeta", "orthographic");
    table.Add("Light", "old", "orthographic");
    table.Add(camera.c_str(), "alpha", "orthographic");
    table.Add("Camera", "is ortho graphic", "orthographic");
    table.Add("Camera", "alpha", "orthographic");
    table.Add("Camera", "old", "fieldOfView");

    EXPECT_EQ(Names(RenamedFieldTable::Find(&table, "Camera", "orthographic")), (std::vector<std::string> { "alpha", "is ortho graphic", "zeta" }));
    EXPECT_EQ(Names(RenamedFieldTable::Find(&table, "Light", "orthographic")), (std::vector<std::string> { "old" }));
    EXPECT_TRUE(RenamedFieldTable::Find(&table, "Camera", "near").IsNull());
    EXPECT_TRUE(RenamedFieldTable::Find(&table, "Renderer", "orthographic").IsNull());
    EXPECT_TRUE(RenamedFieldTable::Find(nullptr, "Camera", "orthographic").IsNull());

    EXPECT_TRUE(table.IsFormerName("Camera", "orthographic", "is ortho graphic"));
    EXPECT_FALSE(table.IsFormerName("Camera", "fieldOfView", "alpha"));
}
