// shell/crash_offer.h: the dialog that offers the report of an earlier
// crash. It says that the program closed unexpectedly, names the files it
// was reading (they are skipped from now on), shows the exact report text
// that would be sent, lets the user include the file names in it (off at
// first; the shown text follows the box), and has "Send report" (only when
// a report address is set) and "Don't send". Closing the dialog sends
// nothing. User-interface thread only.
#pragma once

#include <thread>
#include <vector>

#include "shell/crash_reports.h"

class QWidget;

namespace te {

class app_context;
class settings;

// Asks about `crash` in a modal dialog over `parent` (may be null), waiting
// in the program's modal loop of `context`, so work goes on meanwhile.
crash_choice ask_about_crash(app_context& context, QWidget* parent, const pending_crash& crash,
                             const std::function<std::string(bool)>& text_of, bool can_send);

// Settles the reports of `earlier` crashes at start (decide_crash_reports
// with "SendCrashDumps", the report address and ask_about_crash) and
// returns the thread that sends the agreed ones to that address, logging a
// failed post; the thread is not joinable when nothing is to be sent. Its
// stop (requested when it is destroyed) ends an upload in flight within
// about a second.
std::jthread offer_crash_reports(app_context& context, QWidget* parent, const settings& values,
                                 const std::vector<pending_crash>& earlier);

}  // namespace te
