// commands/desktop_background_command.cpp: "Desktop Background": a preview
// of the shown picture on a panel of the screen's shape, then the picture
// written as "Wallpaper.bmp" in the data folder at the screen's size and
// handed to the desktop (the portal, else GNOME's settings). With
// "Maximize image." the picture covers the whole screen, cut at two edges;
// without, it fits inside with bands of the desktop colour.
#include "catalogue/file_item.h"
#include "commands/command.h"
#include "commands/current_image.h"
#include "commands/desktop_services.h"
#include "commands/main_window.h"
#include "commands/picture_handoff_commands.h"
#include "foundation/arithmetic.h"
#include "foundation/error_log.h"
#include "foundation/known_folders.h"
#include "media/codecs.h"
#include "media/image_edits.h"
#include "media/surface_transform.h"
#include "shell/message_table.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/choices.h"
#include "ui/control_factories.h"
#include "ui/control_host.h"
#include "ui/dialog_buttons.h"
#include "ui/label.h"
#include "ui/title.h"
#include "ui/message_popup.h"
#include "render/paint_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace te {
namespace {

constexpr char background_title[] = "Desktop Background";
constexpr int background_icon = 78;
constexpr int background_width = 360;

// The pixel size of the screen the main window is on.
pix::sizei screen_size()
{
    QWidget* window = main_window();
    QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return {1920, 1080};
    const QSize size = screen->geometry().size() * screen->devicePixelRatio();
    return {size.width(), size.height()};
}

// The preview: the picture on a panel of the screen's shape, filled as
// the desktop will show it.
class wallpaper_preview final : public ::ui::control_base, public std::enable_shared_from_this<wallpaper_preview> {
public:
    wallpaper_preview(pix::image picture, pix::sizei shown_size, const bool& maximize, pix::sizei screen)
        : m_picture(std::move(picture)), m_shown_size(shown_size), m_maximize(maximize), m_screen(screen)
    {
    }

    // Any button of the dialog (the "Maximize image." box above all)
    // repaints the preview.
    void bind(::ui::control_host& host) override
    {
        QPointer<::ui::control_host> repainted(&host);
        for (QAbstractButton* button : host.findChildren<QAbstractButton*>())
            QObject::connect(button, &QAbstractButton::toggled, button, [repainted] {
                if (repainted)
                    repainted->update();
            });
    }

    pix::sizei measure(const ::ui::measure_context&, int available) override
    {
        return {available, m_screen.cx > 0 ? mul_div(available, m_screen.cy, m_screen.cx) : 0};
    }

    void draw(::ui::draw_context& context, QPoint offset) override
    {
        const pix::recti r = ::ui::offset_rect(m_bounds, offset);
        QPainter& painter = context.painter();
        painter.fillRect(::ui::to_qrect(r), QApplication::palette().color(QPalette::Window));
        const pix::sizei shown = wallpaper_size(m_shown_size, {r.width(), r.height()}, m_maximize);
        if (m_decoded.isNull())
            m_decoded = decoded(shown);
        if (m_decoded.isNull())
            return;
        const QRect target(r.left + (r.width() - shown.cx) / 2, r.top + (r.height() - shown.cy) / 2, shown.cx, shown.cy);
        painter.save();
        painter.setClipRect(::ui::to_qrect(r));
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_decoded);
        painter.restore();
    }

private:
    // The picture upright as it is seen, fitted into `size`.
    QImage decoded(pix::sizei size) const
    {
        try {
            pix::codecs pictures;
            const int orientation = pictures.picture_orientation(m_picture);
            const pix::sizei stored = pix::is_sideways_orientation(orientation) ? pix::sizei{size.cy, size.cx} : size;
            const pix::surface s = pix::upright(pictures.decode_surface_from_image(m_picture, stored), orientation);
            if (!s.is_valid())
                return {};
            return QImage(s.pixels.data(), s.width, s.height, s.stride,
                          s.has_alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
                .copy();
        } catch (const std::exception& failure) {
            log_exception("desktop_background_command::Wallpaper::draw", failure);
            return {};
        }
    }

    const pix::image m_picture;
    const pix::sizei m_shown_size;  // the picture's size as it is seen
    const bool& m_maximize;
    const pix::sizei m_screen;
    QImage m_decoded;  // decoded once, at the size of the first paint
};

class desktop_background_command final : public command_i {
public:
    void invoke(view_state& state) override
    {
        with_current_image(state, [&state](pix::image picture) { show_dialog(state, picture); });
    }
    bool enabled(const view_state& state) const override;

private:
    static void show_dialog(view_state& state, const pix::image& picture);
};

bool desktop_background_command::enabled(const view_state& state) const
{
    if (state.media().is_open() && state.media().info().has_video)
        return true;
    // A photo of an online listing too: its picture is fetched when the
    // command runs.
    const auto photo = std::dynamic_pointer_cast<file_item>(state.selection().focus());
    return photo && photo->kind == file_kind::photo;
}

void desktop_background_command::show_dialog(view_state& state, const pix::image& picture)
{
    settings& options = state.options();
    bool maximize = options.wallpaper_maximize;
    const pix::sizei screen = screen_size();
    const pix::sizei shown_size = pix::codecs().shown_size(picture);
    ::ui::messge_popup popup(state.context(), main_window());
    ::ui::control_host& host = popup.host();
    auto check = ::ui::make_check(host, "Maximize image.", maximize, /*radio=*/false, /*side_by_side=*/false);
    popup.show_controls({::ui::make_title(host, background_icon, background_title),
                         ::ui::make_label(host, "Set the desktop background to the current image."),
                         std::make_shared<wallpaper_preview>(picture, shown_size, maximize, screen), check,
                         std::make_shared<::ui::OkCancel>(host, "&Background")},
                        background_width);
    const int answer = popup.run_modal();
    options.wallpaper_maximize = maximize;
    if (answer != ::ui::id_ok)
        return;
    const file_path target(known_folders::app_data(), "Wallpaper.bmp");
    const pix::sizei box = wallpaper_size(shown_size, screen, maximize);
    pix::image_edits edits;
    edits.resize_width = box.cx;
    edits.resize_height = box.cy;
    // Why the bitmap could not be written, from the failing call; empty
    // once it is written.
    std::string failure_text;
    try {
        pix::codecs pictures;
        if (const platform::result<void> written = pictures.render_edits_and_save(picture, target, edits, options.quality);
            !written)
            failure_text = written.text();
    } catch (const std::exception& failure) {
        log_exception("desktop_background_command::show_dialog", failure);
        failure_text = failure.what();
    }
    if (!failure_text.empty()) {
        std::string text = message_table::text(2);
        text.replace(text.find("%s"), 2, target.str());
        text.replace(text.find("%s"), 2, failure_text);
        popup.show_message(background_icon, background_title, text);
        return;
    }
    if (!desktop_services(state.context()).set_background(target.str()))
        popup.show_message(background_icon, background_title,
                           "The desktop background could not be set: this desktop offers no way to set it.");
}

}  // namespace

pix::sizei wallpaper_size(pix::sizei picture, pix::sizei screen, bool maximize)
{
    pix::sizei box = screen;
    if (maximize)
        box.cx = box.cy = std::max(screen.cx, screen.cy);
    return pix::sizei::scale_to_fit(picture, box, /*keep_small=*/false);
}

std::shared_ptr<command_i> make_desktop_background_command()
{
    return std::make_shared<desktop_background_command>();
}

}  // namespace te
