// shell/crash_offer.cpp: the crash report offer as a Qt dialog.
#include "shell/crash_offer.h"

#include "shell/service_identifiers.h"

#include "foundation/error_log.h"
#include "platform/event.h"
#include "shell/run_modal_loop.h"
#include "shell/settings_values.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace te {
namespace {

// Settles the reports of earlier crashes with the user and hands the agreed ones to a background
// thread. The decision step calls back into the dialog for a crash that needs an answer, on the
// calling thread, and the dialog gets its preview by calling back for the report text with or
// without file names. The upload thread starts after the last answer and works on its own copies
// of the reports, host and options, so it shares no state with the dialogs.
constexpr char lead[] =
    "Tessavorin closed unexpectedly the last time it ran. You can send the report below to help mend the "
    "fault. Nothing is sent unless you choose to send it, and the report holds no user name.";

QString files_text(const pending_crash& crash)
{
    if (crash.record.files.empty())
        return QStringLiteral("No file was being read at the time.");
    QString text = QStringLiteral("It was reading these files; they are skipped from now on:");
    for (const std::string& file : crash.record.files)
        text += QStringLiteral("\n") + QString::fromStdString(file);
    return text;
}

}  // namespace

crash_choice ask_about_crash(app_context& context, QWidget* parent, const pending_crash& crash,
                             const std::function<std::string(bool)>& text_of, bool can_send)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("crash_offer"));
    dialog.setWindowTitle(QStringLiteral("Tessavorin"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* heading = new QLabel(QString::fromUtf8(lead), &dialog);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    auto* files = new QLabel(files_text(crash), &dialog);
    files->setWordWrap(true);
    files->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(files);
    auto* include = new QCheckBox(QStringLiteral("Include the names of these files in the report"), &dialog);
    include->setObjectName(QStringLiteral("include_paths"));
    include->setEnabled(!crash.record.files.empty());
    layout->addWidget(include);
    auto* report = new QPlainTextEdit(&dialog);
    report->setObjectName(QStringLiteral("report_text"));
    report->setReadOnly(true);
    // Matches the box, which starts unticked; toggled fires only on a change, so the first text
    // must be set here.
    report->setPlainText(QString::fromStdString(text_of(false)));
    report->setMinimumSize(560, 260);
    layout->addWidget(report);
    // text_of is copied into the slot, and report is a child of the dialog like the box, so both
    // live as long as a toggle can come.
    QObject::connect(include, &QCheckBox::toggled, report,
                     [report, text_of](bool on) { report->setPlainText(QString::fromStdString(text_of(on))); });
    if (!can_send) {
        auto* note = new QLabel(QStringLiteral("No crash report host is set, so the report cannot be sent."), &dialog);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* send = new QPushButton(QStringLiteral("&Send report"), &dialog);
    send->setObjectName(QStringLiteral("send"));
    send->setEnabled(can_send);
    auto* refuse = new QPushButton(QStringLiteral("&Don't send"), &dialog);
    refuse->setObjectName(QStringLiteral("refuse"));
    // Enter refuses unless another button has the focus, so a stray key press does not send a
    // report.
    refuse->setDefault(true);
    buttons->addWidget(send);
    buttons->addWidget(refuse);
    layout->addLayout(buttons);
    bool accepted = false;
    platform::event closed;
    QObject::connect(send, &QPushButton::clicked, &dialog, [&] {
        accepted = true;
        closed.set();
    });
    QObject::connect(refuse, &QPushButton::clicked, &dialog, [&] { closed.set(); });
    // Escape and the window's close button arrive here; accepted stays false, so they count as a
    // refusal.
    QObject::connect(&dialog, &QDialog::rejected, &dialog, [&] { closed.set(); });
    dialog.setModal(true);
    dialog.show();
    // The slots above hold accepted and closed by reference; both outlive this loop, which waits
    // on closed.
    run_modal_loop(context, closed);
    dialog.hide();
    // Ticking the box and then refusing gives false for both, so the tick alone is not taken for
    // consent.
    return {accepted && can_send, accepted && include->isChecked()};
}

std::jthread offer_crash_reports(app_context& context, QWidget* parent, const settings& values,
                                 const std::vector<pending_crash>& earlier)
{
    const std::string host = values.texts_snapshot().crash_report_host;
    const bool can_send = !host.empty();
    const crash_question ask = [&](const pending_crash& crash, const std::function<std::string(bool)>& text_of,
                                   bool sendable) { return ask_about_crash(context, parent, crash, text_of, sendable); };
    // Asks about the crashes one after another; with send_crash_dumps on and a host set, no dialog
    // is shown.
    std::vector<report_to_send> agreed =
        decide_crash_reports(earlier, values.send_crash_dumps, can_send, ask, current_user_privacy());
    if (agreed.empty())
        return {};
    const fetch_options options = service_fetch_options(read_service_identifiers(service_identifiers_path()));
    // The thread's stop (its owner's end at exit) ends an upload in flight
    // within about a second: the exit never waits for the report server.
    return std::jthread([agreed = std::move(agreed), host, options](std::stop_token stop) {
        // The captured options are const inside this lambda, so a copy takes the stop token.
        fetch_options stopping = options;
        stopping.stop = stop;
        for (const report_to_send& report : agreed) {
            // Reports not reached keep their record files, so the next start can find and settle
            // them again.
            if (stop.stop_requested())
                return;
            const auto sent = send_crash_report(report.crash, report.privacy, host, stopping);
            if (!sent)
                log_line("crash report not sent: " + sent.text());
        }
    });
}

}  // namespace te
