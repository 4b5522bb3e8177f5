// self_test/text_tests.cpp: the self-tests of the text and byte services:
// the HMAC-SHA1 signature, the SHA-1 and SHA-256 digests, UTF-8 / UTF-16
// conversion (checked against the C library's iconv), the AES-256 cipher
// and the text cipher on it, text values of the settings store (in a
// scratch settings file, never the user's), trimming, text measuring and
// the facts read from video file names.
#include "self_test/test_bodies.h"

#include "catalogue/file_name_facts.h"
#include "foundation/aes256.h"
#include "foundation/credential_cipher.h"
#include "foundation/digests.h"
#include "foundation/text.h"
#include "foundation/text_codecs.h"
#include "foundation/text_format.h"
#include "metadata/property_key.h"
#include "platform/registry.h"
#include "render/text_layout.h"
#include "self_test/assertions.h"
#include "self_test/fixtures.h"

#include <iconv.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace te {
namespace {

// The texts of the conversion test.
constexpr const char16_t* utf16_samples[] = {
    u"In vollen Zügen genießen", u"Nældens takvinge", u"Žižkov", u"Japanese こんにちは世界",
    u"مرحبا العالم  Arabic",
};

// FIPS-197 Appendix C.3's key, and 100 bytes of plain text in which byte n
// is 0x11 * (n mod 16) + 0x10 * (n div 16), both modulo 256.
std::array<std::uint8_t, 32> aes_sample_key()
{
    std::array<std::uint8_t, 32> key{};
    for (std::size_t n = 0; n < key.size(); ++n)
        key[n] = static_cast<std::uint8_t>(n);
    return key;
}

std::array<std::uint8_t, 100> aes_sample_plain_text()
{
    std::array<std::uint8_t, 100> plain{};
    for (std::size_t n = 0; n < plain.size(); ++n)
        plain[n] = static_cast<std::uint8_t>(0x11 * (n % 16) + 0x10 * (n / 16));
    return plain;
}

// The padding count 12, then the seven blocks of the sample enciphered one
// by one with AES-256 under the sample key (the last padded with twelve
// zero bytes); the first block is FIPS-197's C.3 cipher text
// 8ea2b7ca516745bfeafc49904b496089. Computed with `openssl enc
// -aes-256-ecb -nopad`.
constexpr char aes_expected_base64[] =
    "DI6it8pRZ0W/6vxJkEtJYIk+jYkiryTvVleWhCn+Ac2g0vtM0fGVYupof84mxjSowtrYInXMHIc9d94U/Ak4TMJA7LtaLX9TvGTvRRa/7jqso8mcFoc5"
    "856tCr2uGRpatblf6OqWmfNHgyBpns3zyG4=";

// The C library's conversion of `count` bytes of `from` (encoding
// `from_code`) into `out` of `out_size` bytes (zeroed); false when iconv
// refused.
bool system_convert(const char* to_code, const char* from_code, const void* from, std::size_t count, void* out,
                    std::size_t out_size)
{
    std::memset(out, 0, out_size);
    const iconv_t cd = iconv_open(to_code, from_code);
    if (cd == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1)))
        return false;
    char* in = static_cast<char*>(const_cast<void*>(from));
    char* to = static_cast<char*>(out);
    std::size_t in_left = count;
    std::size_t out_left = out_size - 2;  // room for a terminating unit
    const std::size_t done = iconv(cd, &in, &in_left, &to, &out_left);
    iconv_close(cd);
    return done != static_cast<std::size_t>(-1) && in_left == 0;
}

const char* native_utf16()
{
    return std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
}

std::size_t utf16_length(const char16_t* text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

std::string bytes_text(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Measures `text` wrapped at `width`, then again at the width it took: the
// heights must agree. `short_text` picks the subject's wording.
void check_measure(std::string_view text, int width, bool short_text)
{
    const pix::sizei first = ui::measure_text(text, 0, ui::align_wrap, width);
    const pix::sizei again = ui::measure_text(text, 0, ui::align_wrap, first.cx);
    const std::string subject =
        short_text ? str::format("short text height at width %d (%d / %d)", width, first.cx, again.cx)
                   : str::format("long text height at width %d (%d / %d)", width, first.cx, again.cx);
    should_equal_int(first.cy, again.cy, subject);
}

}  // namespace

void test_calc_hmac_sha1()
{
    // RFC 2202, HMAC-SHA-1 test case 2.
    const std::string digest = hmac_sha1_base64("Jefe", "what do ya want for nothing?");
    should_equal("7/zfauXrL6LSdBbV8YTfnCWafHk=", digest, "Signature");
}

void test_calc_hashes()
{
    should_equal("A9993E364706816ABA3E25717850C26C9CD0D89D", sha1_hex("abc"), "SHA1");
    should_equal("F1B373E143526777BBAACDDFDF8273C9F3F39472", sha1_hex(sample_paragraph()), "SHA1");
    should_equal("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD", sha256_hex("abc"), "SHA256");
    should_equal("F37785CD3E43CD088DFEA0FAEA16007172794564EA2B295D5414B207028DCD5C",
                 sha256_hex(sample_paragraph()), "SHA256");
}

void test_convert_utf8()
{
    for (const char16_t* sample : utf16_samples) {
        const std::size_t units = utf16_length(sample);
        char system_utf8[100];
        char own_utf8[100] = {};
        if (!system_convert("UTF-8", native_utf16(), sample, units * 2, system_utf8, sizeof system_utf8))
            throw self_test_failure(std::string("Test - to utf8: iconv could not convert the sample"));
        str::utf16_to_utf8_buf(sample, own_utf8, static_cast<std::ptrdiff_t>(units));
        if (str::icmp(system_utf8, own_utf8) != 0)
            throw self_test_failure(str::format(expected_format, "Test", "to utf8", system_utf8, own_utf8));

        char16_t system_utf16[100];
        char16_t own_utf16[100] = {};
        if (!system_convert(native_utf16(), "UTF-8", system_utf8, std::strlen(system_utf8), system_utf16,
                            sizeof system_utf16))
            throw self_test_failure(std::string("Test - to utf16: iconv could not convert the sample"));
        str::utf8_to_utf16_buf(system_utf8, own_utf16, -1);
        should_equal(str::utf16_to_utf8(system_utf16), str::utf16_to_utf8(own_utf16), "to utf16");
    }
}

void test_encrypt_password()
{
    const std::array<std::uint8_t, 32> key = aes_sample_key();
    const std::array<std::uint8_t, 100> plain = aes_sample_plain_text();
    aes256 cipher(key.data(), key.size());
    std::vector<std::uint8_t> enciphered;
    if (cipher.begin_encrypt(plain.size(), enciphered) == 0)
        throw self_test_failure(std::string("Test - encrypt using aes: no cipher could be started"));
    for (const std::uint8_t byte : plain)
        cipher.encrypt_byte(byte, enciphered);
    cipher.finish_encrypt(enciphered);
    should_equal(aes_expected_base64, str::base64_encode(enciphered.data(), enciphered.size()), "encrypt using aes");

    for (const std::string& text : {std::string(), std::string("This is a test."), std::string(sample_paragraph())}) {
        const std::vector<std::uint8_t> sealed = encipher(text.data(), text.size(), default_cipher_passphrase);
        should_equal(text, bytes_text(decipher(sealed, default_cipher_passphrase)), "Encode - Decode");
    }

    // Bytes that were never enciphered come back without a failure.
    (void)decipher({}, default_cipher_passphrase);
    (void)decipher({0, 1, 2, 3, 4, 5, 6, 7}, default_cipher_passphrase);
}

void test_persist_strings_in_registry()
{
    const std::string store_path = make_scratch_file(".conf").str();
    const std::string texts[] = {"Hello World", "\r\n\t hello", "Japanese こんにちは世界", std::string(120, '@')};
    for (const std::string& text : texts) {
        {
            platform::registry store(store_path);
            if (!store.write_string(text, nullptr, "test") || !store.save())
                throw self_test_failure(std::string("Test - Persist To Registry: the scratch settings file could not be written"));
        }
        const platform::registry store(store_path);
        should_equal_registry_text(text, store.read_string(nullptr, "test").value_or(std::string()));
    }
}

void test_trim_strings()
{
    const std::pair<const char*, const char*> cases[] = {
        {"remove cr lf", "xxx\n"},
        {"remove lf", "\rxxx\r"},
        {"remove space", "   xxx\t\t "},
    };
    for (const auto& [subject, text] : cases) {
        const std::string trimmed = str::trim(str::text_range(text)).str();
        if (str::icmp(trimmed.c_str(), "xxx") != 0)
            throw self_test_failure(str::format(expected_format, "Test", subject, "xxx", trimmed.c_str()));
    }
}

void test_measure_text_consistently()
{
    for (int width = 16; width < 150; ++width)
        check_measure("Hide/Show Thumbnails\t", width, /*short_text=*/true);
    for (int width = 100; width < 300; ++width)
        check_measure(sample_paragraph(), width, /*short_text=*/false);
}

void test_scan_info_from_title()
{
    prop::set facts;
    scan_info_from_title(facts, "Game.of.Thrones.S02E06.HDTV.x264 - 2HD.mp4");
    should_have_property("2", facts, prop::season);
    should_have_property("6", facts, prop::episode);
    should_have_property("Game of Thrones", facts, prop::show);

    facts = prop::set();
    scan_info_from_title(facts, "It's.a.Wonderful.Life.1946.720p.BluRay.x264.YIFY.mp4");
    should_have_property("1946", facts, prop::year);
    should_have_property("It's a Wonderful Life", facts, prop::title);
}

}  // namespace te
