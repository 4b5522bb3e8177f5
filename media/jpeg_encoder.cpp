// media/jpeg_encoder.cpp: libjpeg-turbo compression of 32-bit rows into a
// growing byte buffer.
#include "media/jpeg_encoder.h"

#include "media/jpeg_error.h"

#include <vector>

namespace pix {

namespace {

// The destination hands the library this many bytes at a time.
constexpr std::size_t chunk_size = 65536;

}  // namespace

struct jpeg_encoder::state {
    jpeg_compress_struct info{};
    jpeg_destination_mgr destination{};
    jpeg_error_trap trap;
    std::vector<std::uint8_t> output;  // the bytes written so far, and the chunk being filled
    bool created = false;
};

namespace {

// The client data of the compression object is the output buffer.
std::vector<std::uint8_t>& output_of(j_compress_ptr c)
{
    return *static_cast<std::vector<std::uint8_t>*>(c->client_data);
}

// The library writes into the free tail of `output`, which grows by a chunk
// each time it is full; the used length is trimmed at the end. Running out
// of memory becomes a library error: no C++ exception may cross its frames.
void grow_output(j_compress_ptr c, std::size_t used)
{
    bool grown = true;
    try {
        output_of(c).resize(used + chunk_size);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown)
        raise_jpeg_error(reinterpret_cast<j_common_ptr>(c), "out of memory for the encoded JPEG");
    c->dest->next_output_byte = output_of(c).data() + used;
    c->dest->free_in_buffer = chunk_size;
}

void init_destination(j_compress_ptr c)
{
    grow_output(c, 0);
}

boolean empty_output_buffer(j_compress_ptr c)
{
    grow_output(c, output_of(c).size());
    return TRUE;
}

void term_destination(j_compress_ptr c)
{
    auto& output = output_of(c);
    output.resize(output.size() - c->dest->free_in_buffer);
}

}  // namespace

jpeg_encoder::jpeg_encoder() : m(std::make_unique<state>())
{
    m->trap.install(*reinterpret_cast<j_common_ptr>(&m->info));
    trap_jpeg_errors(m->trap, [s = m.get()] { jpeg_create_compress(&s->info); });
    m->created = true;
    m->info.client_data = &m->output;
    m->destination.init_destination = init_destination;
    m->destination.empty_output_buffer = empty_output_buffer;
    m->destination.term_destination = term_destination;
    m->info.dest = &m->destination;
}

jpeg_encoder::~jpeg_encoder()
{
    if (m->created)
        jpeg_destroy_compress(&m->info);
}

void jpeg_encoder::start(int width, int height, int quality)
{
    m->output.clear();
    jpeg_abort_compress(&m->info);  // a picture left unfinished by an error starts afresh
    state* s = m.get();
    trap_jpeg_errors(m->trap, [s, width, height, quality] {
        jpeg_compress_struct& c = s->info;
        c.image_width = static_cast<JDIMENSION>(width < 0 ? 0 : width);
        c.image_height = static_cast<JDIMENSION>(height < 0 ? 0 : height);
        c.input_components = 4;
        c.in_color_space = JCS_EXT_BGRX;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, quality, TRUE);
        jpeg_set_colorspace(&c, JCS_YCbCr);
        c.dct_method = JDCT_FLOAT;
        c.optimize_coding = TRUE;  // tables made for the picture: smaller, nothing lost
        jpeg_start_compress(&c, TRUE);
    });
}

int jpeg_encoder::write_rows(const std::uint8_t* const* rows, int count)
{
    if (count <= 0)
        return 0;
    state* s = m.get();
    return static_cast<int>(trap_jpeg_errors(m->trap, [s, rows, count] {
        return jpeg_write_scanlines(&s->info, const_cast<JSAMPARRAY>(rows), static_cast<JDIMENSION>(count));
    }));
}

te::blob jpeg_encoder::finish(bool abort_if_incomplete)
{
    if (abort_if_incomplete && m->info.next_scanline < m->info.image_height) {
        jpeg_abort_compress(&m->info);
        m->output.clear();
        return {};
    }
    state* s = m.get();
    trap_jpeg_errors(m->trap, [s] { jpeg_finish_compress(&s->info); });
    te::blob bytes;
    bytes.assign(m->output.data(), static_cast<std::uint32_t>(m->output.size()));
    m->output.clear();
    return bytes;
}

te::blob jpeg_encoder::encode(int width, int height, std::ptrdiff_t stride, const std::uint8_t* first_row, int quality)
{
    start(width, height, quality);
    std::vector<const std::uint8_t*> rows(static_cast<std::size_t>(std::max(height, 0)));
    for (int i = 0; i < height; ++i)
        rows[static_cast<std::size_t>(i)] = first_row + i * stride;
    int written = 0;
    while (written < height) {
        const int n = write_rows(rows.data() + written, height - written);
        if (n <= 0)
            break;
        written += n;
    }
    return finish(true);
}

}  // namespace pix
