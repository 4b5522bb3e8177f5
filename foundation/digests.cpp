// foundation/digests.cpp: digests through OpenSSL EVP, CRC-32 through zlib.
#include "foundation/digests.h"

#include "foundation/text_codecs.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zlib.h>

#include <new>
#include <stdexcept>

namespace te {

namespace {

// The returned tables belong to OpenSSL and must not be freed.
const EVP_MD* md_of(evp_digest::algorithm kind)
{
    switch (kind) {
    case evp_digest::algorithm::md5: return EVP_md5();
    case evp_digest::algorithm::sha1: return EVP_sha1();
    case evp_digest::algorithm::sha256: return EVP_sha256();
    }
    // Reached only by a value outside the enumerators, for instance one made by a cast.
    return EVP_sha256();
}

}  // namespace

evp_digest::evp_digest(algorithm kind)
    : m_kind(kind), m_ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free)
{
    if (!m_ctx)
        throw std::bad_alloc();
    restart();
}

evp_digest::~evp_digest() = default;

// Reuses the one context for each message. A refusal by OpenSSL, whatever its cause, surfaces as
// std::bad_alloc.
void evp_digest::restart()
{
    if (EVP_DigestInit_ex(m_ctx.get(), md_of(m_kind), nullptr) != 1)
        throw std::bad_alloc();
}

void evp_digest::update(const void* bytes, std::size_t count)
{
    // An empty update may come with a null pointer, which this keeps away from OpenSSL.
    if (count)
        EVP_DigestUpdate(m_ctx.get(), bytes, count);
}

void evp_digest::finish(std::uint8_t* out)
{
    unsigned size = 0;
    EVP_DigestFinal_ex(m_ctx.get(), out, &size);
    // A finalized context takes no more data until it is initialised again; this is what lets sha1
    // and sha256 objects be reused.
    restart();
}

MD5::MD5() = default;

void MD5::update(const void* bytes, std::size_t count)
{
    // The engine has already restarted after finalize(), so without this test late bytes would
    // silently go into a new message.
    if (m_finalized)
        throw std::logic_error("MD5::update: Can't update a finalized digest!");
    m_digest.update(bytes, count);
}

void MD5::finalize()
{
    if (m_finalized)
        throw std::logic_error("MD5::finalize: Already finalized this digest!");
    m_digest.finish(m_result);
    m_finalized = true;
}

std::string MD5::hex_digest() const
{
    if (!m_finalized)
        throw std::logic_error("MD5::hex_digest: Can't get digest if you haven't finalized the digest!");
    return str::to_hex(m_result, sizeof m_result);
}

std::string hmac_sha1_base64(const std::string& key, const std::string& message)
{
    std::uint8_t mac[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(message.data()), message.size(), mac, &size))
        throw std::bad_alloc();
    // `mac` has room for the largest digest, so the length comes from `size`: 20 bytes, which
    // encode to 28 characters.
    return str::base64_encode(mac, size);
}

std::uint32_t crc32(const void* bytes, std::size_t count)
{
    const auto* p = static_cast<const Bytef*>(bytes);
    // crc32_z takes a size_t length, where zlib's plain crc32 takes a narrower uInt. Empty input
    // gives 0.
    return static_cast<std::uint32_t>(::crc32_z(0, p, count));
}

}  // namespace te
