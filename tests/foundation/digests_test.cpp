// Known-answer tests of the digests (RFC 1321, FIPS 180, RFC 2202) and CRC-32.
#include "foundation/digests.h"

#include "foundation/text_codecs.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// MD5 needs its own helper: it has separate finalize and hex_digest steps where the SHA classes
// have one finish call.
std::string md5_hex(const std::string& message)
{
    te::MD5 md5;
    md5.update(message.data(), message.size());
    md5.finalize();
    return md5.hex_digest();
}

// Works for a digest with a digest_size constant, update and finish. The array takes its length
// from that constant, so sizeof gives the right count for the hex text.
template <typename Digest>
std::string hex_of(const std::string& message)
{
    Digest digest;
    digest.update(message.data(), message.size());
    std::uint8_t out[Digest::digest_size];
    digest.finish(out);
    return str::to_hex(out, sizeof out);
}

struct digest_case {
    const char* name;
    std::string message;
    const char* md5;
    const char* sha1;
    const char* sha256;
};

// The lengths exercise the padding. The 56 bytes of TwoBlocks need one marker byte and eight
// length bytes, 65 in all, and so spill into a second 64-byte block. A million bytes fill exactly
// 15,625 blocks, which leaves the padding a block of its own.
const digest_case digest_cases[] = {
    {"Empty", "", "D41D8CD98F00B204E9800998ECF8427E", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709",
     "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
    {"Abc", "abc", "900150983CD24FB0D6963F7D28E17F72", "A9993E364706816ABA3E25717850C26C9CD0D89D",
     "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
    {"TwoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "8215EF0796A20BCAAAE116D3876C664A", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1",
     "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
    {"MillionA", std::string(1'000'000, 'a'), "7707D6AE4E027C70EEA2A935C2296F21",
     "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F",
     "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
};

class DigestVectors : public testing::TestWithParam<digest_case> {};

TEST_P(DigestVectors, MatchPublishedValues)
{
    const auto& c = GetParam();
    EXPECT_EQ(md5_hex(c.message), c.md5);
    EXPECT_EQ(hex_of<te::sha1>(c.message), c.sha1);
    EXPECT_EQ(hex_of<te::sha256>(c.message), c.sha256);
}

INSTANTIATE_TEST_SUITE_P(Messages, DigestVectors, testing::ValuesIn(digest_cases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Digests, FinishResetsForTheNextMessage)
{
    te::sha1 sha1;
    te::sha256 sha256;
    std::uint8_t first1[20], second1[20], first256[32], second256[32];
    // The same object hashes the message twice without being rebuilt. If finish left any state
    // behind, the second result would differ. The two arrays turn into pointers in the braced
    // list, so finish writes into them directly.
    for (auto* out : {first1, second1}) {
        sha1.update("abc", 3);
        sha1.finish(out);
    }
    for (auto* out : {first256, second256}) {
        sha256.update("abc", 3);
        sha256.finish(out);
    }
    // The second result is compared with the known value, because the first would be right even
    // without a reset.
    EXPECT_EQ(str::to_hex(second1, 20), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    EXPECT_EQ(str::to_hex(first256, 32), str::to_hex(second256, 32));
}

TEST(Digests, UpdateInPiecesEqualsOneUpdate)
{
    // The message has 65 bytes, one more than a block, so the single-byte updates have to fill a
    // block, process it and carry on.
    const std::string message = "The quick brown fox jumps over the lazy dog, twice over and over.";
    te::sha1 pieces;
    for (char ch : message)
        pieces.update(&ch, 1);
    std::uint8_t out[20];
    pieces.finish(out);
    EXPECT_EQ(str::to_hex(out, 20), hex_of<te::sha1>(message));
}

TEST(Digests, Md5MisuseThrowsWithItsText)
{
    te::MD5 fresh;
    try {
        (void)fresh.hex_digest();
        // Reached only if hex_digest did not throw.
        FAIL() << "hex_digest before finalize must throw";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "MD5::hex_digest: Can't get digest if you haven't finalized the digest!");
    }

    te::MD5 done;
    done.finalize();
    // The inner handler checks the text and throws again, so that EXPECT_THROW can check the type.
    // Without the rethrow it would see no exception and fail.
    EXPECT_THROW(
        try { done.finalize(); } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "MD5::finalize: Already finalized this digest!");
            throw;
        },
        std::logic_error);
    EXPECT_THROW(
        try { done.update("x", 1); } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "MD5::update: Can't update a finalized digest!");
            throw;
        },
        std::logic_error);
    // The refused calls must not have disturbed the result, which is still the MD5 of the empty
    // message.
    EXPECT_EQ(done.hex_digest(), "D41D8CD98F00B204E9800998ECF8427E");
}

struct hmac_case {
    const char* name;
    // A string with a length, so keys may hold bytes that are not text.
    std::string key;
    std::string message;
    const char* mac_hex;
};

// The 80-byte keys exceed the 64-byte block of SHA-1 and so take the path that hashes the key
// first; the other keys are shorter than a block.
const hmac_case hmac_cases[] = {
    {"Rfc2202Case1", std::string(20, '\x0b'), "Hi There", "B617318655057264E28BC0B6FB378C8EF146BE00"},
    {"Rfc2202Case2", "Jefe", "what do ya want for nothing?", "EFFCDF6AE5EB2FA2D27416D5F184DF9C259A7C79"},
    {"Rfc2202Case3", std::string(20, '\xaa'), std::string(50, '\xdd'), "125D7342B9AC11CD91A39AF48AA17B4F63F175D3"},
    {"Rfc2202Case6LongKey", std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
     "AA4AE5E15272D00E95705637CE8A3B55ED402112"},
    {"Rfc2202Case7LongKeyAndData", std::string(80, '\xaa'),
     "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
     "E8E99D0F45237D786D6BBAA7965C7808BBFF1A91"},
};

class HmacSha1Vectors : public testing::TestWithParam<hmac_case> {};

TEST_P(HmacSha1Vectors, GivesTheRfcMacAsBase64)
{
    const auto& c = GetParam();
    const std::string text = te::hmac_sha1_base64(c.key, c.message);
    // 20 bytes make seven groups of four Base64 characters, the last with one padding sign: 28 in
    // all.
    EXPECT_EQ(text.size(), 28u);
    // Decoded again because the expected values are written in hex.
    const auto mac = str::base64_decode(text.data(), text.size());
    EXPECT_EQ(str::to_hex(mac.data(), mac.size()), c.mac_hex);
}

INSTANTIATE_TEST_SUITE_P(Rfc2202, HmacSha1Vectors, testing::ValuesIn(hmac_cases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HmacSha1, LongKeyEqualsItsDigestAsKey)
{
    const std::string key(80, 'k');
    std::uint8_t digest[20];
    te::sha1 sha1;
    sha1.update(key.data(), key.size());
    sha1.finish(digest);
    // The length is passed explicitly because a digest may contain zero bytes, which would cut a C
    // string short.
    const std::string hashed_key(reinterpret_cast<const char*>(digest), sizeof digest);
    // HMAC replaces a key longer than a block by its digest, so both calls must end with the same
    // inner key.
    EXPECT_EQ(te::hmac_sha1_base64(key, "message"), te::hmac_sha1_base64(hashed_key, "message"));
}

TEST(Crc32, MatchesTheIeeeCheckValues)
{
    const struct {
        // A string object keeps its length, so the last row can be a single zero byte. Its
        // checksum is not 0, unlike that of empty input.
        std::string bytes;
        std::uint32_t crc;
    } cases[] = {
        {"", 0},
        {"a", 0xE8B7BE43},
        {"123456789", 0xCBF43926},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
        {std::string(1, '\0'), 0xD202EF8D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(te::crc32(c.bytes.data(), c.bytes.size()), c.crc);
    }
}

}  // namespace
