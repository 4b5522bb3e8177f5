// ui/display_controls.h: dialog controls that only paint (they own no
// widget): BeforeAfter (two pictures side by side with a caption), bullet
// (a paragraph with a dot), Section (a heading 8 pixels under its top),
// Progress (a text over one or two progress bars, per mille), Image (a
// picture scaled to 300..500 pixels) and Tessavorin (the logo and the
// program's name), and progress_popup, the pop-up that shows a busy text
// while a long step runs. User-interface thread only; pure functions any
// thread.
#pragma once

#include "media/surface.h"
#include "metadata/image.h"
#include "platform/event.h"
#include "ui/control_base.h"

#include <QImage>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>

class QPainter;

namespace te {
class app_context;
}

namespace ui {

class messge_popup;

// The filled part of a progress bar in `r` at `per_mille`: from 2 inside
// the left edge, (width - 4) x min(per_mille, 1000) / 1000 long, 2 inside
// the top and bottom. Nothing when `r` is empty or per_mille <= 0 (no bar
// is drawn at all then).
[[nodiscard]] std::optional<pix::recti> progress_fill(const pix::recti& r, int per_mille);

// The bar (the dialog background lightened by 32) and its filled part
// (lightened by 32 again); nothing when progress_fill gives nothing.
void draw_progress_bar(QPainter& painter, const pix::recti& r, int per_mille);

class BeforeAfter final : public control_base, public std::enable_shared_from_this<BeforeAfter> {
public:
    BeforeAfter(control_host& host, pix::image before, pix::image after, std::string caption);

    // Decodes both pictures fitted into 256 x 256; one that does not decode
    // draws nothing.
    void bind(control_host& host) override;
    // Width: as offered; height: the taller picture fitted into a square of
    // half the width, the caption (wrapped at the width clamped to
    // 100..300) and 20.
    pix::sizei measure(const measure_context& context, int available) override;
    void draw(draw_context& context, QPoint offset) override;

private:
    pix::image m_before_picture;
    pix::image m_after_picture;
    pix::surface m_before;
    pix::surface m_after;
    std::string m_caption;
    pix::sizei m_caption_size;
};

class bullet final : public control_base, public std::enable_shared_from_this<bullet> {
public:
    bullet(control_host& host, std::string text);

    const std::string& text() const { return m_text; }

    // The text wrapped at 80 below 100 pixels, at width - 20 up to 400,
    // else at 380; width: the text's plus 20, never more than offered.
    // Measured once per width.
    pix::sizei measure(const measure_context& context, int available) override;
    void draw(draw_context& context, QPoint offset) override;

private:
    std::string m_text;
    int m_measured_width = -1;
    pix::sizei m_size;
};

class Section final : public control_base, public std::enable_shared_from_this<Section> {
public:
    Section(control_host& host, std::string text);

    // The text in the larger font wrapped at the width clamped to 100..400,
    // 8 taller. Measured once per width.
    pix::sizei measure(const measure_context& context, int available) override;
    void draw(draw_context& context, QPoint offset) override;

private:
    std::string m_text;
    int m_measured_width = -1;
    pix::sizei m_size;
};

class Progress final : public control_base, public std::enable_shared_from_this<Progress> {
public:
    Progress(control_host& host, std::string text);

    // Takes `text` and done / total in per mille (-1 for a total of 0, which
    // hides the first bar); when neither changed nothing happens, else the
    // parts are laid out again and the host repaints.
    void update(const std::string& text, int done, int total);
    // The second bar's value, per mille; call layout_parts() after a change.
    int second = 0;
    // Places the text and the bars in the bounds and repaints the host.
    void layout_parts();

    // Width: as offered; height: the text wrapped at width - 32, plus 32,
    // less 16 for each value that is 0 or less; at least 100.
    pix::sizei measure(const measure_context& context, int available) override;
    void position_windows(const measure_context& context, window_pos& batch) override;
    void draw(draw_context& context, QPoint offset) override;

    const std::string& text() const { return m_text; }
    int first() const { return m_first; }
    const pix::recti& text_rect() const { return m_text_rect; }
    const pix::recti& first_bar() const { return m_first_bar; }
    const pix::recti& second_bar() const { return m_second_bar; }

private:
    void measure_caption(int width);

    std::string m_text;
    pix::recti m_first_bar;
    pix::recti m_second_bar;
    pix::recti m_text_rect;
    pix::sizei m_text_size;
    int m_first = 0;
    QPointer<QWidget> m_host;
};

class Image final : public control_base, public std::enable_shared_from_this<Image> {
public:
    // The PNG `resource` of the renderer's resources; a missing or broken
    // one gives an empty control of size 0 x 0.
    Image(control_host& host, const char* resource);
    // `picture` as it is.
    Image(control_host& host, QImage picture);

    // The picture fitted into a square of the width clamped to 300..500
    // (a picture that fits keeps its size).
    pix::sizei measure(const measure_context& context, int available) override;
    void draw(draw_context& context, QPoint offset) override;

private:
    QImage m_picture;
};

class Tessavorin final : public control_base, public std::enable_shared_from_this<Tessavorin> {
public:
    explicit Tessavorin(control_host& host);

    // Height 64; width: the name in the logo font plus 80, the font 64
    // pixels high or, when that does not fit `available`, as much smaller
    // as it takes to fit (16 at least).
    pix::sizei measure(const measure_context& context, int available) override;
    // The 64-pixel logo, then the name in the heavy logo font at the size
    // measured last.
    void draw(draw_context& context, QPoint offset) override;

private:
    std::string m_name = "Tessavorin";
    int m_pixels = 64;
    QImage m_logo;
};

// A pop-up of the run `context` over `main_window` showing `text` with the
// busy display (icon 67) while a long step runs; it does not wait. The owner hands event() to the
// step, which sets it when done, and serves the event loop until then.
// Destroying it closes the pop-up. Throws std::runtime_error (the system's
// text) when the event cannot be made; nothing is shown then.
class progress_popup {
public:
    progress_popup(const te::app_context& context, const std::string& text, QWidget* main_window = nullptr);
    ~progress_popup();
    progress_popup(const progress_popup&) = delete;
    progress_popup& operator=(const progress_popup&) = delete;

    platform::event& event() { return m_event; }
    messge_popup& popup() { return *m_popup; }

private:
    platform::event m_event;
    std::unique_ptr<messge_popup> m_popup;
};

}  // namespace ui
