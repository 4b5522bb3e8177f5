// render/resources.h: the compiled-in files of the renderer (shaders, icon
// strips, shadow pictures; resources/render.qrc). The resource data sits in
// the static core library, whose linker would drop it unreferenced, so every
// reader goes through resource_path, which registers it first.
#pragma once

#include <QByteArray>
#include <QString>

namespace render {

// The Qt resource path of the renderer's file `name` (":/render/" + name);
// registers the resources on first call.
QString resource_path(const char* name);

// The bytes of the renderer's file `name`; empty when it does not exist.
QByteArray read_resource(const char* name);

}  // namespace render
