// tests/shell_gl/test_window_manager.cpp: a window manager of a few X
// requests (xcb), enough for full screen.
#include "test_window_manager.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stop_token>
#include <thread>
#include <vector>

namespace test_support {
namespace {

// A reply of xcb, freed when it goes.
template <class T>
using reply_ptr = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
reply_ptr<T> owned(T* reply)
{
    return reply_ptr<T>(reply, &std::free);
}

xcb_atom_t intern(xcb_connection_t* connection, const char* name)
{
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A window's place and size on the root window.
struct place {
    std::int16_t x = 0, y = 0;
    std::uint16_t width = 1, height = 1;
};

}  // namespace

struct test_window_manager::state {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    place screen;
    xcb_window_t check = 0;
    xcb_atom_t net_wm_state = 0, full_screen = 0, supported = 0, supporting_check = 0;
    bool running = false;
    std::string failure;
    // The windows in full screen, with the place each left for it.
    std::map<xcb_window_t, place> left;
    std::jthread thread;

    void start();
    void stop();
    void serve(std::stop_token stop);
    void handle(const xcb_generic_event_t& event);
    void configure(const xcb_configure_request_event_t& request);
    void toggle(const xcb_client_message_event_t& message);
    std::vector<xcb_atom_t> states_of(xcb_window_t window);
    void set_full_screen(xcb_window_t window, bool on);
    void move(xcb_window_t window, const place& to);
};

void test_window_manager::state::start()
{
    int screen_number = 0;
    connection = xcb_connect(nullptr, &screen_number);
    if (xcb_connection_has_error(connection)) {
        failure = "the X display cannot be opened";
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screen_number && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    root = screens.data->root;
    screen = {0, 0, screens.data->width_in_pixels, screens.data->height_in_pixels};
    // Only one client may redirect the root's children: the manager.
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    if (xcb_generic_error_t* taken = xcb_request_check(
            connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &events))) {
        std::free(taken);
        return;
    }
    running = true;
    net_wm_state = intern(connection, "_NET_WM_STATE");
    full_screen = intern(connection, "_NET_WM_STATE_FULLSCREEN");
    supported = intern(connection, "_NET_SUPPORTED");
    supporting_check = intern(connection, "_NET_SUPPORTING_WM_CHECK");
    check = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, check, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, check, supporting_check, XCB_ATOM_WINDOW, 32, 1, &check);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, supporting_check, XCB_ATOM_WINDOW, 32, 1, &check);
    const xcb_atom_t atoms[] = {net_wm_state, full_screen, supporting_check};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, supported, XCB_ATOM_ATOM, 32, 3, atoms);
    xcb_flush(connection);
    thread = std::jthread([this](std::stop_token stop) { serve(stop); });
}

void test_window_manager::state::stop()
{
    if (!connection)
        return;
    if (running) {
        thread.request_stop();
        thread.join();
        // Gives the role back, then serves what was asked before the server
        // saw that: nothing asked of the manager is lost.
        const std::uint32_t none = 0;
        xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &none);
        xcb_delete_property(connection, root, supported);
        xcb_delete_property(connection, root, supporting_check);
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            handle(*event);
            std::free(event);
        }
        xcb_flush(connection);
    }
    xcb_disconnect(connection);
    connection = nullptr;
}

void test_window_manager::state::serve(std::stop_token stop)
{
    pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (!stop.stop_requested() && !xcb_connection_has_error(connection)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            handle(*event);
            std::free(event);
        }
        xcb_flush(connection);
        ::poll(&readable, 1, 50);  // wakes for the stop request too
    }
}

void test_window_manager::state::handle(const xcb_generic_event_t& event)
{
    switch (event.response_type & 0x7f) {
    case XCB_MAP_REQUEST: {
        const auto& request = reinterpret_cast<const xcb_map_request_event_t&>(event);
        const std::vector<xcb_atom_t> states = states_of(request.window);
        if (std::find(states.begin(), states.end(), full_screen) != states.end())
            set_full_screen(request.window, true);
        xcb_map_window(connection, request.window);
        break;
    }
    case XCB_CONFIGURE_REQUEST:
        configure(reinterpret_cast<const xcb_configure_request_event_t&>(event));
        break;
    case XCB_CLIENT_MESSAGE:
        toggle(reinterpret_cast<const xcb_client_message_event_t&>(event));
        break;
    case XCB_DESTROY_NOTIFY:
        left.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
        break;
    default:
        break;
    }
}

// Applies a move or resize as asked; a window in full screen stays where it
// is and takes the new place when it leaves full screen.
void test_window_manager::state::configure(const xcb_configure_request_event_t& request)
{
    if (const auto in_full = left.find(request.window); in_full != left.end()) {
        place& later = in_full->second;
        if (request.value_mask & XCB_CONFIG_WINDOW_X)
            later.x = request.x;
        if (request.value_mask & XCB_CONFIG_WINDOW_Y)
            later.y = request.y;
        if (request.value_mask & XCB_CONFIG_WINDOW_WIDTH)
            later.width = request.width;
        if (request.value_mask & XCB_CONFIG_WINDOW_HEIGHT)
            later.height = request.height;
        return;
    }
    // The values go in the order of their mask bits.
    std::vector<std::uint32_t> values;
    const std::pair<std::uint16_t, std::uint32_t> fields[] = {
        {XCB_CONFIG_WINDOW_X, static_cast<std::uint32_t>(request.x)},
        {XCB_CONFIG_WINDOW_Y, static_cast<std::uint32_t>(request.y)},
        {XCB_CONFIG_WINDOW_WIDTH, request.width},
        {XCB_CONFIG_WINDOW_HEIGHT, request.height},
        {XCB_CONFIG_WINDOW_BORDER_WIDTH, request.border_width},
        {XCB_CONFIG_WINDOW_SIBLING, request.sibling},
        {XCB_CONFIG_WINDOW_STACK_MODE, request.stack_mode},
    };
    std::uint16_t mask = 0;
    for (const auto& [bit, value] : fields) {
        if (request.value_mask & bit) {
            mask |= bit;
            values.push_back(value);
        }
    }
    xcb_configure_window(connection, request.window, mask, values.data());
}

// A client's _NET_WM_STATE message: 0 removes, 1 adds, 2 toggles the states
// it names.
void test_window_manager::state::toggle(const xcb_client_message_event_t& message)
{
    if (message.type != net_wm_state || message.format != 32)
        return;
    const std::uint32_t* data = message.data.data32;
    if (data[1] != full_screen && data[2] != full_screen)
        return;
    const bool now = left.count(message.window) != 0;
    const bool wanted = data[0] == 1 || (data[0] == 2 && !now);
    if (wanted != now)
        set_full_screen(message.window, wanted);
}

std::vector<xcb_atom_t> test_window_manager::state::states_of(xcb_window_t window)
{
    const auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, net_wm_state, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!reply || reply->format != 32)
        return {};
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    return std::vector<xcb_atom_t>(atoms, atoms + xcb_get_property_value_length(reply.get()) / 4);
}

// Covers the screen with `window` or puts it back, and says so in its
// _NET_WM_STATE (the client learns its state from there).
void test_window_manager::state::set_full_screen(xcb_window_t window, bool on)
{
    std::vector<xcb_atom_t> states = states_of(window);
    states.erase(std::remove(states.begin(), states.end(), full_screen), states.end());
    if (on) {
        const auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
        if (!geometry)
            return;
        left[window] = {geometry->x, geometry->y, geometry->width, geometry->height};
        states.push_back(full_screen);
        move(window, screen);
    } else {
        const auto found = left.find(window);
        if (found == left.end())
            return;
        const place back = found->second;
        left.erase(found);
        move(window, back);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, net_wm_state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
}

void test_window_manager::state::move(xcb_window_t window, const place& to)
{
    const std::uint32_t values[] = {static_cast<std::uint32_t>(to.x), static_cast<std::uint32_t>(to.y), to.width,
                                    to.height};
    xcb_configure_window(connection, window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
}

test_window_manager::test_window_manager() : m_state(std::make_unique<state>())
{
    m_state->start();
}

test_window_manager::~test_window_manager()
{
    m_state->stop();
}

bool test_window_manager::running_here() const
{
    return m_state->running;
}

const std::string& test_window_manager::failure() const
{
    return m_state->failure;
}

}  // namespace test_support
