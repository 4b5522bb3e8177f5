// ui/composite_inputs.h: dialog controls made of several widgets, each
// writing what the user does into values the dialog's caller owns (which
// must outlive the control): recommended_words (a wrapping row of words to
// click), folder_picker (a folder field that completes folder names as the
// user types and a browse button opening the desktop's folder dialog; a
// leading '-', which excludes the folder, is kept through the dialog),
// TwoColTable (rows of a title and a search text under a header), the row
// of one cloud account with its add or remove button, and Button (a push
// button with an icon face and a detail line that runs an action).
// User-interface thread only.
#pragma once

#include "ui/control_base.h"
#include "ui/tool_button.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;

namespace ui {

class DialogEdit;
class word_row;

class recommended_words final : public control_base, public std::enable_shared_from_this<recommended_words> {
public:
    // One button per word, in order; a click calls `on_word` with the word.
    recommended_words(control_host& host, std::vector<std::string> words, std::function<void(std::string)> on_word);

    // Throws std::bad_weak_ptr when not owned by a shared_ptr; a click with
    // an empty `on_word` throws std::bad_function_call.
    void bind(control_host& host) override;
    void enable(bool on) override;
    void destroy_windows() override;
    // Width: as offered; height: the bottom of the last line of the words
    // wrapped at that width (0 without words).
    pix::sizei measure(const measure_context& context, int available) override;
    // The row in the bounds, its left edge moved in by the margin.
    void position_windows(const measure_context& context, window_pos& batch) override;

    // The word buttons in word order (none once the widgets are gone).
    const std::vector<tool_button*>& buttons() const;

private:
    std::vector<std::string> m_words;
    std::function<void(std::string)> m_on_word;
    QPointer<word_row> m_row;
};

// A folder text of a folder field split from its exclusion mark: when the
// text, after blanks and tabs, begins with '-', the folder is the rest
// after the '-' and `excluded` is set.
struct marked_folder {
    std::string folder;
    bool excluded = false;
};
marked_folder split_exclusion(std::string_view text);

// Asks the user for a folder, starting at `initial` (may be empty); nothing
// when the user cancels. The default opens the desktop's folder dialog.
using folder_chooser = std::function<std::optional<std::string>(QWidget* owner, const std::string& initial)>;
folder_chooser desktop_folder_chooser();

class folder_picker final : public control_base, public std::enable_shared_from_this<folder_picker> {
public:
    folder_picker(control_host& host, std::string& folder);

    // How browse() asks for a folder (tests put a fake here).
    folder_chooser chooser = desktop_folder_chooser();

    // Typing stores the text; the browse button runs browse(). Throws
    // std::bad_weak_ptr when not owned by a shared_ptr.
    void bind(control_host& host) override;
    void enable(bool on) override;
    void destroy_windows() override;
    // Width: the offered width clamped to 200..500; height: the font
    // height of kind 0 plus 8.
    pix::sizei measure(const measure_context& context, int available) override;
    // The field up to 54 from the right edge, the button in the last 42.
    void position_windows(const measure_context& context, window_pos& batch) override;

    // Asks for a folder starting at the bound one (without its '-'); on a
    // choice the bound text and the field become the chosen folder in
    // normal form, with the '-' put back when it had one, and the field's
    // text is selected and focused. A cancel changes nothing.
    void browse();

    QLineEdit* window() const;
    tool_button* browse_button() const { return m_button; }

private:
    std::string& m_folder;
    QPointer<DialogEdit> m_edit;
    QPointer<tool_button> m_button;
};

class TwoColTable final : public control_base, public std::enable_shared_from_this<TwoColTable> {
public:
    // Row i edits titles[i] and criteria[i]; both spans hold the same
    // number of rows.
    TwoColTable(control_host& host, std::span<std::string> titles, std::span<std::string> criteria);

    // Throws std::bad_weak_ptr when not owned by a shared_ptr.
    void bind(control_host& host) override;
    void enable(bool on) override;
    void refresh() override;
    void destroy_windows() override;
    // Width: the offered width clamped to 200..500; height: (font height
    // + 12) for the header and for each row.
    pix::sizei measure(const measure_context& context, int available) override;
    // Row i at top + (i + 1) x (font height + 12): the title in the first
    // third, the criteria 4 to the right of it to the right edge.
    void position_windows(const measure_context& context, window_pos& batch) override;
    // The header: "Title" and "Search criteria or folder", centred.
    void draw(draw_context& context, QPoint offset) override;

    QLineEdit* title_edit(std::size_t row) const;
    QLineEdit* criteria_edit(std::size_t row) const;

private:
    std::span<std::string> m_titles;
    std::span<std::string> m_criteria;
    std::vector<QPointer<DialogEdit>> m_title_edits;
    std::vector<QPointer<DialogEdit>> m_criteria_edits;
};

// What the row of a cloud account shows of it.
struct cloud_account_state {
    std::string name;        // empty before the first sign-in
    bool in_use = false;     // the slot holds an account, signed in or not
};

class cloud_account final : public control_base, public std::enable_shared_from_this<cloud_account> {
public:
    // `read` gives the account's current state; `action` adds or removes
    // the account when its button is clicked.
    cloud_account(control_host& host, std::function<cloud_account_state()> read, std::function<void()> action);

    // Set by the owner when a connection test finished, before refresh().
    bool tested = false;
    bool test_passed = false;

    // The button runs the action, then refresh(). Throws std::bad_weak_ptr
    // when not owned by a shared_ptr; a click with an empty action throws
    // std::bad_function_call.
    void bind(control_host& host) override;
    void enable(bool on) override;
    void destroy_windows() override;
    // Re-reads the account: the test mark is kept only while the account
    // has a name; the button shows the bin (icon 13) for a slot in use,
    // else the plus (icon 0); the row repaints.
    void refresh() override;
    pix::sizei measure(const measure_context& context, int available) override;
    void position_windows(const measure_context& context, window_pos& batch) override;
    // A band green after a passed test, red after a failed one, else a
    // little darker than the dialog; the cloud icon and the name on it.
    void draw(draw_context& context, QPoint offset) override;

    tool_button* button() const { return m_button; }

private:
    std::function<cloud_account_state()> m_read;
    std::function<void()> m_action;
    QPointer<tool_button> m_button;
    QPointer<QWidget> m_host;
    cloud_account_state m_state;
};

class Button final : public control_base, public std::enable_shared_from_this<Button> {
public:
    // A push button with `caption` (UTF-8), icon `icon` of the large list
    // (-1 none) and `detail` under the caption, running `action`.
    Button(control_host& host, int icon, std::string caption, std::string detail, std::function<void()> action);

    // Registers the face and the action. Throws std::bad_weak_ptr when not
    // owned by a shared_ptr.
    void bind(control_host& host) override;
    void enable(bool on) override;
    void destroy_windows() override;
    // The button measured within the offered width clamped to 64..360; with
    // a detail line it is at least that wide.
    pix::sizei measure(const measure_context& context, int available) override;
    void position_windows(const measure_context& context, window_pos& batch) override;

    QPushButton* window() const;

private:
    QPointer<QPushButton> m_window;
    int m_id;
    int m_icon;
    std::string m_caption;
    std::string m_detail;
    std::function<void()> m_action;
};

}  // namespace ui
