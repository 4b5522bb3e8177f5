/*
 * Builds the display text of menu items from a plain text, a shared set of used mnemonics and the
 * accelerator table. format_menu_text marks the letter and appends what keys_text collects for the
 * id, which in turn names each key through key_text. The set carries over between calls, so texts
 * formatted earlier limit the letters left for later ones.
 */
#include "commands/menu_text.h"

#include "commands/command_table.h"

#include <QKeySequence>

namespace te {
namespace {

constexpr qsizetype max_menu_text = 127;

// The native name of Qt `key`, with the long names menus use.
QString key_name(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("Enter");
    case Qt::Key_Backspace:
        return QStringLiteral("Backspace");
    case Qt::Key_Insert:
        return QStringLiteral("Insert");
    case Qt::Key_Delete:
        return QStringLiteral("Delete");
    case Qt::Key_Escape:
        return QStringLiteral("Escape");
    default:
        return QKeySequence(key).toString(QKeySequence::NativeText);
    }
}

}  // namespace

QString key_text(const accelerator& key)
{
    QString out;
    if (key.modifiers & Qt::AltModifier)
        out += QStringLiteral("Alt+");
    if (key.modifiers & Qt::ControlModifier)
        out += QStringLiteral("Ctrl+");
    if (key.modifiers & Qt::ShiftModifier)
        out += QStringLiteral("Shift+");
    return out + key_name(key.key);
}

QString keys_text(int id)
{
    QString out;
    for (const accelerator& entry : accelerators()) {
        if (entry.id != id)
            continue;
        if (!out.isEmpty())
            out += QStringLiteral(" OR ");
        out += key_text(entry);
    }
    return out;
}

QString format_menu_text(const QString& text, int id, taken_mnemonics& taken)
{
    QString out;
    bool marked = false;
    for (const QChar c : text) {
        if (c == u'\t')
            break;
        if (c == u'&')
            continue;
        const char16_t unit = c.unicode();
        // With S taken, "Select all" becomes "S&elect all" and e is taken too; a text with no free
        // character gets no mnemonic.
        if (!marked && !c.isSpace() && !taken.contains(unit)) {
            out += u'&';
            taken.insert(unit);
            marked = true;
        }
        out += c;
    }
    const QString keys = keys_text(id);
    if (!keys.isEmpty())
        out += u'\t' + keys;
    // Cut after the keys are added, so an overlong text loses its keys first.
    return out.left(max_menu_text);
}

}  // namespace te
