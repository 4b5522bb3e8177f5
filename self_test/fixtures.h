// self_test/fixtures.h: the fixed places and shared helpers of the
// self-tests: the test data folder with its samples, the scratch files a
// run makes and deletes, the loading of a sample's metadata, the digest
// helpers and the sample paragraph.
//
// The test data folder is the first "test" folder holding the samples
// among the program's data folders (te::program_data_folders: beside the
// running executable, in the data of the prefix it runs from, in that of
// the prefix it was configured for); it is looked up once. A place taken by
// something other than a folder (an installed program's "test" beside it
// is the system's /usr/bin/test) is no place for it. Where no place holds
// the samples, whatever asks for the folder or a sample throws
// samples_missing: the test that needed them cannot run here, which the
// runner counts as skipped, not failed. Samples are found by name ignoring case (the tests
// name one file "Test.jpg" and "test.jpg"). Scratch files are new files in
// this run's private temporary folder (O_EXCL); the list of them is
// guarded, so tests on a worker add to it while the user-interface thread
// deletes them after a run. Any thread.
#pragma once

#include "foundation/file_path.h"
#include "foundation/folder_path.h"
#include "metadata/property_set.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace te {

// Thrown where a test asks for the samples and no place holds them.
class samples_missing : public std::runtime_error {
public:
    samples_missing() : std::runtime_error("the sample set is not installed") {}
};

// The places where the test data folder is looked for, in order; none
// where something other than a folder lies.
std::vector<std::string> test_data_places();
// The test data folder. Throws samples_missing when no place holds the
// samples.
const folder_path& test_data_folder();
// True when a test data folder was found.
bool test_data_found();
// The sample `name` of the test data folder, its name matched ignoring
// case; the path under the exact name when no file matches (a missing
// sample then fails where it is read). Throws samples_missing when no
// place holds the samples.
file_path sample_path(std::string_view name);

// A new, empty file in the run's temporary folder ending in `extension`
// (te::file_path::temp), recorded for deletion after the run. Throws the
// failure text when no file could be made.
file_path make_scratch_file(std::string_view extension);
// Records `path` (a file a test made beside a scratch file, such as a
// sidecar) for deletion after the run.
void add_scratch_file(const file_path& path);
// The recorded scratch files, oldest first.
std::vector<file_path> scratch_files();
// Deletes every recorded scratch file (failures ignored) and empties the
// list.
void delete_scratch_files();

// What load_photo_metadata parses: bit 1 the Exif block, bit 2 the IPTC
// blocks, bit 4 the XMP packet.
inline constexpr int metadata_exif = 1;
inline constexpr int metadata_iptc = 2;
inline constexpr int metadata_xmp = 4;
inline constexpr int metadata_all = metadata_exif | metadata_iptc | metadata_xmp;

// The properties of the blocks `parts` asks for, found in the photo at
// `path` and parsed in the order Exif, IPTC, XMP. A file that cannot be
// read (or is over 256 MiB) or a missing block adds nothing; never throws.
prop::set load_photo_metadata(int parts, const file_path& path);

// The properties the indexer gives the file at `path`: those of
// pix::codecs::load_image, completed as a listing completes them (Size,
// Modified, FileName and the values of an XMP sidecar beside it). An
// unreadable file gives what could be read, never a throw.
prop::set load_file_properties(const file_path& path);

// The SHA-1 / SHA-256 digest of the bytes of `text` as 40 / 64 upper-case
// hexadecimal digits.
std::string sha1_hex(std::string_view text);
std::string sha256_hex(std::string_view text);

// The sample paragraph of the text, digest, cipher and cache tests: 839
// characters of plain English prose about a home computer of the 1980s.
std::string_view sample_paragraph();

}  // namespace te
