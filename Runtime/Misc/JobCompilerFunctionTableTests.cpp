#include <gtest/gtest.h>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/JobCompilerFunctionTable.h"
#include "Runtime/Scripting/InternalCallRegistration.h"

namespace
{
void FirstFunction() {}
void SecondFunction() {}

TEST(JobCompilerFunctionTable, ExistsFromStartUpWithTheAbortEntry)
{
    JobCompilerFunctionTable* table = GetJobCompilerFunctionTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Find(JobCompilerFunctionTable::kAbortEntryName), reinterpret_cast<const void*>(&ReportJobCompilerException));
    EXPECT_EQ(table->Find("Nobody.Registered::This"), nullptr);
    EXPECT_EQ(table->Find(nullptr), nullptr);
}

TEST(JobCompilerFunctionTable, ReceivesInternalCallsRegisteredAfterIt)
{
    JobCompilerFunctionTable& table = *GetJobCompilerFunctionTable();
    const size_t before = table.GetCount();
    RegisterInternalCall("VorelEngine.JobTableProbe::Call", reinterpret_cast<const void*>(&FirstFunction));
    EXPECT_EQ(table.Find("VorelEngine.JobTableProbe::Call"), reinterpret_cast<const void*>(&FirstFunction));
    EXPECT_EQ(table.GetCount(), before + 1);

    // A name registered again keeps one entry with the newer function.
    table.Register("VorelEngine.JobTableProbe::Call", reinterpret_cast<const void*>(&SecondFunction));
    EXPECT_EQ(table.Find("VorelEngine.JobTableProbe::Call"), reinterpret_cast<const void*>(&SecondFunction));
    EXPECT_EQ(table.GetCount(), before + 1);
}
}
