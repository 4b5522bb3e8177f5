// media/jpeg_lossless.cpp: Huffman optimisation through libjpeg's
// coefficient interface, and the quality estimate from the DQT tables.
#include "media/jpeg_lossless.h"

#include "media/jpeg_error.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

namespace pix {

namespace {

// As the transforms: larger pictures are refused before their coefficients
// are read, and libjpeg's own working memory is capped.
constexpr std::uint64_t repack_max_pixels = std::uint64_t{1} << 28;
constexpr long repack_max_memory = 1L << 30;
constexpr int repack_max_scans = 500;

void limit_repack_scans(j_common_ptr object)
{
    if (reinterpret_cast<j_decompress_ptr>(object)->input_scan_number > repack_max_scans)
        raise_jpeg_error(object, "JPEG has more than 500 scans");
}

// A libjpeg destination that writes into a vector it grows: the bytes are
// ours on every path (libjpeg's memory destination frees and replaces its
// buffer as it grows, and hands the last one over only when it finishes).
struct vector_destination {
    jpeg_destination_mgr pub{};
    std::vector<unsigned char> bytes;
};

vector_destination& destination_of(j_compress_ptr c)
{
    return *reinterpret_cast<vector_destination*>(c->dest);
}

// Resizes `d` to `size` bytes; a failed allocation is a library error
// (no exception may cross libjpeg's frames).
void resize_or_raise(j_compress_ptr c, vector_destination& d, std::size_t size)
{
    bool resized = true;
    try {
        d.bytes.resize(size);
    } catch (const std::bad_alloc&) {
        resized = false;
    }
    if (!resized)
        raise_jpeg_error(reinterpret_cast<j_common_ptr>(c), "no memory for the rewritten JPEG");
}

void start_vector(j_compress_ptr c)
{
    vector_destination& d = destination_of(c);
    resize_or_raise(c, d, 64 * 1024);
    d.pub.next_output_byte = d.bytes.data();
    d.pub.free_in_buffer = d.bytes.size();
}

// Called with the buffer full: doubles it and goes on after the written bytes.
boolean grow_vector(j_compress_ptr c)
{
    vector_destination& d = destination_of(c);
    const std::size_t used = d.bytes.size();
    resize_or_raise(c, d, used * 2);
    d.pub.next_output_byte = d.bytes.data() + used;
    d.pub.free_in_buffer = d.bytes.size() - used;
    return TRUE;
}

void end_vector(j_compress_ptr c)
{
    vector_destination& d = destination_of(c);
    d.bytes.resize(d.bytes.size() - d.pub.free_in_buffer);
}

// Both library objects, destroyed on every path; the output is `dest`'s.
struct repack {
    jpeg_decompress_struct in{};
    jpeg_compress_struct out{};
    jpeg_progress_mgr progress{};
    jpeg_error_trap trap;
    bool in_made = false;
    bool out_made = false;
    vector_destination dest;

    repack() = default;
    repack(const repack&) = delete;
    repack& operator=(const repack&) = delete;
    ~repack()
    {
        if (out_made)
            jpeg_destroy_compress(&out);
        if (in_made)
            jpeg_destroy_decompress(&in);
    }
};

// Reads the header of `jpeg` into `r.in` (with APPn and COM segments kept);
// throws on a header that cannot be read or a picture too large.
void read_repack_header(repack& r, std::span<const std::uint8_t> jpeg)
{
    r.trap.install(*reinterpret_cast<j_common_ptr>(&r.in));
    trap_jpeg_errors(r.trap, [&r] { jpeg_create_decompress(&r.in); });
    r.in_made = true;
    r.in.mem->max_memory_to_use = repack_max_memory;
    r.progress.progress_monitor = limit_repack_scans;
    r.in.progress = &r.progress;
    const int header = trap_jpeg_errors(r.trap, [&r, jpeg] {
        jpeg_mem_src(&r.in, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
        jpeg_save_markers(&r.in, JPEG_COM, 0xFFFF);
        for (int n = 0; n < 16; ++n)
            jpeg_save_markers(&r.in, JPEG_APP0 + n, 0xFFFF);
        return jpeg_read_header(&r.in, TRUE);
    });
    if (header != JPEG_HEADER_OK)
        throw jpeg_exception("the JPEG header cannot be read");
    if (std::uint64_t{r.in.image_width} * r.in.image_height > repack_max_pixels)
        throw jpeg_exception("the JPEG is too large to rewrite");
}

// libjpeg's quality scaling of one standard table entry.
unsigned quality_scaled_entry(unsigned base, int quality)
{
    const long scale = quality < 50 ? 5000L / quality : 200L - 2L * quality;
    const long value = (static_cast<long>(base) * scale + 50) / 100;
    return static_cast<unsigned>(value < 1 ? 1 : value > 255 ? 255 : value);
}

// libjpeg's standard tables, natural order.
constexpr unsigned standard_luminance[64] = {
    16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56,
    14, 17, 22, 29, 51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr unsigned standard_chrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99, 99, 99,
    47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// How far `table` is from the standard `base` at `quality`.
std::uint64_t table_distance(const JQUANT_TBL* table, const unsigned (&base)[64], int quality)
{
    if (table == nullptr)
        return 0;
    std::uint64_t sum = 0;
    for (int i = 0; i < 64; ++i) {
        const long d = static_cast<long>(table->quantval[i]) - static_cast<long>(quality_scaled_entry(base[i], quality));
        sum += static_cast<std::uint64_t>(d < 0 ? -d : d);
    }
    return sum;
}

}  // namespace

te::blob optimized_jpeg(std::span<const std::uint8_t> jpeg)
{
    repack r;
    read_repack_header(r, jpeg);
    r.out.err = r.in.err;  // one trap for both objects
    trap_jpeg_errors(r.trap, [&r] { jpeg_create_compress(&r.out); });
    r.out_made = true;
    trap_jpeg_errors(r.trap, [&r] {
        jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&r.in);
        jpeg_copy_critical_parameters(&r.in, &r.out);
        r.out.optimize_coding = TRUE;
        if (r.in.progressive_mode)
            jpeg_simple_progression(&r.out);
        // The source's own JFIF and Adobe segments are copied below.
        r.out.write_JFIF_header = FALSE;
        r.out.write_Adobe_marker = FALSE;
        r.dest.pub.init_destination = start_vector;
        r.dest.pub.empty_output_buffer = grow_vector;
        r.dest.pub.term_destination = end_vector;
        r.out.dest = &r.dest.pub;
        jpeg_write_coefficients(&r.out, coefficients);
        for (jpeg_saved_marker_ptr m = r.in.marker_list; m != nullptr; m = m->next)
            jpeg_write_marker(&r.out, m->marker, m->data, m->data_length);
        jpeg_finish_compress(&r.out);
        jpeg_finish_decompress(&r.in);
    });
    te::blob out;
    const std::vector<unsigned char>& made = r.dest.bytes;
    if (made.empty() || made.size() >= jpeg.size() || made.size() > std::numeric_limits<std::uint32_t>::max()) {
        out.assign(jpeg.data(), static_cast<std::uint32_t>(jpeg.size()));
        return out;
    }
    out.assign(made.data(), static_cast<std::uint32_t>(made.size()));
    return out;
}

int estimated_jpeg_quality(std::span<const std::uint8_t> jpeg)
{
    try {
        repack r;
        read_repack_header(r, jpeg);
        const JQUANT_TBL* luminance = r.in.quant_tbl_ptrs[0];
        if (luminance == nullptr)
            return 0;
        const JQUANT_TBL* chrominance = r.in.num_components > 1 ? r.in.quant_tbl_ptrs[1] : nullptr;
        int best = 0;
        std::uint64_t nearest = std::numeric_limits<std::uint64_t>::max();
        for (int q = 100; q >= 1; --q) {
            const std::uint64_t d = table_distance(luminance, standard_luminance, q) + table_distance(chrominance, standard_chrominance, q);
            if (d < nearest) {
                nearest = d;
                best = q;
            }
        }
        return best;
    } catch (const jpeg_exception&) {
        return 0;
    }
}

}  // namespace pix
