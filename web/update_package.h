// web/update_package.h: a program update, from the download to the folder
// the launcher runs.
//
// An update is a zip of the program's installed tree with a detached CMS
// signature (".p7s") beside it on the product site. Nothing of it is used
// before it is verified, and nothing downloaded is ever run unverified:
//  1. fetch: the archive and its signature are downloaded over verified
//     HTTPS into a private (0700) folder; a file is kept only on status 200
//     and is created new (O_EXCL, O_NOFOLLOW);
//  2. verify: the signature must verify over the archive's bytes with a
//     signer whose certificate chains to the publisher certificate pinned
//     in the service configuration (the system's trusted roots are never
//     consulted), and the signer's common name must equal the expected
//     signer without regard to ASCII letter case;
//  3. unpack: into a new folder; entries with absolute names, "." or ".."
//     parts, backslashes, links, devices, encryption, or sizes past the caps
//     refuse the whole archive and remove what was written;
//  4. stage: the unpacked tree becomes `versions/<version>` of the data
//     folder by one rename, and its completion marker is written last.
// The launcher runs the newest complete staged version newer than itself;
// a failure at any step leaves the running version and every staged one
// as they were. Blocking; call from a worker. Pure of Qt.
#pragma once

#include "platform/result.h"
#include "web/web_connection.h"

#include <cstdint>
#include <optional>
#include <string>

namespace te {

// Who may sign an update.
struct update_trust {
    std::string publisher_certificate;  // PEM: the certificate signers must chain to
    std::string expected_signer;        // the signer's common name (any ASCII case)
};

// The common name of the certificate that signed the detached CMS
// signature `signature` (DER) over the file `content`, when the
// signature verifies against `trust` alone and the name is the expected
// one. Fails with EBADMSG (no signature, a signature that does not verify,
// another signer, a chain that does not reach the pinned certificate), or
// EINVAL (no usable pinned certificate), or the errno of reading the file.
platform::result<std::string> verify_update_signature(const std::string& content, const std::string& signature,
                                                      const update_trust& trust);

// Caps of an archive.
struct unpack_limits {
    std::uint64_t max_total = std::uint64_t{2} << 30;  // bytes of all files
    std::uint64_t max_file = std::uint64_t{1} << 30;   // bytes of one file
    std::uint64_t max_entries = 100'000;
};

// Unpacks the zip `archive` into the folder `target`, which must not exist
// (made 0700). A file keeps an execute bit of its stored mode (0755, else
// 0644). The number of bytes written; a refused archive removes `target`
// and fails with EBADMSG (bad entry names, links, devices, encrypted or
// damaged entries), EFBIG (a cap) or the errno of the file system.
platform::result<std::uint64_t> unpack_update(const std::string& archive, const std::string& target,
                                              const unpack_limits& limits = {});

// The name of the marker file a staged version is complete with.
inline constexpr char update_complete_marker[] = ".complete";

// Verifies `archive` with its signature and makes it `versions`/`version`
// with its marker; refused when `version` is no "major.minor" version or
// that folder exists. The staged folder's path.
platform::result<std::string> stage_update(const std::string& archive, const std::string& signature,
                                           const update_trust& trust, const std::string& versions,
                                           const std::string& version, const unpack_limits& limits = {});

// Caps of a download: a server that sends more (or announces more) is
// refused before the bytes fill the disk.
struct download_limits {
    std::uint64_t max_archive = std::uint64_t{1} << 30;  // bytes of the ".zip"
    std::uint64_t max_signature = 1 << 20;               // bytes of the ".p7s"
};

// Downloads `address` + ".zip" and `address` + ".p7s" (https only) into
// the private folder `download_folder` (made 0700 when missing), then
// stage_update. A file that does not answer 200 stays away; one past its
// cap fails with EFBIG and a text naming the cap, leaving nothing behind.
platform::result<std::string> download_update(const std::string& address, const fetch_options& options,
                                              const std::string& download_folder, const update_trust& trust,
                                              const std::string& versions, const std::string& version,
                                              const download_limits& limits = {});

// The folder of the newest complete version in `versions` newer than
// `own_version`; nullopt when there is none.
std::optional<std::string> newest_staged_version(const std::string& versions, const std::string& own_version);

// Points the link `versions`/"current" at `version` (a staged folder name)
// with one rename of a new link over it. Fails when that version is not
// complete.
platform::io_result switch_current_version(const std::string& versions, const std::string& version);

}  // namespace te
