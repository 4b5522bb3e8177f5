// media/jpeg_decoder.cpp: libjpeg-turbo decompression from memory into
// 32-bit rows, with DCT scaling and CMYK conversion.
#include "media/jpeg_decoder.h"

#include "foundation/error_log.h"
#include "media/jpeg_error.h"

#include <algorithm>
#include <cstdint>

namespace pix {

namespace {

constexpr const char* close_place = "void __thiscall jpeg_decoder::close(void)";

// libjpeg's own working memory (coefficient buffers of multi-scan pictures,
// strips) is capped, so that a crafted header cannot make it allocate more.
constexpr long max_library_memory = 1L << 30;

// A progressive picture of more scans than this is refused: every scan walks
// the whole coefficient buffer, so a crafted file of thousands of tiny scans
// would cost seconds.
constexpr int max_scans = 500;

const JOCTET end_of_image[2] = {0xFF, JPEG_EOI};

void init_source(j_decompress_ptr) {}
void term_source(j_decompress_ptr) {}

// No more bytes will come: hand over an end-of-image marker and suspend, so
// that the call that wanted more bytes returns with what it has.
boolean fill_input_buffer(j_decompress_ptr d)
{
    d->src->next_input_byte = end_of_image;
    d->src->bytes_in_buffer = 2;
    return FALSE;
}

void skip_input_data(j_decompress_ptr d, long n)
{
    if (n <= 0)
        return;
    const std::size_t skip = std::min(static_cast<std::size_t>(n), d->src->bytes_in_buffer);
    d->src->next_input_byte += skip;
    d->src->bytes_in_buffer -= skip;
}

void limit_scans(j_common_ptr object)
{
    if (reinterpret_cast<j_decompress_ptr>(object)->input_scan_number > max_scans)
        raise_jpeg_error(object, "JPEG has more than 500 scans");
}

// In place: C, M, Y, K bytes (as Adobe stores them, inverted) to B, G, R, 0.
void cmyk_to_bgr0(std::uint8_t* row, JDIMENSION width)
{
    for (JDIMENSION x = 0; x < width; ++x, row += 4) {
        const unsigned c = row[0], m = row[1], y = row[2], k = row[3];
        row[0] = static_cast<std::uint8_t>((y * k) >> 8);
        row[1] = static_cast<std::uint8_t>((m * k) >> 8);
        row[2] = static_cast<std::uint8_t>((c * k) >> 8);
        row[3] = 0;
    }
}

// The scale, in eighths (1 to 8), of the smallest of libjpeg-turbo's M/8
// DCT scalings whose size still covers `fitted`: 8 (full size) without a
// target. The library rounds a reduced side up, so the side rounded down
// covering the fit is enough. Less is decoded than at the power of two
// above it (a 4000 x 3000 picture fitted into 2400 x 1800 decodes at 5/8),
// and less is left for the scaler; but 3/8 gives way to 1/2: its 3 x 3
// and (for subsampled colour) 6 x 6 inverse DCTs are plain C where those of
// 1/2 are vectorised, and a 1024 x 683 preview fitted into 300 x 200
// decodes and scales at 1/2 (512 x 342) in some 12 % less time than at 3/8.
unsigned eighths_for(JDIMENSION width, JDIMENSION height, pix::sizei fitted)
{
    if (fitted.cx <= 0 && fitted.cy <= 0)
        return 8;
    for (unsigned m = 1; m < 8; ++m)
        if (static_cast<long>(std::uint64_t{width} * m / 8) >= fitted.cx
            && static_cast<long>(std::uint64_t{height} * m / 8) >= fitted.cy)
            return m == 3 ? 4 : m;
    return 8;
}

}  // namespace

struct jpeg_decoder::state {
    jpeg_decompress_struct info{};
    jpeg_source_mgr source{};
    jpeg_progress_mgr progress{};
    jpeg_error_trap trap;
    bool created = false;
    bool started = false;  // between a start that returned true and close
};

jpeg_decoder::jpeg_decoder() : m(std::make_unique<state>())
{
    m->trap.install(*reinterpret_cast<j_common_ptr>(&m->info));
    trap_jpeg_errors(m->trap, [s = m.get()] { jpeg_create_decompress(&s->info); });
    m->created = true;
    m->source.init_source = init_source;
    m->source.fill_input_buffer = fill_input_buffer;
    m->source.skip_input_data = skip_input_data;
    m->source.resync_to_restart = jpeg_resync_to_restart;
    m->source.term_source = term_source;
    m->info.src = &m->source;
    m->progress.progress_monitor = limit_scans;
    m->info.progress = &m->progress;
    m->info.mem->max_memory_to_use = max_library_memory;
}

jpeg_decoder::~jpeg_decoder()
{
    if (m->created)
        jpeg_destroy_decompress(&m->info);  // destroying never raises an error
}

bool jpeg_decoder::start(const_buffer bytes, pix::sizei target, int denominator)
{
    m->started = false;
    m->source.next_input_byte = bytes.data;
    m->source.bytes_in_buffer = bytes.empty() ? 0 : bytes.size;
    state* s = m.get();
    const bool started = trap_jpeg_errors(m->trap, [s, target, denominator]() -> bool {
        jpeg_decompress_struct& d = s->info;
        if (jpeg_read_header(&d, TRUE) != JPEG_HEADER_OK)
            return false;
        d.out_color_space = (d.jpeg_color_space == JCS_CMYK || d.jpeg_color_space == JCS_YCCK) ? JCS_CMYK : JCS_EXT_BGRX;
        d.do_fancy_upsampling = FALSE;
        d.do_block_smoothing = FALSE;
        d.raw_data_out = FALSE;
        if (target.cx != 0 || target.cy != 0) {
            const pix::sizei size{static_cast<int>(std::min<JDIMENSION>(d.image_width, 65535)),
                             static_cast<int>(std::min<JDIMENSION>(d.image_height, 65535))};
            d.scale_num = eighths_for(d.image_width, d.image_height, pix::sizei::scale_to_fit(size, target, true));
            d.scale_denom = 8;
        } else if (denominator > 0) {
            d.scale_num = 1;
            d.scale_denom = static_cast<unsigned>(denominator);
        }
        // A reduced decode takes the integer inverse DCT where it is 8 x 8
        // (only the subsampled colour of a 1/2 decode): it is faster than the
        // floating-point one, and its last-bit differences are far below
        // those of the reduction itself.
        d.dct_method = d.scale_num < d.scale_denom ? JDCT_ISLOW : JDCT_FLOAT;
        return jpeg_start_decompress(&d) == TRUE;
    });
    m->started = started;
    return started;
}

bool jpeg_decoder::start_full(const te::blob& bytes)
{
    return start(const_buffer(bytes), {0, 0}, 1);
}

pix::sizei jpeg_decoder::image_size() const
{
    if (!m->started)
        return {0, 0};
    return {static_cast<int>(m->info.image_width), static_cast<int>(m->info.image_height)};
}

int jpeg_decoder::output_width() const
{
    return m->started ? static_cast<int>(m->info.output_width) : 0;
}

int jpeg_decoder::output_height() const
{
    return m->started ? static_cast<int>(m->info.output_height) : 0;
}

int jpeg_decoder::read_rows(std::uint8_t* const* rows, int count)
{
    if (!m->started || count <= 0 || m->info.output_scanline >= m->info.output_height)
        return 0;
    state* s = m.get();
    const JDIMENSION n = trap_jpeg_errors(m->trap, [s, rows, count] {
        return jpeg_read_scanlines(&s->info, const_cast<JSAMPARRAY>(rows), static_cast<JDIMENSION>(count));
    });
    if (m->info.out_color_space == JCS_CMYK)
        for (JDIMENSION i = 0; i < n; ++i)
            cmyk_to_bgr0(rows[i], m->info.output_width);
    return static_cast<int>(n);
}

void jpeg_decoder::close() noexcept
{
    state* s = m.get();
    const bool complete = s->started && s->info.output_scanline >= s->info.output_height;
    s->started = false;
    try {
        if (complete && trap_jpeg_errors(s->trap, [s] { return jpeg_finish_decompress(&s->info); }) == TRUE)
            return;
    } catch (const std::exception& e) {
        te::log_exception(close_place, e);
    }
    jpeg_abort_decompress(&s->info);  // releases the picture's memory; never raises an error
}

}  // namespace pix
