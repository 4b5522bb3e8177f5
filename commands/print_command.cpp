// commands/print_command.cpp: "Print": the selected photos, one a page,
// after the desktop's print dialog (printer, copies, paper; "Print to
// File" writes a PDF).
#include "catalogue/file_item.h"
#include "catalogue/item_set.h"
#include "commands/command.h"
#include "commands/enabled_queries.h"
#include "commands/main_window.h"
#include "commands/picture_handoff_commands.h"
#include "commands/results_popup.h"
#include "foundation/error_log.h"
#include "media/codecs.h"
#include "media/surface_transform.h"
#include "metadata/property_key.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/message_popup.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace te {
namespace {

// 0x400 is bit 10, and the shift by 32 moves it to bit 42. The operand has to be 64 bits wide
// before the shift, as the result does not fit in 32.
constexpr std::uint64_t print_feature_bit = std::uint64_t{0x400} << 32;
constexpr double margin_inches = 0.5;

// The photo `path` upright, fitted into `limit` (never enlarged: the
// printer scales it); null when it cannot be read.
QImage printable_picture(const file_path& path, pix::sizei limit)
{
    // An exception while loading or decoding is logged and becomes a null picture, so one bad file
    // costs its own page and the rest of the job goes on.
    try {
        pix::codecs pictures;
        prop::set properties;
        const auto loaded = pictures.load_image(path, properties);
        if (!loaded || !loaded->is_complete())
            return {};
        const pix::image& picture = *loaded;
        const int orientation = properties.get_int(prop::orientation, 1);
        // `limit` describes the upright page, but decoding comes before the turn, so a sideways
        // photo needs the sides swapped: for a 4000 x 6000 area it is decoded within 6000 x 4000,
        // and upright() then brings it back within 4000 x 6000.
        if (pix::is_sideways_orientation(orientation))
            limit = {limit.cy, limit.cx};
        pix::surface surface = pictures.decode_surface_from_image(picture, limit);
        if (!surface.is_valid())
            return {};
        surface = pix::upright(surface, orientation);
        if (!surface.is_valid())
            return {};
        // This QImage only points at the surface's pixels, which are freed when the function
        // returns; the copy() below gives the caller an image that owns its data.
        const QImage wrapped(surface.pixels.data(), surface.width, surface.height, surface.stride,
                             surface.has_alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        return wrapped.copy();
    } catch (const std::exception& failure) {
        log_exception("te::print_pictures", failure);
        return {};
    }
}

class print_command final : public command_i {
public:
    void invoke(view_state& state) override;
    bool enabled(const view_state& state) const override { return enabled_for_photos(state); }
};

void print_command::invoke(view_state& state)
{
    ::ui::messge_popup popup(state.context(), main_window());
    const auto selected = checked_selection(state, popup, "Print", [](const item_set& items) {
        return items.can_process("print", accept_all, /*folders_allowed=*/false);
    });
    if (!selected)
        return;
    // Recorded before the dialog opens, so a print that is then cancelled is counted as well.
    state.options().record_features(print_feature_bit);
    std::vector<file_path> files;
    for (const auto& file : selected->files)
        files.push_back(file->path());
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, main_window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    (void)print_pictures(printer, files);
}

}  // namespace

int print_pictures(QPrinter& printer, const std::vector<file_path>& files)
{
    // Set before painting begins, so that coordinates start at the paper's corner and the margin
    // below is measured from the paper's edge, not from the printer's own printable area.
    printer.setFullPage(true);
    QPainter painter;
    // An empty list is tested first, so that begin() does not start a print job with nothing in
    // it.
    if (files.empty() || !painter.begin(&printer))
        return 0;
    const QRect paper = printer.pageLayout().fullRectPixels(printer.resolution());
    // Inches times dots per inch: at 600 dpi the half inch becomes 300 pixels on each side.
    const int margin = static_cast<int>(std::lround(margin_inches * printer.resolution()));
    const QRect area = paper.adjusted(margin, margin, -margin, -margin);
    int pages = 0;
    for (const file_path& path : files) {
        // begin() already supplies the first page, so a new one is asked for only from the second
        // file on. If that fails, the loop ends and the count covers the pages reached so far.
        if (pages > 0 && !printer.newPage())
            break;
        // Counted before the picture is read, so a file that leaves its page empty is still in the
        // returned number.
        ++pages;
        const QImage picture = printable_picture(path, {area.width(), area.height()});
        if (picture.isNull() || area.isEmpty())
            continue;
        // QRect's right() and bottom() name the last pixel inside, so 1 is added to get the outer
        // edge: a left of 300 and a width of 4000 give right() 4299 and an edge of 4300. With
        // keep_small false a small picture is enlarged to fit.
        const pix::recti placed = pix::recti::center_fit({picture.width(), picture.height()},
                                                         {area.left(), area.top(), area.right() + 1, area.bottom() + 1},
                                                         /*keep_small=*/false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(placed.left, placed.top, placed.width(), placed.height()), picture);
    }
    painter.end();
    return pages;
}

std::shared_ptr<command_i> make_print_command()
{
    return std::make_shared<print_command>();
}

}  // namespace te
