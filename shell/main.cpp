// shell/main.cpp: the program's entry point. Answers --help and --version
// (and refuses an unknown option with exit code 2) before anything starts;
// without a display to open a window on, or with one that does not answer,
// says so on one line and ends with exit code 1, having created nothing; with
// a folder of its own (settings, data, cache) that another user owns or
// may write, says why on standard error and in a message box and ends with
// exit code 1, having written nothing there; runs instead the newest verified update staged
// in the data folder when one is newer than this program (never as root);
// otherwise starts the libraries, hands the start argument to a copy of
// the program already running for this user (and ends), or else opens the
// settings, shows the main window on the start argument and runs the event
// loop, opening what later starts hand over. A start argument that names
// nothing is said on standard error and in the window. After the window
// closed (its threads joined) the libraries are shut down in reverse
// order. Every other path ends with exit code 0.
#include "foundation/app_context.h"
#include "foundation/error_log.h"
#include "foundation/text_format.h"
#include "foundation/known_folders.h"
#include "foundation/program_version.h"
#include "media/pulse_audio_output.h"
#include "metadata/xmp_writer.h"
#include "platform/instance_channel.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/removable_volumes.h"
#include "platform/secret_store.h"
#include "platform/software_rendering.h"
#include "platform/temp_ledger.h"
#include "platform/threads.h"
#include "render/opengl_probe.h"
#include "render/resource_cache.h"
#include "shell/app_frame.h"
#include "shell/run_modal_loop.h"
#include "shell/self_tests.h"
#include "shell/close_on_signal.h"
#include "shell/command_line.h"
#include "shell/crash_handler.h"
#include "shell/crash_offer.h"
#include "shell/crash_reports.h"
#include "shell/cloud_providers.h"
#include "shell/frame_content.h"
#include "shell/frame_delegate.h"
#include "shell/run_services.h"
#include "shell/view_state.h"
#include "views/items_view.h"
#include "shell/instance_listener.h"
#include "shell/service_identifiers.h"
#include "shell/settings_values.h"
#include "shell/start_argument.h"
#include "shell/start_settings.h"
#include "shell/update_service.h"
#include "shell/version_check.h"
#include "shell/window_commands.h"
#include "ui/map_module.h"
#include "ui/message_popup.h"
#include "web/email_sender.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <unistd.h>

#if defined(TSV_WEB_MAP) && defined(__has_feature)
#if __has_feature(address_sanitizer)
// In a build with AddressSanitizer: Chromium, which the map module loads and
// which is compiled without it, frees some of its objects through a base class
// of another size, which the sanitizer would take for a fault of this
// program and end it.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif
#endif

namespace {

constexpr char main_place[] = "int __stdcall wWinMain(struct HINSTANCE__ *,struct HINSTANCE__ *,wchar_t *,int)";
constexpr char serious_error[] =
    "Tessavorin has experienced a serious error and is about to shut down.\nThe error was caused by: \n\n%s\n\n"
    "If this problem persists please contact support, press help for more information.";

// "UseGpu" (default on), read before Qt exists: Mesa takes its choice of
// rasteriser when the first context is made.
bool gpu_wanted()
{
    const platform::registry settings;
    return settings.read_dword(nullptr, "UseGpu").value_or(1) != 0;
}

// The text size the settings ask for, before anything measures text.
void apply_font_size(const te::settings& values)
{
    ui::set_font_size(values.font_size);
}

void run_window(QApplication& app, te::app_context& context, const std::string& argument,
                platform::instance_channel& channel, bool listening, const render::opengl_probe& opengl);
void switch_to_staged_update();

// Runs the program's window unless a copy already running takes the
// argument: the instance channel, the OpenGL probe, the leftovers of an
// earlier run swept and the context every part shares.
void run_frame(QApplication& app, int argc, char** argv)
{
    const std::string argument = te::start_argument(std::span<const char* const>(argv + 1, argc - 1));
    if (!argument.empty() && te::locate_start(argument).folder.empty())
        std::fprintf(stderr, "tessavorin: %s\n", te::missing_path_message(argument).c_str());
    // One window per user: a copy already running opens the argument.
    platform::instance_channel channel(platform::instance_socket_path());
    if (channel.hand_over(argument))
        return;
    // The OpenGL driver loads on a thread of its own while the window is
    // built; the window waits for its answer.
    const render::opengl_probe opengl = render::opengl_probe::start();
    const bool listening = channel.listen();
    // Temporary files that a run which ended abruptly left behind; this
    // run's are listed in the same ledger.
    platform::temp_ledger temp_files(te::program_temp_ledger_path());
    (void)temp_files.sweep();
    const platform::run_ledger_scope listed_copies(temp_files);
    // Attachments an earlier run handed to the desktop's mail program.
    te::sweep_outgoing_mail();
    te::app_context context(platform::make_libsecret_backend());
    context.temp_files = &temp_files;
    ui::map_module maps(ui::map_module_paths(QCoreApplication::applicationDirPath().toStdString()));
    context.map_pages = &maps;
    run_window(app, context, argument, channel, listening, opengl);
}

// Ends the process at once (exit code 0) after a close that left `busy`
// worker threads running: the settings are saved and the database closed
// (or, if its thread is among them, left to its journal) by then, and the
// frame and content, whose parts those threads still use, must not be
// destroyed under them. Of what a normal end does afterwards only the
// switch to a staged update matters here; temporary files and the instance
// socket are taken care of by the next start.
[[noreturn]] void end_leaving_workers(std::size_t busy)
{
    std::fprintf(stderr, "tessavorin: ended without waiting for %zu busy worker thread%s\n", busy,
                 busy == 1 ? "" : "s");
    switch_to_staged_update();
    std::fflush(nullptr);
    std::_Exit(0);
}

// The records of earlier crashes in `folder`, once it is judged and made
// private (what another user put there while it was open is set aside, not
// offered as the user's own); none when it is refused.
std::vector<te::pending_crash> earlier_crash_records(const te::folder_path& folder)
{
    if (!platform::ensure_private_folder(folder.str()))
        return {};
    return te::find_crash_records(folder);
}

// What the program set aside in its folders because another user could
// have put it there (said on standard error too); empty when nothing was.
std::string said_set_aside()
{
    const std::string notice = te::known_folders::set_aside_notice();
    if (!notice.empty())
        std::fprintf(stderr, "tessavorin: %s\n", notice.c_str());
    return notice;
}

// Runs the main window of `context` on `argument` until the user closes it:
// its settings, content and commands, later starts handed over through
// `channel` when `listening`, an earlier run's crash records offered.
void run_window(QApplication& app, te::app_context& context, const std::string& argument,
                platform::instance_channel& channel, bool listening, const render::opengl_probe& opengl)
{
    // Files that crashed an earlier run are skipped; its records are offered
    // once the window shows; this run's crashes are recorded.
    const te::folder_path data = te::known_folders::app_data();
    const te::file_path crash_list(data, te::crash_list_name);
    context.crash_files.load(crash_list);
    const te::folder_path crash_records = data.combine(te::crash_record_folder_name);
    const std::vector<te::pending_crash> earlier_crashes = earlier_crash_records(crash_records);
    const std::string set_aside = said_set_aside();
    const te::crash_handler crash_recorder(context, crash_records, crash_list);
    te::dialog_modal_loop dialog_loop(context);
    const ui::modal_loop_scope dialogs_wait_in(context, dialog_loop);
    // Tables the web services read once their clients exist.
    const te::service_identifiers services = te::read_service_identifiers(te::service_identifiers_path());
    platform::registry store;
    te::settings values;
    (void)values.cloud_providers();
    const platform::removable_volumes_i& volumes = platform::system_removable_volumes();
    te::start_settings start = te::load_start_settings(store, values, context.secrets, volumes);
    const std::string keyring_notice = start.keyring_notice;  // told before the credential leaves the file
    if (!keyring_notice.empty())
        std::fprintf(stderr, "tessavorin: %s\n", keyring_notice.c_str());
    apply_font_size(values);
    te::pulse_audio_output audio;
    te::frame_content content({context, values, audio, volumes, te::known_folders::app_data(),
                               te::known_folders::app_cache()},
                              static_cast<std::uint32_t>(std::time(nullptr)));
    const std::unique_ptr<te::window_commands_i> commands = te::make_window_commands(content.state(), content.items());
    te::web_update_service updates(
        te::read_update_config(te::service_identifiers_path(), te::known_folders::app_data().str()));
    te::app_frame frame({context, values, content.run(), content.delegate(), updates, &store, std::move(start)}, argument,
                        opengl, gpu_wanted());
    content.attach(frame);
    content.set_commands(commands.get());
    const te::close_on_signal closer(frame);
    std::optional<te::instance_listener> later_starts;
    if (listening)
        later_starts.emplace(channel, [&frame, &content](const std::string& handed) {
            frame.come_forward();
            content.open_or_tell(handed);  // a missing path changes nothing but is said
        });
    frame.open();
    for (const std::string* notice : {&keyring_notice, &set_aside})
        if (!notice->empty())
            QTimer::singleShot(0, &frame, [&, notice] { ui::message_box(context, &frame, te::app_frame::title, *notice); });
    std::jthread report_sender;
    if (!earlier_crashes.empty())
        QTimer::singleShot(0, &frame, [&] {
            report_sender = te::offer_crash_reports(context, &frame, values, earlier_crashes);
        });
    app.exec();
    frame.shut_down();
    if (const std::size_t busy = frame.thread_count(); busy > 0)
        end_leaving_workers(busy);
}

// Answers --help, --version and an unknown option (with the usage on
// standard error); the exit code when the program should end, else -1.
int answered_option(int argc, char** argv)
{
    const te::command_line_choice choice = te::read_command_line(std::span<const char* const>(argv + 1, argc - 1));
    switch (choice.request) {
    case te::command_line_request::help: std::fputs(te::usage_text, stdout); return 0;
    case te::command_line_request::version: std::printf("Tessavorin %s\n", te::program_version); return 0;
    case te::command_line_request::unknown_option:
        std::fprintf(stderr, "tessavorin: unknown option '%s'\n\n%s", choice.unknown.c_str(), te::usage_text);
        return 2;
    case te::command_line_request::run:
    case te::command_line_request::self_test: return -1;
    }
    return -1;
}

// Who may sign the updates this program runs: the publisher certificate
// the service configuration pins.
te::update_trust update_trust()
{
    return te::read_update_config(te::service_identifiers_path(), te::known_folders::app_data().str()).trust;
}

// Runs, in a build with the update check, the newest staged update whose
// tree checks against the pinned publisher in place of this program (with
// the same arguments); returns only when there is none or it cannot run.
void hand_off_update(char** argv)
{
    if (!te::update_check_built)
        return;
    const std::optional<std::string> folder = te::update_to_run(te::known_folders::app_data().str(), update_trust());
    if (!folder)
        return;
    const std::string program = *folder + "/bin/tessavorin";
    setenv("TSV_HANDED_OFF", "1", 1);  // the staged program runs itself
    platform::replace_process(program, argv);
    unsetenv("TSV_HANDED_OFF");
    te::log_line("the staged update could not be started: " + program);
}

// At exit, in a build with the update check: the "current" link names the
// newest staged version that checks.
void switch_to_staged_update()
{
    if (!te::update_check_built)
        return;
    const std::string versions = te::known_folders::app_data().str() + "/versions";
    const te::update_trust trust = update_trust();
    if (trust.publisher_certificate.empty())
        return;
    if (const std::optional<std::string> folder = te::newest_staged_version(versions, te::program_version, trust))
        (void)te::switch_current_version(versions, std::filesystem::path(*folder).filename().string(), trust);
}

}  // namespace

int main(int argc, char** argv)
{
    if (const int code = answered_option(argc, argv); code >= 0)
        return code;
    if (te::self_test_requested(argc, argv))
        return te::run_self_test(argc, argv);
    const std::span<const char* const> arguments(argv + 1, argc - 1);
    const te::environment_lookup environment = [](const char* name) -> const char* { return std::getenv(name); };
    if (!te::display_named(arguments, environment)) {
        std::fputs(te::no_display_text, stderr);
        return 1;
    }
    if (const std::string unanswered =
            te::unanswered_display_text(arguments, environment, te::system_display_askers());
        !unanswered.empty()) {
        std::fputs(unanswered.c_str(), stderr);
        return 1;
    }
    if (const std::string refused = te::known_folders::own_folders_refusal(); !refused.empty()) {
        std::fprintf(stderr, "tessavorin: %s\n", refused.c_str());
        QApplication app(argc, argv);
        QMessageBox::critical(nullptr, te::app_frame::title, QString::fromStdString(refused));
        return 1;
    }
    hand_off_update(argv);
    platform::tune_allocator_for_workers();
    if (!gpu_wanted())
        platform::prefer_software_rendering();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    try {
        run_frame(app, argc, argv);
    } catch (const std::exception& error) {
        te::log_exception(main_place, error);
        QMessageBox::critical(nullptr, te::app_frame::title,
                              QString::fromStdString(str::format(serious_error, error.what())));
    }
    prop::xmp_io::terminate();
    switch_to_staged_update();
    return 0;
}
