// views/edit_panel.cpp: the photo editor's side panel and toolbar strip.
#include "views/edit_panel.h"

#include "metadata/file_type.h"
#include "metadata/media_words.h"
#include "ui/choices.h"
#include "ui/control_factories.h"
#include "ui/control_host.h"
#include "ui/help.h"
#include "ui/label.h"
#include "ui/rating_bar.h"
#include "ui/sliders.h"
#include "ui/spell_edit.h"
#include "ui/task_toolbar.h"
#include "ui/text_entries.h"
#include "ui/title.h"
#include "ui/toolbar.h"
#include "ui/window_pos.h"
#include "views/edit_state.h"
#include "views/edit_view.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>

namespace te {

namespace {

// Builds the editor's side panel, ties its controls to the edit_state and passes the user's
// actions to the edit_view. build makes the windows once; show_for then picks the visible rows for
// an item's kind and has the controls read the state again. The row table and m_controls run in
// parallel and are matched by index, so an entry added to or moved in one needs the same change in
// the other. Slider changes reach the view through follow_sliders, buttons through command
// handlers, and wheel and key events pass through a filter on the whole application first.
constexpr unsigned bit(file_kind k)
{
    return 1u << static_cast<int>(k);
}

constexpr unsigned photo = bit(file_kind::photo);
constexpr unsigned video = bit(file_kind::video);
constexpr unsigned audio = bit(file_kind::audio);
constexpr unsigned any_media = photo | video | audio;
// All bits are set, and edit_panel_shows tests for that value as a whole, so such a row shows even
// for a kind outside 1 to 31.
constexpr unsigned always = ~0u;

// Panel commands.
constexpr int rotate_anticlockwise = 40514;
constexpr int rotate_clockwise = 40515;
constexpr int reset_straighten = 2052;
constexpr int reset_color = 2053;  // the button of ui::make_color_toolbar

}  // namespace

const std::vector<edit_panel_row>& edit_panel_rows()
{
    // Built on the first call and shared after that, so the returned reference stays valid. A
    // label and its box are separate rows and need the same kinds, or the label would stand
    // without its field.
    static const std::vector<edit_panel_row> rows = {
        {"name", always},
        {"Title", any_media},
        {"Caption", photo | video},
        {"description", photo | video},
        {"Comment", video | audio},
        {"comment", video | audio},
        {"Staring", video | audio},
        {"artists", video | audio},
        {"artists help", video | audio},
        {"Tags", any_media},
        {"tags", any_media},
        {"tags help", any_media},
        {"Show", video | audio},
        {"Artist", any_media},
        {"Album Artist", audio},
        {"Album", any_media},
        {"Genre", any_media},
        {"Year", audio},
        {"Episode", video},
        {"Season", video},
        {"Track", audio},
        {"Disk", audio},
        {"Rating", any_media},
        {"Copyright", any_media},
        {"Created", photo},
        {"Straighten", photo},
        {"straighten", photo},
        {"turns", photo},
        {"Color", photo},
        {"Vibrance", photo},
        {"Darks", photo},
        {"Midtones", photo},
        {"Lights", photo},
        {"Contrast", photo},
        {"Brightness", photo},
        {"Saturation", photo},
        {"color reset", photo},
    };
    return rows;
}

bool edit_panel_shows(const edit_panel_row& row, int kind)
{
    if (row.kinds == always)
        return true;
    // The range test comes first because a shift by a negative amount or by the full width of the
    // type is undefined. For video, kind 2, the bit is 4: a photo | video row holds 6 and shows,
    // an audio row holds 8 and does not.
    return kind > 0 && kind < 32 && (row.kinds & (1u << kind)) != 0;
}

// ---- The toolbar strip.

edit_view_toolbar::edit_view_toolbar(QWidget* parent, edit_view& view)
    : QWidget(parent), m_bar(new ui::toolbar(this, /*large_icons=*/true, {38, 38}))
{
    setObjectName(QStringLiteral("Tools"));
    m_bar->add_buttons({
        {3, edit_view::save_previous_id},
        {33, edit_view::save_next_id},
        {40, edit_view::save_options_id},
        {54, edit_view::save_as_id},
        {53, edit_view::save_and_close_id},
        {7, edit_view::cancel_id},
    });
    // The handler holds a reference to the view, so the view must outlive the toolbar.
    m_bar->set_command_handler([&view](int id) { view.on_command(id); });
}

void edit_view_toolbar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const pix::sizei size = ui::measure_toolbar(*m_bar);
    // No layout manages the bar, so it is centred by hand at each resize: a 240-pixel bar in a
    // 400-pixel strip starts at 200 - 120 = 80.
    m_bar->setGeometry(width() / 2 - size.cx / 2, height() / 2 - size.cy / 2, size.cx, size.cy);
}

void edit_view_toolbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(202, 202, 202));
}

// ---- The panel.

edit_panel::edit_panel(edit_state& state, edit_view& view, spell_checker& spelling, QWidget* parent)
    : m_state(state), m_view(view), m_spelling(spelling), m_parent(parent)
{
}

edit_panel::~edit_panel()
{
    // qApp is null once the application object is gone. Removing a filter that build never
    // installed does nothing.
    if (qApp)
        qApp->removeEventFilter(this);
}

// The slider, choice box or number box `widget` belongs to, up to `host`;
// null when it belongs to none.
static QWidget* value_control_of(QWidget* widget, const QWidget* host)
{
    // An event may arrive at an inner part, such as the line edit of a combo box, so the search
    // climbs through the parents. Stopping at the host keeps widgets around the panel from
    // matching.
    for (QWidget* w = widget; w && w != host; w = w->parentWidget())
        if (qobject_cast<QAbstractSlider*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w))
            return w;
    return nullptr;
}

void edit_panel::build()
{
    if (built())
        return;
    m_host = new ui::control_host(m_parent);
    m_host->setObjectName(QStringLiteral("Edit"));
    m_toolbar = new edit_view_toolbar(m_parent, m_view);
    // The controls are made with m_host, so the host comes first; follow_sliders in turn needs the
    // sliders that make_controls stores.
    make_controls();
    m_host->set_controls(m_controls);
    m_host->relayout();
    m_host->focus_first_input();
    follow_sliders();
    m_host->add_command_handler(rotate_anticlockwise, [this] { m_view.turn(/*clockwise=*/false); });
    m_host->add_command_handler(rotate_clockwise, [this] { m_view.turn(/*clockwise=*/true); });
    m_host->add_command_handler(reset_straighten, [this] { m_view.reset_geometry(); });
    m_host->add_command_handler(reset_color, [this] { m_view.reset_colors(); });
    // The wheel gives no focus to a value control (it would then take the
    // wheel for itself, see eventFilter): a click or the keyboard does.
    for (QWidget* w : m_host->findChildren<QWidget*>())
        if (w->focusPolicy() == Qt::WheelFocus && value_control_of(w, m_host) == w)
            w->setFocusPolicy(Qt::StrongFocus);
    // Installed on the application because keys and wheel turns are delivered to the child
    // widgets, not to this object. It comes last, when the host and its controls exist.
    qApp->installEventFilter(this);
}

void edit_panel::make_controls()
{
    ui::control_host& h = *m_host;
    edit_state& s = m_state;
    m_name = std::make_shared<ui::Title>(h, 17, std::string());
    m_genre = std::make_shared<ui::Combo>(h, "Genre", s.genre, prop::suggestion_list(int(file_kind::video)));
    // The range stops short of 45 degrees, where straighten_angle folds to the other side: a tilt
    // of 46 would read back as -44.
    m_straighten = std::make_shared<ui::log_slider>(h, std::string(), s.straighten, -44.9, 44.9);
    // Besides returning the slider for the row list, this keeps it in m_sliders for
    // follow_sliders. The braced list below is evaluated left to right, so m_sliders ends up in
    // row order.
    const auto slider = [&](const char* label, double& value) {
        m_sliders.push_back(std::make_shared<ui::log_slider>(h, label, value, -1.0, 1.0));
        return m_sliders.back();
    };
    m_controls = {
        m_name,
        ui::make_edit(h, "Title", s.title),
        std::make_shared<ui::Label>(h, "Caption"),
        std::make_shared<ui::MultiLineEdit>(h, m_spelling, s.description, 130, /*want_return=*/true),
        std::make_shared<ui::Label>(h, "Comment"),
        std::make_shared<ui::MultiLineEdit>(h, m_spelling, s.comment, 110, /*want_return=*/true),
        std::make_shared<ui::Label>(h, "Staring"),
        std::make_shared<ui::MultiLineEdit>(h, m_spelling, s.artist, 110, /*want_return=*/true),
        std::make_shared<ui::Help>(h, "Multiple artists can be entered. Separate each with a comma ',' or slash '/'"),
        std::make_shared<ui::Label>(h, "Tags"),
        ui::make_tag_field(h, m_spelling, s.tags),
        ui::make_tag_help(h),
        ui::make_edit(h, "Show", s.show),
        ui::make_edit(h, "Artist", s.artist),
        ui::make_edit(h, "Album Artist", s.album_artist),
        ui::make_edit(h, "Album", s.album),
        m_genre,
        std::make_shared<ui::NumEdit>(h, "Year", s.year),
        std::make_shared<ui::NumEdit>(h, "Episode", s.episode),
        std::make_shared<ui::NumEdit>(h, "Season", s.season),
        std::make_shared<ui::NumPairEdit>(h, "Track", std::span<int, 2>(s.track)),
        std::make_shared<ui::NumPairEdit>(h, "Disk", std::span<int, 2>(s.disk)),
        std::make_shared<ui::rating_bar>(h, "Rating", s.rating),
        ui::make_edit(h, "Copyright", s.copyright),
        std::make_shared<ui::Date>(h, "Created", s.created),
        std::make_shared<ui::Title>(h, 51, "Straighten"),
        m_straighten,
        std::make_shared<ui::task_toolbar>(
            h, std::vector<ui::toolbar_entry>{{52, rotate_anticlockwise},
                                              {51, rotate_clockwise},
                                              {83, reset_straighten}}),
        std::make_shared<ui::Title>(h, 10, "Color"),
        slider("Vibrance", s.vibrance),
        slider("Darks", s.darks),
        slider("Midtones", s.midtones),
        slider("Lights", s.lights),
        slider("Contrast", s.contrast),
        slider("Brightness", s.brightness),
        slider("Saturation", s.saturation),
        ui::make_color_toolbar(h),
    };
}

void edit_panel::follow_sliders()
{
    std::vector<std::shared_ptr<ui::log_slider>> all = m_sliders;
    all.push_back(m_straighten);
    for (const auto& slider : all) {
        // The lambdas hold a raw pointer; m_sliders and m_straighten keep the sliders alive. With
        // m_host as the context object, the connections end when the host is destroyed.
        ui::log_slider* raw = slider.get();
        const auto changed = [this, raw] { m_view.edits_changed(raw == m_straighten.get() && raw->tracking); };
        QObject::connect(slider->trackbar(), &QSlider::valueChanged, m_host, changed);
        // Letting go of the handle without moving it further emits no valueChanged, so the release
        // is connected as well and the view hears of the end of a drag.
        QObject::connect(slider->trackbar(), &QSlider::sliderReleased, m_host, changed);
        // A typed number reaches the value before the view looks at it.
        QObject::connect(slider->number_box(), &QLineEdit::textEdited, m_host, [raw, changed] {
            raw->read_box();
            changed();
        });
    }
}

void edit_panel::show_for(const std::string& name, int kind)
{
    if (!built())
        return;
    m_name->set_text(name);
    const std::vector<edit_panel_row>& rows = edit_panel_rows();
    // Index i means the same row in both lists; testing both lengths also makes this loop do
    // nothing while m_controls is empty.
    for (std::size_t i = 0; i < m_controls.size() && i < rows.size(); ++i)
        m_controls[i]->set_visible(edit_panel_shows(rows[i], kind));
    m_genre->add_items(prop::suggestion_list(kind));
    refresh();
    // Has to follow the set_visible calls, since the set of rows to lay out has just changed.
    m_host->relayout();
    // Typing after the editor opens goes into its first field, unless the
    // user already works in the panel.
    if (!m_host->isAncestorOf(QApplication::focusWidget()))
        m_host->focus_first_input();
}

void edit_panel::refresh()
{
    for (const auto& control : m_controls)
        control->refresh();
}

void edit_panel::place(ui::window_pos& moves, const pix::recti& r, bool shown)
{
    if (!built())
        return;
    const int strip = edit_view_toolbar::strip_height;
    // With r running from 0 to 742, the host ends at 700 and the strip takes the remaining 42
    // pixels.
    moves.move(m_host, {r.left, r.top, r.right, r.bottom - strip}, shown);
    moves.move(m_toolbar, {r.left, r.bottom - strip, r.right, r.bottom}, shown);
    m_host->update();
}

bool edit_panel::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_host)
        return false;
    if (event->type() == QEvent::Wheel) {
        // The wheel over a slider, a choice box or a number box that the
        // user has not clicked into scrolls the panel: a value (a genre, a
        // colour) must not change, and end up in the file, because the
        // panel was scrolled across it.
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* control = widget && m_host->isAncestorOf(widget) ? value_control_of(widget, m_host) : nullptr;
        // A control the user is working in keeps the wheel. The second focus test covers composite
        // controls, where an inner line edit holds the focus and not the box itself.
        if (!control || control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()))
            return false;
        // The event sent to the host passes through this filter again; there value_control_of
        // stops at the host and gives null, so it is let through and does not loop. Returning true
        // keeps the original from the control.
        QCoreApplication::sendEvent(m_host, event);
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Seen once, at the widget with the focus, inside the panel.
    if (!widget || widget != QApplication::focusWidget() || !m_host->isAncestorOf(widget))
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        m_view.cancel();
        return true;
    }
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // The cast gives null for a widget that is not a spell_edit, so plain Enter saves from there;
    // in a box that takes line breaks, Ctrl+Enter saves.
    const auto* box = dynamic_cast<const ui::spell_edit*>(widget);
    if (box && box->want_return() && !(key->modifiers() & Qt::ControlModifier))
        return false;  // a line break in a multi-line box (not the tag field)
    m_view.save_and_close();
    return true;
}

}  // namespace te
