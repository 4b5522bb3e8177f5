// tests/web/update_package_test.cpp: updates against certificates and
// signatures made by openssl at test time and archives built byte by byte:
// only an archive signed by the pinned publisher is accepted (a tampered
// archive, an unsigned one, another signer and a signer only an authority
// vouches for are refused); entries that leave the target, links and
// devices refuse the whole archive; a staged version is complete only with
// its marker, and the launcher picks the newest complete one; downloads
// come from a loopback HTTPS site and an error page stages nothing.
#include "web/update_package.h"

#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/write_faults.h"
#include "tls_test_server.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace update_package_test {

namespace fs = std::filesystem;

// ---- A zip archive, byte by byte (stored entries, made on Unix).

struct zip_entry {
    std::string name;
    std::string data;
    unsigned mode = 0100644;   // the stored Unix mode
    long declared_size = -1;   // -1: the data's size
};

void put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}

void put32(std::string& out, unsigned long v)
{
    put16(out, static_cast<unsigned>(v & 0xffff));
    put16(out, static_cast<unsigned>((v >> 16) & 0xffff));
}

std::string zip_bytes(const std::vector<zip_entry>& entries)
{
    std::string out, central;
    for (const zip_entry& e : entries) {
        const unsigned long crc =
            crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
        const unsigned long size = e.declared_size < 0 ? e.data.size() : static_cast<unsigned long>(e.declared_size);
        const unsigned long offset = out.size();
        put32(out, 0x04034b50);
        put16(out, 20), put16(out, 0), put16(out, 0), put16(out, 0), put16(out, 0x21);
        put32(out, crc), put32(out, e.data.size()), put32(out, size);
        put16(out, static_cast<unsigned>(e.name.size())), put16(out, 0);
        out += e.name + e.data;
        put32(central, 0x02014b50);
        put16(central, (3u << 8) | 20), put16(central, 20), put16(central, 0), put16(central, 0);
        put16(central, 0), put16(central, 0x21);
        put32(central, crc), put32(central, e.data.size()), put32(central, size);
        put16(central, static_cast<unsigned>(e.name.size())), put16(central, 0), put16(central, 0);
        put16(central, 0), put16(central, 0), put32(central, static_cast<unsigned long>(e.mode) << 16);
        put32(central, offset);
        central += e.name;
    }
    const unsigned long central_offset = out.size();
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0), put16(out, 0);
    put16(out, static_cast<unsigned>(entries.size())), put16(out, static_cast<unsigned>(entries.size()));
    put32(out, central.size()), put32(out, central_offset), put16(out, 0);
    return out;
}

void put64(std::string& out, std::uint64_t v)
{
    put32(out, static_cast<unsigned long>(v & 0xffffffff));
    put32(out, static_cast<unsigned long>(v >> 32));
}

// The archive of `entries` whose zip64 end record claims `claimed` entries:
// a crafted archive may announce any number, whatever it holds.
std::string zip64_claiming(const std::vector<zip_entry>& entries, std::uint64_t claimed)
{
    std::string out = zip_bytes(entries);
    out.resize(out.size() - 22);  // the plain end record, made again below
    const std::uint32_t central_size = static_cast<std::uint32_t>(
        out.size() - out.find(std::string("\x50\x4b\x01\x02", 4)));
    const std::uint64_t central_offset = out.size() - central_size;
    const std::uint64_t end64 = out.size();
    put32(out, 0x06064b50), put64(out, 44), put16(out, 45), put16(out, 45), put32(out, 0), put32(out, 0);
    put64(out, claimed), put64(out, claimed), put64(out, central_size), put64(out, central_offset);
    put32(out, 0x07064b50), put32(out, 0), put64(out, end64), put32(out, 1);
    put32(out, 0x06054b50), put16(out, 0), put16(out, 0), put16(out, 0xffff), put16(out, 0xffff);
    put32(out, central_size), put32(out, 0xffffffff), put16(out, 0);
    return out;
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// ---- Keys and certificates.

struct signers {
    test_support::temp_folder dir;
    te::update_trust trust;

    signers()
    {
        // An authority, the publisher it certifies, another signer it
        // certifies, and an impostor with the publisher's name.
        self_signed("ca", "Test Root");
        issued("publisher", "Tessavorin Publisher");
        issued("other", "Someone Else");
        issued("impostor", "Tessavorin Publisher");
        trust.publisher_certificate = read_file(dir / "publisher.pem");
        trust.expected_signer = "TESSAVORIN publisher";  // any letter case
    }

    void openssl(std::vector<std::string> args)
    {
        args.insert(args.begin(), "openssl");
        const auto out = test_support::run_program(args);
        ASSERT_EQ(out.status, 0) << out.text;
    }
    void self_signed(const std::string& name, const std::string& cn)
    {
        openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=" + cn, "-keyout",
                 dir / (name + ".key"), "-out", dir / (name + ".pem")});
    }
    void issued(const std::string& name, const std::string& cn)
    {
        openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + cn, "-keyout", dir / (name + ".key"),
                 "-out", dir / (name + ".csr")});
        openssl({"x509", "-req", "-in", dir / (name + ".csr"), "-CA", dir / "ca.pem", "-CAkey", dir / "ca.key",
                 "-CAcreateserial", "-days", "2", "-out", dir / (name + ".pem")});
    }
    // A detached DER signature of `file` by `name` into a file of its own,
    // `file` + "." + `name` + ".p7s" (one signer's never overwrites
    // another's).
    std::string sign(const std::string& file, const std::string& name)
    {
        const std::string out = file + "." + name + ".p7s";
        openssl({"cms", "-sign", "-binary", "-in", file, "-signer", dir / (name + ".pem"), "-inkey",
                 dir / (name + ".key"), "-outform", "DER", "-out", out});
        return out;
    }
};

signers& keys()
{
    static signers made;  // RSA keys are slow to make: once for the suite
    return made;
}

std::vector<zip_entry> good_tree()
{
    return {{"bin/", "", 040755}, {"bin/tessavorin", "#program", 0100755}, {"share/tessavorin/notes.txt", "hello"}};
}

std::string sha256_hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

// `entries` as the publisher ships them for `version`: with the manifest
// of their files and its signature by `signer` at the root.
std::vector<zip_entry> signed_tree(const std::string& version, std::vector<zip_entry> entries = good_tree(),
                                   const std::string& signer = "publisher")
{
    std::string manifest = "Tessavorin update " + version + "\n";
    for (const zip_entry& e : entries)
        if (e.name.back() != '/')
            manifest += sha256_hex(e.data) + " " + std::to_string(e.data.size()) + " " + e.name + "\n";
    test_support::temp_folder work;
    write_file(work / "update.manifest", manifest);
    const std::string signature = keys().sign(work / "update.manifest", signer);
    entries.push_back({"update.manifest", manifest});
    entries.push_back({"update.manifest.p7s", read_file(signature)});
    return entries;
}

TEST(UpdateSignature, OnlyThePinnedPublisherIsAccepted)
{
    test_support::temp_folder work;
    const std::string archive = work / "update.zip";
    write_file(archive, zip_bytes(good_tree()));
    const std::string good = keys().sign(archive, "publisher");
    const auto accepted = te::verify_update_signature(archive, good, keys().trust);
    ASSERT_TRUE(accepted) << accepted.text();
    EXPECT_EQ(*accepted, "Tessavorin Publisher");

    // The refused cases, each a copy of the archive with its signature.
    const std::string other = keys().sign(archive, "other");
    const std::string impostor = keys().sign(archive, "impostor");
    const std::string page = work / "error.p7s";
    write_file(page, "<html><body>404 Not Found</body></html>");
    const std::string tampered = work / "tampered.zip";
    std::string bytes = read_file(archive);
    bytes[bytes.size() / 2] ^= 0x01;
    write_file(tampered, bytes);
    const struct {
        const char* what;
        std::string archive, signature;
    } refused[] = {
        {"tampered archive", tampered, good},
        {"unsigned: an error page as the signature", archive, page},
        {"another signer", archive, other},
        {"the publisher's name from a key only the authority vouches for", archive, impostor},
        {"no signature file", archive, work / "missing.p7s"},
    };
    for (const auto& c : refused) {
        const auto result = te::verify_update_signature(c.archive, c.signature, keys().trust);
        EXPECT_FALSE(result) << c.what;
        EXPECT_EQ(result.error().error, EBADMSG) << c.what;
    }

    te::update_trust wrong_name = keys().trust;
    wrong_name.expected_signer = "Tessavorin Publisher Ltd";
    EXPECT_FALSE(te::verify_update_signature(archive, good, wrong_name));

    // Pinned to the authority, every certificate it issued verifies: only
    // the signer's name tells the publisher from another of its customers.
    te::update_trust authority = keys().trust;
    authority.publisher_certificate = read_file(keys().dir / "ca.pem");
    EXPECT_TRUE(te::verify_update_signature(archive, good, authority));
    const auto someone_else = te::verify_update_signature(archive, other, authority);
    EXPECT_FALSE(someone_else) << "another signer the authority vouches for";
    EXPECT_EQ(someone_else.error().error, EBADMSG);
    te::update_trust none;
    EXPECT_EQ(te::verify_update_signature(archive, good, none).error().error, EINVAL);
}

TEST(UpdateUnpack, AGoodTreeKeepsItsFoldersAndExecuteBits)
{
    test_support::temp_folder work;
    write_file(work / "u.zip", zip_bytes(good_tree()));
    const auto written = te::unpack_update(work / "u.zip", work / "out");
    ASSERT_TRUE(written) << written.text();
    EXPECT_EQ(*written, 13u);
    EXPECT_EQ(read_file(work / "out/share/tessavorin/notes.txt"), "hello");
    struct stat info {};
    ASSERT_EQ(::stat((work / "out/bin/tessavorin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    ASSERT_EQ(::stat((work / "out/share/tessavorin/notes.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(UpdateUnpack, EntriesThatLeaveTheTargetOrAreNoPlainFilesRefuseTheArchive)
{
    const struct {
        const char* what;
        zip_entry bad;
        int error;
    } cases[] = {
        {"parent", {"../x", "escape"}, EBADMSG},
        {"parent inside", {"bin/../../x", "escape"}, EBADMSG},
        {"absolute", {"/tmp/x", "escape"}, EBADMSG},
        {"backslashes", {"..\\x", "escape"}, EBADMSG},
        {"dot", {"./x", "x"}, EBADMSG},
        {"empty part", {"bin//x", "x"}, EBADMSG},
        {"symbolic link", {"bin/link", "/etc/passwd", 0120777}, EBADMSG},
        {"character device", {"bin/tty", "", 0020644}, EBADMSG},
        {"fifo", {"bin/fifo", "", 0010644}, EBADMSG},
        {"size larger than stated", {"bin/big", "0123456789", 0100644, 4}, EBADMSG},
        {"size smaller than stated", {"bin/small", "0123", 0100644, 10}, EBADMSG},
        {"duplicate", {"bin/tessavorin", "again", 0100755}, EBADMSG},
    };
    for (const auto& c : cases) {
        test_support::temp_folder work;
        std::vector<zip_entry> entries = good_tree();
        entries.push_back(c.bad);
        write_file(work / "u.zip", zip_bytes(entries));
        const auto result = te::unpack_update(work / "u.zip", work / "out");
        EXPECT_FALSE(result) << c.what;
        EXPECT_EQ(result.error().error, c.error) << c.what << ": " << result.text();
        EXPECT_FALSE(fs::exists(work / "out")) << c.what << ": what was written is removed";
        EXPECT_FALSE(fs::exists(work / "x")) << c.what;
    }

    test_support::temp_folder work;
    write_file(work / "u.zip", zip_bytes(good_tree()));
    te::unpack_limits small;
    small.max_total = 10;
    EXPECT_EQ(te::unpack_update(work / "u.zip", work / "out", small).error().error, EFBIG);
    write_file(work / "page.zip", "<html>502 Bad Gateway</html>");
    EXPECT_EQ(te::unpack_update(work / "page.zip", work / "out").error().error, EBADMSG);
}

TEST(UpdateUnpack, AnArchiveOfTooManyEntriesIsRefusedBeforeItsFirst)
{
    test_support::temp_folder work;
    te::unpack_limits three;
    three.max_entries = 3;
    write_file(work / "three.zip", zip_bytes(good_tree()));
    EXPECT_TRUE(te::unpack_update(work / "three.zip", work / "three", three)) << "as many as allowed";
    std::vector<zip_entry> four = good_tree();
    four.push_back({"bin/more", "x"});
    write_file(work / "four.zip", zip_bytes(four));
    EXPECT_EQ(te::unpack_update(work / "four.zip", work / "out", three).error().error, EFBIG);
    EXPECT_FALSE(fs::exists(work / "out"));

    // One more than the 100,000 an update may hold, as its end record
    // claims: refused by the count, not by walking a directory that long.
    write_file(work / "claims.zip", zip64_claiming(good_tree(), 100'001));
    const auto refused = te::unpack_update(work / "claims.zip", work / "out");
    EXPECT_EQ(refused.error().error, EFBIG) << refused.text();
    EXPECT_FALSE(fs::exists(work / "out"));
    write_file(work / "claims.zip", zip64_claiming(good_tree(), 3));
    EXPECT_TRUE(te::unpack_update(work / "claims.zip", work / "out")) << "the crafted end record itself reads";
}

TEST(UpdateStaging, TheLauncherPicksTheNewestCompleteVersion)
{
    test_support::temp_folder work;
    const std::string versions = work / "versions";
    const auto stage = [&](const std::string& version, const std::string& signer) {
        const std::string archive = work / (version + ".zip");
        write_file(archive, zip_bytes(signed_tree(version)));
        return te::stage_update(archive, keys().sign(archive, signer), keys().trust, versions, version, "121.17");
    };
    ASSERT_TRUE(stage("122.0", "publisher"));
    ASSERT_TRUE(stage("121.18", "publisher"));
    EXPECT_TRUE(fs::exists(versions + "/122.0/.complete"));
    EXPECT_EQ(stage("122.0", "publisher").error().error, EEXIST) << "a staged version is never replaced";
    EXPECT_FALSE(stage("123.0", "other")) << "refused before anything is unpacked";
    EXPECT_FALSE(fs::exists(versions + "/123.0"));
    EXPECT_FALSE(stage("../123.0", "publisher")) << "a version is a number, not a path";

    // A stop between unpacking and the marker leaves an incomplete folder,
    // which the launcher passes over like a partial one.
    fs::create_directories(versions + "/124.0/bin");
    fs::create_directories(versions + "/.partial-0123456789abcdef");
    EXPECT_EQ(te::newest_staged_version(versions, "121.17", keys().trust), versions + "/122.0");
    EXPECT_EQ(te::newest_staged_version(versions, "122.0", keys().trust), std::nullopt)
        << "only newer than the running one";
    EXPECT_EQ(te::newest_staged_version(work / "none", "121.17", keys().trust), std::nullopt);

    EXPECT_EQ(te::switch_current_version(versions, "124.0", keys().trust).error, ENOENT);
    ASSERT_TRUE(te::switch_current_version(versions, "121.18", keys().trust).ok());
    ASSERT_TRUE(te::switch_current_version(versions, "122.0", keys().trust).ok());
    EXPECT_EQ(fs::read_symlink(versions + "/current"), "122.0");
}

// The signed manifest binds an archive to its version: each case is an
// archive with a good outer signature that must still not be staged.
TEST(UpdateStaging, TheSignedManifestBindsTheVersionAndTheTree)
{
    std::vector<zip_entry> extra = signed_tree("122.0");
    extra.push_back({"bin/helper", "#unlisted", 0100755});
    std::vector<zip_entry> altered = signed_tree("122.0");
    altered[1].data = "#progrAm";  // same size, other bytes
    std::vector<zip_entry> marker = good_tree();
    marker.push_back({".complete", "122.0"});
    const struct {
        const char* what;
        std::vector<zip_entry> tree;
        std::string version;
        int error;
    } cases[] = {
        {"version 122.0 relabelled as 200.0", signed_tree("122.0"), "200.0", EBADMSG},
        {"an older signed version", signed_tree("121.0"), "121.0", EINVAL},
        {"the running version again", signed_tree("121.17"), "121.17", EINVAL},
        {"an archive with its own marker", signed_tree("122.0", marker), "122.0", EBADMSG},
        {"a file the manifest does not list", extra, "122.0", EBADMSG},
        {"a file that differs from the manifest", altered, "122.0", EBADMSG},
        {"a manifest signed by another", signed_tree("122.0", good_tree(), "other"), "122.0", EBADMSG},
        {"no manifest", good_tree(), "122.0", EBADMSG},
    };
    for (const auto& c : cases) {
        test_support::temp_folder work;
        const std::string archive = work / "u.zip";
        write_file(archive, zip_bytes(c.tree));
        const auto staged = te::stage_update(archive, keys().sign(archive, "publisher"), keys().trust,
                                             work / "versions", c.version, "121.17");
        ASSERT_FALSE(staged) << c.what;
        EXPECT_EQ(staged.error().error, c.error) << c.what << ": " << staged.text();
        EXPECT_FALSE(fs::exists(work / ("versions/" + c.version))) << c.what;
        if (fs::exists(work / "versions")) {
            EXPECT_TRUE(fs::is_empty(work / "versions")) << c.what << ": nothing partial is left";
        }
    }
}

// The launcher checks the tree again before it runs it: a planted folder
// with a marker, a copy of a staged version under a newer name, a staged
// tree altered afterwards and one that lost a file it lists are passed over.
TEST(UpdateStaging, TheLauncherRunsOnlyATreeThatChecksNow)
{
    test_support::temp_folder work;
    const std::string versions = work / "versions";
    write_file(work / "u.zip", zip_bytes(signed_tree("122.0")));
    ASSERT_TRUE(te::stage_update(work / "u.zip", keys().sign(work / "u.zip", "publisher"), keys().trust, versions,
                                 "122.0", "121.17"));
    ASSERT_EQ(te::newest_staged_version(versions, "121.17", keys().trust), versions + "/122.0");

    fs::create_directories(versions + "/300.0/bin");
    write_file(versions + "/300.0/bin/tessavorin", "#planted");
    write_file(versions + "/300.0/.complete", "300.0");
    fs::copy(versions + "/122.0", versions + "/301.0", fs::copy_options::recursive);
    ASSERT_TRUE(fs::exists(versions + "/301.0/.complete"));
    EXPECT_EQ(te::newest_staged_version(versions, "121.17", keys().trust), versions + "/122.0")
        << "an unsigned tree and a relabelled copy never run";
    EXPECT_EQ(te::switch_current_version(versions, "301.0", keys().trust).error, ENOENT);

    write_file(work / "w.zip", zip_bytes(signed_tree("302.0")));
    ASSERT_TRUE(te::stage_update(work / "w.zip", keys().sign(work / "w.zip", "publisher"), keys().trust, versions,
                                 "302.0", "121.17"));
    ASSERT_EQ(te::newest_staged_version(versions, "121.17", keys().trust), versions + "/302.0");
    ASSERT_TRUE(fs::remove(versions + "/302.0/share/tessavorin/notes.txt"));
    EXPECT_EQ(te::newest_staged_version(versions, "121.17", keys().trust), versions + "/122.0")
        << "a tree without a file its manifest lists never runs";
    EXPECT_EQ(te::switch_current_version(versions, "302.0", keys().trust).error, ENOENT);
    fs::remove_all(versions + "/302.0");

    std::ofstream(versions + "/122.0/bin/tessavorin", std::ios::app) << "\nplanted";
    EXPECT_EQ(te::newest_staged_version(versions, "121.17", keys().trust), std::nullopt)
        << "a staged tree changed afterwards no longer runs";
    te::update_trust other = keys().trust;
    other.publisher_certificate = read_file(keys().dir / "other.pem");
    fs::remove_all(versions + "/122.0");
    write_file(work / "v.zip", zip_bytes(signed_tree("123.0")));
    ASSERT_TRUE(te::stage_update(work / "v.zip", keys().sign(work / "v.zip", "publisher"), keys().trust, versions,
                                 "123.0", "121.17"));
    EXPECT_EQ(te::newest_staged_version(versions, "121.17", other), std::nullopt)
        << "only the pinned publisher's trees run";
}

// Each fault of the write path, at the first byte or the first call,
// refuses the update with the fault's error and leaves the versions folder
// (which holds a staged version already) exactly as it was.
class UpdateStagingFault : public testing::TestWithParam<test_support::write_fault_case> {};

TEST_P(UpdateStagingFault, RefusesTheUpdateAndLeavesNothingPartial)
{
    const test_support::write_fault_case& c = GetParam();
    test_support::temp_folder work;
    const std::string versions = work / "versions";
    write_file(work / "old.zip", zip_bytes(signed_tree("122.0")));
    ASSERT_TRUE(te::stage_update(work / "old.zip", keys().sign(work / "old.zip", "publisher"), keys().trust,
                                 versions, "122.0", "121.17"));
    write_file(work / "u.zip", zip_bytes(signed_tree("123.0")));
    const std::string signature = keys().sign(work / "u.zip", "publisher");

    test_support::expect_fault_leaves_folder(versions, c, 0, [&](platform::write_fs_i& fs) {
        const auto staged =
            te::stage_update(work / "u.zip", signature, keys().trust, versions, "123.0", "121.17", {}, fs);
        EXPECT_EQ(staged.error().error, c.error) << staged.text();
        EXPECT_FALSE(staged.text().empty());
        return staged.ok();
    });
    EXPECT_EQ(te::newest_staged_version(versions, "121.17", keys().trust), versions + "/122.0");
    ASSERT_TRUE(te::stage_update(work / "u.zip", signature, keys().trust, versions, "123.0", "121.17"))
        << "a later try stages the version";
}

INSTANTIATE_TEST_SUITE_P(EachWriteFault, UpdateStagingFault, testing::ValuesIn(test_support::write_fault_cases()),
                         test_support::fault_case_name);

// A new "current" link that the write path refuses (full disk, refused
// rename, a read-only folder) leaves the old link and no temporary one;
// the faults that strike only file bytes let it switch.
TEST(UpdateStaging, ASwitchThatFailsKeepsTheCurrentLink)
{
    test_support::temp_folder work;
    const std::string versions = work / "versions";
    for (const char* version : {"122.0", "123.0"}) {
        write_file(work / "u.zip", zip_bytes(signed_tree(version)));
        ASSERT_TRUE(te::stage_update(work / "u.zip", keys().sign(work / "u.zip", "publisher"), keys().trust,
                                     versions, version, "121.17"));
    }
    std::vector<test_support::write_fault_case> cases = test_support::write_fault_cases();
    cases.push_back({"ReadOnly", platform::write_fault::read_only_fs, EROFS});
    for (const test_support::write_fault_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(te::switch_current_version(versions, "122.0", keys().trust).ok());
        const bool refused = c.fault == platform::write_fault::disk_full ||
                             c.fault == platform::write_fault::rename_refused ||
                             c.fault == platform::write_fault::cross_device ||
                             c.fault == platform::write_fault::read_only_fs;
        const test_support::folder_snapshot before = test_support::folder_snapshot::of(versions);
        platform::faulty_write_fs faulty(c.fault);
        const platform::io_result switched = te::switch_current_version(versions, "123.0", keys().trust, faulty);
        EXPECT_EQ(switched.error, refused ? c.error : 0) << switched.text();
        EXPECT_EQ(fs::read_symlink(versions + "/current"), refused ? "122.0" : "123.0");
        if (refused) {
            EXPECT_EQ(test_support::folder_snapshot::of(versions), before);
        }
    }
}

// A full disk part way through the tree, and one that leaves room for the
// whole tree but not for the completion marker written after the rename.
TEST(UpdateStaging, ADiskThatFillsPartWayLeavesNoFolderBehind)
{
    test_support::temp_folder work;
    const std::string versions = work / "versions";
    const std::vector<zip_entry> tree = signed_tree("123.0");
    write_file(work / "u.zip", zip_bytes(tree));
    const std::string signature = keys().sign(work / "u.zip", "publisher");
    std::uint64_t tree_bytes = 0;
    for (const zip_entry& e : tree)
        tree_bytes += e.data.size();
    fs::create_directories(versions);

    for (const std::uint64_t budget : {std::uint64_t{10}, tree_bytes / 2, tree_bytes}) {
        for (const platform::write_fault fault : {platform::write_fault::disk_full, platform::write_fault::short_write}) {
            const test_support::write_fault_case c{"PartWay", fault, fault == platform::write_fault::disk_full ? ENOSPC : EIO};
            SCOPED_TRACE(std::string(platform::fault_name(fault)) + " after " + std::to_string(budget) + " bytes");
            test_support::expect_fault_leaves_folder(versions, c, budget, [&](platform::write_fs_i& fs) {
                const auto staged =
                    te::stage_update(work / "u.zip", signature, keys().trust, versions, "123.0", "121.17", {}, fs);
                EXPECT_EQ(staged.error().error, c.error) << staged.text();
                return staged.ok();
            });
        }
    }
}

// The bytes of a signed update archive of version 122.0 and of its
// signature, as the update site serves them.
struct signed_update {
    std::string archive_bytes;
    std::string signature_bytes;

    signed_update()
    {
        test_support::temp_folder site;
        write_file(site / "u.zip", zip_bytes(signed_tree("122.0")));
        const std::string signature = keys().sign(site / "u.zip", "publisher");
        archive_bytes = read_file(site / "u.zip");
        signature_bytes = read_file(signature);
    }
};

TEST(UpdateDownload, ComesFromTheSiteAndAnErrorPageStagesNothing)
{
    const signed_update update;
    const std::string& archive_bytes = update.archive_bytes;
    const std::string& signature_bytes = update.signature_bytes;
    test_support::tls_test_server server([&](const std::string& request) {
        test_support::test_reply reply;
        reply.content_type = "application/octet-stream";
        if (request.rfind("GET /updates/Tessavorin-122.0.zip ", 0) == 0)
            reply.body = archive_bytes;
        else if (request.rfind("GET /updates/Tessavorin-122.0.p7s ", 0) == 0)
            reply.body = signature_bytes;
        else
            reply = {404, "<html>Not Found</html>", "text/html"};
        return reply;
    });
    test_support::temp_folder data;
    const auto options = test_support::trusting_options(server);
    const auto staged = te::download_update(server.url("/updates/Tessavorin-122.0"), options, data / "downloads",
                                            keys().trust, data / "versions", "122.0", "121.17");
    ASSERT_TRUE(staged) << staged.text();
    EXPECT_TRUE(fs::exists(data / "versions/122.0/bin/tessavorin"));
    struct stat info {};
    ASSERT_EQ(::stat((data / "downloads").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "downloads wait in a private folder";
    EXPECT_TRUE(fs::is_empty(data / "downloads")) << "the downloaded files are removed once staged";

    const auto missing = te::download_update(server.url("/updates/Tessavorin-123.0"), options, data / "downloads",
                                             keys().trust, data / "versions", "123.0", "121.17");
    EXPECT_FALSE(missing);
    EXPECT_FALSE(fs::exists(data / "versions/123.0"));
    EXPECT_EQ(te::newest_staged_version(data / "versions", "121.17", keys().trust), data / "versions/122.0");
    EXPECT_EQ(te::download_update("http://localhost/x", options, data / "downloads", keys().trust, data / "versions",
                                  "124.0", "121.17")
                  .error()
                  .error,
              EINVAL);
}

// A large update on a slow link: the download takes longer than the total
// time-out the version check uses, yet it goes on while it progresses.
TEST(UpdateDownload, ASlowButSteadyDownloadIsNotCutOffByTheClock)
{
    const signed_update update;
    const std::string& archive_bytes = update.archive_bytes;
    const std::string& signature_bytes = update.signature_bytes;
    test_support::tls_test_server server([&](const std::string& request) {
        test_support::test_reply reply{200, signature_bytes, "application/octet-stream"};
        if (request.rfind("GET /updates/Tessavorin-122.0.zip ", 0) == 0) {
            reply.body = archive_bytes;
            reply.drip_bytes = archive_bytes.size() / 8 + 1;  // eight pieces, 100 ms apart
            reply.drip_ms = 100;
        }
        return reply;
    });
    test_support::temp_folder data;
    te::fetch_options options = test_support::trusting_options(server);
    options.total_timeout_ms = 300;
    options.low_speed_seconds = 10;
    options.low_speed_bytes = 16;
    const auto staged = te::download_update(server.url("/updates/Tessavorin-122.0"), options, data / "downloads",
                                            keys().trust, data / "versions", "122.0", "121.17");
    ASSERT_TRUE(staged) << staged.text();
}

// A server that drips the archive just fast enough to escape the stall
// deadline cannot hold the download for the days its cap would take: it
// falls behind the rate floor, and nothing is left behind.
TEST(UpdateDownload, ADripAboveTheStallSpeedFallsBehindTheRateFloor)
{
    test_support::tls_test_server server([](const std::string&) {
        test_support::test_reply reply{200, std::string(20'000, 'x'), "application/octet-stream"};
        reply.drip_bytes = 20;  // 400 bytes a second: fifty seconds
        reply.drip_ms = 50;
        return reply;
    });
    test_support::temp_folder data;
    te::fetch_options options = test_support::trusting_options(server);
    options.low_speed_seconds = 30;
    options.low_speed_bytes = 100;
    options.min_average_bytes = 4096;
    options.rate_grace_ms = 300;
    const auto start = std::chrono::steady_clock::now();
    const auto staged = te::download_update(server.url("/updates/Tessavorin-122.0"), options, data / "downloads",
                                            keys().trust, data / "versions", "122.0", "121.17");
    ASSERT_FALSE(staged);
    EXPECT_EQ(staged.error().error, ETIMEDOUT) << staged.text();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(std::filesystem::is_empty(data / "downloads"));
}

// A version on the test site that the download must refuse: its archive
// and signature as served, and the error of the refusal.
struct refused_update {
    const char* what;
    std::string version;
    test_support::test_reply archive, signature;
    int error;
};

// The test site: 122.0 signed by the publisher, and a version 123.x for
// each way an update is refused; the signed files are made in `folder`.
struct refusal_site {
    std::pair<std::string, std::string> good;  // archive, signature
    std::vector<refused_update> refused;
};

refusal_site make_refusal_site(const test_support::temp_folder& folder)
{
    const auto signed_pair = [&](const std::string& name, const std::vector<zip_entry>& tree,
                                 const std::string& signer) {
        write_file(folder / (name + ".zip"), zip_bytes(tree));
        const std::string signature = keys().sign(folder / (name + ".zip"), signer);
        return std::pair{read_file(folder / (name + ".zip")), read_file(signature)};
    };
    const auto good = signed_pair("good", signed_tree("122.0"), "publisher");
    const auto other = signed_pair("other", good_tree(), "other");
    const auto impostor = signed_pair("impostor", good_tree(), "impostor");
    const auto escape = signed_pair("escape", {{"../x", "boom"}}, "publisher");
    std::string tampered = good.first;
    tampered[tampered.size() / 3] ^= 0x01;
    const std::string error_page = "<html><body>502 Bad Gateway</body></html>";
    const std::string large(4000, 'x');
    return {good, {
        {"a tampered archive", "123.1", {200, tampered}, {200, good.second}, EBADMSG},
        {"an unsigned archive", "123.2", {200, good.first}, {404, error_page, "text/html"}, EPROTO},
        {"an error page as the signature", "123.3", {200, good.first}, {200, error_page}, EBADMSG},
        {"another signer", "123.4", {200, other.first}, {200, other.second}, EBADMSG},
        {"the publisher's name on a key only the system store trusts", "123.5", {200, impostor.first},
         {200, impostor.second}, EBADMSG},
        {"an error page as the archive", "123.6", {502, error_page, "text/html"}, {200, good.second}, EPROTO},
        {"an archive holding ../x", "123.7", {200, escape.first}, {200, escape.second}, EBADMSG},
        {"an archive past the download cap", "123.8", {200, large}, {200, good.second}, EFBIG},
        {"an endless archive past the cap", "123.9", {200, "", "", std::uint64_t{1} << 20}, {200, good.second},
         EFBIG},
    }};
}

// The site's answer to `request`.
test_support::test_reply serve_refusal_site(const refusal_site& site, const std::string& request)
{
    const auto served = [&](const std::string& path) { return request.rfind("GET " + path + " ", 0) == 0; };
    if (served("/updates/Tessavorin-122.0.zip"))
        return test_support::test_reply{200, site.good.first, "application/zip"};
    if (served("/updates/Tessavorin-122.0.p7s"))
        return test_support::test_reply{200, site.good.second, "application/pkcs7-signature"};
    for (const refused_update& c : site.refused) {
        if (served("/updates/Tessavorin-" + c.version + ".zip"))
            return c.archive;
        if (served("/updates/Tessavorin-" + c.version + ".p7s"))
            return c.signature;
    }
    return test_support::test_reply{404, "<html>Not Found</html>", "text/html"};
}

// Every refused update leaves the running version, the staged ones and the
// "current" link as they were, and no file in the download folder: each case
// is one version on the site with its own archive and signature.
TEST(UpdateDownload, RefusedUpdatesLeaveTheRunningVersionAlone)
{
    test_support::temp_folder files;
    const refusal_site site = make_refusal_site(files);
    test_support::tls_test_server server([&](const std::string& request) { return serve_refusal_site(site, request); });

    // The running version is 121.17; 122.0 is staged and current.
    test_support::temp_folder data;
    const auto options = test_support::trusting_options(server);
    const std::string versions = data / "versions";
    te::download_limits limits;
    limits.max_archive = 3000;
    const auto download = [&](const std::string& version) {
        return te::download_update(server.url("/updates/Tessavorin-" + version), options, data / "downloads",
                                   keys().trust, versions, version, "121.17", limits);
    };
    ASSERT_TRUE(download("122.0"));
    ASSERT_TRUE(te::switch_current_version(versions, "122.0", keys().trust).ok());

    // The system's trusted roots vouch for the impostor here: only the
    // pinned publisher may count.
    setenv("SSL_CERT_FILE", (keys().dir / "ca.pem").c_str(), 1);
    for (const refused_update& c : site.refused) {
        const auto refused = download(c.version);
        ASSERT_FALSE(refused) << c.what;
        EXPECT_EQ(refused.error().error, c.error) << c.what << ": " << refused.text();
        EXPECT_FALSE(fs::exists(versions + "/" + c.version)) << c.what;
        EXPECT_EQ(fs::read_symlink(versions + "/current"), "122.0") << c.what;
        EXPECT_EQ(te::newest_staged_version(versions, "121.17", keys().trust), versions + "/122.0") << c.what;
        EXPECT_TRUE(fs::is_empty(data / "downloads")) << c.what << ": nothing is left behind";
        if (c.error == EFBIG) {
            EXPECT_NE(refused.text().find("larger than the 3000 bytes"), std::string::npos) << refused.text();
        }
    }
    unsetenv("SSL_CERT_FILE");
    EXPECT_FALSE(fs::exists(data / "x"));
    for (const auto& entry : fs::directory_iterator(versions))
        EXPECT_TRUE(entry.path().filename() == "122.0" || entry.path().filename() == "current") << entry.path();
}

}  // namespace update_package_test
