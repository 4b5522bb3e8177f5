// web/update_package.h: a program update, from the download to the folder
// the launcher runs.
//
// An update is a zip of the program's installed tree with a detached CMS
// signature (".p7s") beside it on the product site. The archive holds, at
// its root, a manifest ("update.manifest": the line "Tessavorin update
// <version>", then one line "<SHA-256 in hex> <size> <path>" for every
// file) and the manifest's own detached CMS signature
// ("update.manifest.p7s"), both made by the publisher. So the signed content
// names its version, and a staged tree can be checked again later without
// its archive. Nothing of it is used before it is verified, and nothing
// downloaded is ever run unverified:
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
//  4. check the tree: the manifest's signature verifies as in 2, it names
//     the version asked for, which is newer than the running one, and the
//     tree holds exactly the files it lists with their sizes and digests;
//     an archive that carries the completion marker is refused;
//  5. stage: the unpacked tree becomes `versions/<version>` of the data
//     folder by one rename, and its completion marker is written last.
// The launcher runs the newest complete staged version newer than itself
// whose tree checks again as in 4 at that moment (a planted or altered
// folder is passed over); a failure at any step leaves the running version
// and every staged one as they were. Blocking; call from a worker. Pure of
// Qt.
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
// damaged entries), EFBIG (a cap) or the errno of the file system. Files
// are written through `fs`.
[[nodiscard]] platform::result<std::uint64_t> unpack_update(const std::string& archive, const std::string& target,
                                                            const unpack_limits& limits = {},
                                                            platform::write_fs_i& fs = platform::system_write_fs());

// The name of the marker file a staged version is complete with; only
// staging writes it.
inline constexpr char update_complete_marker[] = ".complete";
// The signed manifest at the root of an update's tree, and its signature.
inline constexpr char update_manifest_name[] = "update.manifest";
inline constexpr char update_manifest_signature_name[] = "update.manifest.p7s";

// The manifest text of the tree in `folder` for `version`: what the
// publisher signs. Every plain file but the manifest, its signature and the
// marker is listed, in path order. Fails with EBADMSG on a link or a device
// in the tree, or the errno of reading it.
platform::result<std::string> make_update_manifest(const std::string& folder, const std::string& version);

// Checks the unpacked or staged tree `folder` of `version`: the manifest's
// signature verifies against `trust` (as verify_update_signature), its first
// line names `version`, and the tree holds exactly the listed files (plus
// the pair itself and, staged, the marker) with their sizes and digests.
// The number of files checked; fails with EBADMSG (and a text saying what
// differs), EINVAL (no usable pinned certificate) or the errno of reading
// the tree.
platform::result<std::uint64_t> verify_update_tree(const std::string& folder, const std::string& version,
                                       const update_trust& trust);

// Verifies `archive` with its signature and makes it `versions`/`version`
// with its marker; refused when `version` is no "major.minor" version, is
// not newer than `own_version`, that folder exists, the tree does not
// check (verify_update_tree) or the archive carries the marker. The staged
// folder's path. Files are written, and the tree put in place, through
// `fs`; any failure leaves no new folder in `versions`.
[[nodiscard]] platform::result<std::string> stage_update(const std::string& archive, const std::string& signature,
                                                         const update_trust& trust, const std::string& versions,
                                                         const std::string& version, const std::string& own_version,
                                                         const unpack_limits& limits = {},
                                                         platform::write_fs_i& fs = platform::system_write_fs());

// Caps of a download: a server that sends more (or announces more) is
// refused before the bytes fill the disk.
struct download_limits {
    std::uint64_t max_archive = std::uint64_t{1} << 30;  // bytes of the ".zip"
    std::uint64_t max_signature = 1 << 20;               // bytes of the ".p7s"
};

// Downloads `address` + ".zip" and `address` + ".p7s" (https only) into
// the private folder `download_folder` (made 0700 when missing), then
// stage_update. The options' total time-out does not apply: a download
// ends when it stalls or falls behind the options' rate floor, or at once
// when the options' stop or the thread's transfer stop is requested. A file that does not answer 200 stays away; one past its
// cap fails with EFBIG and a text naming the cap, leaving nothing behind.
platform::result<std::string> download_update(const std::string& address, const fetch_options& options,
                                              const std::string& download_folder, const update_trust& trust,
                                              const std::string& versions, const std::string& version,
                                              const std::string& own_version, const download_limits& limits = {});

// The folder of the newest complete version in `versions` newer than
// `own_version` whose tree checks against `trust` now
// (verify_update_tree); nullopt when there is none.
[[nodiscard]] std::optional<std::string> newest_staged_version(const std::string& versions, const std::string& own_version,
                                                 const update_trust& trust);

// Points the link `versions`/"current" at `version` (a staged folder name)
// with one rename of a new link over it, made through `fs`. Fails with
// ENOENT when that version is not complete or its tree does not check
// against `trust`, else with the error of `fs` (the old link stays).
platform::io_result switch_current_version(const std::string& versions, const std::string& version,
                                           const update_trust& trust,
                                           platform::write_fs_i& fs = platform::system_write_fs());

}  // namespace te
