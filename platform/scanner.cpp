#include "platform/scanner.h"

#include "platform/sane_library.h"

#include <sane/saneopts.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// A scan larger than this is refused: no sheet at a sane resolution
// comes near it, so a device that claims more is broken.
constexpr std::uint64_t largest_scan_bytes = std::uint64_t{1} << 30;

// SANE initialised for the life of one object, one call at a time.
std::mutex& sane_lock()
{
    static std::mutex lock;
    return lock;
}

class sane_session {
public:
    // Loads libsane on first use; not ready when it cannot be loaded.
    sane_session() { m_ready = sane::load() && sane::sane_init(nullptr, nullptr) == SANE_STATUS_GOOD; }
    ~sane_session()
    {
        if (m_ready)
            sane::sane_exit();
    }
    sane_session(const sane_session&) = delete;
    sane_session& operator=(const sane_session&) = delete;
    bool ready() const { return m_ready; }

private:
    bool m_ready = false;
};

class open_device {
public:
    explicit open_device(const std::string& name) { m_status = sane::sane_open(name.c_str(), &m_handle); }
    ~open_device()
    {
        if (m_status == SANE_STATUS_GOOD)
            sane::sane_close(m_handle);
    }
    open_device(const open_device&) = delete;
    open_device& operator=(const open_device&) = delete;
    SANE_Status status() const { return m_status; }
    SANE_Handle handle() const { return m_handle; }

private:
    SANE_Handle m_handle = nullptr;
    SANE_Status m_status = SANE_STATUS_INVAL;
};

// The number of the option named `name`; -1 when the device has none.
int find_option(SANE_Handle device, const char* name)
{
    for (int n = 1;; ++n) {
        const SANE_Option_Descriptor* option = sane::sane_get_option_descriptor(device, n);
        if (!option)
            return -1;
        if (option->name && std::strcmp(option->name, name) == 0 && SANE_OPTION_IS_SETTABLE(option->cap))
            return n;
    }
}

// Sets the resolution (an integer or a fixed-point option); a device that
// refuses keeps its own.
void set_resolution(SANE_Handle device, int dpi)
{
    const int n = find_option(device, SANE_NAME_SCAN_RESOLUTION);
    if (n < 0)
        return;
    const SANE_Option_Descriptor* option = sane::sane_get_option_descriptor(device, n);
    SANE_Word value = option->type == SANE_TYPE_FIXED ? SANE_FIX(dpi) : dpi;
    if (option->type == SANE_TYPE_INT || option->type == SANE_TYPE_FIXED)
        (void)sane::sane_control_option(device, n, SANE_ACTION_SET_VALUE, &value, nullptr);
}

// Sets the colour or grey mode where the device offers it.
void set_mode(SANE_Handle device, bool colour)
{
    const int n = find_option(device, SANE_NAME_SCAN_MODE);
    if (n < 0)
        return;
    const SANE_Option_Descriptor* option = sane::sane_get_option_descriptor(device, n);
    if (option->type != SANE_TYPE_STRING || option->size <= 0)
        return;
    std::vector<char> value(static_cast<std::size_t>(option->size), '\0');
    const char* wanted = colour ? SANE_VALUE_SCAN_MODE_COLOR : SANE_VALUE_SCAN_MODE_GRAY;
    std::strncpy(value.data(), wanted, value.size() - 1);
    (void)sane::sane_control_option(device, n, SANE_ACTION_SET_VALUE, value.data(), nullptr);
}

using scanned = result<QImage>;

// The failure SANE reported as `status`: ECANCELED for a cancel, else EIO.
scanned failure(SANE_Status status)
{
    return scanned::failure(status == SANE_STATUS_CANCELLED ? ECANCELED : EIO, sane::sane_strstatus(status));
}

// The 8-bit sample `index` of a row of `depth`-bit samples.
int sample(const unsigned char* row, int index, int depth)
{
    if (depth == 16)
        return row[2 * index + (std::endian::native == std::endian::little ? 1 : 0)];
    if (depth == 1)
        return (row[index / 8] >> (7 - index % 8)) & 1 ? 0 : 255;  // a set bit is black
    return row[index];
}

class sane_scanner final : public scanner_i {
public:
    std::vector<scanner_device> devices() override
    {
        const std::lock_guard hold(sane_lock());
        const sane_session session;
        std::vector<scanner_device> out;
        const SANE_Device** list = nullptr;
        if (!session.ready() || sane::sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || !list)
            return out;
        for (int n = 0; list[n]; ++n) {
            const SANE_Device& device = *list[n];
            std::string label = std::string(device.vendor ? device.vendor : "") + " " + (device.model ? device.model : "");
            out.push_back({device.name ? device.name : "", label});
        }
        return out;
    }

    result<QImage> scan(const scan_request& request, const std::atomic<bool>& cancel) override
    {
        const std::lock_guard hold(sane_lock());
        const sane_session session;
        if (!session.ready())
            return scanned::failure(ENODEV, sane::load() ? "SANE did not start" : sane::load_error());
        const open_device device(request.device);
        if (device.status() == SANE_STATUS_INVAL || device.status() == SANE_STATUS_IO_ERROR)
            return scanned::failure(ENODEV, sane::sane_strstatus(device.status()));
        if (device.status() != SANE_STATUS_GOOD)
            return failure(device.status());
        set_resolution(device.handle(), request.resolution);
        set_mode(device.handle(), request.colour);
        return read_picture(device.handle(), cancel);
    }

private:
    // Ends the scan job on `device` and waits for the backend to finish it:
    // sane_cancel only asks, and a backend reading on a thread of its own is
    // done with it only when sane_read stops answering GOOD (the thread must
    // be gone before sane_exit unloads the backend).
    static void cancel_scan(SANE_Handle device)
    {
        sane::sane_cancel(device);
        unsigned char rest[4096];
        for (int n = 0; n < 100000; ++n) {
            SANE_Int length = 0;
            if (sane::sane_read(device, rest, sizeof rest, &length) != SANE_STATUS_GOOD)
                return;
        }
    }

    static result<QImage> read_picture(SANE_Handle device, const std::atomic<bool>& cancel)
    {
        const SANE_Status started = sane::sane_start(device);
        if (started != SANE_STATUS_GOOD)
            return failure(started);
        SANE_Parameters params{};
        const SANE_Status described = sane::sane_get_parameters(device, &params);
        if (described != SANE_STATUS_GOOD) {
            cancel_scan(device);
            return failure(described);
        }
        std::vector<unsigned char> bytes;
        unsigned char chunk[64 * 1024];
        for (;;) {
            if (cancel.load()) {
                cancel_scan(device);
                return failure(SANE_STATUS_CANCELLED);
            }
            SANE_Int length = 0;
            const SANE_Status read = sane::sane_read(device, chunk, sizeof chunk, &length);
            if (read == SANE_STATUS_EOF)
                break;
            if (read != SANE_STATUS_GOOD) {
                cancel_scan(device);
                return failure(read);
            }
            if (bytes.size() + static_cast<std::size_t>(length) > largest_scan_bytes) {
                cancel_scan(device);
                return scanned::failure(EFBIG, "the scan is larger than 1 GiB");
            }
            bytes.insert(bytes.end(), chunk, chunk + length);
        }
        sane::sane_cancel(device);  // ends the scan job; required after EOF
        if (params.format != SANE_FRAME_GRAY && params.format != SANE_FRAME_RGB)
            return scanned::failure(EIO, "the scanner sent a picture of an unknown kind");
        const scan_frame frame{params.format == SANE_FRAME_RGB, params.depth, params.bytes_per_line,
                               params.pixels_per_line};
        QImage picture = picture_from_scan(bytes, frame);
        if (picture.isNull() || picture.height() == 0)
            return scanned::failure(EIO, "the scanner sent a picture of an unknown kind");
        return picture;
    }
};

}  // namespace

QImage picture_from_scan(const std::vector<unsigned char>& bytes, const scan_frame& frame)
{
    if (frame.depth != 1 && frame.depth != 8 && frame.depth != 16)
        return {};
    if ((frame.colour && frame.depth == 1) || frame.bytes_per_line <= 0 || frame.pixels_per_line <= 0)
        return {};
    const auto line_bytes = static_cast<std::size_t>(frame.bytes_per_line);
    const std::size_t samples = static_cast<std::size_t>(frame.pixels_per_line) * (frame.colour ? 3 : 1);
    if (line_bytes < (samples * static_cast<std::size_t>(frame.depth) + 7) / 8)
        return {};
    const std::size_t lines = bytes.size() / line_bytes;
    if (lines == 0 || lines > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return {};
    QImage out(frame.pixels_per_line, static_cast<int>(lines),
               frame.colour ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (out.isNull())
        return {};
    for (std::size_t y = 0; y < lines; ++y) {
        const unsigned char* row = bytes.data() + y * line_bytes;
        uchar* target = out.scanLine(static_cast<int>(y));
        for (std::size_t x = 0; x < samples; ++x)
            target[x] = static_cast<uchar>(sample(row, static_cast<int>(x), frame.depth));
    }
    return out;
}

std::unique_ptr<scanner_i> make_sane_scanner()
{
    return std::make_unique<sane_scanner>();
}

}  // namespace platform
