// web/smtp_text.cpp: SMTP replies, login answers and message encodings.
#include "web/smtp_text.h"

#include "foundation/digests.h"
#include "foundation/text.h"
#include "foundation/text_codecs.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace te {
namespace {

// Builds and reads the pieces of a mail conversation as plain strings and touches no socket. On
// the reply side it finds the code, the offered keywords and the challenge in what the server
// sent; from the challenge and the login values it computes the CRAM-MD5 and DIGEST-MD5 answers,
// with one MD5 helper under the digest ones. On the message side single_line takes line breaks out
// first, and the header functions build on it, while the body encoders work on one line or one
// block of bytes at a time. No function keeps state between calls.
constexpr char hex_lower[] = "0123456789abcdef";
constexpr char hex_upper[] = "0123456789ABCDEF";
constexpr std::size_t qp_line_limit = 76;
constexpr std::size_t encoded_word_limit = 75;
constexpr std::size_t hmac_block = 64;

// Works on ASCII alone, so the result does not depend on the locale.
char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower_hex(const std::uint8_t* bytes, std::size_t count)
{
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out += hex_lower[bytes[i] >> 4];
        out += hex_lower[bytes[i] & 15];
    }
    return out;
}

std::array<std::uint8_t, 16> md5_of(std::string_view text)
{
    std::array<std::uint8_t, 16> out{};
    evp_digest digest(evp_digest::algorithm::md5);
    digest.update(text.data(), text.size());
    digest.finish(out.data());
    return out;
}

std::string md5_hex(std::string_view text)
{
    const auto digest = md5_of(text);
    return lower_hex(digest.data(), digest.size());
}

// The value that begins seven characters after `name` in `text` and runs to
// the next double quote: nullopt when cut off, an empty text when `name`
// does not occur (`found` then false).
std::optional<std::string> quoted_value(std::string_view text, std::string_view name, bool& found)
{
    const std::size_t at = text.find(name);
    found = at != std::string_view::npos;
    if (!found)
        return std::string();
    // Seven is the five letters of "nonce" or "realm" plus the equals sign and the opening quote.
    // A name of another length would need another offset.
    const std::size_t begin = at + 7;
    if (begin > text.size())
        return std::nullopt;
    const std::size_t end = text.find('"', begin);
    if (end == std::string_view::npos)
        return std::nullopt;
    return std::string(text.substr(begin, end - begin));
}

// The length of the UTF-8 character that begins with `lead`; 1 for a byte
// that begins none, so that broken text still moves on.
std::size_t utf8_length(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    // Bytes above 0xF4 come here too and give 1. Below, the continuation bytes and 0xC0 and 0xC1,
    // which begin no valid character, fall through to 1 as well.
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2)
        return 2;
    return 1;
}

bool needs_quotes(std::string_view name)
{
    for (char c : name)
        if (std::strchr("()<>[]:;@\\,.\"", c))
            return true;
    return false;
}

// Writes upper-case digits, as quoted-printable asks: '.' is 0x2E and becomes "=2E".
void append_escaped(std::string& out, unsigned char byte)
{
    out += '=';
    out += hex_upper[byte >> 4];
    out += hex_upper[byte & 15];
}

}  // namespace

std::optional<int> smtp_reply_code(std::string_view text)
{
    std::size_t begin = 0;
    // Only text before a CR LF is looked at, so a half-received "250 O" gives nothing until the
    // rest of its line is there.
    for (std::size_t end = text.find("\r\n"); end != std::string_view::npos;
         begin = end + 2, end = text.find("\r\n", begin)) {
        const std::string_view line = text.substr(begin, end - begin);
        // The length is tested first, which keeps the three index reads inside the line.
        if (line.size() < 3 || !str::is_ascii_digit(line[0]) || !str::is_ascii_digit(line[1]) || !str::is_ascii_digit(line[2]))
            continue;
        // In "250-SIZE" CR LF "250 HELP" CR LF the first line has '-' in fourth place and is
        // passed over; the second gives 2 * 100 + 5 * 10 + 0 = 250.
        if (line.size() == 3 || line[3] == ' ')
            return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
    }
    return std::nullopt;
}

bool smtp_has_keyword(std::string_view reply, std::string_view keyword)
{
    if (keyword.empty() || reply.size() < keyword.size())
        return false;
    // Starts at 1 because the character before the keyword is read for every position.
    for (std::size_t at = 1; at + keyword.size() <= reply.size(); ++at) {
        const char before = reply[at - 1];
        if (before != '-' && before != ' ' && before != '=')
            continue;
        bool same = true;
        for (std::size_t i = 0; i < keyword.size() && same; ++i)
            same = ascii_lower(reply[at + i]) == ascii_lower(keyword[i]);
        if (!same)
            continue;
        const std::string_view rest = reply.substr(at + keyword.size());
        // A keyword at the very end of `reply`, without its CR LF, does not count, since the word
        // could still go on.
        if (rest.starts_with(' ') || rest.starts_with('=') || rest.starts_with("\r\n"))
            return true;
    }
    return false;
}

std::string smtp_challenge(std::string_view reply)
{
    if (reply.size() < 5)
        return {};
    std::string_view encoded = reply.substr(4);
    // Without a CR LF find() gives npos and the whole rest is decoded.
    encoded = encoded.substr(0, encoded.find("\r\n"));
    const auto bytes = str::base64_decode(encoded.data(), encoded.size());
    return std::string(bytes.begin(), bytes.end());
}

std::string plain_token(std::string_view login, std::string_view password)
{
    std::string token;
    // The exact final size: the login twice, the password and two NULs.
    token.reserve(login.size() * 2 + password.size() + 2);
    token.append(login);
    // Appended as a character, because a NUL in a string literal would end the literal and add
    // nothing.
    token += '\0';
    token.append(login);
    token += '\0';
    token.append(password);
    return token;
}

std::string cram_md5_answer(std::string_view login, std::string_view password, std::string_view challenge)
{
    // Starts as 64 zero bytes, so a shorter password is padded with zeros as HMAC requires. A
    // hashed long password fills 16 bytes and leaves 48 zeros.
    std::array<std::uint8_t, hmac_block> key{};
    if (password.size() > hmac_block) {
        const auto digest = md5_of(password);
        std::memcpy(key.data(), digest.data(), digest.size());
    } else {
        std::memcpy(key.data(), password.data(), password.size());
    }
    std::array<std::uint8_t, hmac_block> inner_pad{};
    std::array<std::uint8_t, hmac_block> outer_pad{};
    for (std::size_t i = 0; i < hmac_block; ++i) {
        inner_pad[i] = static_cast<std::uint8_t>(key[i] ^ 0x36);
        outer_pad[i] = static_cast<std::uint8_t>(key[i] ^ 0x5C);
    }
    std::array<std::uint8_t, 16> inner{};
    evp_digest digest(evp_digest::algorithm::md5);
    // HMAC hashes twice: first the inner pad and the challenge, then the outer pad and the 16 raw
    // bytes of that first result.
    digest.update(inner_pad.data(), inner_pad.size());
    digest.update(challenge.data(), challenge.size());
    digest.finish(inner.data());
    std::array<std::uint8_t, 16> outer{};
    // The same digest object takes the second hash, so this needs finish() to leave it ready for a
    // new message.
    digest.update(outer_pad.data(), outer_pad.size());
    digest.update(inner.data(), inner.size());
    digest.finish(outer.data());
    return std::string(login) + ' ' + lower_hex(outer.data(), outer.size());
}

std::optional<digest_challenge> parse_digest_challenge(std::string_view challenge)
{
    bool found = false;
    auto nonce = quoted_value(challenge, "nonce", found);
    // A missing nonce comes back as an empty text, not as nullopt, so `found` has to be tested as
    // well.
    if (!nonce || !found)
        return std::nullopt;
    auto realm = quoted_value(challenge, "realm", found);
    // Here `found` is left untested on purpose: a challenge without a realm is valid and gives an
    // empty one.
    if (!realm)
        return std::nullopt;
    return digest_challenge{std::move(*nonce), std::move(*realm)};
}

std::string digest_md5_response(const digest_answer_values& v)
{
    const auto secret = md5_of(v.login + ':' + v.realm + ':' + v.password);
    // The first hash goes in as its 16 raw bytes, not as hex; the two hashes below are used as hex
    // text. Mixing the forms gives a response the server refuses.
    std::string a1(reinterpret_cast<const char*>(secret.data()), secret.size());
    a1 += ':' + v.nonce + ':' + v.cnonce;
    const std::string ha1 = md5_hex(a1);
    const std::string ha2 = md5_hex("AUTHENTICATE:" + v.digest_uri);
    return md5_hex(ha1 + ':' + v.nonce + ':' + v.nc + ':' + v.cnonce + ':' + v.qop + ':' + ha2);
}

std::string digest_md5_answer(const digest_answer_values& v)
{
    std::string answer = "charset=utf-8,username=\"" + v.login + '"';
    // An empty realm is left out of the answer, but the response hash still covers it as the empty
    // text between two colons.
    if (!v.realm.empty())
        answer += ",realm=\"" + v.realm + '"';
    answer += ",nonce=\"" + v.nonce + '"';
    answer += ",nc=" + v.nc;
    answer += ",cnonce=\"" + v.cnonce + '"';
    answer += ",digest-uri=\"" + v.digest_uri + '"';
    // nc, response and qop are sent without quotes, unlike the other values except charset.
    answer += ",response=" + digest_md5_response(v);
    answer += ",qop=" + v.qop;
    return answer;
}

std::string single_line(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

bool is_ascii(std::string_view text)
{
    // The cast matters where char is signed: there a byte such as 0xC3 is negative and would pass
    // as smaller than 0x80.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::string header_words(std::string_view text)
{
    const std::string clean = single_line(text);
    if (is_ascii(clean))
        return clean;
    constexpr std::string_view open = "=?UTF-8?B?";
    constexpr std::string_view close = "?=";
    // Characters are gathered while their base64 still fits one word.
    constexpr std::size_t max_bytes = (encoded_word_limit - open.size() - close.size()) / 4 * 3;
    std::string out;
    std::size_t at = 0;
    while (at < clean.size()) {
        // With 75 characters for a word and 12 for its frame, max_bytes is 63 / 4 * 3 = 45. That
        // is 60 base64 characters, so a full word is 72 long.
        std::size_t end = at;
        while (end < clean.size()) {
            const std::size_t next = std::min(clean.size(), end + utf8_length(static_cast<unsigned char>(clean[end])));
            if (next - at > max_bytes)
                break;
            end = next;
        }
        // A character has at most 4 bytes and 45 fit, so the loop above takes at least one. This
        // keeps the outer loop moving should the limit ever become smaller than a character.
        if (end == at)
            end = std::min(clean.size(), at + max_bytes);
        // Readers drop the white space between two adjacent encoded words, so the fold does not
        // show in the decoded text.
        if (!out.empty())
            out += "\r\n ";
        out += open;
        out += str::base64_encode(clean.data() + at, end - at);
        out += close;
        at = end;
    }
    return out;
}

std::string format_address(std::string_view name, std::string_view address)
{
    const std::string clean_address = single_line(address);
    if (name.empty())
        return clean_address;
    std::string shown = single_line(name);
    // Quoting is for ASCII names only: `Sales, North` becomes `"Sales, North"`, since a bare comma
    // would end the address. A non-ASCII name is turned into encoded words, which must not stand
    // inside quotes.
    if (is_ascii(shown) && needs_quotes(shown)) {
        std::string quoted = "\"";
        for (char c : shown) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        shown = quoted + '"';
    } else {
        shown = header_words(shown);
    }
    return shown + " <" + clean_address + '>';
}

std::string quoted_printable(std::string_view line)
{
    std::string out;
    std::size_t column = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto byte = static_cast<unsigned char>(line[i]);
        const bool last = i + 1 == line.size();
        // A blank or tab is plain except as the last character, because white space at a line's
        // end may be lost on the way: "a " becomes "a=20".
        const bool plain = (byte >= 33 && byte <= 126 && byte != '=') || ((byte == ' ' || byte == '\t') && !last);
        const std::size_t width = plain ? 1 : 3;
        // A soft break keeps every line, with its '=', within 76 characters.
        if (column + width > qp_line_limit - 1) {
            // The limit for content is 75, which leaves the 76th place for this '='. At column 74
            // a plain character still fits, but an escape would reach 77 and moves to the next
            // line whole.
            out += "=\r\n";
            column = 0;
        }
        // A '.' is escaped after a soft break too, so the output has no line that begins with one
        // and dot-stuffing finds nothing to change.
        if (plain && !(byte == '.' && column == 0)) {
            out += static_cast<char>(byte);
            column += 1;
        } else {
            append_escaped(out, byte);
            column += 3;
        }
    }
    out += "\r\n";
    return out;
}

std::string dot_stuffed(std::string_view line)
{
    // A line holding only '.' ends the message in SMTP; the server takes the added dot off again.
    if (line.starts_with('.'))
        return '.' + std::string(line);
    return std::string(line);
}

void append_base64_lines(std::string& out, const void* bytes, std::size_t count)
{
    // A multiple of 3, so a full line is 57 / 3 * 4 = 76 characters with no '=' padding in the
    // middle of the data.
    constexpr std::size_t group = 57;
    const auto* at = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t done = 0; done < count; done += group) {
        out += str::base64_encode(at + done, std::min(group, count - done));
        out += "\r\n";
    }
}

std::string rfc5322_date(std::time_t when)
{
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    // localtime_r fails when the year does not fit; the same time is then tried in UTC.
    if (!localtime_r(&when, &local))
        gmtime_r(&when, &local);
    // Seconds east of UTC become minutes, and the sign is taken off before the split: -12600
    // seconds are -210 minutes, written "-0330". Splitting a negative number would put a sign in
    // both halves.
    long offset = local.tm_gmtoff / 60;
    const char sign = offset < 0 ? '-' : '+';
    if (offset < 0)
        offset = -offset;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[local.tm_wday % 7],
                  local.tm_mday, months[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour, local.tm_min,
                  local.tm_sec, sign, offset / 60, offset % 60);
    return text;
}

}  // namespace te
