#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

// One value of the user-defaults store: a number (integer or floating point, told apart by its
// type encoding as a platform number object is) or a text.
struct UserDefaultsValue
{
    enum Kind : uint8_t
    {
        kNumber,
        kString,
    };

    Kind kind = kNumber;
    char typeEncoding = 'q';  // 'q' for a 64-bit integer, 'd' for a double; numbers only
    int64_t integer = 0;
    double real = 0.0;
    std::string text;

    // The number as a signed 32-bit integer: the low 32 bits of an integer; a double truncated
    // toward zero and saturated to the 32-bit range, NaN as 0.
    int32_t IntValue() const;
};

// Receives the store's reports (a file that cannot be read or written). Without one the store
// writes them with the platform log call.
typedef void (*UserDefaultsLogCallback)(const char* message);
void SetUserDefaultsLogCallback(UserDefaultsLogCallback callback);

// The application's user defaults: values under text keys, kept in memory and written to one file
// by Synchronize. The file is written to a temporary file that then replaces it, so an interrupted
// write leaves the previous contents. A file that cannot be read is reported and the store starts
// empty. Every operation takes the store's lock.
class UserDefaults
{
public:
    // Loads path when it exists.
    explicit UserDefaults(std::string path);

    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // Writes replace whatever value the key held, whatever its type.
    void SetInteger(const std::string& key, int64_t value);
    void SetDouble(const std::string& key, double value);
    void SetString(const std::string& key, const std::string& value);
    void RemoveObject(const std::string& key);

    // False when nothing is stored under key; value is then untouched.
    bool ValueForKey(const std::string& key, UserDefaultsValue& value) const;
    bool HasKey(const std::string& key) const;

    // Writes pending changes; false when the file could not be written.
    bool Synchronize();

    const std::string& GetPath() const { return m_Path; }

private:
    void Load();
    std::string Serialize() const;

    std::string m_Path;
    mutable std::mutex m_Mutex;
    std::unordered_map<std::string, UserDefaultsValue> m_Values;
    bool m_Dirty = false;
};

// The process's standard store, made on first use over the file under the sandbox's preferences
// folder (Library/Preferences).
UserDefaults& StandardUserDefaults();
// The standard store's file.
std::string StandardUserDefaultsPath();
// Drops the standard store without writing it; the next use loads the file anew, as a new process
// would. For tests.
void ResetStandardUserDefaults();
