#include "Runtime/BaseClasses/NamedObject.h"

#include <gtest/gtest.h>

#include "Runtime/SerializedData/CommonString.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Testing/ConsoleCapture.h"

namespace
{
// The label a heap name stores just before its text.
int32_t StoredLabel(const char* text)
{
    return reinterpret_cast<const int32_t*>(text)[-1];
}

class NamedObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Object = Object::Produce(&NamedObject::s_TypeRecord, &Material::s_TypeRecord, 0, kMemTexture, kCreateObjectDefault);
        ASSERT_NE(m_Object, nullptr);
    }
    void TearDown() override { Object::DestroySingleObject(m_Object); }

    Object* m_Object = nullptr;
};

TEST_F(NamedObjectTest, StartsWithTheEmptyName)
{
    EXPECT_STREQ(m_Object->GetName(), "");
}

TEST_F(NamedObjectTest, CommonNamesPointIntoTheSharedBlock)
{
    m_Object->SetName("m_Name");
    EXPECT_EQ(m_Object->GetName(), FindInternedString("m_Name"));
}

TEST_F(NamedObjectTest, NewNameIsCopiedUnderTheObjectsLabelAndKeptWhenEqual)
{
    m_Object->SetName("Boulder");
    const char* stored = m_Object->GetName();
    EXPECT_STREQ(stored, "Boulder");
    EXPECT_EQ(StoredLabel(stored), static_cast<int32_t>(kMemTexture));

    const std::string sameText = "Boulder";
    m_Object->SetName(sameText.c_str());
    EXPECT_EQ(m_Object->GetName(), stored);

    m_Object->SetName("Pebble");
    EXPECT_STREQ(m_Object->GetName(), "Pebble");
}

TEST_F(NamedObjectTest, NullNameIsReportedAndLeavesTheEmptyName)
{
    m_Object->SetName("Boulder");
    ConsoleCapture console;
    m_Object->SetName(nullptr);
    EXPECT_FALSE(console.Text().empty());
    EXPECT_STREQ(m_Object->GetName(), "");
}
}
