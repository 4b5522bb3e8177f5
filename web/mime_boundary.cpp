// web/mime_boundary.cpp: random boundaries from OpenSSL's generator.
#include "web/mime_boundary.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace te {
namespace {

// 32 random hex digits; from the system's generator should OpenSSL's fail.
std::string random_hex()
{
    unsigned char bytes[16];
    // Success is exactly 1; after any other result the array may hold nothing usable, so all 16
    // bytes are filled again.
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        std::random_device device;
        for (unsigned char& byte : bytes)
            byte = static_cast<unsigned char>(device());
    }
    std::string hex;
    for (unsigned char byte : bytes) {
        // Room for two digits and the terminating null that snprintf writes; the zero padding
        // turns 5 into "05", which keeps the text at 32 digits.
        char two[3];
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    return hex;
}

}  // namespace

std::string new_mime_boundary(const std::vector<std::string_view>& contents)
{
    for (;;) {
        const std::string boundary = "tsv_" + random_hex();
        // With no contents this is false, so the first candidate is returned.
        const bool occurs = std::any_of(contents.begin(), contents.end(), [&](std::string_view content) {
            return content.find(boundary) != std::string_view::npos;
        });
        if (!occurs)
            return boundary;
    }
}

}  // namespace te
