// foundation/json_parser.h: a push parser for JSON text, one byte at a time.
// A state machine over 32 character classes reports events (containers,
// scalars, member names) to a caller's `json_events_i`. It stops for good at
// the first byte it refuses and keeps the fault of that byte; what was
// reported before stays reported. Accepted beyond plain JSON: comments of the
// form /* ... */ wherever a blank may stand (except directly after a decimal
// point or inside an exponent) and "1." as a real number. Not accepted: a
// top-level scalar, a trailing comma, raw control bytes in strings, "//"
// comments, a UTF-8 signature. At most 20 containers may be open at once.
// One parser serves one document on one thread.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace te::util::json {

// Receives the events of one parse, in document order. A number or keyword is
// reported only once a following comma, closing bracket or brace, or comment
// ends it; a string is reported at its closing quote.
class json_events_i {
public:
    virtual ~json_events_i() = default;
    virtual void begin_array() = 0;
    virtual void end_array() = 0;
    virtual void begin_object() = 0;
    virtual void end_object() = 0;
    virtual void integer(std::int32_t number) = 0;
    virtual void real(double number) = 0;
    virtual void null() = 0;
    virtual void boolean(bool flag) = 0;
    virtual void string(std::string_view text) = 0;
    virtual void member_name(std::string_view name) = 0;
};

class json_parser {
public:
    // Most containers that may be open at once.
    static constexpr int max_depth = 20;

    // `events` must outlive the parser.
    explicit json_parser(json_events_i& events);

    // Offers one byte. Returns false when the byte is refused (outcome()
    // then tells why) or when an earlier byte was; nothing is reported after
    // that.
    [[nodiscard]] bool feed(unsigned char byte);

    // Offers the bytes in order until one is refused; success when all were
    // taken, else the failure outcome() tells.
    [[nodiscard]] platform::result<void> feed(std::string_view bytes);

    // Success while every byte was accepted; else why the parse stopped:
    // EBADMSG with "json: " and the fault ("json: invalid number"), or
    // ENOMEM ("json: out of memory").
    [[nodiscard]] platform::result<void> outcome() const;

    // The states of the machine; public only so that the transition helpers
    // in the source file can name them.
    enum class state : std::uint8_t;
    enum class token : std::uint8_t { none, integer, real, null, yes, no, string };
    enum class mode : std::uint8_t { array = 1, done = 2, key = 3, object = 4 };

private:
    // Why a parse stopped; `none` while every byte was accepted.
    enum class fault : std::uint8_t {
        none = 0,
        invalid_character = 1,
        invalid_keyword = 2,
        invalid_escape = 3,
        invalid_unicode = 4,
        invalid_number = 5,
        nesting_too_deep = 6,
        unbalanced = 7,
        member_name_expected = 8,
        colon_expected = 9,
        out_of_memory = 10,
    };

    bool refuse(fault why);
    bool refuse_in_state();
    bool step(int cls, unsigned char byte);
    bool step_structure(int cls);
    bool step_value_start(int cls, unsigned char byte);
    bool step_string(int cls, unsigned char byte);
    bool step_unicode(int cls, unsigned char byte);
    bool step_number(int cls, unsigned char byte);
    bool step_keyword(unsigned char byte);
    bool step_comment(int cls);
    [[nodiscard]] bool open_container(bool object);
    [[nodiscard]] bool close_container(bool object);
    bool separate();
    bool begin_comment();
    bool end_number(int cls);
    [[nodiscard]] bool put_unit(unsigned unit);
    void emit_value();
    bool push(mode m);
    bool pop(mode m);

    json_events_i& m_events;
    state m_state;
    state m_comment_return;      // where a comment returns to when it ends
    token m_token = token::none;  // the scalar being read
    const char* m_keyword = "";   // the letters of the keyword still expected
    std::vector<mode> m_modes;    // `done`, then one mode per open container
    std::string m_buffer;         // the text of the current token
    unsigned m_unit = 0;          // the \u digits read so far
    std::uint16_t m_high_surrogate = 0;
    fault m_fault = fault::none;
};

}  // namespace te::util::json
