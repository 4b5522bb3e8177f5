// bench/playback_cpu_bench.cpp: the CPU a 720p H.264 clip costs while it
// plays in the program, beside ffplay playing the same clip.
//
// The program built beside this benchmark starts on the clip (40 s of 1280
// x 720 at 30 frames a second with 48 kHz stereo AAC, its frame number
// drawn large across the picture, alone in its folder; made by
// bench/make-player-fixtures) under a scratch home, and is played as a user
// plays it: the start shows the clip in the folder's side panel (in a
// window of any size, the clip still or playing), its window is given the
// keyboard, Space opens it full screen (the window's geometry tells when),
// Enter plays it (keys through XTest, by xdotool); each step waits for
// what it asked for (up to a minute, as a start under a heavy load takes)
// and a turn that cannot go on says which step failed and what it saw, and
// leaves the screen of that moment in the temporary folder
// (tessavorin-playback-*-failed.ppm). Each start is on a new index, so that
// playback begins at the start.
// ffplay plays the same file full screen ("-fs"), with its default decoder
// threads. Each takes its turn in every round: once playing, a 2 s settle,
// then the process's CPU time (user and system, every thread, from
// /proc/<pid>/stat) over TSV_PLAYBACK_SECONDS seconds (10 by default), in
// per cent of one core; TSV_PLAYBACK_ROUNDS rounds (3 by default). Both
// play their sound into one private PulseAudio server with a null sink
// that the benchmark starts.
//
// Picture in step: during the same seconds the screen is sampled every
// 4 ms over a band through the drawn frame number, and each change counts
// as a frame shown; a clip at 30 frames a second shown in step gives about
// 30 a second for either program (counters "*_shown_fps").
//
// Counters: ours_cpu_pct, ffplay_cpu_pct, ratio (ours / ffplay, from the
// rounds' sums), the shown frame rates, and the load average (1 min) at the
// start and the end. TSV_PLAYBACK_BEFORE, when set, names another build of
// the program that takes its turn in the same rounds (counters before_*);
// TSV_PLAYBACK_CLIP another clip (the fixtures' playback-1080p/clip-1080p.mp4
// on a 1920x1080 display measures full-screen 1080p; a 4K one shows whether
// decoding keeps up).
//
// Needs a display without other windows on it (DISPLAY; e.g. Xvfb with a
// window manager; at 1280x720x24 both show the clip at its own size),
// xdotool, ffplay and pulseaudio: the benchmark skips without them.
#include "desktop_session.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using bench_clock = std::chrono::steady_clock;
using desktop_session::screen_rows;

constexpr double settle_seconds = 2;

double seconds_between(bench_clock::time_point from, bench_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The folder of the bench's files, made once by make-player-fixtures.
fs::path fixture_folder()
{
    static const fs::path folder = [] {
        const fs::path path = fs::temp_directory_path() / "tessavorin-player-bench";
        const std::string command = std::string(TSV_SOURCE_DIR) + "/bench/make-player-fixtures '" + path.string() + "'";
        if (std::system(command.c_str()) != 0)
            std::abort();
        return path;
    }();
    return folder;
}

// The clip played: TSV_PLAYBACK_CLIP, when set (another clip alone in its
// folder, its frame number drawn as make-player-fixtures draws it), else
// the 720p fixture.
fs::path clip_path()
{
    if (const char* other = std::getenv("TSV_PLAYBACK_CLIP"); other != nullptr && *other)
        return other;
    return fixture_folder() / "playback-720p" / "clip-720p.mp4";
}

// The rounds (TSV_PLAYBACK_ROUNDS, default 3).
int rounds()
{
    const char* text = std::getenv("TSV_PLAYBACK_ROUNDS");
    const int asked = text != nullptr ? std::atoi(text) : 0;
    return asked > 0 ? asked : 3;
}

// The measuring window, seconds (TSV_PLAYBACK_SECONDS, default 10).
double measured_seconds()
{
    const char* text = std::getenv("TSV_PLAYBACK_SECONDS");
    const double asked = text != nullptr ? std::atof(text) : 0;
    return asked > 0 ? asked : 10;
}

double load_average()
{
    std::ifstream in("/proc/loadavg");
    double one = 0;
    in >> one;
    return one;
}

// The installed `name` in the usual places; empty when missing.
std::string installed(const std::string& name)
{
    for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        const std::string path = std::string(dir) + "/" + name;
        if (::access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

// A private PulseAudio server with a null sink, its socket in its own
// folder; stopped by the destructor.
class null_sink_server {
public:
    null_sink_server()
        : m_folder(fs::temp_directory_path() / ("tessavorin-playback-pulse-" + std::to_string(::getpid())))
    {
        fs::create_directories(m_folder);
        const std::string f = m_folder.string();
        m_pid = desktop_session::spawn_program(
            {installed("pulseaudio"), "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
             "--log-level=error", "--load=module-null-sink sink_name=tsv_null",
             "--load=module-native-protocol-unix auth-anonymous=1 socket=" + f + "/native"},
            {"HOME=" + f, "XDG_RUNTIME_DIR=" + f, "XDG_CONFIG_HOME=" + f, "PULSE_RUNTIME_PATH=" + f});
        for (int waited = 0; m_pid > 0 && waited < 10'000 && !fs::exists(m_folder / "native"); waited += 20)
            pause_ms(20);
    }
    ~null_sink_server()
    {
        desktop_session::end_program(m_pid);
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }
    null_sink_server(const null_sink_server&) = delete;
    null_sink_server& operator=(const null_sink_server&) = delete;

    bool ready() const { return fs::exists(m_folder / "native"); }
    // The environment entries that send a client's sound here.
    std::vector<std::string> client_environment() const
    {
        return {"PULSE_SERVER=unix:" + (m_folder / "native").string(), "SDL_AUDIODRIVER=pulseaudio"};
    }

private:
    fs::path m_folder;
    pid_t m_pid = -1;
};

// The band through the clip's drawn frame number, on a full-screen picture.
std::uint64_t frame_band(const screen_rows& screen)
{
    return screen.signature(0.38, 0.31, 0.62, 0.43);
}

// Waits (at most `limit_s`) until the screen has looked the same for
// `still_ms`.
void wait_still(const screen_rows& screen, int still_ms, double limit_s)
{
    const bench_clock::time_point start = bench_clock::now();
    std::uint64_t last = 0;
    bench_clock::time_point since = start;
    while (seconds_between(start, bench_clock::now()) < limit_s) {
        const std::uint64_t now = screen.rows_signature();
        if (now != last) {
            last = now;
            since = bench_clock::now();
        } else if (seconds_between(since, bench_clock::now()) * 1000 >= still_ms) {
            return;
        }
        pause_ms(20);
    }
}

// Waits (at most `limit_s`) until at least `share` of the screen's sampled
// pixels are coloured; false when they never were.
bool wait_coloured(const screen_rows& screen, double share, double limit_s)
{
    const bench_clock::time_point start = bench_clock::now();
    const double all = 9.0 * screen.width();
    while (seconds_between(start, bench_clock::now()) < limit_s) {
        if (screen.coloured() >= share * all)
            return true;
        pause_ms(20);
    }
    return false;
}

// Waits (at most `limit_s`) until the frame band has changed `changes`
// times, i.e. the clip plays; false when it did not.
bool wait_playing(const screen_rows& screen, int changes, double limit_s)
{
    const bench_clock::time_point start = bench_clock::now();
    std::uint64_t last = frame_band(screen);
    int seen = 0;
    while (seconds_between(start, bench_clock::now()) < limit_s) {
        const std::uint64_t now = frame_band(screen);
        if (now != last && ++seen >= changes)
            return true;
        last = now;
        pause_ms(10);
    }
    return false;
}

// Presses `key` (an xdotool key name) in the focused window.
void press(const std::string& key)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    const pid_t pid = desktop_session::spawn_program({installed("xdotool"), "key", key}, env);
    if (pid > 0)
        (void)::waitpid(pid, nullptr, 0);
}

struct turn_result {
    double cpu_pct = -1;  // negative: the clip did not play
    double shown_fps = 0;
    std::string why;      // why it did not play, when it did not
};

// Measures `pid`, playing: CPU per cent of one core and frame band changes
// per second over the measured seconds.
turn_result measure(pid_t pid, const screen_rows& screen)
{
    pause_ms(static_cast<int>(settle_seconds * 1000));
    turn_result result;
    const double window = measured_seconds();
    const bench_clock::time_point start = bench_clock::now();
    const double cpu_start = desktop_session::cpu_ms_of(pid);
    std::uint64_t last = frame_band(screen);
    int changes = 0;
    while (seconds_between(start, bench_clock::now()) < window) {
        pause_ms(4);
        const std::uint64_t now = frame_band(screen);
        changes += now != last ? 1 : 0;
        last = now;
    }
    const double cpu_ms = desktop_session::cpu_ms_of(pid) - cpu_start;
    const double wall = seconds_between(start, bench_clock::now());
    result.cpu_pct = cpu_ms / (wall * 1000) * 100;
    result.shown_fps = changes / wall;
    return result;
}

// The output of `argv` (argv[0] an installed tool's name, the rest
// arguments that need no quoting); empty when it could not run.
std::string output_of(const std::vector<std::string>& argv)
{
    std::string command = installed(argv.front());
    for (std::size_t i = 1; i < argv.size(); ++i)
        command += " " + argv[i];
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return {};
    std::string text;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe))
        text += chunk;
    ::pclose(pipe);
    return text;
}

struct window_box {
    int x = 0, y = 0, width = 0, height = 0;
    std::string text() const
    {
        return std::to_string(width) + "x" + std::to_string(height) + " at " + std::to_string(x) + "," +
               std::to_string(y);
    }
};

// Where `window` lies on the screen (zero sized when unknown).
window_box box_of(const std::string& window)
{
    window_box box;
    std::istringstream lines(output_of({"xdotool", "getwindowgeometry", "--shell", window}));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        const std::string name = line.substr(0, equals);
        const int value = equals == std::string::npos ? 0 : std::atoi(line.c_str() + equals + 1);
        if (name == "X") box.x = value;
        if (name == "Y") box.y = value;
        if (name == "WIDTH") box.width = value;
        if (name == "HEIGHT") box.height = value;
    }
    return box;
}

// The largest visible window of `pid` as xdotool's window id, waiting at
// most `limit_s` for one; empty when none showed. The program's native child
// windows (its canvas) and its balloons carry its process id as well; its
// top-level window holds the children and is larger than a balloon.
std::string window_of(pid_t pid, double limit_s)
{
    const bench_clock::time_point start = bench_clock::now();
    while (seconds_between(start, bench_clock::now()) < limit_s) {
        std::istringstream ids(output_of({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid)}));
        std::string largest;
        long largest_area = 0;
        for (std::string id; std::getline(ids, id);) {
            const window_box box = box_of(id);
            if (static_cast<long>(box.width) * box.height > largest_area) {
                largest_area = static_cast<long>(box.width) * box.height;
                largest = id;
            }
        }
        if (!largest.empty())
            return largest;
        pause_ms(50);
    }
    return {};
}

// The share of the window's pixels that are coloured, every pixel counted,
// with the window clipped to the screen; 0 when nothing of it is on the
// screen. A clip in the side panel of a large window covers a few per cent
// of it, where the window's own chrome has a coloured title and icons.
double coloured_share(const screen_rows& screen, const window_box& box)
{
    const int left = std::max(0, box.x), top = std::max(0, box.y);
    const int w = std::min(screen.width(), box.x + box.width) - left;
    const int h = std::min(screen.height(), box.y + box.height) - top;
    if (w < 10 || h < 10)
        return 0;
    return static_cast<double>(screen.coloured_pixels(left, top, w, h)) / (static_cast<double>(w) * h);
}

bool covers_screen(const screen_rows& screen, const window_box& box)
{
    return box.x <= 0 && box.y <= 0 && box.x + box.width >= screen.width() && box.y + box.height >= screen.height();
}

// Waits (at most `limit_s`; 0 looks once) until `window` covers the whole
// screen.
bool wait_full_screen(const screen_rows& screen, const std::string& window, double limit_s)
{
    const bench_clock::time_point start = bench_clock::now();
    for (;;) {
        if (covers_screen(screen, box_of(window)))
            return true;
        if (seconds_between(start, bench_clock::now()) >= limit_s)
            return false;
        pause_ms(50);
    }
}

// Gives `window` the keyboard (the window manager raises and focuses it).
void activate(const std::string& window)
{
    (void)output_of({"xdotool", "windowactivate", "--sync", window});
}

// How long a step waits for what it asked for: a start on a new index
// under a heavy load takes many seconds before the clip shows.
constexpr double step_limit_s = 60;
const std::string step_limit_text = "60 s";

// The share of the window's pixels that the clip covers at least once it
// shows in the side panel or the grid: the window's own icons stay under a
// per cent of it.
constexpr double clip_share = 0.02;

// Waits (at most `limit_s`) until the clip shows in `window`: the share of
// its coloured pixels last seen.
double wait_clip_shown(const screen_rows& screen, const std::string& window, double limit_s)
{
    const bench_clock::time_point start = bench_clock::now();
    double share = coloured_share(screen, box_of(window));
    while (share < clip_share && seconds_between(start, bench_clock::now()) < limit_s) {
        pause_ms(100);
        share = coloured_share(screen, box_of(window));
    }
    return share;
}

// The share in per cent, for a reason.
std::string percent(double share)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", share * 100);
    return text;
}

// Waits for the program's window with the clip in its side panel (whatever
// the window's size and whether the clip plays there already), gives it
// the keyboard and opens the clip full screen with Space, pressed once more
// when the first press was lost; then waits for the clip drawn there. The
// reason when a step did not come; empty once the clip shows full screen.
std::string open_full_screen(pid_t pid, const screen_rows& screen)
{
    const std::string window = window_of(pid, step_limit_s);
    if (window.empty())
        return "no window of it showed within " + step_limit_text;
    if (const double share = wait_clip_shown(screen, window, step_limit_s); share < clip_share)
        return "its window (" + box_of(window).text() + ") showed no clip within " + step_limit_text + " (" +
               percent(share) + " of it coloured)";
    wait_still(screen, 500, 3);  // a clip playing in the side panel never stills
    for (int press_count = 0; press_count < 2 && !wait_full_screen(screen, window, 0); ++press_count) {
        activate(window);
        press("space");
        if (wait_full_screen(screen, window, step_limit_s / 2))
            break;
    }
    if (!wait_full_screen(screen, window, 0))
        return "Space twice left its window at " + box_of(window).text() + ", not full screen";
    if (!wait_coloured(screen, 0.5, step_limit_s))
        return "full screen, it drew no clip within " + step_limit_text;
    return {};
}

// Plays the clip shown full screen with Enter, unless it plays already (the
// program keeps playing or pausing from one run to the next); the reason
// when it does not play, else empty.
std::string start_playing(const screen_rows& screen)
{
    if (wait_playing(screen, 5, 2))
        return {};
    press("Return");
    if (wait_playing(screen, 5, step_limit_s / 2))
        return {};
    return "Enter did not play the clip shown full screen (its frame number stayed)";
}

// `why` with the screen as it was when a turn could not go on, saved as a
// PPM picture in the temporary folder (never beside the sources) under a
// name that tells the `player`; `why` alone when it could not be saved.
std::string with_screen_saved(const std::string& why, const screen_rows& screen, const std::string& player)
{
    const fs::path path = fs::temp_directory_path() / ("tessavorin-playback-" + player + "-failed.ppm");
    if (!screen.save(path))
        return why;
    return why + " (the screen then: " + path.string() + ")";
}

// The program at `program`, in the scratch home `home`: started on the
// clip, opened full screen with Space, played with Enter, measured, ended.
// Its index goes first (the settings stay), so that the clip starts at its
// beginning and paused, not where the last turn left it.
turn_result program_turn(const std::string& program, const std::string& home, const null_sink_server& sound,
                         const screen_rows& screen)
{
    fs::remove_all(fs::temp_directory_path() / home / ".local/share/Tessavorin");
    const std::vector<std::string> env =
        desktop_session::scratch_home_environment(fs::temp_directory_path() / home, sound.client_environment());
    const pid_t pid = desktop_session::spawn_program({program, clip_path().string()}, env);
    if (pid <= 0)
        return {-1, 0, "it could not be started"};
    turn_result result;
    result.why = open_full_screen(pid, screen);
    if (result.why.empty())
        result.why = start_playing(screen);
    if (result.why.empty())
        result = measure(pid, screen);
    else
        result.why = with_screen_saved(result.why, screen, "program");
    desktop_session::end_program(pid);
    wait_still(screen, 300, 5);
    return result;
}

// The first start of a new scratch home shows the welcome page; Enter
// leaves it, and the settings it writes as it ends make later starts open
// the folder. A start ended before it could write them (a SIGTERM that
// comes before the program handles it: under a heavy load the screen stays
// still for seconds before its window shows) leaves every later start a
// first one, on the welcome page; so this waits for the window, and the
// home counts as welcomed only once its settings are there. The reason
// when they never were, else empty.
std::string welcome_once(const std::string& program, const std::string& home, const null_sink_server& sound,
                         const screen_rows& screen)
{
    const fs::path settings = fs::temp_directory_path() / home / ".config/Tessavorin/Tessavorin.conf";
    if (fs::exists(settings))
        return {};
    const std::vector<std::string> env =
        desktop_session::scratch_home_environment(fs::temp_directory_path() / home, sound.client_environment());
    const pid_t pid = desktop_session::spawn_program({program, clip_path().string()}, env);
    const std::string window = window_of(pid, step_limit_s);
    std::string why;
    if (window.empty())
        why = with_screen_saved("its first start showed no window within " + step_limit_text, screen, "program");
    wait_still(screen, 1000, 20);
    if (!window.empty()) {
        activate(window);
        press("Return");
        wait_still(screen, 1000, 20);
    }
    desktop_session::end_program(pid);
    wait_still(screen, 300, 5);
    if (why.empty() && !fs::exists(settings))
        why = "its first start ended without writing " + settings.string();
    return why;
}

turn_result ffplay_turn(const null_sink_server& sound, const screen_rows& screen)
{
    std::vector<std::string> env = desktop_session::scratch_home_environment(
        fs::temp_directory_path() / "tessavorin-playback-home-ffplay", sound.client_environment());
    const pid_t pid = desktop_session::spawn_program(
        {installed("ffplay"), "-hide_banner", "-loglevel", "error", "-nostats", "-fs", "-autoexit",
         clip_path().string()},
        env);
    if (pid <= 0)
        return {-1, 0, "it could not be started"};
    turn_result result;
    if (wait_playing(screen, 5, 20))
        result = measure(pid, screen);
    else
        result.why = with_screen_saved("its frame number did not change within 20 s", screen, "ffplay");
    desktop_session::end_program(pid);
    wait_still(screen, 300, 5);
    return result;
}

// The program built beside the benchmark.
std::string program_path()
{
    return std::string(TSV_BINARY_DIR) + "/tessavorin";
}

struct totals {
    double cpu = 0;
    double fps = 0;
    int rounds = 0;
    void add(const turn_result& r)
    {
        cpu += r.cpu_pct;
        fps += r.shown_fps;
        ++rounds;
    }
    double mean_cpu() const { return rounds > 0 ? cpu / rounds : 0; }
    double mean_fps() const { return rounds > 0 ? fps / rounds : 0; }
};

// The first of the tools the rounds run that is not installed; null when
// all are.
const char* missing_tool()
{
    for (const char* tool : {"ffplay", "xdotool", "pulseaudio"})
        if (installed(tool).empty())
            return tool;
    return nullptr;
}

// Prints round `round`'s figures: ours `o`, ffplay's `f` and, when given,
// the build before's `b`, with the load average.
void print_round(int round, const turn_result& o, const turn_result& f, const turn_result* b)
{
    std::fprintf(stderr, "round %d: ours %.1f %% (%.1f shown/s), ffplay %.1f %% (%.1f/s)", round, o.cpu_pct,
                 o.shown_fps, f.cpu_pct, f.shown_fps);
    if (b)
        std::fprintf(stderr, ", before %.1f %% (%.1f/s)", b->cpu_pct, b->shown_fps);
    std::fprintf(stderr, ", load %.2f\n", load_average());
}

// One iteration is one round: each program plays once, in turn.
void playback_cpu(benchmark::State& state)
{
    const screen_rows screen;
    if (!screen.open()) {
        state.SkipWithError("no display (set DISPLAY, e.g. to an Xvfb server with a window manager)");
        return;
    }
    if (const char* missing = missing_tool(); missing != nullptr) {
        state.SkipWithError((std::string(missing) + " is missing").c_str());
        return;
    }
    const null_sink_server sound;
    if (!sound.ready()) {
        state.SkipWithError("the private PulseAudio server did not start");
        return;
    }
    const char* before_text = std::getenv("TSV_PLAYBACK_BEFORE");
    const std::optional<std::string> before =
        before_text != nullptr && *before_text ? std::optional<std::string>(before_text) : std::nullopt;
    (void)clip_path();
    std::string welcome = welcome_once(program_path(), "tessavorin-playback-home", sound, screen);
    if (welcome.empty() && before)
        welcome = welcome_once(*before, "tessavorin-playback-home-before", sound, screen);
    if (!welcome.empty()) {
        state.SkipWithError(welcome.c_str());
        return;
    }
    totals ours, peer, earlier;
    const double load_start = load_average();
    for (auto _ : state) {
        const turn_result o = program_turn(program_path(), "tessavorin-playback-home", sound, screen);
        const turn_result f = ffplay_turn(sound, screen);
        turn_result b;
        if (before)
            b = program_turn(*before, "tessavorin-playback-home-before", sound, screen);
        if (o.cpu_pct < 0 || f.cpu_pct < 0 || (before && b.cpu_pct < 0)) {
            const turn_result& failed = o.cpu_pct < 0 ? o : f.cpu_pct < 0 ? f : b;
            const char* which = o.cpu_pct < 0 ? "the program's" : f.cpu_pct < 0 ? "ffplay's" : "the build before's";
            state.SkipWithError((std::string(which) + " clip did not start playing: " + failed.why).c_str());
            return;
        }
        ours.add(o);
        peer.add(f);
        if (before)
            earlier.add(b);
        print_round(ours.rounds, o, f, before ? &b : nullptr);
        state.SetIterationTime(measured_seconds());
    }
    state.counters["ours_cpu_pct"] = ours.mean_cpu();
    state.counters["ffplay_cpu_pct"] = peer.mean_cpu();
    state.counters["ratio"] = peer.cpu > 0 ? ours.cpu / peer.cpu : 0;
    state.counters["ours_shown_fps"] = ours.mean_fps();
    state.counters["ffplay_shown_fps"] = peer.mean_fps();
    if (before) {
        state.counters["before_cpu_pct"] = earlier.mean_cpu();
        state.counters["before_ratio"] = peer.cpu > 0 ? earlier.cpu / peer.cpu : 0;
        state.counters["before_shown_fps"] = earlier.mean_fps();
    }
    state.counters["load_start"] = load_start;
    state.counters["load_end"] = load_average();
    state.SetLabel(clip_path().filename().string() + " on " + std::to_string(screen.width()) + "x" +
                   std::to_string(screen.height()));
}
BENCHMARK(playback_cpu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(rounds());

}  // namespace
