// web/smtp_text.h: the texts of an SMTP conversation, without the socket:
// reading the server's replies, the answers of the login mechanisms, and
// the encodings a message needs (RFC 2047 words, quoted-printable text,
// base64 in 76-character lines, dot-stuffing, the RFC 5322 date). Pure
// functions, any thread; none throws except std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace te {

// The code of the reply in `text` once its final line is complete: lines
// end in CR LF, and the final line is one of at least three characters
// whose first three are digits and which either is exactly three digits
// long or has a blank as its fourth character; other complete lines ("250-")
// are passed over. nullopt while no such line has arrived.
[[nodiscard]] std::optional<int> smtp_reply_code(std::string_view text);

// True when `reply` offers `keyword`: it occurs, ignoring case, at a
// position other than the first, preceded by '-', ' ' or '=', and followed
// by ' ', '=' or CR LF ("250-AUTH LOGIN" offers AUTH and LOGIN, "250-AUTHX"
// offers neither AUTH nor X).
bool smtp_has_keyword(std::string_view reply, std::string_view keyword);

// The text a 334 reply carries: the base64 decoding of the reply from its
// fifth character up to its line end; empty for a shorter reply.
std::string smtp_challenge(std::string_view reply);

// The AUTH PLAIN token (RFC 4616) as bytes: `login` NUL `login` NUL
// `password`; a '^' in either stays a '^'.
std::string plain_token(std::string_view login, std::string_view password);

// The CRAM-MD5 answer (RFC 2195): `login`, a blank and the HMAC-MD5 of
// `challenge` under `password` as 32 lower-case hex digits (a password over
// 64 bytes is replaced by its MD5 first).
std::string cram_md5_answer(std::string_view login, std::string_view password, std::string_view challenge);

// The quoted values of a DIGEST-MD5 challenge (RFC 2831).
struct digest_challenge {
    std::string nonce;
    std::string realm;  // empty when the challenge names none
};

// The nonce and realm of `challenge`: each value begins seven characters
// after its name ("nonce=\"") and runs to the next double quote. nullopt
// when the nonce is missing or a value is cut off.
[[nodiscard]] std::optional<digest_challenge> parse_digest_challenge(std::string_view challenge);

// The values of one DIGEST-MD5 answer.
struct digest_answer_values {
    std::string login;
    std::string realm;
    std::string password;
    std::string nonce;
    std::string cnonce;
    std::string nc = "00000001";
    std::string qop = "auth";
    std::string digest_uri;
};

// The response value of RFC 2831 (32 lower-case hex digits).
std::string digest_md5_response(const digest_answer_values& values);

// The whole answer line of DIGEST-MD5, before base64: charset, username,
// realm (when not empty), nonce, nc, cnonce, digest-uri, response and qop.
std::string digest_md5_answer(const digest_answer_values& values);

// `value` with every CR and LF removed: a header value or an envelope
// address can never start a new line.
std::string single_line(std::string_view value);

// True when `text` holds only 7-bit characters.
bool is_ascii(std::string_view text);

// A header value: `text` itself when it is ASCII, else RFC 2047 encoded
// words "=?UTF-8?B?...?=" of at most 75 characters each, split between
// whole UTF-8 characters and joined by CR LF and a blank (a folded line).
// CR and LF are removed first.
std::string header_words(std::string_view text);

// "Name <address>" with the name encoded as a header value (quoted when it
// is ASCII and holds a special character), or the address alone when
// `name` is empty; CR and LF are removed from both.
std::string format_address(std::string_view name, std::string_view address);

// One body line (without its line end) as quoted-printable (RFC 2045):
// lines of at most 76 characters joined by soft breaks ("=" CR LF), with
// '=', every byte outside printable ASCII, a '.' that would begin a line,
// and a blank or tab at the line's end written as "=XX". Ends in CR LF.
std::string quoted_printable(std::string_view line);

// `line` as sent inside DATA: one more '.' in front when it begins with one.
std::string dot_stuffed(std::string_view line);

// Encodes `count` bytes as base64 lines of 76 characters (57 bytes each),
// each ending in CR LF, and appends them to `out`. Every call but the last
// must pass a multiple of 57 bytes for the lines to stay whole.
void append_base64_lines(std::string& out, const void* bytes, std::size_t count);

// The RFC 5322 date of `when` in local time with its zone:
// "Tue, 15 Dec 2026 20:31:23 +0100" (English names whatever the locale).
std::string rfc5322_date(std::time_t when);

}  // namespace te
