// web/listener_certificate.h: the key and certificate of the local HTTPS
// listener, made in memory for every run and never stored: an RSA key of
// 2,048 bits and a self-signed X.509 version 3 certificate for
// "C=US, CN=Tessavorin", valid for 365 days from now, signed with SHA-256
// (browsers refuse weaker digests), with a random serial number (a browser
// that remembers one certificate must not meet another with the same
// issuer and serial). Any thread.
#pragma once

#include "platform/result.h"

#include <memory>

struct evp_pkey_st;
struct x509_st;

namespace te {

struct listener_identity {
    std::unique_ptr<evp_pkey_st, void (*)(evp_pkey_st*)> key{nullptr, nullptr};
    std::unique_ptr<x509_st, void (*)(x509_st*)> certificate{nullptr, nullptr};
};

// A new key and its certificate; EIO when the TLS library cannot make them.
[[nodiscard]] platform::result<listener_identity> make_listener_identity();

}  // namespace te
