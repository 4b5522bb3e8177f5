// foundation/credential_cipher.cpp: SHA-1 keyed, salted AES-256.
#include "foundation/credential_cipher.h"

#include "foundation/aes256.h"
#include "foundation/digests.h"
#include "foundation/text_codecs.h"

#include <openssl/crypto.h>

namespace te {

namespace {

// The cipher key: the SHA-1 digest of the passphrase, wiped when done.
class passphrase_key {
public:
    // The raw 20-byte digest is the key as it stands, so equal passphrases always give equal keys;
    // what differs between two runs over one payload is the salt.
    explicit passphrase_key(std::string_view passphrase)
    {
        sha1 digest;
        digest.update(passphrase.data(), passphrase.size());
        digest.finish(m_bytes);
    }
    // OPENSSL_cleanse is used because a compiler may drop a plain memset on an object that is
    // about to die.
    ~passphrase_key() { OPENSSL_cleanse(m_bytes, sizeof m_bytes); }
    passphrase_key(const passphrase_key&) = delete;
    passphrase_key& operator=(const passphrase_key&) = delete;

    const std::uint8_t* data() const { return m_bytes; }
    static constexpr std::size_t size() { return sha1::digest_size; }

private:
    std::uint8_t m_bytes[sha1::digest_size];
};

}  // namespace

std::vector<std::uint8_t> encipher(const void* bytes, std::size_t count, std::string_view passphrase)
{
    const passphrase_key key(passphrase);
    aes256 cipher(key.data(), key.size());
    std::vector<std::uint8_t> out;
    // Even an empty payload yields 13 bytes, so callers can take an empty vector as failure.
    if (cipher.begin_encrypt(count, out) == 0)
        return {};
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    for (std::size_t i = 0; i < count; ++i)
        cipher.encrypt_byte(p[i], out);
    // The last partial block is held back until here. A 17-byte payload comes out as 12 + 1 + 32 =
    // 45 bytes.
    cipher.finish_encrypt(out);
    return out;
}

std::vector<std::uint8_t> decipher(const std::vector<std::uint8_t>& bytes, std::string_view passphrase)
{
    const passphrase_key key(passphrase);
    aes256 cipher(key.data(), key.size());
    std::vector<std::uint8_t> out;
    cipher.begin_decrypt(bytes.size());
    for (const std::uint8_t byte : bytes)
        cipher.decrypt_byte(byte, out);
    return out;
}

std::string decipher_constant(std::string_view text, std::string_view passphrase)
{
    // Nothing here reports a wrong passphrase; the caller simply gets other bytes. Zero bytes in
    // the payload survive, as the string is built from a range.
    const std::vector<std::uint8_t> plain = decipher(str::base64_decode(text.data(), text.size()), passphrase);
    return std::string(plain.begin(), plain.end());
}

}  // namespace te
