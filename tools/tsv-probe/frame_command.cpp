// tools/tsv-probe/frame_command.cpp: `tsv-probe frame OUT.png [PATH]` opens
// the main frame on PATH (settings under a scratch XDG_CONFIG_HOME is up to
// the caller), writes a picture of it once it has been shown, closes it the
// normal way and prints its title, size, whether the run closed and how
// many threads were left, as JSON. Needs a display (under CI: xvfb-run).
#include "probe.h"

#include "foundation/app_context.h"
#include "foundation/known_folders.h"
#include "media/audio_output.h"
#include "platform/registry.h"
#include "platform/removable_volumes.h"
#include "shell/app_frame.h"
#include "shell/run_services.h"
#include "shell/settings_values.h"
#include "shell/start_argument.h"
#include "shell/start_settings.h"
#include "shell/version_check.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

int run_frame(std::span<char*> args)
{
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: tsv-probe frame OUT.png [PATH]\n");
        return 2;
    }
    int argc = 1;
    char name[] = "tsv-probe";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    te::app_context context(std::make_unique<platform::null_secret_backend>());
    platform::registry store;
    te::settings values;
    const platform::removable_volumes_i& volumes = platform::system_removable_volumes();
    te::start_settings start = te::load_start_settings(store, values, context.secrets, volumes);
    fake_audio_output audio;
    te::run_services run(context, values, te::known_folders::app_data(), audio, volumes);
    te::frame_hooks hooks;
    te::null_update_service updates;
    const std::string argument = te::start_argument(std::span<const char* const>(args.data() + 1, args.size() - 1));
    te::app_frame frame({context, values, run, hooks, updates, &store, std::move(start)}, argument,
                        /*use_opengl=*/true, /*use_gpu=*/false);
    frame.open();
    bool saved = false;
    // After the first frames are drawn: picture, then the normal close.
    QTimer::singleShot(500, &frame, [&] {
        saved = frame.grab().save(QString::fromLocal8Bit(args[0]), "PNG");
        frame.close();
    });
    app.exec();
    std::printf("{\"title\":%s,\"width\":%d,\"height\":%d,\"saved\":%s,\"closing\":%s,\"threads\":%zu}\n",
                probe::json_quote(frame.windowTitle().toStdString()).c_str(), frame.width(), frame.height(),
                saved ? "true" : "false", context.is_closing() ? "true" : "false", frame.thread_count());
    return saved && context.is_closing() && frame.thread_count() == 0 ? 0 : 1;
}

const probe::registration reg{"frame", "OUT.png [PATH]  picture the main window, then close it", &run_frame};

}  // namespace
