// platform/scanner.h: pictures from scanners through SANE. The devices are
// listed (local ones only) and one picture is acquired from a device with
// a resolution and a colour mode; the picture arrives as a QImage (8-bit
// grey or 24-bit colour). Calls are made one at a time, on any one thread
// at a time (SANE is not re-entrant): the command lists on the user-
// interface thread and scans on a worker while the user waits. Tests use
// SANE's "test" backend under a private SANE_CONFIG_DIR.
#pragma once

#include "platform/result.h"

#include <QImage>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct scanner_device {
    std::string name;   // the SANE device name, "test:0"
    std::string label;  // vendor and model for people
};

struct scan_request {
    std::string device;
    int resolution = 300;  // dots per inch; the device takes its nearest
    bool colour = true;    // else grey
};

// How a scanner described the bytes of one frame (SANE's parameters).
struct scan_frame {
    bool colour = false;      // red, green, blue samples; else grey
    int depth = 8;            // bits a sample: 1 (a set bit is black), 8 or 16
    int bytes_per_line = 0;   // a line's bytes, padding included
    int pixels_per_line = 0;
};

// The picture of `bytes` read as `frame` says, as many whole lines as the
// bytes hold (8-bit grey or 24-bit colour; 16-bit samples keep their high
// byte). Null for a frame kind other than these, lines shorter than their
// pixels need, or no whole line.
QImage picture_from_scan(const std::vector<unsigned char>& bytes, const scan_frame& frame);

class scanner_i {
public:
    virtual ~scanner_i() = default;
    // The connected devices; empty when there are none or SANE fails.
    virtual std::vector<scanner_device> devices() = 0;
    // Scans one picture as `request` says. Fails with ENODEV when no
    // scanner is connected or the device is gone, ECANCELED soon after
    // `cancel` becomes true, else EIO with SANE's text of the device's error.
    [[nodiscard]] virtual result<QImage> scan(const scan_request& request, const std::atomic<bool>& cancel) = 0;
};

// Scanners through SANE.
std::unique_ptr<scanner_i> make_sane_scanner();

}  // namespace platform
