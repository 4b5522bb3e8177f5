// foundation/json_reader.h: JSON documents read into a tree of values that
// callers query by member name. For small documents whose shape the caller
// knows (version answers, the cloud-drive client's settings, place answers).
// Reading is forgiving: it stops at the first error (see json_parser.h) and
// keeps the tree built so far; no error reaches the caller, who tests for the
// members it needs. JSON null makes no value at all.
// Member names are matched without regard to ASCII letter case
// (`str::icmp`); a repeated name writes into the first member of that name,
// which keeps its kind. Each parse may run on any thread. Documents fetched
// by address are read through web/json_url.h.
#pragma once

#include "foundation/file_path.h"
#include "foundation/json_parser.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace te::util::json {

// The kinds of a value, as stored in `value::kind`.
enum value_kind : std::int32_t {
    kind_none = 0,
    kind_integer = 1,
    kind_real = 2,
    kind_string = 3,
    kind_boolean = 4,
    kind_object = 5,
    kind_array = 6,
};

// Orders member names by `str::icmp`.
struct member_less {
    bool operator()(const std::string& a, const std::string& b) const;
};

// One node of a document. Only the field of its kind is set; the others keep
// their zero values. Copies are deep.
struct value {
    value* parent = nullptr;  // the enclosing value while the tree is built;
                              // meaningless afterwards
    std::int32_t kind = kind_none;
    std::string text;
    bool boolean = false;
    std::int32_t integer = 0;
    double real = 0;
    std::vector<value> elements;                 // an array's items in order
    std::map<std::string, value, member_less> members;

    // The member `name` (any letter case); a shared empty value (kind_none)
    // when this is no object or has no such member. Never write into it.
    const value& operator[](const char* name) const;

    // The elements of member `name`; a shared empty vector when it is missing.
    const std::vector<value>& member_array(const char* name) const;
};

// Builds one document's tree from the parser's events. One state serves
// exactly one parse.
class State final : private json_events_i {
public:
    State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Offers bytes in order; a failure once a byte was refused (the rest is
    // not read), as json_parser::feed.
    [[nodiscard]] platform::result<void> feed(std::string_view bytes) { return m_parser.feed(bytes); }

    // The tree so far: kind_none until the first container begins.
    const value& root() const { return m_root; }

    // Success while the parse goes on, else why it stopped.
    [[nodiscard]] platform::result<void> outcome() const { return m_parser.outcome(); }

private:
    void begin_array() override;
    void end_array() override;
    void begin_object() override;
    void end_object() override;
    void integer(std::int32_t number) override;
    void real(double number) override;
    void null() override {}
    void boolean(bool flag) override;
    void string(std::string_view text) override;
    void member_name(std::string_view name) override;

    value& add(std::int32_t kind);
    void close();

    value m_root;
    value* m_current = &m_root;
    std::string m_name;  // the pending member name
    json_parser m_parser{*this};
};

// The tree of `text`; see the header comment for bad input.
value parse(const std::string& text);

// The tree of the file at `path`, read in 64 KiB chunks; a file that cannot
// be opened gives the empty value, a read error ends the document there.
value parse_file(const file_path& path);

}  // namespace te::util::json
