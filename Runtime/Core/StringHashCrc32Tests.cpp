/*
 * Compares the hash with zlib's CRC-32 of the same text written out as UTF-8 bytes, so both the
 * ASCII path and the converting path are held to an independent reference.
 */
#include "Runtime/Core/StringHashCrc32.h"

#include <gtest/gtest.h>

#include <string>
#include <zlib.h>

#include "Runtime/Testing/Managed/ManagedStringLayout.h"

namespace
{
uint32_t ZlibCrc32(const std::string& bytes)
{
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}
}

TEST(StringHashCrc32, NullStringHashesToZero)
{
    EXPECT_EQ(StringHashCrc32(nullptr), 0u);
}

TEST(StringHashCrc32, HashesTheUtf8BytesOfTheText)
{
    struct Case
    {
        std::u16string text;
        std::string utf8;
    };
    // The 1000 units span several 256-unit blocks. The emoji is two UTF-16 units but must be
    // hashed as one four-byte sequence, not as two separately encoded surrogates.
    const Case cases[] = {
        {u"", ""},
        {u"abc", "abc"},
        {u"_MainTex", "_MainTex"},
        {std::u16string(1000, u'x'), std::string(1000, 'x')},
        {u"caf\u00e9", "caf\xC3\xA9"},
        {u"\u6f22\u5b57", "\xE6\xBC\xA2\xE5\xAD\x97"},
        {u"\U0001F600 and a tail long enough to leave the inline buffer", "\xF0\x9F\x98\x80 and a tail long enough to leave the inline buffer"},
    };
    for (const Case& c : cases)
    {
        ManagedStringLayout managed(c.text);
        EXPECT_EQ(StringHashCrc32(managed.Get()), ZlibCrc32(c.utf8)) << c.utf8;
    }
    // Pins the reference itself to the known CRC-32 of "abc".
    EXPECT_EQ(ZlibCrc32("abc"), 0x352441C2u);
}
