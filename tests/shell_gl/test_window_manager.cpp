// tests/shell_gl/test_window_manager.cpp: a window manager of a few X
// requests (xcb), enough for full screen and maximised windows.
#include "test_window_manager.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// The strip at the bottom of the screen a maximised window leaves free.
constexpr std::uint16_t panel_height = 40;

// A window's place and size on the root window.
struct place {
    std::int16_t x = 0, y = 0;
    std::uint16_t width = 1, height = 1;
};

// Waits for and takes the manager's role among the test processes on
// `display` (the shards of a suite run side by side on one X server): a
// lock on a file named for the display, held until the file is closed.
// -1 when the lock file cannot be made; the caller then goes on unlocked.
int lock_role(const char* display)
{
    std::string name = std::string("/tmp/tsv-test-window-manager-") + (display ? display : "");
    std::replace(name.begin() + 5, name.end(), '/', '_');
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) {
            ::close(fd);
            return -1;
        }
    return fd;
}

}  // namespace

struct test_window_manager::state {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    place screen;
    xcb_window_t check = 0;
    int role_lock = -1;  // held while this object lives, see lock_role
    xcb_atom_t net_wm_state = 0, full_screen = 0, maximized_horz = 0, maximized_vert = 0, supported = 0,
               supporting_check = 0;
    bool running = false;
    std::string failure;
    // A window in full screen or maximised, with the place it left for that.
    struct covering {
        place normal;
        bool full = false;
        bool maximized = false;
    };
    std::map<xcb_window_t, covering> covered;
    std::jthread thread;

    void start();
    void stop();
    void serve(std::stop_token stop);
    void handle(const xcb_generic_event_t& event);
    void configure(const xcb_configure_request_event_t& request);
    void toggle(const xcb_client_message_event_t& message);
    std::vector<xcb_atom_t> states_of(xcb_window_t window);
    void set_states(xcb_window_t window, bool full, bool maximized);
    void move(xcb_window_t window, const place& to);
};

void test_window_manager::state::start()
{
    // Another test process's manager would stop serving this process's
    // windows when its test ends: one manager at a time, each for its
    // whole test.
    role_lock = lock_role(std::getenv("DISPLAY"));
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
    maximized_horz = intern(connection, "_NET_WM_STATE_MAXIMIZED_HORZ");
    maximized_vert = intern(connection, "_NET_WM_STATE_MAXIMIZED_VERT");
    supported = intern(connection, "_NET_SUPPORTED");
    supporting_check = intern(connection, "_NET_SUPPORTING_WM_CHECK");
    check = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, check, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, check, supporting_check, XCB_ATOM_WINDOW, 32, 1, &check);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, supporting_check, XCB_ATOM_WINDOW, 32, 1, &check);
    const xcb_atom_t atoms[] = {net_wm_state, full_screen, maximized_horz, maximized_vert, supporting_check};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, supported, XCB_ATOM_ATOM, 32, 5, atoms);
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
        const auto has = [&states](xcb_atom_t atom) { return std::find(states.begin(), states.end(), atom) != states.end(); };
        if (has(full_screen) || has(maximized_vert))
            set_states(request.window, has(full_screen), has(maximized_vert));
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
        covered.erase(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window);
        break;
    default:
        break;
    }
}

// Applies a move or resize as asked; a window in full screen or maximised
// stays where it is and takes the new place when it leaves that state.
void test_window_manager::state::configure(const xcb_configure_request_event_t& request)
{
    if (const auto in_full = covered.find(request.window); in_full != covered.end()) {
        place& later = in_full->second.normal;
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
// it names (full screen; maximised, both ways at once).
void test_window_manager::state::toggle(const xcb_client_message_event_t& message)
{
    if (message.type != net_wm_state || message.format != 32)
        return;
    const std::uint32_t* data = message.data.data32;
    const auto names = [data](xcb_atom_t atom) { return data[1] == atom || data[2] == atom; };
    const auto found = covered.find(message.window);
    bool full = found != covered.end() && found->second.full;
    bool maximized = found != covered.end() && found->second.maximized;
    const auto change = [data](bool now) { return data[0] == 1 || (data[0] == 2 && !now); };
    if (names(full_screen))
        full = change(full);
    if (names(maximized_vert) || names(maximized_horz))
        maximized = change(maximized);
    set_states(message.window, full, maximized);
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

// Covers the screen with `window` (full screen), all of it but a strip at
// the bottom (maximised, as beside a panel) or puts it back where it was,
// and says so in its _NET_WM_STATE (the client learns its state from there).
void test_window_manager::state::set_states(xcb_window_t window, bool full, bool maximized)
{
    std::vector<xcb_atom_t> states = states_of(window);
    std::erase_if(states, [this](xcb_atom_t atom) {
        return atom == full_screen || atom == maximized_horz || atom == maximized_vert;
    });
    auto found = covered.find(window);
    if (found == covered.end()) {
        if (!full && !maximized)
            return;
        const auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
        if (!geometry)
            return;
        found = covered.emplace(window, covering{{geometry->x, geometry->y, geometry->width, geometry->height}}).first;
    }
    found->second.full = full;
    found->second.maximized = maximized;
    if (full) {
        states.push_back(full_screen);
        move(window, screen);
    } else if (maximized) {
        place work = screen;
        work.height = static_cast<std::uint16_t>(screen.height - panel_height);
        move(window, work);
    } else {
        move(window, found->second.normal);
        covered.erase(found);
    }
    if (maximized) {
        states.push_back(maximized_horz);
        states.push_back(maximized_vert);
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
    // The client learns where it is from a synthetic notice, as window
    // managers send it: the real one may carry a stale place.
    xcb_configure_notify_event_t notice{};
    notice.response_type = XCB_CONFIGURE_NOTIFY;
    notice.event = window;
    notice.window = window;
    notice.x = to.x;
    notice.y = to.y;
    notice.width = to.width;
    notice.height = to.height;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&notice));
}

test_window_manager::test_window_manager() : m_state(std::make_unique<state>())
{
    m_state->start();
}

test_window_manager::~test_window_manager()
{
    m_state->stop();
    if (m_state->role_lock >= 0)
        ::close(m_state->role_lock);  // the next test process may manage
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
