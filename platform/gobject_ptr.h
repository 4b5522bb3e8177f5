// platform/gobject_ptr.h: a GObject reference owned by std::unique_ptr, for
// the files that call GLib's object libraries (GIO, GSettings).
#pragma once

#include <glib-object.h>

#include <memory>

namespace platform {

// Drops the one reference the owner holds.
struct gobject_unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

template <class T>
using gobject_ptr = std::unique_ptr<T, gobject_unref>;

}  // namespace platform
