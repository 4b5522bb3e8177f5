// render/resources.cpp: registration of the renderer's compiled-in files.
#include "render/resources.h"

#include <QFile>

// Q_INIT_RESOURCE must be used outside any namespace (it declares a global).
static void register_render_resources()
{
    Q_INIT_RESOURCE(render);
}

namespace render {

QString resource_path(const char* name)
{
    static const bool registered = (register_render_resources(), true);
    (void)registered;
    return QStringLiteral(":/render/") + QString::fromUtf8(name);
}

QByteArray read_resource(const char* name)
{
    QFile file(resource_path(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

}  // namespace render
