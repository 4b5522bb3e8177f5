// bench/desktop_session.h: what the benchmarks that run whole programs on
// a display share: a session bus, a scratch home per program, starting and
// ending a program, its CPU time from /proc, and reading the screen.
// Header-only (each benchmark is its own executable); benchmark threads only.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace desktop_session {

// The address of a session bus: the environment's, or else one of this
// benchmark's own (dbus-daemon, ended at exit), as a desktop session has
// one; without any, D-Bus clients start a bus helper at each start.
inline std::string session_bus_address()
{
    static const std::string address = [] {
        if (const char* own = std::getenv("DBUS_SESSION_BUS_ADDRESS"); own && *own)
            return std::string(own);
        FILE* daemon = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
        if (!daemon)
            return std::string();
        char line[512] = {};
        std::string found;
        if (std::fgets(line, sizeof line, daemon))
            found = std::string(line, std::strcspn(line, "\n"));
        static pid_t pid = 0;
        if (std::fgets(line, sizeof line, daemon))
            pid = static_cast<pid_t>(std::atoi(line));
        ::pclose(daemon);
        if (pid > 0)
            std::atexit([] { ::kill(pid, SIGTERM); });
        return found;
    }();
    return address;
}

// The environment of this process with `home` as the scratch home of a
// program (settings, index, caches; made when missing, kept across runs so
// that later starts are warm) and the session bus above; `extra` entries
// ("NAME=value") are added last.
inline std::vector<std::string> scratch_home_environment(const std::filesystem::path& home,
                                                         const std::vector<std::string>& extra = {})
{
    namespace fs = std::filesystem;
    const fs::path runtime = home / "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0 &&
            entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0)
            env.push_back(entry);
    }
    if (const std::string bus = session_bus_address(); !bus.empty())
        env.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
    env.push_back("HOME=" + home.string());
    env.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
    env.push_back("XDG_DATA_HOME=" + (home / ".local/share").string());
    env.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
    env.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Starts `argv` (argv[0] a path) in `env`, its output thrown away; the
// process id, or -1 when it could not be started.
inline pid_t spawn_program(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// Ends `pid` with SIGTERM, as a desktop's logout would, and reaps it; after
// 5 s without an end, SIGKILL.
inline void end_program(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int waited = 0; waited < 5000; waited += 10) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    (void)::waitpid(pid, nullptr, 0);
}

// The CPU time (user and system, all threads) `pid` has spent, from /proc;
// 0 when it cannot be read.
inline double cpu_ms_of(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::stoull(field);
        if (i == 15)
            system = std::stoull(field);
    }
    return static_cast<double>(user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Rows of the screen, read over one display connection (DISPLAY).
class screen_rows {
public:
    screen_rows() : m_display(XOpenDisplay(nullptr)) {}
    ~screen_rows()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    screen_rows(const screen_rows&) = delete;
    screen_rows& operator=(const screen_rows&) = delete;

    bool open() const { return m_display != nullptr; }
    int width() const { return DisplayWidth(m_display, DefaultScreen(m_display)); }
    int height() const { return DisplayHeight(m_display, DefaultScreen(m_display)); }

    // How many pixels of nine rows spread over the screen are coloured
    // (their channels differ by more than 48 levels).
    long coloured() const { return coloured(0, 0, width(), height()); }
    // The same over the rectangle at (`left`, `top`) of `w` x `h` pixels,
    // which must lie on the screen: nine rows of `w` pixels are read.
    long coloured(int left, int top, int w, int h) const
    {
        long count = 0;
        for (int row = 1; row <= 9; ++row)
            for_each_pixel(left, top + h * row / 10, w, [&](int r, int g, int b) {
                count += std::max({r, g, b}) - std::min({r, g, b}) > 48 ? 1 : 0;
            });
        return count;
    }

    // How many pixels of the rectangle at (`left`, `top`) of `w` x `h`
    // pixels, which must lie on the screen, are coloured, every pixel read
    // (one request): a picture anywhere in it counts by its whole area, where
    // coloured() sees only what nine rows cross.
    long coloured_pixels(int left, int top, int w, int h) const
    {
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), left, top, static_cast<unsigned>(w),
                                  static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!image)
            return 0;
        long count = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF),
                          b = static_cast<int>(p & 0xFF);
                count += std::max({r, g, b}) - std::min({r, g, b}) > 48 ? 1 : 0;
            }
        XDestroyImage(image);
        return count;
    }

    // Writes the whole screen to `path` as a binary PPM picture, so that a
    // run that could not go on shows what was on the screen; false when it
    // could not be read or written.
    bool save(const std::filesystem::path& path) const
    {
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), 0, 0, static_cast<unsigned>(width()),
                                  static_cast<unsigned>(height()), AllPlanes, ZPixmap);
        if (!image)
            return false;
        std::string bytes = "P6\n" + std::to_string(width()) + " " + std::to_string(height()) + "\n255\n";
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                bytes += static_cast<char>(p >> 16 & 0xFF);
                bytes += static_cast<char>(p >> 8 & 0xFF);
                bytes += static_cast<char>(p & 0xFF);
            }
        XDestroyImage(image);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out.flush());
    }

    // A hash of the nine rows coloured() reads: it changes when the screen
    // does almost anywhere.
    std::uint64_t rows_signature() const
    {
        std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a
        for (int row = 1; row <= 9; ++row)
            for_each_pixel(0, height() * row / 10, width(), [&](int r, int g, int b) {
                hash = (hash ^ static_cast<std::uint64_t>(r << 16 | g << 8 | b)) * 1099511628211ULL;
            });
        return hash;
    }

    // A hash of the pixels of the rectangle from `left` to `right` and from
    // `top` to `bottom` (fractions of the screen's width and height), read
    // in one request, so that a picture drawn meanwhile is seen whole or not
    // at all: it changes when the picture there does.
    std::uint64_t signature(double left, double top, double right, double bottom) const
    {
        const int x = static_cast<int>(width() * left);
        const int y = static_cast<int>(height() * top);
        const int w = std::max(1, static_cast<int>(width() * (right - left)));
        const int h = std::max(1, static_cast<int>(height() * (bottom - top)));
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, static_cast<unsigned>(w),
                                  static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!image)
            return 0;
        std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a over the rows' bytes
        const int row_bytes = std::min(image->bytes_per_line, w * image->bits_per_pixel / 8);
        for (int row = 0; row < h; ++row) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(image->data) + row * image->bytes_per_line;
            for (int i = 0; i < row_bytes; ++i)
                hash = (hash ^ bytes[i]) * 1099511628211ULL;
        }
        XDestroyImage(image);
        return hash;
    }

private:
    template <typename Visit>
    void for_each_pixel(int x, int y, int w, Visit visit) const
    {
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), x, y, static_cast<unsigned>(w), 1,
                                  AllPlanes, ZPixmap);
        if (!image)
            return;
        for (int i = 0; i < w; ++i) {
            const unsigned long p = XGetPixel(image, i, 0);
            visit(static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF));
        }
        XDestroyImage(image);
    }

    Display* m_display;
};

}  // namespace desktop_session
