// foundation/aes256.h: AES-256 (FIPS-197) applied block by block (ECB) under
// a key completed by a random salt, with the stream framing of the program's
// credential cipher. Enciphered layout for a payload of n bytes and a key of
// k bytes:
//   32 - k bytes   salt (12 for a SHA-1 key)
//   1 byte         padding count p = (16 - n mod 16) mod 16
//   16 * ceil(n/16) the payload, zero-padded, each block enciphered alone
// The block cipher itself is OpenSSL's AES-256-ECB. One object serves one
// encipherment or decipherment on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct evp_cipher_ctx_st;

namespace te {

class aes256 {
public:
    static constexpr std::size_t block_size = 16;
    static constexpr std::size_t key_size = 32;

    // Takes up to 32 key bytes (longer keys are cut to 32); the rest of the
    // 32-byte cipher key is the salt.
    aes256(const std::uint8_t* key, std::size_t count);
    ~aes256();
    aes256(const aes256&) = delete;
    aes256& operator=(const aes256&) = delete;

    // Draws a fresh salt from OpenSSL's random generator and appends the salt
    // and the padding count for a payload of `length` bytes to `out`.
    // Returns the size of `out`, or 0 (nothing appended) when no random salt
    // could be drawn.
    [[nodiscard]] std::size_t begin_encrypt(std::size_t length, std::vector<std::uint8_t>& out);

    // Adds one payload byte; a full block is enciphered and appended to `out`.
    void encrypt_byte(std::uint8_t byte, std::vector<std::uint8_t>& out);

    // Zero-pads and appends a partly filled last block; returns the size of `out`.
    std::size_t finish_encrypt(std::vector<std::uint8_t>& out);

    // Prepares to decipher `length` enciphered bytes.
    void begin_decrypt(std::size_t length);

    // Takes one enciphered byte; appends the payload bytes of each completed
    // block to `out`, dropping the padding of the last one. Input whose
    // header is damaged (a padding count above 15, or more padding than
    // payload) gives no bytes at all; a last incomplete block gives none.
    void decrypt_byte(std::uint8_t byte, std::vector<std::uint8_t>& out);

    // Enciphers or deciphers one 16-byte block in place under key + salt.
    void encrypt_block(std::uint8_t* block);
    void decrypt_block(std::uint8_t* block);

private:
    void flush_decrypt_buffer(std::vector<std::uint8_t>& out);
    void cipher_block(std::uint8_t* block, bool encrypt);

    std::vector<std::uint8_t> m_key;   // the caller's key, at most 32 bytes
    std::vector<std::uint8_t> m_salt;  // 32 - key length bytes
    std::uint8_t m_buffer[block_size] = {};
    std::size_t m_buffered = 0;
    std::size_t m_remaining = 0;       // payload bytes still to be produced
    bool m_decrypt_started = false;    // salt and padding count read
    bool m_damaged = false;            // the header made no sense
    std::unique_ptr<evp_cipher_ctx_st, void (*)(evp_cipher_ctx_st*)> m_ctx;
    int m_ctx_direction = -1;          // 1 encrypt, 0 decrypt, -1 not set up
};

}  // namespace te
