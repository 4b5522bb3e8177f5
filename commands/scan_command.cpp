// commands/scan_command.cpp: "Scan" (Ctrl+F9): a picture from a scanner
// (SANE), with the device, resolution and colour mode chosen in a small
// dialog, saved as "Scan.png" (a taken name gets a number) in the shown
// folder and focused once the folder is listed again. The devices are
// looked for and the picture is scanned on an async worker while a pop-up
// says so; the user may cancel the scan.
#include "commands/command.h"
#include "commands/desktop_services.h"
#include "commands/main_window.h"
#include "commands/picture_handoff_commands.h"
#include "render/icon_numbers.h"
#include "shell/settings_values.h"
#include "shell/view_state.h"
#include "ui/choices.h"
#include "ui/control_factories.h"
#include "ui/data_client.h"
#include "ui/dialog_buttons.h"
#include "ui/title.h"
#include "ui/message_popup.h"

#include <QPointer>

#include <atomic>
#include <cerrno>
#include <charconv>

namespace te {
namespace {

constexpr int scan_icon = 55;
constexpr int scan_width = 400;
constexpr char scan_title[] = "Scan";
constexpr char message_title[] = "Tessavorin";
constexpr char no_scanner[] = "Could not connect to scanner";
constexpr char scanner_error[] = "Scanner reported an error";
constexpr char colour_mode[] = "Colour";
constexpr char grey_mode[] = "Grey";
constexpr std::uint64_t scan_feature_bit = std::uint64_t{0x800} << 32;

// Runs `work` on an async worker while `popup` shows `text` (with a
// Cancel that raises `cancel` when given); returns what it gave, or none
// when the pop-up was closed first.
template <class T>
std::optional<T> run_behind_popup(view_state& state, ::ui::messge_popup& popup, const std::string& text,
                                  std::function<T()> work, std::shared_ptr<std::atomic<bool>> cancel)
{
    if (cancel)
        popup.show_cancellable(scan_icon, scan_title, text, [cancel] { cancel->store(true); }, scan_width);
    else
        popup.show_busy(scan_icon, text);
    auto result = std::make_shared<std::optional<T>>();
    const QPointer<::ui::messge_popup> alive(&popup);
    state.queue_async([&state, work = std::move(work), result, alive] {
        T value = work();
        state.queue_ui([result, alive, value = std::move(value)]() mutable {
            *result = std::move(value);
            if (alive)
                alive->host().close_dialog();
        });
    });
    (void)popup.run_modal();
    return *result;
}

// The dialog's choice; none when cancelled.
std::optional<platform::scan_request> ask_scan_settings(::ui::messge_popup& popup,
                                                        const std::vector<platform::scanner_device>& devices)
{
    std::vector<std::string> names;
    for (const platform::scanner_device& device : devices)
        names.push_back(device.name);
    std::string device = names.front();
    std::string resolution = "300";
    std::string mode = colour_mode;
    ::ui::control_host& host = popup.host();
    popup.show_controls({::ui::make_title(host, scan_icon, scan_title),
                         std::make_shared<::ui::Combo>(host, "Scanner", device, names),
                         std::make_shared<::ui::Combo>(host, "Resolution", resolution,
                                                       std::vector<std::string>{"75", "150", "300", "600"}),
                         std::make_shared<::ui::Combo>(host, "Colour mode", mode,
                                                       std::vector<std::string>{colour_mode, grey_mode}),
                         std::make_shared<::ui::OkCancel>(host, "&Scan")},
                        scan_width);
    if (popup.run_modal() != ::ui::id_ok)
        return std::nullopt;
    platform::scan_request request;
    request.device = device;
    int dpi = 0;
    const auto [end, failed] = std::from_chars(resolution.data(), resolution.data() + resolution.size(), dpi);
    request.resolution = failed == std::errc{} && dpi > 0 ? dpi : 300;
    request.colour = mode != grey_mode;
    return request;
}

class scan_command final : public command_i {
public:
    void invoke(view_state& state) override;
};

void scan_command::invoke(view_state& state)
{
    const std::string folder = state.navigation().current_folder().str();
    platform::scanner_i& scanner = desktop_services(state.context()).scanner();
    ::ui::messge_popup popup(state.context(), main_window());
    const auto devices = run_behind_popup<std::vector<platform::scanner_device>>(
        state, popup, "Looking for scanners...", [&scanner] { return scanner.devices(); }, nullptr);
    if (!devices)
        return;
    if (devices->empty()) {
        popup.show_message(icon::program, message_title, no_scanner);
        return;
    }
    const auto request = ask_scan_settings(popup, *devices);
    if (!request)
        return;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    const auto outcome = run_behind_popup<platform::result<QImage>>(
        state, popup, "Scanning...", [&scanner, request = *request, cancel] { return scanner.scan(request, *cancel); },
        cancel);
    if (!outcome || outcome->error().error == ECANCELED)
        return;
    if (!*outcome) {
        popup.show_message(icon::program, message_title,
                           outcome->error().error == ENODEV ? no_scanner : scanner_error);
        return;
    }
    const std::optional<std::string> saved = save_scan(**outcome, folder);
    if (!saved) {
        popup.show_message(icon::program, message_title, "Failed to save image.");
        return;
    }
    state.options().record_features(scan_feature_bit);
    state.navigation().reopen_focusing(*saved);
}

}  // namespace

std::optional<std::string> save_scan(const QImage& picture, const std::string& folder)
{
    const platform::result<std::string> saved = ::ui::save_picture_as_new(picture, folder, "Scan");
    if (!saved)
        return std::nullopt;
    return *saved;
}

std::shared_ptr<command_i> make_scan_command()
{
    return std::make_shared<scan_command>();
}

}  // namespace te
