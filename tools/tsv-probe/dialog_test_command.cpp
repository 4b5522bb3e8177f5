// tools/tsv-probe/dialog_test_command.cpp: `tsv-probe dialog-test OUT.png`
// fills a pop-up dialog with one of each dialog control (title, label,
// help band, picture preview, busy panel, task toolbar, close,
// OK/Cancel and save buttons), lays it out offscreen and writes
// a screenshot of it as a PNG, so the dialog toolkit can be looked at.
// Prints the dialog's size and each control's bounds as JSON.
#include "probe.h"

#include "media/codecs.h"
#include "platform/file_system.h"
#include "ui/busy.h"
#include "ui/close.h"
#include "ui/dialog_buttons.h"
#include "ui/help.h"
#include "ui/images.h"
#include "ui/label.h"
#include "ui/message_popup.h"
#include "ui/task_toolbar.h"
#include "ui/title.h"

#include <QApplication>
#include <QBuffer>

#include <cstdio>
#include <cstdlib>

namespace {

// Three generated pictures of different sizes and colours, as JPEG.
std::vector<pix::image> sample_pictures()
{
    codecs set;
    std::vector<pix::image> out;
    const std::uint32_t colours[] = {0xFF3366CCu, 0xFFCC9933u, 0xFF66AA44u};
    const sizei sizes[] = {{320, 240}, {180, 240}, {240, 160}};
    for (int i = 0; i < 3; ++i) {
        pix::surface s;
        if (!s.allocate(sizes[i].cx, sizes[i].cy, /*has_alpha=*/false))
            continue;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                reinterpret_cast<std::uint32_t*>(s.row(y))[x] = ((x / 20 + y / 20) % 2) ? colours[i] : 0xFFEEEEEEu;
        out.push_back(set.surface_to_image(s));
    }
    return out;
}

int run(std::span<char*> args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: tsv-probe dialog-test OUT.png\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
    int argc = 1;
    char name[] = "tsv-probe";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    ui::messge_popup popup;
    ui::control_host& host = popup.host();
    const ui::control_list controls{
        std::make_shared<ui::Title>(host, 7, "Sample dialog"),
        std::make_shared<ui::Label>(host, "A label wraps its text at the width of the dialog, between 100 and "
                                          "500 pixels, and centres it vertically in its bounds."),
        std::make_shared<ui::Help>(host, "Help text sits on a dark band."),
        std::make_shared<ui::Images>(host, sample_pictures(), "Three pictures will be changed."),
        std::make_shared<ui::Busy>(host, 3, "Working on something..."),
        std::make_shared<ui::task_toolbar>(host, std::vector<ui::toolbar_entry>{{.image = 52, .command = 40514},
                                                                                {.image = 51, .command = 40515},
                                                                                {.image = 83, .command = 2052}}),
        std::make_shared<ui::Close>(host, [] {}, "&Cancel"),
        std::make_shared<ui::OkCancel>(host, "&Delete"),
        std::make_shared<ui::save_buttons>(host),
        std::make_shared<ui::Close>(host),
    };
    popup.show_controls(controls, 400);

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!popup.grab().save(&buffer, "PNG")) {
        std::fprintf(stderr, "dialog-test: could not encode the screenshot\n");
        return 1;
    }
    if (!platform::write_file_atomic(args[0], png.constData(), static_cast<std::size_t>(png.size()))) {
        std::fprintf(stderr, "dialog-test: could not write %s\n", args[0]);
        return 1;
    }
    std::printf("{\"width\":%d,\"height\":%d,\"controls\":[", popup.width(), popup.height());
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const recti& r = controls[i]->bounds();
        std::printf("%s[%d,%d,%d,%d]", i ? "," : "", r.left, r.top, r.right, r.bottom);
    }
    std::printf("]}\n");
    return 0;
}

const probe::registration reg("dialog-test", "OUT.png", run);

}  // namespace
