// Fuzz target: what an SMTP server sends back: replies whose code is read
// once their final line is complete, the keywords of an EHLO reply, and the
// base64 challenges of CRAM-MD5 and DIGEST-MD5. Any bytes must be read or
// refused without crashing, and a code read is always three digits.
#include "web/smtp_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    if (const auto code = te::smtp_reply_code(reply); code && (*code < 0 || *code > 999))
        std::abort();
    for (const char* keyword : {"AUTH", "LOGIN", "PLAIN", "CRAM-MD5", "DIGEST-MD5", "STARTTLS"})
        (void)te::smtp_has_keyword(reply, keyword);
    const std::string challenge = te::smtp_challenge(reply);
    (void)te::cram_md5_answer("user", "password", challenge);
    if (const auto digest = te::parse_digest_challenge(challenge)) {
        te::digest_answer_values values;
        values.nonce = digest->nonce;
        values.realm = digest->realm;
        (void)te::digest_md5_answer(values);
    }
    (void)te::parse_digest_challenge(reply);
    return 0;
}
