// platform/registry.h: the typed settings store. The settings live in one
// INI file, $XDG_CONFIG_HOME/Tessavorin/Tessavorin.conf ($HOME/.config when
// XDG_CONFIG_HOME is unset or not absolute); a sub-key is a group of it and
// value names keep their spelling (names are compared exactly). Values are
// 32- and 64-bit numbers, texts and binary values of up to 8,192 bytes;
// lists of texts are eight values named base + "0" .. base + "7".
// Every read gives none when the value is missing or cannot be read as the
// asked type, so a corrupt or hand-edited file never stops the program: the
// caller keeps its default. Writes are collected and written when the
// store is saved or destroyed, atomically (temporary file, rename); a write
// fails, changing nothing, when the file cannot be written (EACCES; EFBIG
// for a binary value too long). The file holds personal data
// (names, addresses, recent folders, the home place), so it is readable by
// its owner only (mode 0600): a new file is made so before the first value
// is set, an existing one is tightened when opened. Its folder holds the
// service configuration too, so it is made (or tightened to) mode 0700.
// One thread at a time.
// A null or empty sub-key means the top level.
#pragma once

#include "platform/write_fs.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

class registry final {
public:
    static constexpr std::size_t max_binary_size = 8192;

    // Opens the settings file, creating its folder (mode 0700, missing
    // parents too) when missing and making this user's folder 0700 when it
    // is open to others, after judging every folder and link on the way
    // (platform/private_folder.h). The file is then read and written
    // through the folder that was judged, never by its path again: a folder
    // swapped in later is not written. When the folder cannot be made or is
    // refused every read and write fails.
    registry();
    // Opens the settings file at `path` in place of the user's (the
    // self-test's scratch store); otherwise the same.
    explicit registry(const std::string& path);
    // Saves pending writes.
    ~registry();
    registry(const registry&) = delete;
    registry& operator=(const registry&) = delete;

    // True when the settings file did not exist when the store was opened:
    // the program's first run.
    bool created() const { return m_created; }

    // The path of the settings file.
    static std::string file_path();

    // A number in -2^31 .. 2^32-1 as its 32-bit pattern.
    [[nodiscard]] std::optional<std::uint32_t> read_dword(const char* sub_key, const char* name) const;
    io_result write_dword(const char* sub_key, const char* name, std::uint32_t value);
    // A signed number, written as such ("-16", not its bit pattern); read
    // back with read_dword.
    io_result write_int(const char* sub_key, const char* name, std::int32_t value);

    // A number in -2^63 .. 2^64-1 as its 64-bit pattern.
    [[nodiscard]] std::optional<std::uint64_t> read_qword(const char* sub_key, const char* name) const;
    io_result write_qword(const char* sub_key, const char* name, std::uint64_t value);

    // Removes the value `name` (nothing when it is missing); EACCES when
    // the file cannot be written.
    io_result remove(const char* sub_key, const char* name);

    // The top-level 64-bit value "Features".
    io_result write_features(std::uint64_t features);

    // A text value (UTF-8). A binary value is not a text: none.
    [[nodiscard]] std::optional<std::string> read_string(const char* sub_key, const char* name) const;
    io_result write_string(const std::string& text, const char* sub_key, const char* name);

    // The eight texts base + "0" .. base + "7", in order, each read on its
    // own (none where it cannot be).
    [[nodiscard]] std::array<std::optional<std::string>, 8> read_strings(const char* sub_key, const char* base) const;
    // Writes the eight texts; every one is attempted, the first failure is
    // given.
    io_result write_strings(const char* sub_key, const char* base, const std::array<std::string, 8>& texts);

    // A binary value into `buffer`: the count of bytes read; none when
    // missing, not binary or larger than the buffer.
    [[nodiscard]] std::optional<std::size_t> read_bytes(const char* sub_key, const char* name,
                                                        std::span<std::uint8_t> buffer) const;
    // A binary value of at most max_binary_size bytes; none when missing,
    // not binary or longer.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> read_binary(const char* sub_key, const char* name) const;
    // Writes a binary value; EFBIG for more than max_binary_size bytes.
    io_result write_binary(const char* sub_key, const char* name, std::span<const std::uint8_t> bytes);

    // Writes pending changes to the file now; a failure when it could not be
    // written (the old file then stays as it was).
    io_result save();

private:
    struct impl;
    std::unique_ptr<impl> m_impl;
    bool m_created = false;
};

}  // namespace platform
