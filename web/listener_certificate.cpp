// web/listener_certificate.cpp: the key and certificate, with OpenSSL.
#include "web/listener_certificate.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <cerrno>

namespace te {

namespace {

using identity = platform::result<listener_identity>;

identity cannot(const char* what)
{
    return identity::failure(EIO, std::string("https listener: the ") + what + " could not be made");
}

// A positive random serial number of 63 bits.
bool set_random_serial(X509* certificate)
{
    unsigned char bytes[8];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        return false;
    // Clearing the top bit keeps the number positive in ASN.1 without a ninth, leading zero byte;
    // setting the next one fixes the length. A first byte of 0xC3 becomes 0x43, and 0x00 becomes
    // 0x40.
    bytes[0] &= 0x7F;
    bytes[0] |= 0x40;  // never zero, always eight bytes
    const std::unique_ptr<BIGNUM, void (*)(BIGNUM*)> number(BN_bin2bn(bytes, sizeof bytes, nullptr), &BN_free);
    return number && BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(certificate)) != nullptr;
}

bool add_name_entry(X509_NAME* name, const char* field, const char* value)
{
    // The first -1 takes the length from the terminated string, the second appends the entry after
    // those already there, and 0 gives it a set of its own, so entries keep the order of the
    // calls.
    return X509_NAME_add_entry_by_txt(name, field, MBSTRING_ASC, reinterpret_cast<const unsigned char*>(value), -1,
                                      -1, 0)
        == 1;
}

}  // namespace

platform::result<listener_identity> make_listener_identity()
{
    listener_identity made;
    made.key = {EVP_RSA_gen(2048), &EVP_PKEY_free};
    if (!made.key)
        return cannot("key");
    made.certificate = {X509_new(), &X509_free};
    X509* certificate = made.certificate.get();
    if (!certificate)
        return cannot("certificate");
    // The name belongs to the certificate: entries added through it change the certificate
    // directly, and it must not be freed here.
    X509_NAME* subject = X509_get_subject_name(certificate);
    // Order matters: the issuer is copied from the subject, so both entries come first, and the
    // signature covers every field, so it comes last. Versions count from zero, so 2 means version
    // 3.
    const bool filled = X509_set_version(certificate, 2) == 1 && set_random_serial(certificate)
        && X509_gmtime_adj(X509_getm_notBefore(certificate), 0) != nullptr
        && X509_gmtime_adj(X509_getm_notAfter(certificate), 31'536'000L) != nullptr
        && X509_set_pubkey(certificate, made.key.get()) == 1 && add_name_entry(subject, "C", "US")
        && add_name_entry(subject, "CN", "Tessavorin") && X509_set_issuer_name(certificate, subject) == 1
        && X509_sign(certificate, made.key.get(), EVP_sha256()) > 0;
    if (!filled)
        return cannot("certificate");
    return made;
}

}  // namespace te
