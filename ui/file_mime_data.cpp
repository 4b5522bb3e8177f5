// ui/file_mime_data.cpp: file lists for other programs.
#include "ui/file_mime_data.h"

#include "foundation/uri_list.h"

#include <QMimeData>

namespace ui {

// Builds the three clipboard forms of one file list in a single pass, so that they hold the same
// files in the same order.
void add_file_list(QMimeData& data, const std::vector<std::string>& paths, bool cut)
{
    QByteArray uris;
    QByteArray gnome(cut ? "cut" : "copy");
    for (const std::string& path : paths) {
        if (path.empty())
            continue;
        const QByteArray uri = QByteArray::fromStdString(str::file_uri(path));
        uris += uri + "\r\n";
        // The line break goes before each URI, so two files give the action and two lines with no
        // break at the end.
        gnome += '\n' + uri;
    }
    // Tested on uris, since gnome already holds its action word.
    if (uris.isEmpty())
        return;
    data.setData(QString::fromLatin1(uri_list), uris);
    data.setData(QString::fromLatin1(gnome_copied_files), gnome);
    data.setData(QString::fromLatin1(kde_cut_selection), cut ? "1" : "0");
}

std::unique_ptr<QMimeData> copied_files_data(const std::vector<std::string>& paths)
{
    auto data = std::make_unique<QMimeData>();
    add_file_list(*data, paths, /*cut=*/false);
    return data;
}

}  // namespace ui
