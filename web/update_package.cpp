// web/update_package.cpp: update signatures (OpenSSL CMS), safe unpacking
// (minizip) and the staged versions folder.
#include "web/update_package.h"

#include "platform/file_handle.h"
#include "platform/user_folders.h"
#include "web/version_answer.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <minizip/unzip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace te {
namespace {

// Fetches, checks, unpacks and puts in place updates of the program. download_update gets an
// archive and its signature and hands them to stage_update, which verifies the signature before
// unpacking, unpacks into a partial folder, checks the tree against its signed manifest, renames
// the folder to its version and writes the completion marker last. newest_staged_version and
// switch_current_version pass over folders without the marker and check the tree again on each
// call. Failures travel up as results with an errno-like code, and the step that made a folder
// removes it.
template <class T, void (*Free)(T*)>
struct openssl_deleter {
    void operator()(T* p) const { Free(p); }
};
using bio_ptr = std::unique_ptr<BIO, openssl_deleter<BIO, BIO_free_all>>;
using x509_ptr = std::unique_ptr<X509, openssl_deleter<X509, X509_free>>;
using store_ptr = std::unique_ptr<X509_STORE, openssl_deleter<X509_STORE, X509_STORE_free>>;
using cms_ptr = std::unique_ptr<CMS_ContentInfo, openssl_deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;

// Frees the list alone. CMS_get0_signers lends the certificates, which stay owned by the CMS
// structure, so freeing them here would free them twice.
void free_x509_stack(STACK_OF(X509) * stack)
{
    sk_X509_free(stack);
}

bool ascii_iequal(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Folds only A to Z, whatever the locale; bytes of a UTF-8 name beyond ASCII must match
    // exactly.
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The common name of `certificate`; empty when it has none.
std::string common_name(X509* certificate)
{
    const X509_NAME* subject = X509_get_subject_name(certificate);
    // -1 starts the search at the first entry, so of several common names the first one counts.
    const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (index < 0)
        return {};
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index));
    unsigned char* utf8 = nullptr;
    // Converts whichever string type the certificate uses to UTF-8 in a new buffer, which must be
    // freed below. The length is used instead of a terminating NUL, so a name with a NUL inside
    // keeps its tail and cannot equal a shorter one.
    const int length = ASN1_STRING_to_UTF8(&utf8, data);
    if (length < 0)
        return {};
    std::string name(reinterpret_cast<const char*>(utf8), static_cast<std::size_t>(length));
    OPENSSL_free(utf8);
    return name;
}

// The signature file's CMS structure (DER, as ".p7s" files are).
cms_ptr read_signature(const std::string& path)
{
    bio_ptr file(BIO_new_file(path.c_str(), "rb"));
    if (!file)
        return nullptr;
    // Gives null when the bytes are no CMS structure; the caller clears OpenSSL's error queue.
    return cms_ptr(d2i_CMS_bio(file.get(), nullptr));
}

// ---- Unpacking.

using zip_ptr = std::unique_ptr<void, int (*)(unzFile)>;

// True for a name that stays inside the target: relative, parts separated
// by '/', none empty, "." or "..", no backslash or NUL. A trailing '/' marks
// a folder and is allowed.
bool safe_entry_name(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.size() > 4000)
        return false;
    // A backslash separates folders on some systems, and a NUL would cut the name short once it is
    // passed as a C string.
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    if (name.back() == '/')
        name.remove_suffix(1);
    // Takes one part a round: "lib/../x" passes "lib" and is refused at "..".
    while (!name.empty()) {
        const std::size_t slash = name.find('/');
        const std::string_view part = name.substr(0, slash);
        if (part.empty() || part == "." || part == ".." || part.size() > 255)
            return false;
        name.remove_prefix(slash == std::string_view::npos ? name.size() : slash + 1);
        if (slash != std::string_view::npos && name.empty())
            return false;  // "a//" or a trailing slash left after the first
    }
    return true;
}

// Makes the folders of `path` (relative, parts separated by '/') below
// `root` through `fs` where missing; a part that exists must be a folder,
// not a link (ENOTDIR).
platform::io_result make_folders(platform::write_fs_i& fs, const std::string& root, std::string_view path)
{
    // Grows by one part a round: "a/b" makes `root`/a and then `root`/a/b. An empty path makes
    // nothing, which is what a file directly in `root` needs.
    std::string folder = root;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        folder += "/";
        folder += path.substr(0, slash);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
        const platform::io_result made = fs.make_folder(folder, 0755);
        // symlink_status does not follow a link. If a link to a folder were accepted here, the
        // entries below it would be written wherever it points, outside `root`.
        if (made.error == EEXIST) {
            std::error_code error;
            if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, error)))
                return platform::io_result{ENOTDIR};
        } else if (!made) {
            return made;
        }
    }
    return platform::io_result::success();
}

// The failure `why` of the write path as a failed count.
platform::result<std::uint64_t> write_failure(platform::io_result why)
{
    return platform::result<std::uint64_t>::failure(why);
}

// Copies the open current entry of `zip` into `file`: at most `declared`
// bytes and no more than the caps allow (`budget` is what may still be
// written in total). The bytes copied; the entry is closed either way.
platform::result<std::uint64_t> copy_entry(unzFile zip, platform::write_file_i& file, std::uint64_t declared,
                                           const unpack_limits& limits, std::uint64_t budget)
{
    // 64 KiB at a time, so memory does not grow with the size of the entry.
    std::vector<char> buffer(1 << 16);
    std::uint64_t written = 0;
    int read = 0;
    // The call returns the count of bytes read, 0 at the end of the entry and a negative number on
    // damage; the last case is sorted out after the loop.
    while ((read = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0) {
        written += static_cast<std::uint64_t>(read);
        // Tested before the write, so no byte beyond a limit reaches the disk. The real count is
        // used because the size stated in the archive may be wrong: an entry that states 100 bytes
        // stops at the block that passes 100.
        if (written > declared || written > limits.max_file || written > budget) {
            unzCloseCurrentFile(zip);
            return platform::result<std::uint64_t>::failure(EFBIG, "entry larger than stated or allowed");
        }
        // A failed write keeps its own error, so a full disk is not reported as a damaged archive.
        if (const platform::io_result put = file.write(buffer.data(), static_cast<std::size_t>(read)); !put) {
            unzCloseCurrentFile(zip);
            return write_failure(put);
        }
    }
    // A CRC that does not match shows at the close.
    const int closed = unzCloseCurrentFile(zip);
    // Covers a read error, a checksum that does not match and an entry that ends early, such as 90
    // bytes where 100 were declared.
    if (read < 0 || closed != UNZ_OK || written != declared)
        return platform::result<std::uint64_t>::failure(EBADMSG, "damaged entry");
    return written;
}

// Writes the current entry of `zip` as `name` (no trailing '/') below the
// folder `root` through `fs`: a new file, flushed and closed; `budget` is
// what may still be written in total. What was written of a failed entry
// is removed with the whole target by the caller.
platform::result<std::uint64_t> write_entry(platform::write_fs_i& fs, unzFile zip, const std::string& root,
                                            std::string_view name, std::uint64_t declared, bool executable,
                                            const unpack_limits& limits, std::uint64_t budget)
{
    // "bin/tool" needs the folder "bin"; a name without '/' passes an empty path, for which
    // make_folders does nothing.
    const std::size_t slash = name.rfind('/');
    if (const platform::io_result made =
            make_folders(fs, root, slash == std::string_view::npos ? std::string_view() : name.substr(0, slash));
        !made)
        return write_failure(made);
    // A new file (O_EXCL: never a link or an entry written before).
    std::unique_ptr<platform::write_file_i> file;
    if (const platform::io_result made = fs.create_new(root + "/" + std::string(name), executable ? 0755 : 0644, file);
        !made)
        return made.error == EEXIST ? platform::result<std::uint64_t>::failure(EBADMSG, "duplicate or bad entry")
                                    : write_failure(made);
    // From here on a failure leaves a new, perhaps partly written file behind, which unpack_update
    // removes together with the target.
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return platform::result<std::uint64_t>::failure(EBADMSG, "damaged entry");
    const platform::result<std::uint64_t> written = copy_entry(zip, *file, declared, limits, budget);
    if (!written)
        return written;
    // Flushed before the entry counts as written, so that the contents are on the disk before
    // stage_update writes the marker that calls the version complete.
    if (const platform::io_result synced = file->sync(); !synced)
        return write_failure(synced);
    // Checked because some write errors show only when the file is closed.
    if (const platform::io_result closed = file->close(); !closed)
        return write_failure(closed);
    return written;
}

// Unpacks every entry of `zip` below the folder `root` through `fs`.
platform::result<std::uint64_t> unpack_entries(platform::write_fs_i& fs, unzFile zip, const std::string& root,
                                               const unpack_limits& limits)
{
    using result = platform::result<std::uint64_t>;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK)
        return result::failure(EBADMSG, "not a zip archive");
    // Refuses by the stated count before any work is done. The loop counts for itself too, since
    // the stated number need not match the entries that follow.
    if (global.number_entry > limits.max_entries)
        return result::failure(EFBIG, "too many entries");
    std::uint64_t total = 0;
    std::uint64_t entries = 0;
    for (int step = unzGoToFirstFile(zip); step == UNZ_OK; step = unzGoToNextFile(zip)) {
        if (++entries > limits.max_entries)
            return result::failure(EFBIG, "too many entries");
        unz_file_info64 info{};
        char name[4097];
        // A name that fills the buffer or is longer would be cut off, and the check below would
        // then judge another name than the archive's.
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            info.size_filename >= sizeof name)
            return result::failure(EBADMSG, "bad entry");
        // Built from the stated length, so a NUL inside the name stays visible to safe_entry_name.
        const std::string_view entry(name, info.size_filename);
        // Bit 0 of an entry's flags marks it as encrypted.
        if (!safe_entry_name(entry) || (info.flag & 1) != 0)
            return result::failure(EBADMSG, "refused entry name or encryption");
        // Made on Unix: the mode's file type must be a plain file or folder.
        const bool unix_made = (info.version >> 8) == 3;
        // Unix archivers keep the file mode in the upper 16 bits: for a plain file with mode 0755
        // they hold 0100755.
        const auto mode = static_cast<mode_t>(info.external_fa >> 16);
        const bool folder = entry.back() == '/';
        // A mode of 0 means that the archiver recorded none; the name alone then decides between
        // file and folder.
        if (unix_made && mode != 0 && !S_ISREG(mode) && !S_ISDIR(mode))
            return result::failure(EBADMSG, "links and devices are refused");
        // Only a trailing '/' makes a folder here, so a folder mode on a name without one, or a
        // file mode on a name with one, is refused instead of guessed.
        if (unix_made && mode != 0 && S_ISDIR(mode) != folder)
            return result::failure(EBADMSG, "entry type does not match its name");
        if (folder) {
            if (const platform::io_result made = make_folders(fs, root, entry.substr(0, entry.size() - 1)); !made)
                return result::failure(made);
            continue;
        }
        // Compares by subtraction, so no sum can overflow. `total` never passes max_total, because
        // each entry gets only the rest as its budget: with 100 allowed and 70 written, an entry
        // of 40 is refused, as 40 > 30.
        if (info.uncompressed_size > limits.max_file || info.uncompressed_size > limits.max_total - total)
            return result::failure(EFBIG, "archive larger than allowed");
        // Any one of the three execute bits makes the file 0755; otherwise it is 0644. Other mode
        // bits of the archive are dropped.
        const result written = write_entry(fs, zip, root, entry, info.uncompressed_size,
                                           unix_made && (mode & 0111) != 0, limits, limits.max_total - total);
        if (!written)
            return written;
        // Adds the bytes really written, which copy_entry has made equal to the declared size.
        total += *written;
    }
    return total;
}

// The folder itself must not be a link, so a linked tree does not pass as a staged version. An
// error in either query does not throw and leaves the answer to what the query returns.
bool is_complete(const std::filesystem::path& folder)
{
    std::error_code error;
    return std::filesystem::is_regular_file(folder / update_complete_marker, error) &&
           !std::filesystem::is_symlink(folder, error);
}

// A name no one else picks: `stem` and 16 random hex digits.
std::string unique_name(const std::string& stem)
{
    // One generator for each thread, seeded once, so no lock is needed.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    // Sixteen digits and the closing NUL.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(random()));
    return stem + digits;
}

// A byte cap as people read it: "1024 MB", else "300 bytes".
std::string size_text(std::uint64_t bytes)
{
    // The shift rounds down: a cap of 1.5 MB reads "1 MB".
    if (bytes >= (1u << 20))
        return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

// Removes the downloaded files when it goes, however the download ended.
struct download_files {
    std::string archive;
    std::string signature;
    // A file that was never written is no error here. The object must outlive the last use of both
    // files, as it owns their removal.
    ~download_files()
    {
        std::error_code ignored;
        std::filesystem::remove(archive, ignored);
        std::filesystem::remove(signature, ignored);
    }
};


// ---- The manifest of a tree.

constexpr char manifest_heading[] = "Tessavorin update ";

// The SHA-256 digest of the file `name` below the folder `root` in hex and
// its size; never follows a link.
platform::result<std::pair<std::string, std::uint64_t>> file_digest(const std::string& root, const std::string& name)
{
    using result = platform::result<std::pair<std::string, std::uint64_t>>;
    platform::result<platform::file_handle> file = platform::file_handle::open_read_no_link(root + "/" + name);
    if (!file)
        return result::failure(file.error().error, "cannot read " + name);
    // The context is freed on each way out, including the failed reads in the loop.
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return result::failure(ENOMEM);
    std::vector<unsigned char> buffer(1 << 16);
    std::uint64_t size = 0;
    for (;;) {
        const platform::result<std::size_t> got = file->read(buffer.data(), buffer.size());
        if (!got)
            return result::failure(got.error().error, "cannot read " + name);
        if (*got == 0)
            break;
        // Counts the bytes that go into the digest instead of asking the file system, so size and
        // digest describe the same contents.
        size += *got;
        if (EVP_DigestUpdate(context.get(), buffer.data(), *got) != 1)
            return result::failure(ENOMEM);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return result::failure(ENOMEM);
    // Lower-case digits, 64 of them for SHA-256: the one form read_manifest accepts.
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return std::pair{hex, size};
}

// True for the names at the root a manifest does not list.
bool is_unlisted_name(const std::string& relative)
{
    // Compares whole relative paths, so these names are exempt only directly at the root; the same
    // name in a subfolder is listed and checked like any other file.
    return relative == update_manifest_name || relative == update_manifest_signature_name ||
           relative == update_complete_marker;
}

// The plain files of the tree `folder` (relative paths, sorted), the pair
// and the marker left out; EBADMSG on a link or anything but files and
// folders.
platform::result<std::vector<std::string>> tree_files(const std::string& folder)
{
    using result = platform::result<std::vector<std::string>>;
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<std::string> files;
    // Without the option to follow links the walk does not enter a linked folder; the status test
    // below then refuses the link itself.
    fs::recursive_directory_iterator walk(folder, fs::directory_options::none, error);
    for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
        // Looks at the entry itself, not at what a link points to, so a link to a plain file is
        // refused too.
        const fs::file_status status = walk->symlink_status(error);
        if (error)
            break;
        // Relative and with '/' between the parts, the form in which the manifest writes paths.
        const std::string relative = walk->path().lexically_relative(folder).generic_string();
        // Folders are walked but not listed, so an empty extra folder does not make a tree differ
        // from its manifest.
        if (fs::is_directory(status))
            continue;
        if (!fs::is_regular_file(status))
            return result::failure(EBADMSG, "the tree holds a link or a device: " + relative);
        if (!is_unlisted_name(relative))
            files.push_back(relative);
    }
    // Reached both when the walk could not start or go on and when a status could not be read; a
    // list cut short must not pass as the whole tree.
    if (error)
        return result::failure(error.value(), "cannot read the tree: " + error.message());
    // The walk has no fixed order; sorting gives the same manifest text for the same tree each
    // time.
    std::sort(files.begin(), files.end());
    return files;
}

// What the manifest states about one file; the path is the key of the map that holds it.
struct manifest_entry {
    std::string digest;
    std::uint64_t size = 0;
};

// The version and the entries of a manifest text; nullopt when a line is
// malformed or a path repeats or is unsafe.
std::optional<std::pair<std::string, std::map<std::string, manifest_entry>>> read_manifest(const std::string& text)
{
    std::map<std::string, manifest_entry> entries;
    std::string version;
    std::size_t begin = 0;
    bool first = true;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        // The last line may lack its line end.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(begin, end - begin);
        begin = end + 1;
        if (first) {
            // rfind with position 0 looks only at the start of the line, which makes it a prefix
            // test.
            if (line.rfind(manifest_heading, 0) != 0)
                return std::nullopt;
            version = line.substr(std::strlen(manifest_heading));
            first = false;
            continue;
        }
        const std::size_t blank = line.find(' ');
        // Only the first two blanks split the line, so a path may hold blanks: a digest, "12" and
        // "my file.txt" are the three parts of "<digest> 12 my file.txt".
        const std::size_t second = blank == std::string::npos ? blank : line.find(' ', blank + 1);
        // The first blank at place 64 fixes the digest's length. An empty line has no blank and is
        // refused as well.
        if (second == std::string::npos || blank != 64)
            return std::nullopt;
        manifest_entry entry;
        entry.digest = line.substr(0, blank);
        const std::string size = line.substr(blank + 1, second - blank - 1);
        // Nineteen digits at most: 9999999999999999999 is below 2^64, so stoull further down
        // cannot overflow and throw. Upper-case digits are refused because digests are later
        // compared as text.
        if (size.empty() || size.size() > 19 || !std::all_of(size.begin(), size.end(), ::isdigit) ||
            !std::all_of(entry.digest.begin(), entry.digest.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) && !std::isupper(static_cast<unsigned char>(c)); }))
            return std::nullopt;
        entry.size = std::stoull(size);
        const std::string path = line.substr(second + 1);
        // The marker and the manifest pair cannot be listed, since tree_files leaves them out and
        // the counts would never agree. emplace() reports a repeated path by returning false.
        if (!safe_entry_name(path) || path.back() == '/' || is_unlisted_name(path) ||
            !entries.emplace(path, entry).second)
            return std::nullopt;
    }
    // An empty text has no heading, so it is not a manifest of zero files.
    if (first)
        return std::nullopt;
    return std::pair{version, std::move(entries)};
}

// Reads at most `cap` bytes of the file `path`; nullopt when it cannot be
// read or is longer.
std::optional<std::string> read_small_file(const std::string& path, std::size_t cap)
{
    platform::result<platform::file_handle> file = platform::file_handle::open_read_no_link(path);
    if (!file)
        return std::nullopt;
    std::string text;
    char buffer[1 << 14];
    for (;;) {
        const platform::result<std::size_t> got = file->read(buffer, sizeof buffer);
        if (!got)
            return std::nullopt;
        if (*got == 0)
            return text;
        text.append(buffer, *got);
        // Tested after each block, so at most 16 KiB beyond `cap` are held before the file is
        // given up. A file of exactly `cap` bytes is accepted.
        if (text.size() > cap)
            return std::nullopt;
    }
}

// The version text of a "major.minor" version as it is written; nullopt
// for anything else ("01.2", "1.2.3", "../1.2").
std::optional<std::pair<int, int>> exact_version(const std::string& text)
{
    // Writes the numbers back and compares: "01.2" reads as 1 and 2, comes back as "1.2" and
    // differs. The text is used as a folder name, so this also gives each version one name only
    // and keeps path parts out.
    const auto number = read_version(text);
    if (!number || std::to_string(number->first) + "." + std::to_string(number->second) != text)
        return std::nullopt;
    return number;
}

// Writes the completion marker `path` (a new file holding `version`)
// through `fs`, flushed and closed.
platform::io_result write_marker(platform::write_fs_i& fs, const std::string& path, const std::string& version)
{
    std::unique_ptr<platform::write_file_i> file;
    // An existing marker is an error, not something to overwrite.
    if (const platform::io_result made = fs.create_new(path, 0600, file); !made)
        return made;
    if (const platform::io_result put = file->write(version.data(), version.size()); !put)
        return put;
    // A marker counts only once it is on the disk, so a failed flush is a failure of the whole
    // step.
    if (const platform::io_result synced = file->sync(); !synced)
        return synced;
    return file->close();
}

}  // namespace

platform::result<std::string> verify_update_signature(const std::string& content, const std::string& signature,
                                                      const update_trust& trust)
{
    using result = platform::result<std::string>;
    // Reads from the caller's memory without copying it, so `trust` must stay alive while `pem` is
    // used.
    bio_ptr pem(BIO_new_mem_buf(trust.publisher_certificate.data(), static_cast<int>(trust.publisher_certificate.size())));
    x509_ptr pinned(pem ? PEM_read_bio_X509(pem.get(), nullptr, nullptr, nullptr) : nullptr);
    // Missing settings are refused before a file is opened. An empty signer must not count as "any
    // signer".
    if (!pinned || trust.expected_signer.empty()) {
        // OpenSSL collects errors in a queue for each thread. What is left there could be taken
        // for the failure of a later, unrelated call on the same thread, so each way out after a
        // failed call empties it.
        ERR_clear_error();
        return result::failure(EINVAL, "no publisher certificate or signer is configured");
    }
    const cms_ptr cms = read_signature(signature);
    if (!cms) {
        ERR_clear_error();
        return result::failure(EBADMSG, "the signature cannot be read");
    }
    // The content is signed from outside, so it is read here as a stream while the signature is
    // checked.
    bio_ptr data(BIO_new_file(content.c_str(), "rb"));
    if (!data) {
        ERR_clear_error();
        return result::failure(ENOENT, "the archive cannot be read");
    }
    // Only the pinned certificate is trusted; it may be the signer itself
    // or an authority above it (a partial chain ends there).
    store_ptr store(X509_STORE_new());
    if (!store || X509_STORE_add_cert(store.get(), pinned.get()) != 1 ||
        X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN) != 1)
        return result::failure(ENOMEM);
    // No certificates are passed, so the signer's must come inside the signature file. The content
    // goes nowhere, as only the verdict is needed, and CMS_BINARY keeps line ends from being
    // converted, which would change the digest of an archive.
    const int verified = CMS_verify(cms.get(), nullptr, store.get(), data.get(), nullptr, CMS_BINARY);
    ERR_clear_error();
    if (verified != 1)
        return result::failure(EBADMSG, "the signature does not verify against the publisher certificate");
    // The signers are known only after a successful CMS_verify, so this must stay below it.
    const std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> signers(CMS_get0_signers(cms.get()),
                                                                              free_x509_stack);
    // With several signers it would be open whose name to compare.
    if (!signers || sk_X509_num(signers.get()) != 1)
        return result::failure(EBADMSG, "not exactly one signer");
    const std::string name = common_name(sk_X509_value(signers.get(), 0));
    // The chain alone does not settle who signed: when the pinned certificate is an authority,
    // others it certified would verify too. The name picks the one expected among them.
    if (name.empty() || !ascii_iequal(name, trust.expected_signer))
        return result::failure(EBADMSG, "signed by \"" + name + "\", not by the expected signer");
    return name;
}

platform::result<std::uint64_t> unpack_update(const std::string& archive, const std::string& target,
                                              const unpack_limits& limits, platform::write_fs_i& fs)
{
    using result = platform::result<std::uint64_t>;
    // Fails when `target` exists, and returns before the clean-up below, so a folder that was
    // there before is never removed. 0700 keeps other users out while it is being filled.
    if (const platform::io_result made = fs.make_folder(target, 0700); !made)
        return result::failure(made);
    // A placeholder; both branches below replace it.
    result outcome = result::failure(EIO);
    {
        // The inner block closes the archive before the target may be removed.
        const zip_ptr zip(unzOpen64(archive.c_str()), unzClose);
        if (!zip)
            outcome = result::failure(EBADMSG, "not a zip archive");
        else
            outcome = unpack_entries(fs, zip.get(), target, limits);
    }
    // All or nothing: after a failure the whole target goes, with the entries that had succeeded.
    // An error of the removal is ignored so that the first failure is the one reported.
    if (!outcome) {
        std::error_code ignored;
        std::filesystem::remove_all(target, ignored);
    }
    return outcome;
}

// The counterpart of read_manifest: a heading line with the version, then a line for each file
// with digest, size and path. The text still has to be signed and stored with its signature before
// verify_update_tree accepts the tree.
platform::result<std::string> make_update_manifest(const std::string& folder, const std::string& version)
{
    using result = platform::result<std::string>;
    const platform::result<std::vector<std::string>> files = tree_files(folder);
    if (!files)
        return result::failure(files.error().error, files.text());
    // An empty tree gives the heading alone, which read_manifest accepts as a version without
    // entries.
    std::string text = manifest_heading + version + "\n";
    for (const std::string& name : *files) {
        const auto digest = file_digest(folder, name);
        if (!digest)
            return result::failure(digest.error().error, digest.text());
        text += digest->first + " " + std::to_string(digest->second) + " " + name + "\n";
    }
    return text;
}

// Goes from the signature to the manifest text, then to the version and last to the files, so
// nothing from the manifest is used before its signature has verified. Returns the number of files
// checked.
platform::result<std::uint64_t> verify_update_tree(const std::string& folder, const std::string& version,
                                                   const update_trust& trust)
{
    using result = platform::result<std::uint64_t>;
    const std::string manifest_path = folder + "/" + update_manifest_name;
    const platform::result<std::string> signer =
        verify_update_signature(manifest_path, folder + "/" + update_manifest_signature_name, trust);
    if (!signer)
        return result::failure(signer.error().error, "the manifest: " + signer.text());
    // Read once after the signature verified: a file changed in between
    // fails the digest check below or the next check.
    const std::optional<std::string> text = read_small_file(manifest_path, 64 << 20);
    const auto manifest = text ? read_manifest(*text) : std::nullopt;
    if (!manifest)
        return result::failure(EBADMSG, "the manifest cannot be read");
    // A correctly signed tree of an older version put under a newer name is refused here, since
    // the version stands inside the signed text.
    if (manifest->first != version)
        return result::failure(EBADMSG, "the update is version " + manifest->first + ", not " + version);
    const platform::result<std::vector<std::string>> files = tree_files(folder);
    if (!files)
        return result::failure(files.error().error, files.text());
    const std::map<std::string, manifest_entry>& listed = manifest->second;
    // Equal counts, together with the look-up of each name below, mean that both sides hold the
    // same set of paths. Without this test a missing file would go unnoticed, as the loop walks
    // only the files that are there.
    if (files->size() != listed.size())
        return result::failure(EBADMSG, "the tree does not hold the files the manifest lists");
    for (const std::string& name : *files) {
        const auto entry = listed.find(name);
        if (entry == listed.end())
            return result::failure(EBADMSG, "a file the manifest does not list: " + name);
        const auto digest = file_digest(folder, name);
        if (!digest)
            return result::failure(digest.error().error, digest.text());
        // Either difference is enough; the size comes from the same bytes as the digest.
        if (digest->second != entry->second.size || digest->first != entry->second.digest)
            return result::failure(EBADMSG, "a file differs from the manifest: " + name);
    }
    return static_cast<std::uint64_t>(files->size());
}

platform::result<std::string> stage_update(const std::string& archive, const std::string& signature,
                                           const update_trust& trust, const std::string& versions,
                                           const std::string& version, const std::string& own_version,
                                           const unpack_limits& limits, platform::write_fs_i& fs)
{
    using result = platform::result<std::string>;
    // Must come first: `version` becomes part of a path below.
    const auto number = exact_version(version);
    if (!number)
        return result::failure(EINVAL, "not a version: " + version);
    // Pairs compare by major number and then by minor, as numbers: 1.10 is newer than 1.9. An
    // equal version is refused too, and so is every update when the running version cannot be
    // read.
    if (const auto own = read_version(own_version); !own || *number <= *own)
        return result::failure(EINVAL, "version " + version + " is not newer than the running " + own_version);
    // Done before unpacking, so the zip reader sees only archives whose signature verified.
    const platform::result<std::string> signer = verify_update_signature(archive, signature, trust);
    if (!signer)
        return result::failure(signer.error().error, signer.text());
    if (!platform::make_private_folders(versions))
        return result::failure(EACCES, "the versions folder cannot be made");
    const std::string final_folder = versions + "/" + version;
    std::error_code error;
    // Looks at the name itself, so a link counts as present even when it points nowhere.
    if (std::filesystem::exists(std::filesystem::symlink_status(final_folder, error)))
        return result::failure(EEXIST, "version " + version + " is staged already");
    // Lies in the versions folder, so that the later rename stays within one file system. Its name
    // is no version, so newest_staged_version passes over it.
    const std::string partial = versions + "/" + unique_name(".partial-");
    const platform::result<std::uint64_t> unpacked = unpack_update(archive, partial, limits, fs);
    // unpack_update has already removed what it made, so nothing is left to clean here.
    if (!unpacked)
        return result::failure(unpacked.error().error, unpacked.text());
    // Only this function writes the marker: an archive that brings one is
    // no update of ours.
    const bool brings_marker =
        std::filesystem::exists(std::filesystem::symlink_status(partial + "/" + update_complete_marker, error));
    const platform::result<std::uint64_t> checked = brings_marker
        ? platform::result<std::uint64_t>::failure(EBADMSG, "the archive carries its own completion marker")
        : verify_update_tree(partial, version, trust);
    // Unlike unpack_update, the check of the tree removes nothing, so the partial folder goes
    // here.
    if (!checked) {
        std::filesystem::remove_all(partial, error);
        return result::failure(checked.error().error, checked.text());
    }
    // One rename makes the version appear; the marker, written last, makes
    // it complete. A version whose marker cannot be written goes again, so
    // that a later try can stage it.
    if (const platform::io_result moved = fs.rename_no_replace(partial, final_folder); !moved) {
        std::filesystem::remove_all(partial, error);
        return result::failure(moved);
    }
    if (const platform::io_result marked = write_marker(fs, final_folder + "/" + update_complete_marker, version);
        !marked) {
        std::filesystem::remove_all(final_folder, error);
        return result::failure(marked);
    }
    return final_folder;
}

platform::result<std::string> download_update(const std::string& address, const fetch_options& options,
                                              const std::string& download_folder, const update_trust& trust,
                                              const std::string& versions, const std::string& version,
                                              const std::string& own_version, const download_limits& limits)
{
    using result = platform::result<std::string>;
    constexpr std::string_view https = "https://";
    // Tested before anything is made on the disk. An address shorter than the prefix compares as
    // different and is refused.
    if (address.compare(0, https.size(), https) != 0)
        return result::failure(EINVAL, "updates come only over https");
    const std::string rest = address.substr(https.size());
    // Splits what follows the scheme at its first '/': the part before is the host, and
    // "/files/5.2" becomes the path, to which ".zip" and ".p7s" are added below. Without a '/' all
    // of it is the host and the path is "/".
    const std::size_t path_start = rest.find('/');
    const std::string host = rest.substr(0, path_start);
    const std::string path = path_start == std::string::npos ? "/" : rest.substr(path_start);
    if (!platform::make_private_folders(download_folder))
        return result::failure(EACCES, "the download folder cannot be made");
    const std::string stem = download_folder + "/" + unique_name("update-");
    // Lives until the function returns, so both files are still there while stage_update reads
    // them and are gone afterwards, whatever the outcome.
    const download_files downloaded{stem + ".zip", stem + ".p7s"};
    const std::string& archive = downloaded.archive;
    const std::string& signature = downloaded.signature;
    // A large update on a slow link may take long: its deadline follows
    // the progress (the stall deadline and the rate floor), not the clock
    // of the other requests.
    fetch_options download_options = options;
    // One connection serves both files, so its general limit is the larger of the two; the tighter
    // limit of each file is kept by the callback below.
    download_options.max_download = std::max(limits.max_archive, limits.max_signature);
    web_connection connection(download_options);
    const struct {
        // The targets are references into `downloaded`, so the table must not outlive it.
        const char* suffix;
        const std::string& target;
        std::uint64_t cap;
    } files[] = {{".zip", archive, limits.max_archive}, {".p7s", signature, limits.max_signature}};
    for (const auto& file : files) {
        bool oversize = false;
        // Looks at the announced size as well, so a file that is stated too large can be given up
        // before its bytes arrive. The flag outlives the call, so the reason for the stop is known
        // afterwards.
        const auto within_cap = [&oversize, cap = file.cap](std::uint64_t written, std::uint64_t announced) {
            oversize = written > cap || announced > cap;
            return !oversize;
        };
        const platform::result<web_response> answer =
            connection.download_to_file(host, path + file.suffix, {}, {}, file_path(file.target), within_cap);
        // Asked before the answer's own error, because a download ended by the callback would
        // otherwise be reported without the real reason.
        if (oversize)
            return result::failure(EFBIG, std::string("the update's ") + file.suffix + " file is larger than the " +
                                              size_text(file.cap) + " it may be");
        if (!answer)
            return result::failure(answer.error().error, answer.text());
        // Any other status means that the saved bytes may be an error page instead of the update.
        if (answer->status != 200)
            return result::failure(EPROTO, "the update answered status " + std::to_string(answer->status));
    }
    return stage_update(archive, signature, trust, versions, version, own_version);
}

std::optional<std::string> newest_staged_version(const std::string& versions, const std::string& own_version,
                                                 const update_trust& trust)
{
    std::error_code error;
    // When the running version cannot be read, `own` is empty and no version is left out for being
    // old.
    const auto own = read_version(own_version);
    std::vector<std::pair<std::pair<int, int>, std::string>> candidates;
    for (const auto& entry : std::filesystem::directory_iterator(versions, error)) {
        const std::string name = entry.path().filename().string();
        // Drops partial folders, the `current` link and whatever else is not named as a version.
        const auto number = exact_version(name);
        if (!number || (own && *number <= *own))
            continue;
        // Only the cheap tests are made here; hashing a whole tree waits until the candidates are
        // sorted.
        if (entry.is_symlink(error) || !entry.is_directory(error) || !is_complete(entry.path()))
            continue;
        candidates.emplace_back(*number, name);
    }
    // Newest first; the first whose tree checks now is the one.
    std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // Stops at the first tree that passes, so usually only the newest is hashed. A damaged newer
    // version falls back to the next older one instead of ending the search.
    for (const auto& [number, name] : candidates)
        if (verify_update_tree(versions + "/" + name, name, trust))
            return versions + "/" + name;
    return std::nullopt;
}

platform::io_result switch_current_version(const std::string& versions, const std::string& version,
                                           const update_trust& trust, platform::write_fs_i& fs)
{
    const std::string folder = versions + "/" + version;
    // The name is tested first, so no path built from a malformed version is looked at. The tree
    // is hashed last, as that costs the most, and each refusal gives the same ENOENT.
    if (!exact_version(version) || !is_complete(folder) || !verify_update_tree(folder, version, trust))
        return platform::io_result{ENOENT};
    const std::string temporary = versions + "/" + unique_name(".current-");
    // The link holds the bare version name, which is resolved beside the link itself, so it stays
    // right when the versions folder is moved.
    if (const platform::io_result made = fs.make_link(version, temporary); !made)
        return made;
    // The new link is complete before it takes the name `current`, so the old one need not be
    // removed first and there is no step in which the name is missing. If the rename fails, the
    // old link stays and the temporary one is taken away.
    if (const platform::io_result moved = fs.rename_over(temporary, versions + "/current"); !moved) {
        (void)fs.unlink(temporary);
        return moved;
    }
    return platform::io_result::success();
}

}  // namespace te
