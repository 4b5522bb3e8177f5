// ui/text_entries.h: the dialog controls for typing text and numbers, each
// bound to a value the dialog's caller owns (which must outlive the
// control) and writing it on every change of its widget, while the user
// types: Edit (one line of text), Password (one line, shown as dots),
// NumEdit (one whole number), NumPairEdit (a number "of" a total) and
// MultiLineEdit (several lines, spell-checked). refresh() copies the value
// into the widget. Labelled controls keep a 100-pixel label column when the
// label is not empty. User-interface thread only.
#pragma once

#include "ui/control_base.h"

#include <QPointer>

#include <span>
#include <string>

class QLineEdit;

namespace te {
class spell_checker;
}

namespace ui {
class spell_edit;
}

namespace ui {

class DialogEdit;

// One labelled line edit; the derived controls decide what a change stores
// and what refresh shows.
class labelled_edit : public control_base, public std::enable_shared_from_this<labelled_edit> {
public:
    // Stores the edit's text through store() on every change. Throws
    // std::bad_weak_ptr when not owned by a shared_ptr.
    void bind(control_host& host) override;
    void enable(bool on) override;
    void destroy_windows() override;
    // Width: the offered width clamped to 200..500; height: the font
    // height of kind 0 plus 8.
    pix::sizei measure(const measure_context& context, int available) override;
    // The edit at the bounds less the label column.
    void position_windows(const measure_context& context, window_pos& batch) override;
    void draw(draw_context& context, QPoint offset) override;

    QLineEdit* window() const;
    const std::string& label() const { return m_label; }

protected:
    labelled_edit(control_host& host, std::string label, const std::string& text);
    virtual void store(const std::string& text) = 0;

    std::string m_label;
    QPointer<DialogEdit> m_edit;
};

class Edit : public labelled_edit {
public:
    Edit(control_host& host, std::string label, std::string& value);
    Edit(control_host& host, std::string& value) : Edit(host, {}, value) {}

    void refresh() override;

protected:
    void store(const std::string& text) override;

    std::string& m_value;
};

// A password: typed letters show as dots, are never copied out of the
// widget or offered to input-method prediction, and go only to the bound
// text.
class Password final : public Edit {
public:
    Password(control_host& host, std::string label, std::string& value);
    // Empties the widget's text before it goes.
    void destroy_windows() override;
};

// Digits only can be typed; a negative bound value still shows its sign.
class NumEdit final : public labelled_edit {
public:
    NumEdit(control_host& host, std::string label, int& value);

    void refresh() override;

private:
    void store(const std::string& text) override;

    int& m_value;
};

class NumPairEdit final : public control_base, public std::enable_shared_from_this<NumPairEdit> {
public:
    // `values`: the number, then the total.
    NumPairEdit(control_host& host, std::string label, std::span<int, 2> values);

    // Each box stores only its own value. Throws std::bad_weak_ptr when not
    // owned by a shared_ptr.
    void bind(control_host& host) override;
    void enable(bool on) override;
    void refresh() override;
    void destroy_windows() override;
    pix::sizei measure(const measure_context& context, int available) override;
    // With a = the bounds' left (plus the label column): the number at
    // {a, a + 60}, the total at {a + 100, a + 160}.
    void position_windows(const measure_context& context, window_pos& batch) override;
    // The label and, with a label, "of" between the boxes.
    void draw(draw_context& context, QPoint offset) override;

    QLineEdit* first() const;
    QLineEdit* second() const;

private:
    std::span<int, 2> m_values;
    std::string m_label;
    QPointer<DialogEdit> m_first;
    QPointer<DialogEdit> m_second;
};

class MultiLineEdit final : public control_base, public std::enable_shared_from_this<MultiLineEdit> {
public:
    // A field `height` pixels high, spell-checked with `spelling` (which
    // outlives the field); Enter inserts a line break when `want_return`,
    // else it reaches the dialog.
    MultiLineEdit(control_host& host, te::spell_checker& spelling, std::string& value, int height, bool want_return);

    // Throws std::bad_weak_ptr when not owned by a shared_ptr.
    void bind(control_host& host) override;
    void enable(bool on) override;
    void refresh() override;
    void destroy_windows() override;
    // Width: the offered width clamped to 200..500; height: as made.
    pix::sizei measure(const measure_context& context, int available) override;
    void position_windows(const measure_context& context, window_pos& batch) override;

    // Puts `word` (UTF-8, quoted when it holds a blank, colon or quote) in
    // place of the selection, else at the end after a blank when the field
    // holds text; the bound value follows.
    void insert_word(const std::string& word);

    ui::spell_edit* window() const;

private:
    std::string& m_value;
    QPointer<ui::spell_edit> m_edit;
    int m_height;
};

}  // namespace ui
