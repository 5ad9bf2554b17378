/*
 * Hashes a managed string by first scanning it for a code unit outside ASCII. Pure ASCII text is
 * narrowed in small stack blocks and fed to the CRC; one unit of 128 or more sends the whole
 * string through a UTF-8 conversion instead. Both paths hash the text's UTF-8 bytes, so the choice
 * does not show in the result.
 */
#include "Runtime/Core/StringHashCrc32.h"

#include "Runtime/Scripting/Marshalling/ScriptingStrings.h"
#include "Runtime/Utilities/Crc32.h"

namespace
{
// The low byte of each code unit, a block at a time; for ASCII text these are its UTF-8 bytes.
uint32_t Crc32OfAsciiUnits(const char16_t* chars, int32_t length)
{
    uint32_t crc = Crc32Begin();
    uint8_t block[256];
    for (int32_t start = 0; start < length; start += int32_t(sizeof(block)))
    {
        // The last block may be short: 1000 units make three blocks of 256 and one of 232.
        const int32_t count = length - start < int32_t(sizeof(block)) ? length - start : int32_t(sizeof(block));
        for (int32_t index = 0; index < count; ++index)
            block[index] = static_cast<uint8_t>(chars[start + index]);
        // The running value carries over, so the result does not depend on where the blocks split.
        crc = Crc32Update(crc, block, size_t(count));
    }
    return Crc32End(crc);
}
}

uint32_t StringHashCrc32(ScriptingString* string)
{
    if (string == nullptr)
        return 0;
    const char16_t* chars = GetScriptingStringChars(string);
    const int32_t length = GetScriptingStringLength(string);
    for (int32_t index = 0; index < length; ++index)
    {
        if (chars[index] >= 128)
        {
            // Nothing has been hashed during the scan, so the CRC starts afresh over the full
            // converted text.
            const core::string utf8 = ScriptingStringToEngineString(string);
            return Crc32End(Crc32Update(Crc32Begin(), utf8.data(), utf8.size()));
        }
    }
    return Crc32OfAsciiUnits(chars, length);
}
