/*
 * Checks the shadows line in two steps: the words to values or a cause, then the values onto real
 * QualitySettings objects. The first test walks a table of lines through the reader. The second
 * reads one line and applies it to two settings objects, one left without levels and one filled by
 * Reset, to cover both ways into the applier.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Tools/DataBuilder/Lighting/QualityShadowsText.h"

// The shadows line reads its kind, cascade count and distance, and refuses anything else with
// the cause the build prints.
TEST(QualityShadowsText, ReadsTheLineOrNamesTheCause)
{
    // One line of text with its expected outcome. A row with a cause expects a refusal, and its
    // remaining values are only fillers.
    struct Case
    {
        const char* value;
        const char* cause;  // empty: read
        int32_t shadows, cascades;
        float distance;
        int32_t resolution;
    };
    const Case cases[] = {
        { "soft 2 60", "", 2, 2, 60.0f, -1 },
        { "hard 4 12.5 3", "", 1, 4, 12.5f, 3 },
        { "soft 2 60 0 ", "", 2, 2, 60.0f, 0 },
        { "soft 2 60 ", "", 2, 2, 60.0f, -1 },
        { "soft 3 60", "shadow cascades are 1, 2 or 4", 0, 0, 0, 0 },
        { "soft 2 0", "a shadow distance is above 0", 0, 0, 0, 0 },
        { "blurred 2 60", "a shadows line takes hard or soft, CASCADES, DISTANCE and optionally RESOLUTION 0 to 3", 0, 0, 0, 0 },
        { "soft 2", "a shadows line takes hard or soft, CASCADES, DISTANCE and optionally RESOLUTION 0 to 3", 0, 0, 0, 0 },
        { "soft 2 60 far", "a shadows line takes hard or soft, CASCADES, DISTANCE and optionally RESOLUTION 0 to 3", 0, 0, 0, 0 },
        { "soft 2 60 4", "a shadows line takes hard or soft, CASCADES, DISTANCE and optionally RESOLUTION 0 to 3", 0, 0, 0, 0 },
        { "soft 2 60 1 1", "a shadows line takes hard or soft, CASCADES, DISTANCE and optionally RESOLUTION 0 to 3", 0, 0, 0, 0 },
    };
    for (const Case& test : cases)
    {
        // Made afresh for each row, so that values or a cause from an earlier row cannot satisfy
        // this one.
        QualityShadows shadows;
        std::string cause;
        const bool read = ReadQualityShadows(test.value, shadows, cause);
        EXPECT_EQ(read, test.cause[0] == '\0') << test.value;
        // Compared for the rows that read as well, which shows that success leaves the cause
        // untouched.
        EXPECT_EQ(cause, test.cause) << test.value;
        // A refused line writes no values, so the struct would hold its defaults here and not the
        // row's fillers.
        if (!read)
            continue;
        EXPECT_EQ(shadows.shadows, test.shadows) << test.value;
        EXPECT_EQ(shadows.cascades, test.cascades) << test.value;
        EXPECT_FLOAT_EQ(shadows.distance, test.distance) << test.value;
        EXPECT_EQ(shadows.resolution, test.resolution) << test.value;
    }
}

// Settings written without levels get the one the player would make of none, and every level
// takes the shadows, so the level in force draws them whatever the preference chooses.
TEST(QualityShadowsText, EveryLevelTakesTheShadows)
{
    QualityShadows shadows;
    std::string cause;
    // The resolution is given as 0 on purpose: it is the lowest value that still overrides the
    // levels. Left out, it would be -1 and each level would keep its own, so the check for 0 below
    // would not test the line.
    ASSERT_TRUE(ReadQualityShadows("soft 2 60 0", shadows, cause));
    // Not Reset, unlike the next one, so its level list is still empty when the shadows are
    // applied and the applier has to have a level made first.
    QualitySettings* empty = static_cast<QualitySettings*>(Object::Produce(&QualitySettings::s_TypeRecord, &QualitySettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    QualitySettings* defaults = static_cast<QualitySettings*>(Object::Produce(&QualitySettings::s_TypeRecord, &QualitySettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(defaults, nullptr);
    defaults->Reset();
    for (QualitySettings* quality : { empty, defaults })
    {
        ApplyQualityShadows(shadows, *quality);
        // Without this the loop below would pass on an empty list, having checked nothing.
        ASSERT_FALSE(quality->m_QualitySettings.empty());
        for (const QualitySetting& level : quality->m_QualitySettings)
        {
            EXPECT_EQ(level.shadows, 2) << level.name.c_str();
            EXPECT_EQ(level.shadowCascades, 2) << level.name.c_str();
            EXPECT_FLOAT_EQ(level.shadowDistance, 60.0f) << level.name.c_str();
            EXPECT_EQ(level.shadowResolution, 0) << level.name.c_str();
        }
    }
    // The counts show that a level is added only where there was none: the empty settings gain
    // one, and the default ones keep their six.
    EXPECT_EQ(empty->m_QualitySettings.size(), 1u);
    EXPECT_EQ(defaults->m_QualitySettings.size(), 6u);
    Object::DestroySingleObject(empty);
    Object::DestroySingleObject(defaults);
}
