// foundation/digests.h: the message digests the program uses, each for one
// job: SHA-1 keys the credential cipher and backs HMAC-SHA1, MD5 answers the
// mail client's challenge-response logins, SHA-256 is used by the self-test.
// All are computed by OpenSSL's EVP interface. Objects are used by one thread
// at a time; the free functions are safe on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct evp_md_ctx_st;

namespace te {

// One running EVP digest; the shared engine of the classes below.
class evp_digest {
public:
    enum class algorithm { md5, sha1, sha256 };

    // Starts a digest of `kind`. Throws std::bad_alloc when OpenSSL has no
    // memory for a context.
    explicit evp_digest(algorithm kind);
    ~evp_digest();
    evp_digest(const evp_digest&) = delete;
    evp_digest& operator=(const evp_digest&) = delete;

    // Adds `count` bytes.
    void update(const void* bytes, std::size_t count);

    // Writes the digest (16, 20 or 32 bytes) to `out` and starts afresh.
    void finish(std::uint8_t* out);

private:
    void restart();

    algorithm m_kind;
    std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> m_ctx;
};

// MD5 (RFC 1321) with a one-shot life: update, finalize, then read.
class MD5 {
public:
    MD5();
    MD5(const MD5&) = delete;
    MD5& operator=(const MD5&) = delete;

    // Adds `count` bytes. Throws std::logic_error "MD5::update: Can't update a
    // finalized digest!" once finalized; the state stays as it was.
    void update(const void* bytes, std::size_t count);

    // Completes the digest. Throws std::logic_error "MD5::finalize: Already
    // finalized this digest!" when called a second time.
    void finalize();

    // The digest as 32 upper-case hex digits. Throws std::logic_error
    // "MD5::hex_digest: Can't get digest if you haven't finalized the digest!"
    // before finalize().
    std::string hex_digest() const;

private:
    evp_digest m_digest{evp_digest::algorithm::md5};
    bool m_finalized = false;
    std::uint8_t m_result[16] = {};
};

// SHA-1 (FIPS 180-4); finish() resets the object for the next message.
class sha1 {
public:
    static constexpr std::size_t digest_size = 20;

    // Adds `count` bytes.
    void update(const void* bytes, std::size_t count) { m_digest.update(bytes, count); }

    // Writes the 20-byte digest to `out` and starts a new message.
    void finish(std::uint8_t* out) { m_digest.finish(out); }

private:
    evp_digest m_digest{evp_digest::algorithm::sha1};
};

// SHA-256 (FIPS 180-4); finish() resets the object for the next message.
// Messages of any length are digested.
class sha256 {
public:
    static constexpr std::size_t digest_size = 32;

    // Adds `count` bytes.
    void update(const void* bytes, std::size_t count) { m_digest.update(bytes, count); }

    // Writes the 32-byte digest to `out` and starts a new message.
    void finish(std::uint8_t* out) { m_digest.finish(out); }

private:
    evp_digest m_digest{evp_digest::algorithm::sha256};
};

// HMAC-SHA1 (RFC 2104) of `message` under `key`, as base64 text (28 bytes).
// A key longer than 64 bytes is first replaced by its SHA-1 digest.
std::string hmac_sha1_base64(const std::string& key, const std::string& message);

// IEEE CRC-32 (reflected polynomial 0xEDB88320, start and final inversion) of
// `count` bytes, the same on every machine and run; crc32("123456789") is
// 0xCBF43926.
std::uint32_t crc32(const void* bytes, std::size_t count);

}  // namespace te
