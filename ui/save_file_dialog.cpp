// ui/save_file_dialog.cpp: the picture save dialog on QFileDialog.
#include "ui/save_file_dialog.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <string_view>

namespace ui {
namespace {

// Derives the filters, preselection and default suffix from the path's name alone, then copies
// them into a modal QFileDialog and turns the accepted choice back into a path. The set-up step
// touches no widget. Its selected index refers to the order of its own filter list, so reordering
// the filters means changing that index too.
bool is_png_extension(std::string_view extension)
{
    constexpr std::string_view png = ".png";
    if (extension.size() != png.size())
        return false;
    // Setting bit 0x20 folds ASCII capitals, 'P' (0x50) to 'p' (0x70), and leaves '.' (0x2E)
    // alone, which already has it.
    for (std::size_t i = 0; i < png.size(); ++i)
        if ((extension[i] | 0x20) != png[i])
            return false;
    return true;
}

}  // namespace

save_dialog_setup setup_save_dialog(const te::file_path& path)
{
    save_dialog_setup setup;
    setup.filters = {"JPEG \u2013 Best compression for photos (*.jpg *.jpe *.jpeg)",
                     "PNG \u2013 Best for non photos (*.png)"};
    const std::string_view name = path.name().range().view();
    const std::size_t dot = te::find_extension(name);
    if (dot == std::string_view::npos)
        return setup;
    const std::string_view extension = name.substr(dot);
    setup.selected = is_png_extension(extension) ? 1 : 0;
    // "Photo.PNG" selects filter 1 and gives the suffix "PNG": the name's own case is kept.
    setup.default_suffix = extension.substr(1);
    return setup;
}

std::optional<te::file_path> save_file_dialog(const te::file_path& path, QWidget* owner)
{
    const save_dialog_setup setup = setup_save_dialog(path);
    QStringList filters;
    for (const std::string& filter : setup.filters)
        filters << QString::fromStdString(filter);
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters[setup.selected]);
    dialog.setDefaultSuffix(QString::fromStdString(setup.default_suffix));
    if (!path.folder().is_empty())
        dialog.setDirectory(QString::fromUtf8(path.folder().c_str()));
    dialog.selectFile(QString::fromUtf8(path.name().c_str()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return te::file_path(dialog.selectedFiles().front().toStdString());
}

}  // namespace ui
