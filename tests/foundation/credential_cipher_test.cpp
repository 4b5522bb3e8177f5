// Tests of the AES-256 block cipher (FIPS-197) and of the salted credential
// cipher built on it: layout, round trips and damaged input.
#include "foundation/credential_cipher.h"

#include "foundation/aes256.h"
#include "foundation/text_codecs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace credential_cipher_test {
namespace {

using bytes = std::vector<std::uint8_t>;
// Most tests below use this passphrase through the default arguments of the two helpers; a test
// that needs another one passes it explicitly.
constexpr std::string_view passphrase = te::default_cipher_passphrase;

bytes enciphered(const std::string& plain, std::string_view with = passphrase)
{
    return te::encipher(plain.data(), plain.size(), with);
}

// Turning the bytes into a string lets refused input, which deciphers to nothing, compare equal to
// "".
std::string deciphered(const bytes& data, std::string_view with = passphrase)
{
    const bytes plain = te::decipher(data, with);
    return std::string(plain.begin(), plain.end());
}

TEST(Aes256, MatchesTheFips197Vector)
{
    std::uint8_t key[32];
    // The key bytes count 00, 01 up to 1F. The block bytes below are multiples of 0x11, from 00 to
    // 15 * 0x11 = 0xFF, so the casts lose nothing.
    for (int i = 0; i < 32; ++i)
        key[i] = static_cast<std::uint8_t>(i);
    std::uint8_t block[16];
    for (int i = 0; i < 16; ++i)
        block[i] = static_cast<std::uint8_t>(i * 0x11);

    te::aes256 cipher(key, sizeof key);
    // Both calls work in place. Decryption therefore starts from the ciphertext just checked and
    // has to restore the original block.
    cipher.encrypt_block(block);
    EXPECT_EQ(str::to_hex(block, 16), "8EA2B7CA516745BFEAFC49904B496089");
    cipher.decrypt_block(block);
    EXPECT_EQ(str::to_hex(block, 16), "00112233445566778899AABBCCDDEEFF");
}

TEST(CredentialCipher, DefaultPassphraseHasThirtyTwoCharacters)
{
    EXPECT_EQ(te::default_cipher_passphrase.size(), 32u);
}

TEST(CredentialCipher, RoundTripsEveryLengthAsSaltPadCountAndWholeBlocks)
{
    // Pairs of plain length and enciphered size: 12 salt bytes, 1 count byte, then the text
    // rounded up to 16. For 17 characters that is 12 + 1 + 32 = 45; a length of 16 adds no extra
    // block and stays at 29.
    const std::pair<std::size_t, std::size_t> cases[] = {
        {0, 13}, {1, 29}, {15, 29}, {16, 29}, {17, 45}, {100, 125},
    };
    for (const auto& [length, size] : cases) {
        SCOPED_TRACE(length);
        std::string plain;
        for (std::size_t i = 0; i < length; ++i)
            plain += static_cast<char>('a' + i % 26);
        const bytes data = enciphered(plain);
        ASSERT_EQ(data.size(), size);
        EXPECT_EQ(data[12], (16 - length % 16) % 16);  // the padding count follows the salt
        EXPECT_EQ(deciphered(data), plain);
    }
}

TEST(CredentialCipher, EachEncipheringDrawsANewSalt)
{
    // Two identical 16-byte blocks of text, so the result has 13 + 32 = 45 bytes.
    const std::string plain(32, 'x');
    const bytes a = enciphered(plain);
    const bytes b = enciphered(plain);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_NE(bytes(a.begin(), a.begin() + 12), bytes(b.begin(), b.begin() + 12));
    // Visits the cipher blocks at offsets 13 and 29. The salt must change both of them, not just
    // the first.
    for (std::size_t block = 13; block < a.size(); block += 16) {
        SCOPED_TRACE(block);
        EXPECT_NE(bytes(a.begin() + block, a.begin() + block + 16), bytes(b.begin() + block, b.begin() + block + 16));
    }
}

TEST(CredentialCipher, WrongPassphraseGivesOtherBytes)
{
    // A wrong passphrase is not reported. The count byte is stored unenciphered, so the same 13
    // padding bytes are dropped from 32 and the length stays 19; the text alone differs.
    const bytes data = enciphered("refresh-token-value");
    const std::string other = deciphered(data, "another passphrase of 32 letters");
    EXPECT_NE(other, "refresh-token-value");
    EXPECT_EQ(other.size(), std::string("refresh-token-value").size());
}

TEST(CredentialCipher, DamagedInputGivesShortOrEmptyResults)
{
    const bytes good = enciphered(std::string(20, 'q'));  // 12 + 1 + 32 bytes
    bytes bad_padding = good;
    // A valid count is at most 15, so 200 must give an empty result and not a negative length.
    bad_padding[12] = 200;

    EXPECT_EQ(deciphered({}), "");
    // The salt alone, with no count byte. The next check keeps the count but has no cipher block.
    EXPECT_EQ(deciphered(bytes(good.begin(), good.begin() + 12)), "");
    EXPECT_EQ(deciphered(bytes(good.begin(), good.begin() + 13)), "");
    // Of the 44 bytes left, 31 follow the header: one whole block and 15 bytes that are dropped.
    // The padding count of 12 is not taken off the surviving block, so 16 characters remain.
    EXPECT_EQ(deciphered(bytes(good.begin(), good.end() - 1)), std::string(16, 'q'));  // last block incomplete
    EXPECT_EQ(deciphered(bad_padding), "");
}

TEST(CredentialCipher, JunkNeverYieldsMoreThanItsInput)
{
    // The fixed seed makes a failing length repeatable. Lengths below 13 cannot even hold the
    // header.
    std::mt19937 random(12345);
    for (std::size_t length = 0; length < 100; ++length) {
        SCOPED_TRACE(length);
        bytes junk(length);
        for (auto& b : junk)
            b = static_cast<std::uint8_t>(random());
        EXPECT_LE(te::decipher(junk, passphrase).size(), length);
    }
}

TEST(CredentialCipher, DecipherConstantReadsBase64)
{
    const bytes data = enciphered("client-identifier.apps.example");
    const std::string text = str::base64_encode(data.data(), data.size());
    EXPECT_EQ(te::decipher_constant(text, passphrase), "client-identifier.apps.example");
    // Text that does not decode must end as an empty string, not as an exception.
    EXPECT_EQ(te::decipher_constant("not base64 at all!", passphrase), "");
}

}  // namespace
}  // namespace credential_cipher_test
