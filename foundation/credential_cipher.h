// foundation/credential_cipher.h: the program's own cipher for the data it
// keeps out of plain sight: AES-256 (`te::aes256`) under the SHA-1 digest of
// a passphrase, completed by a 12-byte random salt that travels with the
// enciphered bytes. The passphrase is a setting whose default is
// `default_cipher_passphrase`; the same passphrase must be used for writing
// and reading. Credentials (tokens, passwords) never rely on this cipher:
// they go to `platform::secret_store`. Pure functions, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace te {

// The passphrase the program ships with: 32 characters.
inline constexpr std::string_view default_cipher_passphrase = "Tessavorin credential passphrase";

// Enciphers `count` bytes: 12 salt bytes, the padding count, then the
// zero-padded payload in 16-byte blocks (13 bytes for an empty payload, 29
// for 1 to 16 bytes). Empty when no random salt could be drawn.
std::vector<std::uint8_t> encipher(const void* bytes, std::size_t count, std::string_view passphrase);

// Deciphers what encipher() made under the same passphrase. Never throws on
// bad input: bytes shorter than salt and count give an empty result, a last
// incomplete block is dropped, a damaged header gives an empty result, and a
// wrong passphrase gives other bytes. Reads only `bytes`.
std::vector<std::uint8_t> decipher(const std::vector<std::uint8_t>& bytes, std::string_view passphrase);

// Base64-decodes `text` and deciphers the bytes; the payload as a string.
std::string decipher_constant(std::string_view text, std::string_view passphrase);

}  // namespace te
