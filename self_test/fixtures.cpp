/*
 * Finds the sample files, keeps track of the scratch files and loads metadata for the self-tests.
 * The search for the test data folder runs once, and its result, found or not, serves
 * test_data_folder, test_data_found and sample_path for the rest of the process. Scratch paths
 * gather in one list behind a mutex until delete_scratch_files takes them out. The two loaders
 * differ in depth: load_photo_metadata parses chosen raw blocks of a photo, while
 * load_file_properties goes through the codecs and the item assembler.
 */
#include "self_test/fixtures.h"

#include "catalogue/item_assembler.h"
#include "foundation/digests.h"
#include "foundation/known_folders.h"
#include "foundation/text.h"
#include "foundation/text_codecs.h"
#include "metadata/exif_reader.h"
#include "metadata/file_source.h"
#include "metadata/iptc_reader.h"
#include "metadata/photo_scanner.h"
#include "media/codecs.h"
#include "metadata/image.h"
#include "metadata/xmp_reader.h"
#include "platform/file_system.h"
#include "platform/user_folders.h"
#include "self_test/assertions.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <stdexcept>
#include <system_error>

namespace te {
namespace {

// Samples are small; a larger file is not read whole.
constexpr std::uint64_t max_sample_bytes = 256ull << 20;

constexpr std::string_view paragraph =
    "The little grey computer arrived one winter in a dusty box that smelled of new plastic, and it changed the "
    "shape of every evening in the house. It had a rubber keyboard, a cassette recorder for its programs and a "
    "long lead that turned the family television into a screen of blocky letters on a blue ground. Loading a "
    "game meant pressing play and waiting several minutes while the tape screeched and coloured stripes rolled "
    "across the border, and sometimes the whole thing failed at the last moment. We learned to type listings "
    "from magazines, line by careful line, and to hunt for the single missing comma that kept a spaceship from "
    "flying. Nobody called it education, yet it taught patience, arithmetic and the quiet pleasure of making a "
    "machine do exactly what you asked, even when all it did was print your name forever down the screen.";
// Stops the build when an edit changes the length. An edit that keeps the length passes here but
// still changes the digests of the text.
static_assert(paragraph.size() == 839);

// The mutex guards `paths`; whoever reads or changes the list takes it first.
struct scratch_list {
    std::mutex lock;
    std::vector<file_path> paths;
};

scratch_list& scratch()
{
    // Built on first use, which C++ makes safe when several threads arrive together, and
    // independent of the order in which other static objects are set up.
    static scratch_list list;
    return list;
}

bool is_folder(const std::string& path)
{
    // With the error_code form, a path that is missing or cannot be examined counts as no folder
    // instead of throwing.
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

// A sample every made set holds; a folder without it holds no samples
// (a build folder has an empty "test" until they are made).
constexpr char marker_sample[] = "Test.jpg";

// True when something other than a folder lies at `path`.
bool place_taken_by_file(const std::string& path)
{
    std::error_code error;
    // For a missing or unreadable path the status is "not found" or "none", and exists() is false
    // for both. Such a place is therefore not taken and stays in the list of places.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

folder_path find_test_data_folder()
{
    for (const std::string& folder : test_data_places()) {
        // The folder alone is not enough: the search goes on past an empty "test" to a later place
        // that holds the marker sample.
        if (is_folder(folder) && platform::file_exists(folder + "/" + marker_sample))
            return folder_path::from_text(folder.c_str());
    }
    return {};
}

// The bytes of `block` of `all`; empty when it does not lie inside.
std::span<const std::uint8_t> block_bytes(const std::vector<std::uint8_t>& all, const byte_block& block)
{
    // Checking the offset first keeps the subtraction from wrapping below zero, and comparing with
    // the remainder avoids an offset + size that could overflow. With 100 bytes, offset 90 and
    // size 20, the remainder is 10, so the block is refused.
    if (block.empty() || block.offset > all.size() || block.size > all.size() - block.offset)
        return {};
    // The span only points into `all`, so the vector must outlive it and must not be resized
    // meanwhile.
    return {all.data() + block.offset, static_cast<std::size_t>(block.size)};
}

// The folder found, empty when none holds the samples; looked up once.
const folder_path& found_test_data_folder()
{
    // An empty result is kept as well, so samples put in place after the first call are not
    // noticed until the program starts again.
    static const folder_path folder = find_test_data_folder();
    return folder;
}

}  // namespace

std::vector<std::string> test_data_places()
{
    std::vector<std::string> places;
    for (const std::string& folder : program_data_folders()) {
        std::error_code error;
        // Resolves links and ".." yet accepts a path whose last parts do not exist, so a place
        // without a "test" folder still gets a readable text. On an error the joined text is used
        // as it is.
        const std::filesystem::path place = std::filesystem::weakly_canonical(folder + "/test", error);
        const std::string text = error ? folder + "/test" : place.string();
        if (!place_taken_by_file(text))
            places.push_back(text);
    }
    return places;
}

const folder_path& test_data_folder()
{
    const folder_path& folder = found_test_data_folder();
    // The check stands outside the cached lookup, so each call throws while the samples are
    // missing, not just the first.
    if (folder.text().empty())
        throw samples_missing();
    return folder;
}

bool test_data_found()
{
    return !found_test_data_folder().text().empty();
}

file_path sample_path(std::string_view name)
{
    const std::string folder(test_data_folder().text().c_str());
    std::error_code error;
    // An error while opening or advancing ends the loop quietly and leads to the fallback below.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string candidate = it->path().filename().string();
        // The path takes the name as the disk has it, because the file system may tell case apart:
        // asking for "test.jpg" gives "Test.jpg". If several names match, the first one the
        // directory lists wins.
        if (str::icmp_range(candidate, name) == 0)
            return file_path(test_data_folder(), candidate);
    }
    return file_path(test_data_folder(), name);
}

file_path make_scratch_file(std::string_view extension)
{
    file_path path = file_path::temp(extension);
    // An empty name is how file_path::temp reports that it made no file.
    if (path.name().empty())
        throw self_test_failure(std::string("Test - scratch file: no temporary file could be made"));
    add_scratch_file(path);
    return path;
}

void add_scratch_file(const file_path& path)
{
    scratch_list& list = scratch();
    const std::lock_guard guard(list.lock);
    list.paths.push_back(path);
}

std::vector<file_path> scratch_files()
{
    scratch_list& list = scratch();
    const std::lock_guard guard(list.lock);
    // The copy is made before the guard releases the lock, so the caller gets a stable list while
    // other threads go on adding.
    return list.paths;
}

void delete_scratch_files()
{
    std::vector<file_path> paths;
    {
        scratch_list& list = scratch();
        const std::lock_guard guard(list.lock);
        // Swapping empties the shared list under the lock and leaves the slow deletions outside
        // it, so a test that adds a file does not wait for them. A path added after the swap stays
        // for the next call.
        paths.swap(list.paths);
    }
    for (const file_path& path : paths)
        (void)platform::delete_file(path.str());
}

prop::set load_photo_metadata(int parts, const file_path& path)
{
    prop::set properties;
    // When no known bit is set, the file is not even opened.
    if ((parts & metadata_all) == 0)
        return properties;
    const file_source source(path.str());
    // The limit is checked before the buffer is allocated, so a huge file costs no memory.
    if (!source.is_open() || source.size() > max_sample_bytes)
        return properties;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source.size()));
    if (!source.read(0, bytes))
        return properties;
    const prop::photo_scanner scan(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    // The scanner gives offsets into `bytes`, which block_bytes turns into spans; a block that is
    // absent or reaches past the end becomes an empty span.
    if (parts & metadata_exif)
        prop::exif::parse(block_bytes(bytes, scan.exif), properties);
    if (parts & metadata_iptc) {
        // A photo can carry several IPTC blocks, and all of them go into the same set.
        for (const byte_block& block : scan.iptc)
            prop::iptc::parse(block_bytes(bytes, block), properties);
    }
    if (parts & metadata_xmp)
        prop::xmp_io::parse(block_bytes(bytes, scan.xmp), properties);
    return properties;
}

prop::set load_file_properties(const file_path& path)
{
    // One set passes through both steps: the codecs fill it, then merge_scan_result completes it.
    // A failed load is ignored so that the second step still runs.
    prop::set properties;
    pix::codecs reader;
    (void)reader.load_image(path, properties);
    null_assembler_index no_cache;
    const item_assembler listing(no_cache, path.folder(), /*show_hidden=*/true);
    // merge_scan_result needs a thumbnail and a flag to work with; both are dropped here because
    // only the properties are returned.
    pix::image thumbnail;
    bool thumbnail_loaded = false;
    listing.merge_scan_result(path, properties, thumbnail, thumbnail_loaded);
    return properties;
}

std::string sha1_hex(std::string_view text)
{
    sha1 digest;
    std::uint8_t out[sha1::digest_size];
    digest.update(text.data(), text.size());
    // finish writes the 20 raw bytes and must come after the last update; to_hex then turns each
    // byte into two digits, 40 in all.
    digest.finish(out);
    return str::to_hex(out, sizeof out);
}

std::string sha256_hex(std::string_view text)
{
    sha256 digest;
    std::uint8_t out[sha256::digest_size];
    digest.update(text.data(), text.size());
    digest.finish(out);
    return str::to_hex(out, sizeof out);
}

std::string_view sample_paragraph()
{
    // The view points at a constant of the program, so it stays valid for the whole run.
    return paragraph;
}

}  // namespace te
