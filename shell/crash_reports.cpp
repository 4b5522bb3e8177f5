// shell/crash_reports.cpp: reading records, building reports (cleaned by
// report_cleaning.h), sending or discarding them.
#include "shell/crash_reports.h"

#include "foundation/file.h"
#include "foundation/status.h"
#include "foundation/zip_file.h"
#include "metadata/property_format.h"
#include "platform/crash_signals.h"
#include "platform/file_system.h"
#include "platform/user_folders.h"
#include "web/multipart_form.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace te {
namespace {

// Turns crash records on disk into cleaned report texts and carries each to its end, sent or
// deleted. Records are read and sorted by time, then each is settled by standing consent or by a
// question; a refused one is deleted at once, an agreed one is returned with the privacy it may be
// sent under. Sending rebuilds the text from that record and privacy, packs it, posts it and then
// deletes the record whatever the outcome. The record file is thus the marker: while it exists, a
// later search can find the crash again.
constexpr std::uintmax_t max_record_bytes = 1 << 20;

// Zero, negative and unconvertible times give "unknown"; 86400 gives "1970-01-02 00:00:00 UTC".
std::string time_text(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm utc {};
    if (seconds <= 0 || !gmtime_r(&t, &utc))
        return "unknown";
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

std::string size_text(std::int64_t bytes)
{
    char text[64];
    // Negative counts are raised to 0 first, since the cast to unsigned would make -1 an enormous
    // size.
    return prop::format_size(static_cast<std::uint64_t>(std::max<std::int64_t>(bytes, 0)), text, sizeof text, false);
}

// Puts the separator before a file once out holds text, so a and b give "a; b" with nothing
// trailing.
std::string joined_files(const crash_record& record)
{
    std::string out;
    for (const std::string& file : record.files)
        out += (out.empty() ? "" : "; ") + file;
    return out;
}

// Writes `text` to a new file `path` (mode 0600; an existing file is
// refused).
bool write_new_file(const std::string& path, const std::string& text)
{
    namespace safe = platform::signal_safe;
    const int fd = safe::create_new(path.c_str());
    if (fd < 0)
        return false;
    const bool written = safe::write_bytes(fd, text.data(), text.size());
    safe::close_fd(fd);
    return written;
}

// Writes `text` as the new file `shown` and packs it alone into the new
// archive `zip_path`; the failure names what could not be done.
platform::result<void> pack_crash_report(const file_path& shown, const file_path& zip_path, const std::string& text)
{
    using outcome = platform::result<void>;
    if (!write_new_file(shown.str(), text))
        return outcome::failure(EIO, "crash report: the record could not be written");
    zip_file zip(zip_path);
    null_status quiet;
    if (const outcome added = zip.add_file(shown, quiet); !added)
        return outcome::failure(added.error().error, "crash report: the record could not be packed: " + added.text());
    if (const platform::io_result closed = zip.close(); !closed)
        return outcome::failure(closed.error, "crash report: the record could not be packed: " + closed.text());
    return outcome::success();
}

}  // namespace

report_privacy current_user_privacy()
{
    // Filled by position: the false is include_paths, so paths are left out until a caller sets
    // it.
    return {platform::login_name(), platform::home_folder(), false, platform::system_host_name()};
}

std::vector<pending_crash> find_crash_records(const folder_path& folder)
{
    std::vector<pending_crash> found;
    std::error_code error;
    // With the error argument, a folder that cannot be opened ends the loop at once instead of
    // throwing; the result is then empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder.str(), error)) {
        std::error_code entry_error;
        if (entry.path().extension() != ".dmp" || !entry.is_regular_file(entry_error))
            continue;
        const file_path path(entry.path().string());
        std::optional<crash_record> record;
        // The size is checked before loading, so an oversized file is not read into memory;
        // exactly 1048576 bytes still passes. A size that cannot be read leaves record empty, and
        // the file is skipped but stays on disk.
        if (entry.file_size(entry_error) <= max_record_bytes && !entry_error) {
            const blob bytes = load_file(path);
            record = parse_crash_record({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        }
        if (!record)
            continue;
        found.push_back({path, std::move(*record)});
    }
    std::sort(found.begin(), found.end(),
              [](const pending_crash& a, const pending_crash& b) { return a.record.time < b.record.time; });
    return found;
}

std::string crash_report_text(const crash_record& record, const report_privacy& privacy)
{
    std::ostringstream out;
    out << "Started: " << time_text(record.started) << "\n";
    out << "Exception: " << time_text(record.time) << "\n";
    // The crash handler leaves out a memory figure it cannot read; its line is then left out here
    // too, instead of showing 0.
    if (record.current_memory)
        out << "Current Memory: " << size_text(*record.current_memory) << "\n";
    if (record.peak_memory)
        out << "Peak Memory: " << size_text(*record.peak_memory) << "\n";
    out << "Static Memory: " << size_text(record.static_memory) << "\n";
    out << "IsClosing: " << (record.is_closing ? 1 : 0) << "\n";
    out << "Jobs: " << record.jobs << "\n";
    out << "Indexing: " << record.indexing << "\n";
    out << "ScanningItems: " << record.scanning_items << "\n";
    out << "Items indexed: " << record.items_indexed << "\n";
    out << "Cache size: " << size_text(record.cache_size) << "\n";
    out << "Items saved: " << record.items_saved << "\n";
    out << "Signal: " << signal_name(record.signal) << "\n";
    if (privacy.include_paths) {
        for (const std::string& file : record.files)
            out << "File: " << file << "\n";
    }
    out << "Backtrace:\n";
    for (const std::string& frame : record.backtrace)
        out << frame << "\n";
    out << "\nLog Text: \n\n" << record.log;
    // Cleaning runs once over the finished text, so log, backtrace and file lines all pass through
    // it; a line added after this call would go out uncleaned.
    return clean_report_text(out.str(), privacy);
}

std::map<std::string, std::string> crash_report_fields(const crash_record& record, const report_privacy& privacy)
{
    // lastfile needs its own cleaning, as it is joined straight from the record; message comes
    // cleaned already.
    return {
        {"message", crash_report_text(record, privacy)},
        {"contactname", ""},
        {"version", platform::system_version()},
        {"tessavorin", record.version},
        {"build", __DATE__},
        {"lastfile", privacy.include_paths ? clean_report_text(joined_files(record), privacy) : std::string()},
        {"subject", "Tessavorin CRASH report"},
        {"submit", "Send Report"},
    };
}

platform::result<std::string> send_crash_report(const pending_crash& crash, const report_privacy& privacy,
                                                const std::string& host, const fetch_options& options)
{
    using sent = platform::result<std::string>;
    const std::string& temp_root = platform::run_temp_folder();
    const std::string folder = temp_root.empty() ? std::string() : platform::make_private_temp_folder(temp_root, "crash-");
    // Set up front, this failure stands when there is no run temp folder or none can be made in
    // it; the branches below replace it.
    sent result = sent::failure(EACCES, "crash report: no private temporary folder");
    if (!folder.empty()) {
        // The archive holds the report as shown to the user, under the
        // record's name, never the raw record.
        const file_path shown(folder + "/" + std::string(crash.record_file.name()));
        const file_path zip_path(folder + "/crash.zip");
        const platform::result<void> packed =
            pack_crash_report(shown, zip_path, crash_report_text(crash.record, privacy));
        if (!packed) {
            result = sent::failure(packed);
        } else if (auto posted = post_crash_report_form(host, {}, crash_report_fields(crash.record, privacy), zip_path, options)) {
            result = std::move(posted->body);
        } else {
            result = sent::failure(posted.error().error, posted.text());
        }
        (void)platform::remove_folder_tree(folder);
    }
    (void)platform::delete_file(crash.record_file.str());
    return result;
}

std::vector<report_to_send> decide_crash_reports(const std::vector<pending_crash>& crashes, bool send_always,
                                                 bool can_send, const crash_question& ask, const report_privacy& base)
{
    std::vector<report_to_send> agreed;
    for (const pending_crash& crash : crashes) {
        report_privacy privacy = base;
        // Set off whatever base says: on the consent route nobody is asked, so paths stay out.
        privacy.include_paths = false;
        if (send_always && can_send) {
            agreed.push_back({crash, privacy});
            continue;
        }
        // Holds references to crash and base, so ask may use it only while its own call lasts;
        // each call starts from base, so ticking and unticking leaves nothing behind.
        const auto text_of = [&](bool include_paths) {
            report_privacy shown = base;
            shown.include_paths = include_paths;
            return crash_report_text(crash.record, shown);
        };
        const crash_choice choice = ask(crash, text_of, can_send);
        // can_send is tested again, so that an answer of send without a host still discards the
        // record.
        if (!choice.send || !can_send) {
            discard_crash_records({crash});
            continue;
        }
        // The rest of privacy is still base, as in text_of, so the report is later built with the
        // settings the user saw.
        privacy.include_paths = choice.include_paths;
        agreed.push_back({crash, privacy});
    }
    return agreed;
}

void discard_crash_records(const std::vector<pending_crash>& crashes)
{
    for (const pending_crash& crash : crashes)
        (void)platform::delete_file(crash.record_file.str());
}

}  // namespace te
