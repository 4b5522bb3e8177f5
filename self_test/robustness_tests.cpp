// self_test/robustness_tests.cpp: the self-tests of the metadata readers
// against damaged files: every byte of a small sample is set to 255 in turn
// and the damaged bytes are scanned; a scan must return, with or without
// properties. The sanitizer build of CI runs them too, so a read outside
// the bytes fails there.
#include "self_test/test_bodies.h"

#include "media/codecs.h"
#include "media/const_buffer.h"
#include "metadata/byte_source.h"
#include "metadata/file_source.h"
#include "metadata/format_reader.h"
#include "metadata/media_scanner.h"
#include "metadata/image.h"
#include "metadata/property_set.h"
#include "self_test/assertions.h"
#include "self_test/fixtures.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace te {
namespace {

// Samples are a few KB (the MP3 some 200 KB); a larger file is not a
// robustness sample.
constexpr std::uint64_t max_damaged_bytes = 1u << 20;

std::vector<std::uint8_t> read_sample(const char* name)
{
    const file_source source(sample_path(name).str());
    if (!source.is_open() || source.size() == 0 || source.size() > max_damaged_bytes)
        throw self_test_failure(std::string("Test - sample: ") + name + " cannot be read");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(source.size()));
    if (!source.read(0, bytes))
        throw self_test_failure(std::string("Test - sample: ") + name + " cannot be read");
    return bytes;
}

}  // namespace

void test_not_crash_on_image(const char* name)
{
    std::vector<std::uint8_t> bytes = read_sample(name);
    pix::codecs reader;
    for (std::uint8_t& byte : bytes) {
        const std::uint8_t kept = byte;
        byte = 255;
        prop::set properties;
        (void)reader.scan_photo_metadata(pix::const_buffer(bytes.data(), bytes.size()), properties);
        byte = kept;
    }
}

void test_not_crash_on_audio()
{
    std::vector<std::uint8_t> bytes = read_sample("colorblind.mp3");
    const file_path no_path;
    for (std::uint8_t& byte : bytes) {
        const std::uint8_t kept = byte;
        byte = 255;
        const memory_source source(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
        pix::image cover;
        prop::set properties;
        (void)prop::media_scanner::read_mp3(reader_input{source, no_path}, cover, properties);
        byte = kept;
    }
}

}  // namespace te
