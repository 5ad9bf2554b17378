/*
 * Loads a file of typed records into a hash map, answers reads and writes from that map, and
 * writes the whole map back on request. Loading parses into a local map that replaces the store's
 * own only when every record is valid. The setters mark the store dirty, and Synchronize
 * serializes and writes only a dirty store that has a path. Failures go through Report to the
 * installed callback or the platform log. A lazily made standard instance sits behind its own
 * lock.
 */
#include "Platform/iOS/Foundation/UserDefaults.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "Platform/iOS/Foundation/Foundation.h"
#include "Platform/iOS/System/Sandbox.h"

// File layout: the header line, then one record per entry:
//   i <key length>:<key> <decimal integer>\n
//   d <key length>:<key> <hexadecimal double>\n
//   s <key length>:<key> <text length>:<text>\n
// Lengths prefix keys and texts so that any bytes round-trip.

namespace
{
// Compared byte for byte on load, newline included, so a file with any other first line counts as
// damaged. sizeof(kHeader) - 1 leaves out the terminating nul and is the offset of the first
// record.
const char kHeader[] = "VorelUserDefaults 1\n";

std::atomic<UserDefaultsLogCallback> g_LogCallback { nullptr };

// Synchronize calls this with the store's lock held, so a callback must not call back into the
// same store.
void Report(const std::string& message)
{
    // Loaded once, so the null test and the call use the same pointer even when another thread
    // replaces it in between.
    if (UserDefaultsLogCallback callback = g_LogCallback.load())
        callback(message.c_str());
    else
        NSLog("%s", message.c_str());
}

// Reads the whole file; false when it exists but cannot be read. missing tells a file that is
// not there.
bool ReadWholeFile(const std::string& path, std::string& contents, bool& missing)
{
    missing = false;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
    {
        // Only an absent file counts as missing; a refusal such as denied permission leaves this
        // false, and Load reports it.
        missing = errno == ENOENT;
        return false;
    }
    char buffer[4096];
    size_t count = 0;
    while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0)
        contents.append(buffer, count);
    // fread returns 0 both at the end of the file and on an error; ferror tells the two apart.
    const bool failed = ferror(file) != 0;
    fclose(file);
    return !failed;
}

// A cursor over the file's text; every read fails once the text does not match the layout.
struct Parser
{
    // A reference, not a copy: the string has to outlive the parser.
    const std::string& text;
    size_t position = 0;

    bool AtEnd() const { return position >= text.size(); }

    bool Expect(char c)
    {
        if (position >= text.size() || text[position] != c)
            return false;
        ++position;
        return true;
    }

    // Characters up to (not including) the next stop character.
    bool Token(char stop, std::string& token)
    {
        // An empty token fails as a missing stop character does. On success the stop character is
        // consumed too.
        const size_t end = text.find(stop, position);
        if (end == std::string::npos || end == position)
            return false;
        token.assign(text, position, end - position);
        position = end + 1;
        return true;
    }

    // "<length>:<bytes>"
    bool Counted(std::string& bytes)
    {
        std::string digits;
        // Digits only, because strtoull would also take a sign or leading spaces; at most 12 of
        // them, so the conversion cannot overflow.
        if (!Token(':', digits) || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 12)
            return false;
        const size_t length = static_cast<size_t>(strtoull(digits.c_str(), nullptr, 10));
        // Compared with what is left rather than by adding to position, which could wrap. For
        // "99:short\n" 6 bytes remain after the colon, so 99 is refused.
        if (length > text.size() - position)
            return false;
        bytes.assign(text, position, length);
        position += length;
        return true;
    }
};

// errno is cleared first because strtoll signals an out-of-range number through it. "12x" fails as
// end stops at the x.
bool ParseInteger(const std::string& token, int64_t& value)
{
    char* end = nullptr;
    errno = 0;
    value = strtoll(token.c_str(), &end, 10);
    return errno == 0 && end != nullptr && *end == '\0';
}

// Takes whatever strtod does: hexadecimal, decimal, "inf" and "nan". There is no range check, so a
// number too large becomes infinity instead of failing.
bool ParseDouble(const std::string& token, double& value)
{
    char* end = nullptr;
    value = strtod(token.c_str(), &end);
    return end != nullptr && *end == '\0';
}

// For "i 3:key 5\n" the kind is 'i', Counted reads "key" by its length 3, and the token up to the
// newline is 5. On false, key and value may be partly filled and must be dropped.
bool ParseRecord(Parser& parser, std::string& key, UserDefaultsValue& value)
{
    if (parser.AtEnd())
        return false;
    const char kind = parser.text[parser.position++];
    if (!parser.Expect(' ') || !parser.Counted(key) || !parser.Expect(' '))
        return false;
    std::string token;
    switch (kind)
    {
        case 'i':
            value.kind = UserDefaultsValue::kNumber;
            value.typeEncoding = 'q';
            return parser.Token('\n', token) && ParseInteger(token, value.integer);
        case 'd':
            value.kind = UserDefaultsValue::kNumber;
            value.typeEncoding = 'd';
            return parser.Token('\n', token) && ParseDouble(token, value.real);
        case 's':
            value.kind = UserDefaultsValue::kString;
            // The text is taken by its length, so a newline inside it does not end the record; the
            // closing newline is checked separately.
            return parser.Counted(value.text) && parser.Expect('\n');
        default:
            return false;
    }
}

// Lengths count bytes, matching Parser::Counted: "key" becomes "3:key".
void AppendCounted(std::string& out, const std::string& bytes)
{
    out += std::to_string(bytes.size());
    out += ':';
    out += bytes;
}

// The order matters: write, flush, sync, close, then rename. The target's name changes hands only
// after each earlier step has succeeded; otherwise error holds the system's message.
bool WriteFileReplacing(const std::string& path, const std::string& contents, std::string& error)
{
    std::error_code ignored;
    // A failure here needs no handling of its own, as opening the temporary file then fails and
    // supplies the message.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    const std::string temporary = path + ".tmp";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (file == nullptr)
    {
        error = strerror(errno);
        return false;
    }
    bool written = fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    // fflush hands the stdio buffer to the system and fsync asks the system to store it, so the
    // rename does not expose a file whose contents are still pending.
    written = fflush(file) == 0 && written;
    written = fsync(fileno(file)) == 0 && written;
    if (!written)
        error = strerror(errno);
    // The file is closed even after a failed write, but a close error is recorded only when no
    // earlier one was.
    if (fclose(file) != 0 && written)
    {
        error = strerror(errno);
        written = false;
    }
    if (written && rename(temporary.c_str(), path.c_str()) != 0)
    {
        error = strerror(errno);
        written = false;
    }
    if (!written)
        remove(temporary.c_str());
    return written;
}

// This mutex covers making and dropping the instance; the values inside are covered by the
// instance's own lock.
struct StandardStore
{
    std::mutex mutex;
    std::unique_ptr<UserDefaults> defaults;
};

StandardStore& Standard()
{
    // Constructed on the first call, which the language makes thread-safe, so it does not depend
    // on the order of static initialization.
    static StandardStore store;
    return store;
}
}

int32_t UserDefaultsValue::IntValue() const
{
    if (kind != kNumber)
        return 0;
    if (typeEncoding == 'd' || typeEncoding == 'f')
    {
        // Saturated: a double outside the 32-bit range has no integer of its own to truncate to.
        if (std::isnan(real))
            return 0;
        // Casting a double beyond the 32-bit range is undefined, so both ends are handled before
        // the cast. 2147483647.5 gives INT32_MAX, while -3.9 reaches the cast and gives -3.
        if (real <= static_cast<double>(INT32_MIN))
            return INT32_MIN;
        if (real >= static_cast<double>(INT32_MAX))
            return INT32_MAX;
        return static_cast<int32_t>(real);
    }
    // Going through unsigned types keeps the low 32 bits: 0x123456789 becomes 0x23456789.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(integer)));
}

void SetUserDefaultsLogCallback(UserDefaultsLogCallback callback)
{
    g_LogCallback.store(callback);
}

UserDefaults::UserDefaults(std::string path) : m_Path(std::move(path))
{
    // No lock is needed, as no other thread can hold the object during construction.
    Load();
}

void UserDefaults::Load()
{
    // An empty path makes a store that lives in memory only.
    if (m_Path.empty())
        return;
    std::string contents;
    bool missing = false;
    if (!ReadWholeFile(m_Path, contents, missing))
    {
        if (!missing)
            Report("User defaults file '" + m_Path + "' cannot be read; starting with empty defaults.");
        return;
    }
    Parser parser { contents };
    // A file shorter than the header fails here, and the loop tests valid before it uses the
    // position.
    bool valid = contents.compare(0, sizeof(kHeader) - 1, kHeader) == 0;
    parser.position = sizeof(kHeader) - 1;
    std::unordered_map<std::string, UserDefaultsValue> values;
    while (valid && !parser.AtEnd())
    {
        std::string key;
        UserDefaultsValue value;
        valid = ParseRecord(parser, key, value);
        // When a key occurs twice, the later record wins.
        if (valid)
            values[key] = std::move(value);
    }
    if (!valid)
    {
        Report("User defaults file '" + m_Path + "' is damaged; starting with empty defaults.");
        return;
    }
    m_Values = std::move(values);
}

void UserDefaults::SetInteger(const std::string& key, int64_t value)
{
    UserDefaultsValue entry;
    // A fresh entry is already a number of type 'q', so only the integer needs setting.
    entry.integer = value;
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Values[key] = entry;
    m_Dirty = true;
}

void UserDefaults::SetDouble(const std::string& key, double value)
{
    UserDefaultsValue entry;
    entry.typeEncoding = 'd';
    entry.real = value;
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Values[key] = entry;
    m_Dirty = true;
}

void UserDefaults::SetString(const std::string& key, const std::string& value)
{
    UserDefaultsValue entry;
    entry.kind = UserDefaultsValue::kString;
    entry.text = value;
    std::lock_guard<std::mutex> guard(m_Mutex);
    m_Values[key] = std::move(entry);
    m_Dirty = true;
}

void UserDefaults::RemoveObject(const std::string& key)
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    // The erase stands first so that it runs even when the store is already dirty. Removing an
    // absent key does not make a clean store dirty.
    m_Dirty = m_Values.erase(key) != 0 || m_Dirty;
}

bool UserDefaults::ValueForKey(const std::string& key, UserDefaultsValue& value) const
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    auto found = m_Values.find(key);
    if (found == m_Values.end())
        return false;
    // Copied under the lock, so the caller's value is unaffected by later writes.
    value = found->second;
    return true;
}

bool UserDefaults::HasKey(const std::string& key) const
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    return m_Values.count(key) != 0;
}

// Takes no lock itself: the caller must hold m_Mutex, which is not recursive. Records follow the
// map's unspecified order, which loading does not depend on.
std::string UserDefaults::Serialize() const
{
    std::string out(kHeader);
    char number[64];
    for (const auto& [key, value] : m_Values)
    {
        if (value.kind == UserDefaultsValue::kString)
            out += "s ";
        else
            out += value.typeEncoding == 'd' ? "d " : "i ";
        AppendCounted(out, key);
        out += ' ';
        if (value.kind == UserDefaultsValue::kString)
            AppendCounted(out, value.text);
        else if (value.typeEncoding == 'd')
        {
            // Hexadecimal is exact, so a finite double such as 0.1 reads back bit for bit.
            snprintf(number, sizeof(number), "%a", value.real);
            out += number;
        }
        else
        {
            snprintf(number, sizeof(number), "%" PRId64, value.integer);
            out += number;
        }
        out += '\n';
    }
    return out;
}

bool UserDefaults::Synchronize()
{
    std::lock_guard<std::mutex> guard(m_Mutex);
    // A clean store succeeds without touching the file; unsaved changes without a path answer
    // false.
    if (!m_Dirty || m_Path.empty())
        return !m_Dirty;
    std::string error;
    // The lock is held throughout the write, so no change can slip in between serializing and
    // clearing m_Dirty. After a failure the flag stays set and the next call tries again.
    if (!WriteFileReplacing(m_Path, Serialize(), error))
    {
        Report("User defaults file '" + m_Path + "' cannot be written: " + error);
        return false;
    }
    m_Dirty = false;
    return true;
}

std::string StandardUserDefaultsPath()
{
    const std::string library = SandboxLibraryPath();
    // Without a library folder the path stays empty, which gives the memory-only store.
    if (library.empty())
        return library;
    return library + "/Preferences/vorel-player.userdefaults";
}

// The reference holds only until ResetStandardUserDefaults destroys the instance, so callers
// should not keep it across a reset.
UserDefaults& StandardUserDefaults()
{
    StandardStore& store = Standard();
    std::lock_guard<std::mutex> guard(store.mutex);
    if (!store.defaults)
        store.defaults = std::make_unique<UserDefaults>(StandardUserDefaultsPath());
    return *store.defaults;
}

void ResetStandardUserDefaults()
{
    StandardStore& store = Standard();
    std::lock_guard<std::mutex> guard(store.mutex);
    store.defaults.reset();
}
