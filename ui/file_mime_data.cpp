#include "ui/file_mime_data.h"

#include <QMimeData>
#include <QUrl>

namespace ui {

std::unique_ptr<QMimeData> copied_files_data(const std::vector<std::string>& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const std::string& path : paths)
        if (!path.empty())
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    if (urls.empty())
        return data;
    data->setUrls(urls);
    QByteArray gnome("copy");
    for (const QUrl& url : urls)
        gnome += '\n' + url.toEncoded();
    data->setData(QString::fromLatin1(gnome_copied_files), gnome);
    return data;
}

}  // namespace ui
