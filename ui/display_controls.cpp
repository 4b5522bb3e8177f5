// ui/display_controls.cpp: the painting-only dialog controls and the
// progress pop-up.
#include "ui/display_controls.h"

#include "foundation/arithmetic.h"
#include "media/codecs.h"
#include "render/colors.h"
#include "render/icon_numbers.h"
#include "render/paint_helpers.h"
#include "render/resource_cache.h"
#include "render/resources.h"
#include "render/text_layout.h"
#include "ui/control_host.h"
#include "ui/message_popup.h"

#include <algorithm>

namespace ui {

namespace {

constexpr int thumbnail_side = 256;
constexpr int logo_side = 64;
// The logo's 64 plus a gap of 16.
constexpr int logo_text_left = 80;
constexpr int min_name_pixels = 16;  // the product name never gets smaller

// The height of a picture fitted into a `side` x `side` square, at least 1.
int fitted_height(const pix::image& picture, int side)
{
    const int width = static_cast<int>(std::min<std::uint32_t>(picture.width(), INT32_MAX));
    const int height = static_cast<int>(std::min<std::uint32_t>(picture.height(), INT32_MAX));
    // The scale is a whole number of 1/100000 steps, and the smaller of the two makes both sides
    // fit. For 4000 x 3000 in a side of 200 they are 5000 and 6667, so the height becomes 3000 *
    // 5000 / 100000 = 150. Small pictures are enlarged: 100 x 50 becomes 100 high.
    const int factor = std::min(te::mul_div(side, 100000, width), te::mul_div(side, 100000, height));
    // A very wide strip would otherwise come out with a height of 0.
    return std::max(1, te::mul_div(height, factor, 100000));
}

pix::surface decode_thumbnail(pix::codecs& decoder, const pix::image& picture)
{
    // The size is unsigned in the picture and signed in `sizei`; capping it first keeps a huge
    // value from turning negative.
    const pix::sizei size{static_cast<int>(std::min<std::uint32_t>(picture.width(), INT32_MAX)),
                     static_cast<int>(std::min<std::uint32_t>(picture.height(), INT32_MAX))};
    return decoder.decode_surface_from_image(
        picture, pix::sizei::scale_to_fit(size, {thumbnail_side, thumbnail_side}, /*keep_small=*/true));
}

void draw_fitted(QPainter& painter, const pix::surface& picture, const pix::recti& box)
{
    // An empty surface or a box without area has nothing to scale, so it is left out before the
    // fit is computed.
    if (picture.width <= 0 || picture.height <= 0 || box.width() <= 0 || box.height() <= 0)
        return;
    // Unlike the decoding step, this passes `keep_small` as false, in line with fitted_height,
    // which reserves room for an enlarged picture.
    const pix::recti place = pix::recti::center_fit({picture.width, picture.height}, box, /*keep_small=*/false);
    draw_surface_clipped(painter, picture, place, box);
}

// The heavy font of the product name, `pixels` high.
QFont logo_font(int pixels = logo_side)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setWeight(QFont::Black);
    return font;
}

// The logo: a rounded square in the accent colour with the name's first
// letter.
QImage make_logo()
{
    QImage logo(logo_side, logo_side, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    set_high_quality(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(qcolor_from_colorref(theme_color(10)));
    painter.drawRoundedRect(QRectF(2, 2, logo_side - 4, logo_side - 4), 12, 12);
    QFont font = logo_font();
    font.setPixelSize(44);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, logo_side, logo_side), Qt::AlignCenter, QStringLiteral("T"));
    return logo;
}

}  // namespace

std::optional<pix::recti> progress_fill(const pix::recti& r, int per_mille)
{
    // Zero gives no rectangle rather than an empty one, so draw_progress_bar leaves out the track
    // as well and an idle bar is not seen at all.
    if (r.width() <= 0 || r.height() <= 0 || per_mille <= 0)
        return std::nullopt;
    // Values over 1000 count as full. The 4 is the two-pixel border on both sides: a bar from 0 to
    // 204 at 500 has 200 to fill, so the fill runs from 2 to 102.
    const int length = te::mul_div(std::min(per_mille, 1000), r.width() - 4, 1000);
    return pix::recti{r.left + 2, r.top + 2, r.left + 2 + length, r.bottom - 2};
}

void draw_progress_bar(QPainter& painter, const pix::recti& r, int per_mille)
{
    const std::optional<pix::recti> fill = progress_fill(r, per_mille);
    if (!fill)
        return;
    // The track is 32 per channel above the theme colour and the fill another 32 above the track,
    // so the two stay distinct whatever the theme colour, short of the channel limit.
    const colorref bar = add_to_channels(theme_color(11), 32);
    painter.fillRect(to_qrect(r), qcolor_from_colorref(bar));
    painter.fillRect(to_qrect(*fill), qcolor_from_colorref(add_to_channels(bar, 32)));
}

BeforeAfter::BeforeAfter(control_host&, pix::image before, pix::image after, std::string caption)
    : m_before_picture(std::move(before)), m_after_picture(std::move(after)), m_caption(std::move(caption))
{
}

void BeforeAfter::bind(control_host&)
{
    // One decoder serves both pictures and is gone after this call. The thumbnails stay in the
    // members, so painting does not decode again.
    pix::codecs decoder;
    m_before = decode_thumbnail(decoder, m_before_picture);
    m_after = decode_thumbnail(decoder, m_after_picture);
}

pix::sizei BeforeAfter::measure(const measure_context&, int available)
{
    // Works from the source pictures' sizes and not from the thumbnails, so the height does not
    // depend on bind having run.
    const int half = available / 2;
    const int pictures = std::max(fitted_height(m_before_picture, half), fitted_height(m_after_picture, half));
    // The size is kept because draw places the caption and the pictures with it; measure has to
    // run before draw.
    m_caption_size = measure_text(m_caption, 0, align_wrap, std::clamp(available, 100, 300));
    return {available, m_caption_size.cy + 20 + pictures};
}

void BeforeAfter::draw(draw_context& context, QPoint offset)
{
    const pix::recti r = offset_rect(m_bounds, offset);
    QPainter& painter = context.painter();
    // The background reaches 32 past the bounds at the sides and 4 above and below, so it covers
    // more than the area that measure asked for.
    painter.fillRect(to_qrect({r.left - 32, r.top - 4, r.right + 32, r.bottom + 4}),
                     qcolor_from_colorref(theme_color(3)));
    const int middle = (r.left + r.right) / 2;
    const int pictures_bottom = r.bottom - m_caption_size.cy - 8;
    draw_fitted(painter, m_before, {r.left, r.top + 28, middle - 2, pictures_bottom});
    draw_fitted(painter, m_after, {middle + 2, r.top + 28, r.right, pictures_bottom});
    context.draw_text("Before", {r.left, r.top + 8, middle - 2, r.top + 28}, 0, align_center, theme_color(8));
    context.draw_text("After", {middle + 2, r.top + 8, r.right, r.top + 28}, 0, align_center, theme_color(8));
    const int h = m_caption_size.cy;
    // Centres the caption in the strip of its height plus 4 at the bottom. With the bottom at 200
    // and `h` 20 this is 188 - 10 = 178, so the caption ends at 198, 2 above the edge.
    const int top = (2 * r.bottom - h - 4) / 2 - h / 2;
    const int left = middle - m_caption_size.cx / 2;
    context.draw_text(m_caption, {left, top, left + m_caption_size.cx, top + h}, 0, align_wrap, theme_color(8));
}

bullet::bullet(control_host&, std::string text) : m_text(std::move(text)) {}

pix::sizei bullet::measure(const measure_context&, int available)
{
    // The text is set only in the constructor here, so the width alone decides whether the last
    // size still holds.
    if (available == m_measured_width)
        return m_size;
    // The 20 is the column of the icon. At 300 the text wraps at 280, above 400 it stays at 380,
    // and below 100 it gets 80 even when that is wider than the room.
    const int wrap = available < 100 ? 80 : available <= 400 ? available - 20 : 380;
    m_size = measure_text(m_text, 0, align_wrap, wrap);
    // Adds the icon column back, so a text 150 wide reports 170, and caps the result at the width
    // offered, which matters where the wrap width was held at 80.
    m_size.cx = std::min(m_size.cx + 20, available);
    m_measured_width = available;
    return m_size;
}

void bullet::draw(draw_context& context, QPoint offset)
{
    const pix::recti r = offset_rect(m_bounds, offset);
    // The 16 is the icon's height as placed here: in a row from 0 to 40 it starts at 12, level
    // with the middle of a wrapped text.
    draw_icon(context.painter(), te::icon::bullet, r.left, (r.top + r.bottom - 16) / 2, /*small=*/true,
              /*dimmed=*/false, /*silhouette=*/false);
    context.draw_text(m_text, {r.left + 20, r.top, r.right, r.bottom}, 0, align_wrap, theme_color(8));
}

Section::Section(control_host&, std::string text) : m_text(std::move(text)) {}

pix::sizei Section::measure(const measure_context&, int available)
{
    if (available == m_measured_width)
        return m_size;
    m_size = measure_text(m_text, 1, align_wrap, std::clamp(available, 100, 400));
    // Room above the heading; draw starts the text 8 lower to match, so both numbers must change
    // together.
    m_size.cy += 8;
    m_measured_width = available;
    return m_size;
}

void Section::draw(draw_context& context, QPoint offset)
{
    const pix::recti r = offset_rect(m_bounds, offset);
    context.draw_text(m_text, {r.left, r.top + 8, r.right, r.bottom}, 1, align_wrap, theme_color(8));
}

Progress::Progress(control_host& host, std::string text) : m_text(std::move(text)), m_host(&host) {}

void Progress::measure_caption(int width)
{
    // Wraps 32 short of the full width, while layout_parts gives the text the whole width, so the
    // centred lines keep clear of the sides.
    m_text_size = measure_text(m_text, 0, align_wrap, width - 32);
    m_text_size.cx += 4;
}

void Progress::update(const std::string& text, int done, int total)
{
    // Progress is kept in thousandths: 30 of 120 gives 250.
    const int per_mille = te::mul_div(1000, done, total);
    // Frequent calls that move the bar by less than a thousandth end here, without a new layout or
    // repaint.
    if (per_mille == m_first && text == m_text)
        return;
    m_first = per_mille;
    // Measuring text is the costly part, so it is repeated only for a new text. The layout below
    // uses the new size and `m_first`, so both are set before it.
    if (text != m_text) {
        m_text = text;
        measure_caption(m_bounds.width());
    }
    layout_parts();
}

void Progress::layout_parts()
{
    const pix::recti& b = m_bounds;
    // Each running bar takes 16 off the bottom and the text is centred in the rest. With bounds
    // from 0 to 100, only the first bar running and a text 20 high, `base` is 84, the text spans
    // 32..52 and the bar 56..64.
    int base = b.bottom;
    if (m_first > 0)
        base -= 16;
    if (second > 0)
        base -= 16;
    const int h = m_text_size.cy;
    const int top = (b.top + base) / 2 - h / 2;
    m_text_rect = {b.left, top, b.right, top + h};
    m_first_bar = {b.left, m_text_rect.bottom + 4, b.right, m_text_rect.bottom + 12};
    // Without a first bar the second moves up into its place, 4 below the text.
    const int second_top = m_text_rect.bottom + (m_first > 0 ? 20 : 4);
    m_second_bar = {b.left, second_top, b.right, second_top + 18};
    if (m_host)
        m_host->update();
}

pix::sizei Progress::measure(const measure_context&, int available)
{
    // Measured at the width offered: the bounds are not known yet the
    // first time.
    measure_caption(available);
    int height = m_text_size.cy + 32;
    // The 32 added above is 16 for each bar, taken back for one that is not running. A text 90
    // high with one bar gives 106; with no bar the minimum of 100 applies.
    if (m_first <= 0)
        height -= 16;
    if (second <= 0)
        height -= 16;
    return {available, std::max(height, 100)};
}

void Progress::position_windows(const measure_context&, window_pos&)
{
    // There are no child windows to move. This is where the parts are placed in the bounds, which
    // measure could not do.
    layout_parts();
}

void Progress::draw(draw_context& context, QPoint offset)
{
    // Both bars are drawn without a test, since a value of 0 paints nothing.
    draw_progress_bar(context.painter(), offset_rect(m_first_bar, offset), m_first);
    draw_progress_bar(context.painter(), offset_rect(m_second_bar, offset), second);
    context.draw_text(m_text, offset_rect(m_text_rect, offset), 0, align_wrap_center, theme_color(8));
}

Image::Image(control_host& host, const char* resource)
    : Image(host, QImage::fromData(render::read_resource(resource), "PNG"))
{
}

Image::Image(control_host&, QImage picture) : m_picture(std::move(picture)) {}

pix::sizei Image::measure(const measure_context&, int available)
{
    // Data that cannot be decoded leaves a null picture. It takes no room here and draw skips it,
    // so a bad resource does not fail the dialog.
    if (m_picture.isNull())
        return {};
    // The square is at least 300 even when less is available, and at most 500.
    return pix::sizei::fit_in_square({m_picture.width(), m_picture.height()}, std::clamp(available, 300, 500),
                                /*keep_small=*/true);
}

void Image::draw(draw_context& context, QPoint offset)
{
    if (m_picture.isNull())
        return;
    QPainter& painter = context.painter();
    set_high_quality(painter);
    painter.drawImage(to_qrect(offset_rect(m_bounds, offset)), m_picture);
}

Tessavorin::Tessavorin(control_host&) : m_logo(make_logo()) {}

pix::sizei Tessavorin::measure(const measure_context&, int available)
{
    // Measured in the font it is drawn in, so that the host centres what is
    // really drawn; a page too narrow for the name at full size gets it
    // smaller, but whole.
    const QString name = QString::fromStdString(m_name);
    const int full = QFontMetrics(logo_font()).horizontalAdvance(name);
    const int room = available - logo_text_left;
    // Scales by the room left beside the logo: with `full` 400 and 280 available, the room is 200
    // and the size 64 * 200 / 400 = 32. The test for `full` <= 0 avoids dividing by zero, and the
    // minimum also covers a negative room on a very narrow page.
    m_pixels = full <= room || full <= 0 ? logo_side : std::max(min_name_pixels, logo_side * room / full);
    // Measured again at the chosen size, because glyph widths need not shrink exactly in
    // proportion. draw uses the same `m_pixels`, so it relies on this call.
    return {QFontMetrics(logo_font(m_pixels)).horizontalAdvance(name) + logo_text_left, logo_side};
}

void Tessavorin::draw(draw_context& context, QPoint offset)
{
    const pix::recti r = offset_rect(m_bounds, offset);
    QPainter& painter = context.painter();
    painter.drawImage(r.left, r.top, m_logo);
    // The painter is shared with the other controls of the host, so the font, pen and quality set
    // here are undone at the end.
    painter.save();
    set_high_quality(painter);
    painter.setFont(logo_font(m_pixels));
    painter.setPen(qcolor_from_colorref(theme_color(8)));
    // At full size the name's box starts 16 above the logo; a smaller name
    // is moved down by half of what it lost, beside the logo's middle.
    const QFontMetrics metrics(painter.font());
    // At 64 pixels this is 0 - 16, and at 32 it is 16 - 8, so the box starts 8 below the logo's
    // top. drawText takes the baseline, hence the ascent added below.
    const int top = r.top + (logo_side - m_pixels) / 2 - 16 * m_pixels / logo_side;
    painter.drawText(QPoint(r.left + logo_text_left, top + metrics.ascent()), QString::fromStdString(m_name));
    painter.restore();
}

// A manual-reset event stays signalled until it is reset, so a wait that starts after the signal
// still sees it.
progress_popup::progress_popup(const te::app_context& context, const std::string& text, QWidget* main_window)
    : m_event(platform::reset_mode::manual), m_popup(std::make_unique<messge_popup>(context, main_window))
{
    m_popup->show_busy(te::icon::star_outline, text);
}

progress_popup::~progress_popup()
{
    // Runs while the popup and its host still exist, since the members are destroyed only after
    // this body. The controls are thus let go before the host is.
    m_popup->host().set_controls({});
}

}  // namespace ui
