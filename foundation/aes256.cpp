// foundation/aes256.cpp: the salted AES-256 stream over OpenSSL's block cipher.
#include "foundation/aes256.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <new>

namespace te {

// Turns a byte stream into AES-256-ECB blocks and back, under the caller's key bytes followed by a
// salt that fills the key to 32 bytes. Encrypting runs begin_encrypt, encrypt_byte for each
// payload byte, then finish_encrypt; decrypting runs begin_decrypt, then decrypt_byte, which takes
// the salt and padding count from the front before any block. Both directions share the buffer,
// the salt and the cipher context, so they cannot be interleaved. The salt's size comes from
// m_key, which must therefore stay declared before m_salt.
aes256::aes256(const std::uint8_t* key, std::size_t count)
    : m_key(key, key + std::min(count, key_size)),
      m_salt(key_size - m_key.size(), 0),
      m_ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free)
{
    if (!m_ctx)
        throw std::bad_alloc();
}

aes256::~aes256() = default;

std::size_t aes256::begin_encrypt(std::size_t length, std::vector<std::uint8_t>& out)
{
    // A full 32-byte key leaves no salt, so no random bytes are drawn. The check comes before
    // anything is appended, which keeps `out` unchanged on failure.
    if (!m_salt.empty() && RAND_bytes(m_salt.data(), static_cast<int>(m_salt.size())) != 1)
        return 0;
    m_ctx_direction = -1;
    // A length of 20 gives 16 - 4 = 12; a length of 32 gives 16, which the outer modulo turns into
    // 0.
    const auto padding = static_cast<std::uint8_t>((block_size - length % block_size) % block_size);
    out.insert(out.end(), m_salt.begin(), m_salt.end());
    out.push_back(padding);
    m_remaining = length + padding + m_salt.size() + 1;
    m_buffered = 0;
    return out.size();
}

void aes256::encrypt_byte(std::uint8_t byte, std::vector<std::uint8_t>& out)
{
    m_buffer[m_buffered++] = byte;
    if (m_buffered < block_size)
        return;
    encrypt_block(m_buffer);
    out.insert(out.end(), m_buffer, m_buffer + block_size);
    m_buffered = 0;
}

std::size_t aes256::finish_encrypt(std::vector<std::uint8_t>& out)
{
    if (m_buffered > 0) {
        std::fill(m_buffer + m_buffered, m_buffer + block_size, 0);
        // Pretending that 15 bytes are buffered lets one last zero go through encrypt_byte, whose
        // normal full-block path enciphers and appends the block.
        m_buffered = block_size - 1;
        encrypt_byte(0, out);
    }
    return out.size();
}

void aes256::begin_decrypt(std::size_t length)
{
    std::fill(m_salt.begin(), m_salt.end(), 0);
    m_ctx_direction = -1;
    // Still counts the padding and its count byte, which the header step takes off later. For a
    // 20-byte key and payload, 45 bytes come in and 45 - 12 = 33 remain; then 33 - 12 - 1 = 20.
    m_remaining = length > m_salt.size() ? length - m_salt.size() : 0;
    m_buffered = 0;
    m_decrypt_started = false;
    m_damaged = false;
}

void aes256::decrypt_byte(std::uint8_t byte, std::vector<std::uint8_t>& out)
{
    if (m_damaged)
        return;
    m_buffer[m_buffered++] = byte;
    flush_decrypt_buffer(out);
}

void aes256::flush_decrypt_buffer(std::vector<std::uint8_t>& out)
{
    if (!m_decrypt_started) {
        if (m_buffered < m_salt.size() + 1)
            return;
        std::copy(m_buffer, m_buffer + m_salt.size(), m_salt.begin());
        const std::size_t padding = m_buffer[m_salt.size()];
        m_ctx_direction = -1;
        // Tested before the subtraction below, which would wrap around in unsigned arithmetic.
        m_damaged = padding >= block_size || m_remaining < padding + 1;
        m_remaining = m_damaged ? 0 : m_remaining - padding - 1;
        m_buffered = 0;
        m_decrypt_started = true;
        return;
    }
    if (m_buffered < block_size)
        return;
    decrypt_block(m_buffer);
    // Cuts the zero padding off the last block: a payload of 20 takes 16 bytes, then 4.
    const std::size_t take = std::min(m_remaining, block_size);
    out.insert(out.end(), m_buffer, m_buffer + take);
    m_remaining -= take;
    m_buffered = 0;
}

void aes256::encrypt_block(std::uint8_t* block) { cipher_block(block, /*encrypt=*/true); }

void aes256::decrypt_block(std::uint8_t* block) { cipher_block(block, /*encrypt=*/false); }

// The context is set up again whenever the salt or the direction changed.
void aes256::cipher_block(std::uint8_t* block, bool encrypt)
{
    // A direction of -1 matches neither value, so resetting it after a salt change forces the key
    // to be set again.
    if (m_ctx_direction != int{encrypt}) {
        std::uint8_t full_key[key_size];
        std::copy(m_key.begin(), m_key.end(), full_key);
        std::copy(m_salt.begin(), m_salt.end(), full_key + m_key.size());
        EVP_CipherInit_ex(m_ctx.get(), EVP_aes_256_ecb(), nullptr, full_key, nullptr, int{encrypt});
        // With OpenSSL's own padding on, decryption would hold back a block until a final call
        // that is not made here.
        EVP_CIPHER_CTX_set_padding(m_ctx.get(), 0);
        // Wipes the joined key from the stack; a plain fill before the array dies could be
        // optimised away.
        OPENSSL_cleanse(full_key, sizeof full_key);
        m_ctx_direction = int{encrypt};
    }
    int written = 0;
    EVP_CipherUpdate(m_ctx.get(), block, &written, block, static_cast<int>(block_size));
}

}  // namespace te
