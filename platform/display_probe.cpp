// platform/display_probe.cpp: a connection to the display, made and closed.
#include "platform/display_probe.h"

#include "platform/file_handle.h"
#include "platform/shared_library.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>

namespace platform {

namespace {

// libxcb's three calls, typed as its header declares them (the program
// builds without that header).
struct xcb_connection;
using xcb_connect_fn = xcb_connection* (*)(const char* display_name, int* screen);
using xcb_connection_has_error_fn = int (*)(xcb_connection* connection);
using xcb_disconnect_fn = void (*)(xcb_connection* connection);

struct xcb_calls {
    xcb_connect_fn connect = nullptr;
    xcb_connection_has_error_fn has_error = nullptr;
    xcb_disconnect_fn disconnect = nullptr;
};

// libxcb's calls, resolved on the first ask; none when it does not load.
const xcb_calls* load_xcb()
{
    static const xcb_calls* const calls = []() -> const xcb_calls* {
        static xcb_calls loaded;
        const result<void*> library = open_library("libxcb.so.1");
        if (!library)
            return nullptr;
        if (!resolve_symbol(*library, "xcb_connect", loaded.connect) ||
            !resolve_symbol(*library, "xcb_connection_has_error", loaded.has_error) ||
            !resolve_symbol(*library, "xcb_disconnect", loaded.disconnect))
            return nullptr;
        return &loaded;
    }();
    return calls;
}

}  // namespace

display_answer ask_x_display(const std::string& name)
{
    const xcb_calls* xcb = load_xcb();
    if (!xcb)
        return display_answer::not_asked;
    xcb_connection* connection = xcb->connect(name.c_str(), nullptr);
    // xcb gives an object that reports the error rather than null when the
    // connection fails; it is freed by a disconnect all the same.
    const bool answered = connection && xcb->has_error(connection) == 0;
    if (connection)
        xcb->disconnect(connection);
    return answered ? display_answer::answers : display_answer::silent;
}

display_answer ask_wayland_display(const std::string& name, const std::string& runtime_folder)
{
    if (name.empty())
        return display_answer::silent;
    if (name.front() != '/' && runtime_folder.empty())
        return display_answer::silent;
    const std::string path = name.front() == '/' ? name : runtime_folder + "/" + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return display_answer::silent;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const file_handle client(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!client.is_open())
        return display_answer::silent;
    const bool answered = ::connect(client.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    return answered ? display_answer::answers : display_answer::silent;
}

}  // namespace platform
