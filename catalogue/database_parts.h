// catalogue/database_parts.h: what the source files of the metadata cache
// (catalogue/database*.cpp) share: the size of a stored property record,
// the tests of SQLite results and file sizes they all make, the owner-only
// mode of its files and the guard of a public operation. Not for other
// users of the database.
#pragma once

#include "catalogue/database.h"
#include "foundation/error_log.h"
#include "platform/file_system.h"

#include <sqlite3.h>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace te {

// The bytes of one stored property record: key code LE16, value LE32.
inline constexpr std::size_t record_size = 6;

// True for the value types a properties BLOB stores.
inline bool is_stored_type(prop::value_type type)
{
    const auto t = static_cast<int>(type);
    return t >= 1 && t <= 8 && type != prop::value_type::none;
}

// True when `rc` says the file is damaged or no database.
inline bool is_corruption(int rc)
{
    const int primary = rc & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The size of the file `path`; none when it does not exist, cannot be read
// or is a folder (which is no cache file, not even an empty one).
[[nodiscard]] inline std::optional<std::uint64_t> size_of(const std::string& path)
{
    const auto info = platform::file_attributes_ex(path);
    if (!info || (info->attributes & platform::attribute_directory))
        return std::nullopt;
    return info->size;
}

// The cache tells what the user keeps and looks at: its file and SQLite's
// files beside it (which take the file's mode when made) are for their
// owner only, also when an earlier version left them readable.
inline void make_owner_only(const std::string& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        platform::make_owner_only_file(path + suffix);
}

// Marks a public operation running; the outermost one ending recovers a
// file that turned out damaged meanwhile (catalogue/database_damage.cpp).
class database::operation final : public no_copy {
public:
    explicit operation(database& db) : m_db(db) { ++m_db.m_depth; }
    ~operation() override
    {
        if (--m_db.m_depth != 0 || !m_db.m_corrupt)
            return;
        try {
            m_db.recover();
        } catch (const std::exception& error) {
            log_exception("void __thiscall te::database::recover(void)", error);
        }
    }

private:
    database& m_db;
};

}  // namespace te
