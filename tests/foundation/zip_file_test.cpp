// Tests of the zip writer, checked with the archive tools themselves
// (unzip -t, zipinfo) and by reading the central directory's flags.
#include "foundation/zip_file.h"

#include "platform/faulty_write_fs.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using test_support::read_file;
using test_support::temp_folder;

// Runs a shell command line (paths come from our own temporary folders) and
// returns its output; `status` gets the exit status.
std::string run(const std::string& command, int& status)
{
    std::string output;
    // Standard error is joined to the output so that a failed check can print what the tool
    // complained about.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    // The status is left as it was when no pipe could be opened.
    if (!pipe)
        return output;
    char buffer[4096];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, got);
    // This is the wait status and not the plain exit code. Zero means a normal exit with code 0,
    // so compare it with 0 only.
    status = pclose(pipe);
    return output;
}

// The general-purpose flags of every central directory entry.
std::vector<unsigned> central_flags(const std::string& archive)
{
    const std::string bytes = read_file(archive);
    std::vector<unsigned> flags;
    // The flags are two bytes at offset 8 of an entry's header, low byte first, so 00 08 reads as
    // 0x800. The bound of 10 keeps both bytes inside the file, and the casts stop a byte above
    // 0x7F from being sign-extended.
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos && at + 10 <= bytes.size();
         at = bytes.find("PK\x01\x02", at + 4))
        flags.push_back(static_cast<unsigned char>(bytes[at + 8]) | static_cast<unsigned char>(bytes[at + 9]) << 8);
    return flags;
}

// Sets the last-write time of `path` to a local calendar time.
void set_local_mtime(const std::string& path, int year, int month, int day, int hour, int minute, int second)
{
    std::tm local{};
    // The fields count years from 1900 and months from 0, so June 2021 is stored as 121 and 5.
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime find out whether daylight saving time applies on that date.
    local.tm_isdst = -1;
    const timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    // A failed assertion leaves only this helper, and the calling test goes on.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Gives the same bytes for the same size on every run, so a failure can be repeated and the
// extracted data compared.
std::string patterned(std::size_t size)
{
    std::string bytes(size, '\0');
    // The start value must not be zero, because shifts and exclusive-ors of zero stay zero.
    std::uint32_t x = 2463534242u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // About one byte in seven is the low byte of x, and the others are "a", "b" or "c".
        b = static_cast<char>(x % 7 == 0 ? x : 'a' + x % 3);  // compressible, not trivial
    }
    return bytes;
}

// A status that records progress and can act on a given step.
class recording_status final : public te::status_i {
public:
    std::vector<std::pair<int, int>> steps;
    // Called from within add_file after a step is recorded, so a test can also use it to change
    // the source between two chunks.
    std::function<bool()> on_progress = [] { return false; };  // true: cancel

    void progress(int position, int total) override
    {
        steps.emplace_back(position, total);
        // The answer is kept until the next step, and is_cancelled() reports it in between.
        m_cancel = on_progress();
    }
    void message(std::string_view) override {}
    void complete_with_message(std::string_view) override {}
    bool is_cancelled() override { return m_cancel; }

private:
    bool m_cancel = false;
};

TEST(ZipFile, WritesAnArchiveThatArchiveToolsAccept)
{
    temp_folder folder;
    const std::string empty = folder.write("src/empty.txt", "");
    const std::string big_bytes = patterned(200 * 1024);
    const std::string big = folder.write("src/big.bin", big_bytes);
    const std::string unicode = folder.write("src/\xC3\x9Cnic\xC3\xB8" "de.txt", "hello");
    // Zip times have steps of two seconds, so the odd 31 shows up as 30 in the listing below.
    set_local_mtime(big, 2021, 6, 15, 10, 20, 31);
    std::filesystem::create_directories(folder / "Archiv\xC3\xA9");
    const std::string archive = folder / "Archiv\xC3\xA9/out.zip";

    recording_status status;
    // The other two files report here, so that the recorded steps belong to big.bin alone.
    te::null_status quiet;
    {
        te::zip_file zip{te::file_path(archive)};
        ASSERT_TRUE(zip.is_open());
        EXPECT_TRUE(zip.add_file(te::file_path(empty), quiet));
        // The entry name is given here, whereas the calls without one store the file under its own
        // name, without its folder.
        EXPECT_TRUE(zip.add_file(te::file_path(big), "data/big.bin", status));
        EXPECT_TRUE(zip.add_file(te::file_path(unicode), quiet));
        EXPECT_FALSE(std::filesystem::exists(archive));  // in place only once closed
        EXPECT_TRUE(zip.close());
    }
    // The 200 KiB file came in four chunks: 64, 128, 192 and 200 KiB done.
    const std::vector<std::pair<int, int>> chunks = {{64, 200}, {128, 200}, {192, 200}, {200, 200}};
    EXPECT_EQ(status.steps, chunks);

    // Starts as a failure, because run() does not set it when the tool could not be started.
    int exit_status = -1;
    const std::string test_output = run("unzip -t '" + archive + "'", exit_status);
    EXPECT_EQ(exit_status, 0) << test_output;
    EXPECT_NE(test_output.find("No errors detected"), std::string::npos) << test_output;

    const std::string listing = run("zipinfo -T '" + archive + "'", exit_status);
    EXPECT_EQ(exit_status, 0) << listing;
    // 200 * 1024 = 204800, the uncompressed size of big.bin.
    EXPECT_NE(listing.find("204800"), std::string::npos) << listing;
    EXPECT_NE(listing.find("defX 20210615.102030 data/big.bin"), std::string::npos) << listing;  // 2-second steps
    EXPECT_NE(listing.find("\xC3\x9Cnic\xC3\xB8" "de.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" 0 "), std::string::npos) << listing;

    // Bit 11 marks a name as UTF-8. It is expected on the three entries, those with plain ASCII
    // names included, and the other flags are masked out before comparing.
    const std::vector<unsigned> expected_flags(3, 0x800);
    std::vector<unsigned> name_flags;
    for (unsigned flag : central_flags(archive))
        name_flags.push_back(flag & 0x800);
    EXPECT_EQ(name_flags, expected_flags);

    const std::string extracted = run("unzip -p '" + archive + "' data/big.bin", exit_status);
    // Compared inside EXPECT_TRUE so that a mismatch does not print 200 KiB of bytes twice.
    EXPECT_TRUE(extracted == big_bytes);
}

TEST(ZipFile, MissingSourceIsRefusedAndTheArchiveStaysUsable)
{
    temp_folder folder;
    const std::string good = folder.write("good.txt", "content");
    std::filesystem::create_directories(folder / "photos");
    const std::string archive = folder / "out.zip";
    te::null_status status;
    te::zip_file zip{te::file_path(archive)};
    const struct {
        const char* name;
        std::string source;
        int error;
    } refused[] = {{"Missing", folder / "missing.txt", ENOENT}, {"Folder", folder / "photos", EISDIR}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const std::string entry = "entry/" + std::string(c.name);
        const platform::result<void> added = zip.add_file(te::file_path(c.source), entry, status);
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error().error, c.error) << added.text();
        // The entry name differs from the source path, so finding it shows that the message names
        // the entry.
        EXPECT_NE(added.text().find(entry), std::string::npos) << added.text();
    }
    EXPECT_TRUE(zip.add_file(te::file_path(good), status));
    ASSERT_TRUE(zip.close());
    // The archive can be closed only once. The second call fails but leaves the finished file
    // alone, as the listing below shows.
    EXPECT_FALSE(zip.close());

    int exit_status = -1;
    const std::string listing = run("zipinfo -1 '" + archive + "'", exit_status);
    EXPECT_EQ(exit_status, 0) << listing;
    // The exact comparison shows that the two refused sources left no entry behind.
    EXPECT_EQ(listing, "good.txt\n");
}

TEST(ZipFile, BrokenEntryLeavesNoArchiveUnderTheTargetName)
{
    const struct {
        const char* name;
        bool cancel;  // else the source shrinks while it is read
        int error;
        const char* cause;
    } cases[] = {{"SourceShrinks", false, EIO, "ended after"}, {"Cancelled", true, ECANCELED, "cancelled"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_folder folder;
        // Larger than one 64 KiB chunk, so the first progress call comes while data is still to be
        // read.
        const std::string source = folder.write("dump.dmp", patterned(300 * 1024));
        // An archive already stands at the target, so the test can tell whether a failed run
        // touched it.
        const std::string archive = folder.write("report.zip", "previous archive");
        recording_status status;
        status.on_progress = [&] {
            if (c.cancel)
                return true;
            // By now the first 64 KiB have been read, so with 1024 bytes left the next read meets
            // the end of the file long before the expected 300 KiB.
            std::filesystem::resize_file(source, 1024);
            return false;
        };
        te::zip_file zip{te::file_path(archive)};
        const platform::result<void> added = zip.add_file(te::file_path(source), status);
        ASSERT_FALSE(added);
        EXPECT_EQ(added.error().error, c.error) << added.text();
        EXPECT_NE(added.text().find("dump.dmp"), std::string::npos) << added.text();
        EXPECT_NE(added.text().find(c.cause), std::string::npos) << added.text();
        // A broken entry spoils the whole archive: close() fails and does not replace the target.
        EXPECT_FALSE(zip.close());
        EXPECT_EQ(read_file(archive), "previous archive");
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
            ++files;
        // The source and the previous archive are the two, so a third would be a leftover
        // temporary file.
        EXPECT_EQ(files, 2u);  // no temporary file left behind
    }
}

TEST(ZipFile, FullDiskBreaksTheEntryAndSaysSo)
{
    temp_folder folder;
    const std::string source = folder.write("dump.dmp", patterned(300 * 1024));
    // The budget is enough to open the archive but far less than the compressed source needs, so
    // the fault strikes during add_file.
    platform::faulty_write_fs fs(platform::write_fault::disk_full, /*budget=*/10'000);
    te::null_status status;
    te::zip_file zip(te::file_path(folder / "report.zip"), fs);
    ASSERT_TRUE(zip.is_open());
    const platform::result<void> added = zip.add_file(te::file_path(source), status);
    ASSERT_FALSE(added);
    EXPECT_EQ(added.error().error, ENOSPC) << added.text();
    EXPECT_NE(added.text().find("dump.dmp"), std::string::npos) << added.text();
    // The expected wording is taken from the result type itself, since the system's error text can
    // vary.
    EXPECT_NE(added.text().find(platform::io_result{ENOSPC}.text()), std::string::npos) << added.text();
    // The error that broke the entry is kept and reported again on closing.
    EXPECT_EQ(zip.close().error, ENOSPC);
}

TEST(ZipFile, TargetInAMissingFolderOpensNothing)
{
    temp_folder folder;
    te::null_status status;
    te::zip_file zip{te::file_path(folder / "no/such/folder/out.zip")};
    EXPECT_FALSE(zip.is_open());
    // The source exists, so ENOENT can only stem from the missing folder of the archive.
    const platform::result<void> added = zip.add_file(te::file_path(folder.write("a.txt", "a")), status);
    EXPECT_EQ(added.error().error, ENOENT) << added.text();  // why the archive could not be started
    EXPECT_FALSE(zip.close());

    // An empty path is refused on opening as well.
    te::zip_file unnamed{te::file_path()};
    EXPECT_FALSE(unnamed.is_open());
}

}  // namespace
