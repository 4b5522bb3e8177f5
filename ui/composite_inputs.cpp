// ui/composite_inputs.cpp: the word row, folder field, two-column table,
// cloud account row and icon button.
#include "ui/composite_inputs.h"

#include "foundation/arithmetic.h"
#include "foundation/folder_path.h"
#include "foundation/text.h"
#include "render/button_painting.h"
#include "render/colors.h"
#include "render/icon_numbers.h"
#include "render/paint_helpers.h"
#include "render/resource_cache.h"
#include "render/text_layout.h"
#include "ui/control_host.h"
#include "ui/dialog_edit.h"
#include "ui/host_button.h"
#include "ui/tool_button.h"
#include "ui/window_pos.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>

namespace ui {

namespace {

// Builds the widgets of each composite control in its constructor and connects them in bind(),
// where the handlers capture a shared_ptr to the control and so keep it alive while the
// connections exist. User input is written straight into the caller's strings or passed to a
// callback. Layout runs through measure() and then position_windows(), which works from m_bounds,
// while draw() paints what has no widget of its own. Widgets are held by QPointer, so a deleted
// one reads as null. The helpers at the top wrap the word buttons and let a press outside a
// completion list reach the widget beneath.
constexpr int no_image = -2;
constexpr int toolbar_width = 42;

// Sizes come back in button order, which lets resizeEvent() match rectangle i to button i.
std::vector<pix::sizei> button_sizes(const std::vector<tool_button*>& buttons)
{
    std::vector<pix::sizei> sizes;
    sizes.reserve(buttons.size());
    for (const tool_button* button : buttons)
        sizes.push_back(button->preferred_size());
    return sizes;
}

}  // namespace

// The row of word buttons, which wraps them at its own width.
class word_row final : public QWidget {
public:
    // The explicit hide() keeps Qt from showing the row together with its parent;
    // position_windows() passes on m_visible later.
    explicit word_row(QWidget* parent) : QWidget(parent) { hide(); }

    std::vector<tool_button*> buttons;  // children, in word order

protected:
    void resizeEvent(QResizeEvent*) override
    {
        const std::vector<pix::recti> rects = flow_buttons(button_sizes(buttons), width());
        for (std::size_t i = 0; i < rects.size(); ++i) {
            buttons[i]->setGeometry(rects[i].left, rects[i].top, rects[i].width(), rects[i].height());
            buttons[i]->show();
        }
    }
};

namespace {

// Hands the release of a press that was passed on to the widget that got
// the press: the toolkit, which saw the press end at the closing list,
// would otherwise drop the release, and a button pressed through the list
// stayed down without a click. Catches the first release of `button` that
// reaches a window, once, then goes.
class release_to final : public QObject {
public:
    // Owned by `target`, so it goes with it when no release ever comes.
    release_to(QWidget* target, Qt::MouseButton button) : QObject(target), m_target(target), m_button(button)
    {
        // Installed on the application because the release may arrive at a different window from
        // the one that was pressed.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt delivers a mouse event to the QWindow first and to a widget afterwards. Taking it at
        // the window stage comes before the toolkit chooses a receiver, and the copy sent to a
        // widget below does not match this test.
        if (event->type() != QEvent::MouseButtonRelease || !watched->isWindowType())
            return false;
        const auto& release = static_cast<const QMouseEvent&>(*event);
        if (release.button() != m_button)
            return false;
        qApp->removeEventFilter(this);
        // Deferred because this object is still running its own method; m_target stays readable
        // until control returns to the event loop.
        deleteLater();
        if (!m_target)
            return false;
        // The position is converted to the target's own coordinates wherever the pointer is now,
        // so a button released after the pointer has left it comes up without a click.
        QMouseEvent passed(QEvent::MouseButtonRelease, m_target->mapFromGlobal(release.globalPosition()),
                           release.globalPosition(), release.button(), release.buttons(), release.modifiers());
        QCoreApplication::sendEvent(m_target, &passed);
        // Consumes the original event, otherwise the release could be delivered a second time.
        return true;
    }

private:
    QPointer<QWidget> m_target;
    Qt::MouseButton m_button;
};

// Watches a completion list: a press outside it closes it and goes on to
// what lies under the pointer (another field takes the focus, a button is
// pressed), where the toolkit's completer would close the list and keep
// the press to itself.
class press_through_list final : public QObject {
public:
    explicit press_through_list(QWidget* list) : QObject(list), m_list(list) { list->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // While a popup is open, Qt sends it the presses made outside it too, which is why
        // watching the list alone is enough.
        if (watched != m_list || event->type() != QEvent::MouseButtonPress)
            return false;
        const auto& press = static_cast<const QMouseEvent&>(*event);
        const QPoint at = press.globalPosition().toPoint();
        if (m_list->rect().contains(m_list->mapFromGlobal(at)))
            return false;
        // The list closes even when nothing lies under the pointer; in that case the press is
        // simply used up.
        m_list->hide();
        QWidget* under = widget_under(at);
        if (!under || under == m_list || m_list->isAncestorOf(under))
            return true;
        // As a press of the window system's would: the focus first, where
        // the widget takes it by a click, then the press itself.
        for (QWidget* w = under; w && !w->isWindow(); w = w->parentWidget()) {
            // Qt's focus policies are bit sets: StrongFocus (11) and WheelFocus (15) contain
            // ClickFocus (2), TabFocus (1) does not. The first widget from the pressed one upwards
            // that accepts click focus gets it, and the search ends at the window.
            if ((w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus) {
                w->setFocus(Qt::MouseFocusReason);
                break;
            }
        }
        QMouseEvent passed(QEvent::MouseButtonPress, under->mapFromGlobal(press.globalPosition()),
                           press.globalPosition(), press.button(), press.buttons(), press.modifiers());
        QCoreApplication::sendEvent(under, &passed);
        // Created after the press was delivered, and only for the same mouse button, so releasing
        // another button does not end the wait.
        new release_to(under, press.button());
        // Stops the completer's own filter and the list from handling the press as well.
        return true;
    }

private:
    // The widget at the screen point `at`: the window system's answer, else
    // the child of the shown window that holds the point.
    static QWidget* widget_under(QPoint at)
    {
        if (QWidget* found = QApplication::widgetAt(at))
            return found;
        // Reached only when Qt names no widget. geometry() leaves out the window frame, so a point
        // on a title bar matches nothing, and a point on bare window area yields the window
        // itself.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || !window->geometry().contains(at))
                continue;
            QWidget* child = window->childAt(window->mapFromGlobal(at));
            return child ? child : window;
        }
        return nullptr;
    }

    QWidget* m_list;
};

// Folder names complete as the user types; the model lists folders on its
// own thread, so a slow folder never holds up typing.
void complete_folders(QLineEdit* edit)
{
    // The edit owns the completer and the completer owns the model, so deleting the edit frees
    // both.
    auto* completer = new QCompleter(edit);
    auto* folders = new QFileSystemModel(completer);
    // Files are left out, and so are the "." and ".." entries.
    folders->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    folders->setRootPath(QString());
    completer->setModel(folders);
    edit->setCompleter(completer);
    // Installed after the completer's own watch, so it is asked first.
    new press_through_list(completer->popup());
}

}  // namespace

recommended_words::recommended_words(control_host& host, std::vector<std::string> words,
                                     std::function<void(std::string)> on_word)
    : m_words(std::move(words)), m_on_word(std::move(on_word))
{
    // The returned id is dropped; the call only advances the host's numbering, once for the row
    // and once per word. Three words therefore use four ids.
    host.next_control_id();
    m_row = new word_row(&host);
    for (const std::string& word : m_words) {
        host.next_control_id();
        m_row->buttons.push_back(new tool_button(m_row, no_image, word));
    }
}

// The shared empty vector gives callers a valid reference after the row has been deleted.
const std::vector<tool_button*>& recommended_words::buttons() const
{
    static const std::vector<tool_button*> none;
    return m_row ? m_row->buttons : none;
}

void recommended_words::bind(control_host&)
{
    auto self = shared_from_this();
    const std::vector<tool_button*>& row = buttons();
    // Capturing the index is enough because m_words does not change after construction. Each
    // button is the context of its own connection, so deleting the row ends the connections and
    // releases their hold on the control.
    for (std::size_t i = 0; i < row.size(); ++i)
        QObject::connect(row[i], &QAbstractButton::clicked, row[i], [self, i] { self->m_on_word(self->m_words[i]); });
}

void recommended_words::enable(bool on)
{
    // Disabling a parent widget disables its children, so the buttons need no loop.
    enable_window(m_row, on);
}

void recommended_words::destroy_windows()
{
    delete m_row.data();
}

pix::sizei recommended_words::measure(const measure_context&, int available)
{
    // Starts at 0 for an empty row; bottoms of 24, 24 and 50 give a height of 50.
    int bottom = 0;
    for (const pix::recti& r : flow_buttons(button_sizes(buttons()), available))
        bottom = std::max(bottom, r.bottom);
    return {available, bottom};
}

void recommended_words::position_windows(const measure_context& context, window_pos& batch)
{
    batch.move(m_row, {m_bounds.left + context.margin, m_bounds.top, m_bounds.right, m_bounds.bottom}, m_visible);
}

// Only the first '-' is taken off: "  -docs" gives "docs" and true, "--docs" gives "-docs" and
// true. Unmarked or blank text comes back unchanged, leading blanks included.
marked_folder split_exclusion(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos || text[first] != '-')
        return {std::string(text), false};
    return {std::string(text.substr(first + 1)), true};
}

folder_chooser desktop_folder_chooser()
{
    return [](QWidget* owner, const std::string& initial) -> std::optional<std::string> {
        const QString chosen = QFileDialog::getExistingDirectory(
            owner, QStringLiteral("Select Folder..."), QString::fromStdString(initial), QFileDialog::ShowDirsOnly);
        // Qt reports a cancelled dialog as an empty string.
        if (chosen.isEmpty())
            return std::nullopt;
        return chosen.toStdString();
    };
}

folder_picker::folder_picker(control_host& host, std::string& folder)
    : m_folder(folder), m_edit(new DialogEdit(&host, folder)), m_button(new tool_button(&host, te::icon::folder, {}))
{
    // Three ids are used up for the two widgets and none is kept; dropping a call would shift the
    // ids of controls made later.
    host.next_control_id();
    host.next_control_id();
    host.next_control_id();
    complete_folders(m_edit);
}

QLineEdit* folder_picker::window() const
{
    return m_edit;
}

void folder_picker::bind(control_host&)
{
    auto self = shared_from_this();
    if (m_edit)
        QObject::connect(m_edit, &QLineEdit::textChanged, m_edit,
                         [self](const QString& text) {
                             // Stored before notify_changed(), so whoever is notified already
                             // finds the new text in the bound string.
                             self->m_folder = text.toStdString();
                             self->notify_changed();
                         });
    if (m_button)
        QObject::connect(m_button, &QAbstractButton::clicked, m_button, [self] { self->browse(); });
}

// With "-/data/a " bound, the dialog starts at /data/a; choosing /data/b stores "-" followed by
// the normal form of /data/b.
void folder_picker::browse()
{
    const marked_folder start = split_exclusion(m_folder);
    const te::folder_path initial(str::trim(start.folder).view());
    const std::optional<std::string> chosen = chooser(m_edit ? m_edit->window() : nullptr, initial.str());
    if (!chosen || chosen->empty())
        return;
    const te::folder_path folder(*chosen);
    m_folder = (start.excluded ? "-" : "") + folder.str();
    // Without a field there is no textChanged to report the change, so it is reported here.
    if (!m_edit) {
        notify_changed();
        return;
    }
    // Once bound, setText() reaches notify_changed() through the textChanged handler. Qt emits
    // that signal only when the text differs, so choosing the folder already shown notifies
    // nobody.
    m_edit->setText(QString::fromStdString(m_folder));
    m_edit->selectAll();
    m_edit->setFocus(Qt::OtherFocusReason);
}

void folder_picker::enable(bool on)
{
    enable_window(m_edit, on);
    enable_window(m_button, on);
}

void folder_picker::destroy_windows()
{
    delete m_edit.data();
    delete m_button.data();
}

pix::sizei folder_picker::measure(const measure_context&, int available)
{
    // An offer of 800 becomes 500, and an offer of 120 becomes 200, which is wider than what was
    // offered.
    return {std::clamp(available, 200, 500), input_line_height()};
}

void folder_picker::position_windows(const measure_context&, window_pos& batch)
{
    const pix::recti& b = m_bounds;
    // With bounds from 0 to 400 the field ends at 346 and the button starts at 358, leaving a gap
    // of 12.
    batch.move(m_edit, {b.left, b.top, b.right - 54, b.bottom}, m_visible);
    batch.move(m_button, {b.right - toolbar_width, b.top + 4, b.right, b.bottom}, m_visible);
}

// `criteria` must hold at least as many entries as `titles`; further ones are ignored. Both spans
// only refer to the caller's strings, which must therefore not move while the control is in use.
// Ids are drawn row by row, title before criteria.
TwoColTable::TwoColTable(control_host& host, std::span<std::string> titles, std::span<std::string> criteria)
    : m_titles(titles), m_criteria(criteria.first(titles.size()))
{
    for (std::size_t i = 0; i < m_titles.size(); ++i) {
        host.next_control_id();
        m_title_edits.emplace_back(new DialogEdit(&host, m_titles[i]));
        host.next_control_id();
        m_criteria_edits.emplace_back(new DialogEdit(&host, m_criteria[i]));
    }
}

QLineEdit* TwoColTable::title_edit(std::size_t row) const
{
    // A row out of range throws std::out_of_range; a valid row whose widget is gone gives null.
    return m_title_edits.at(row);
}

QLineEdit* TwoColTable::criteria_edit(std::size_t row) const
{
    return m_criteria_edits.at(row);
}

void TwoColTable::bind(control_host&)
{
    auto self = shared_from_this();
    // The helper borrows `self`, but each connected handler takes its own copy, so the handlers
    // outlast bind(). `value` refers to the caller's string itself, not to a local of the helper.
    const auto store_into = [&self](DialogEdit* edit, std::string& value) {
        if (edit)
            QObject::connect(edit, &QLineEdit::textChanged, edit,
                             [self, &value](const QString& text) {
                                 value = text.toStdString();
                                 self->notify_changed();
                             });
    };
    for (std::size_t i = 0; i < m_titles.size(); ++i) {
        store_into(m_title_edits[i], m_titles[i]);
        store_into(m_criteria_edits[i], m_criteria[i]);
    }
}

void TwoColTable::enable(bool on)
{
    for (std::size_t i = 0; i < m_titles.size(); ++i) {
        enable_window(m_title_edits[i], on);
        enable_window(m_criteria_edits[i], on);
    }
}

// A text that differs from the one shown also fires the handler from bind(), so a refresh can call
// notify_changed().
void TwoColTable::refresh()
{
    for (std::size_t i = 0; i < m_titles.size(); ++i) {
        if (m_title_edits[i])
            m_title_edits[i]->setText(QString::fromStdString(m_titles[i]));
        if (m_criteria_edits[i])
            m_criteria_edits[i]->setText(QString::fromStdString(m_criteria[i]));
    }
}

void TwoColTable::destroy_windows()
{
    // The vectors keep their length and only the pointers become null, so the row loops elsewhere
    // stay within range.
    for (std::size_t i = 0; i < m_titles.size(); ++i) {
        delete m_title_edits[i].data();
        delete m_criteria_edits[i].data();
    }
}

pix::sizei TwoColTable::measure(const measure_context&, int available)
{
    const int rows = static_cast<int>(m_titles.size());
    // The extra row is the header: a font height of 16 and three rows give 28 x 4 = 112.
    return {std::clamp(available, 200, 500), (get_font_height(0) + 12) * (rows + 1)};
}

void TwoColTable::position_windows(const measure_context&, window_pos& batch)
{
    const pix::recti& b = m_bounds;
    const int pitch = get_font_height(0) + 12;
    // At a width of 300 the title takes 0 to 100 and the criteria 104 to 300. draw() repeats this
    // split for the headings, so change both together.
    const int third = te::mul_div(b.right - b.left, 1, 3);
    for (std::size_t i = 0; i < m_titles.size(); ++i) {
        const int y = b.top + static_cast<int>(i + 1) * pitch;
        const int bottom = y + input_line_height();
        batch.move(m_title_edits[i], {b.left, y, b.left + third, bottom}, m_visible);
        batch.move(m_criteria_edits[i], {b.left + third + 4, y, b.right, bottom}, m_visible);
    }
}

void TwoColTable::draw(draw_context& context, QPoint offset)
{
    // The bounds are shifted by `offset` for painting only; m_bounds itself stays as it was.
    const pix::recti r = offset_rect(m_bounds, offset);
    const int third = te::mul_div(r.right - r.left, 1, 3);
    const int bottom = r.top + input_line_height();
    context.draw_text("Title", {r.left, r.top, r.left + third, bottom}, 0, align_center, theme_color(8));
    context.draw_text("Search criteria or folder", {r.left + third + 4, r.top, r.right, bottom}, 0, align_center,
                      theme_color(8));
}

cloud_account::cloud_account(control_host& host, std::function<cloud_account_state()> read,
                             std::function<void()> action)
    : m_read(std::move(read)), m_action(std::move(action)), m_host(&host)
{
    host.next_control_id();
    host.next_control_id();
    host.next_control_id();
    // Read before the button is made, since the state picks its icon. Without a reader the default
    // state applies and the add icon shows.
    if (m_read)
        m_state = m_read();
    m_button = new tool_button(&host, m_state.in_use ? te::icon::remove : te::icon::add, {});
}

void cloud_account::bind(control_host&)
{
    auto self = shared_from_this();
    if (m_button)
        QObject::connect(m_button, &QAbstractButton::clicked, m_button, [self] {
            // The action returns before refresh() runs, so the row shows the state the action left
            // behind.
            self->m_action();
            self->refresh();
        });
}

void cloud_account::refresh()
{
    if (m_read)
        m_state = m_read();
    // A mark cleared here does not return when a name appears later; the owner has to set `tested`
    // again.
    tested = tested && !m_state.name.empty();
    if (m_button)
        m_button->set_image(m_state.in_use ? te::icon::remove : te::icon::add);
    // The band and the name are painted by draw() rather than by a child widget, so the host has
    // to repaint.
    if (m_host)
        m_host->update();
}

void cloud_account::enable(bool on)
{
    enable_window(m_button, on);
}

void cloud_account::destroy_windows()
{
    delete m_button.data();
}

pix::sizei cloud_account::measure(const measure_context&, int available)
{
    return {std::clamp(available, 200, 500), input_line_height()};
}

void cloud_account::position_windows(const measure_context&, window_pos& batch)
{
    const pix::recti& b = m_bounds;
    batch.move(m_button, {b.right - toolbar_width, b.top + 4, b.right, b.bottom}, m_visible);
}

void cloud_account::draw(draw_context& context, QPoint offset)
{
    const pix::recti r = offset_rect(m_bounds, offset);
    colorref band = add_to_channels(theme_color(11), -8);
    // test_passed counts only while `tested` is set.
    if (tested)
        band = theme_color(test_passed ? 6 : 5);
    // The band stops 50 short of the right edge, which leaves 8 pixels before the 42 wide button.
    context.painter().fillRect(QRect(r.left, r.top, r.width() - 50, r.height()), qcolor_from_colorref(band));
    if (m_state.name.empty())
        return;
    // Centres the 16-pixel icon: a row from 0 to 24 puts it at 4. The name starts at 24, which is
    // 4 past the icon's right edge.
    draw_icon(context.painter(), te::icon::cloud, r.left + 4, (r.top + r.bottom - 16) / 2, /*small=*/true,
              /*dimmed=*/false, /*silhouette=*/false);
    context.draw_text(m_state.name, {r.left + 24, r.top, r.right - 50, r.bottom}, 0, align_left, theme_color(8));
}

Button::Button(control_host& host, int icon, std::string caption, std::string detail, std::function<void()> action)
    : m_id(host.next_control_id()), m_icon(icon), m_caption(std::move(caption)), m_detail(std::move(detail)),
      m_action(std::move(action))
{
    // Made in the body because m_window is declared before m_id and m_caption, which have no
    // values yet when it is initialised.
    m_window = new host_button(host, m_id, m_caption);
}

QPushButton* Button::window() const
{
    return m_window;
}

void Button::bind(control_host& host)
{
    auto self = shared_from_this();
    host.set_button_face(m_id, m_icon, m_detail);
    // The handler holds the control by shared_ptr, so the control lives at least as long as the
    // handler is kept.
    host.add_command_handler(m_id, [self] { self->m_action(); });
}

void Button::enable(bool on)
{
    enable_window(m_window, on);
}

void Button::destroy_windows()
{
    delete m_window.data();
}

pix::sizei Button::measure(const measure_context&, int available)
{
    const int width = std::clamp(available, 64, 360);
    pix::sizei size = measure_button(button_kind::push, strip_mnemonic(m_caption), m_icon, m_detail, width);
    // Without a detail line the measured width stands, even if narrower. With one, an offer of 500
    // gives at least 360.
    if (!m_detail.empty())
        size.cx = std::max(size.cx, width);
    return size;
}

void Button::position_windows(const measure_context&, window_pos& batch)
{
    batch.move(m_window, m_bounds, m_visible);
}

}  // namespace ui
