// shell/crash_reports.cpp: reading records, building and cleaning reports,
// sending or discarding them.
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
#include <ctime>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace te {
namespace {

constexpr std::uintmax_t max_record_bytes = 1 << 20;

bool is_word_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Replaces every occurrence of `from` in `text` by `to`; with `whole_word`
// only where no word character touches it.
void replace_all(std::string& text, const std::string& from, const std::string& to, bool whole_word)
{
    if (from.empty())
        return;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        const bool bounded = !whole_word
            || ((at == 0 || !is_word_char(text[at - 1]))
                && (at + from.size() >= text.size() || !is_word_char(text[at + from.size()])));
        if (!bounded) {
            at += from.size();
            continue;
        }
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

bool ends_value(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) || c == '&' || c == '"' || c == '\'' || c == ',' || c == ';';
}

// Hides the value after a word that names a secret ("password=...",
// "token: ...").
void hide_secrets(std::string& text)
{
    static const char* const words[] = {"password", "passwd", "token", "secret", "apikey", "api_key", "key",
                                        "authorization", "bearer"};
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    std::string out;
    std::size_t copied = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (at > 0 && is_word_char(lower[at - 1]))
            continue;
        for (const char* word : words) {
            const std::size_t n = std::char_traits<char>::length(word);
            if (lower.compare(at, n, word) != 0)
                continue;
            std::size_t value = at + n;
            while (value < text.size() && (text[value] == ' ' || text[value] == '\t'))
                ++value;
            if (value >= text.size() || (text[value] != '=' && text[value] != ':'))
                continue;
            ++value;
            while (value < text.size() && (text[value] == ' ' || text[value] == '\t'))
                ++value;
            std::size_t end = value;
            while (end < text.size() && !ends_value(text[end]))
                ++end;
            if (end == value)
                continue;
            out.append(text, copied, value - copied).append("<hidden>");
            copied = end;
            at = end - 1;
            break;
        }
    }
    out.append(text, copied, std::string::npos);
    text.swap(out);
}

bool starts_path(const std::string& text, std::size_t at)
{
    const bool slash = text[at] == '/' || (text[at] == '~' && at + 1 < text.size() && text[at + 1] == '/');
    if (!slash)
        return false;
    if (at == 0)
        return true;
    const char before = text[at - 1];
    return std::isspace(static_cast<unsigned char>(before)) || before == '(' || before == '"' || before == '\''
        || before == '=' || before == '[' || before == '<';
}

bool ends_path(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '(' || c == ')' || c == ','
        || c == ';' || c == '<' || c == '>' || c == '[' || c == ']';
}

// Replaces every path (from a '/' or "~/" that starts a word to the next
// blank, quote or bracket) by "<path>".
void hide_paths(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (!starts_path(text, at)) {
            out.push_back(text[at++]);
            continue;
        }
        while (at < text.size() && !ends_path(text[at]))
            ++at;
        out += "<path>";
    }
    text.swap(out);
}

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
    return prop::format_size(static_cast<std::uint64_t>(std::max<std::int64_t>(bytes, 0)), text, sizeof text, false);
}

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

}  // namespace

report_privacy current_user_privacy()
{
    return {platform::login_name(), platform::home_folder(), false};
}

std::vector<pending_crash> find_crash_records(const folder_path& folder)
{
    std::vector<pending_crash> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder.str(), error)) {
        std::error_code entry_error;
        if (entry.path().extension() != ".dmp" || !entry.is_regular_file(entry_error))
            continue;
        const file_path path(entry.path().string());
        std::optional<crash_record> record;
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
    return clean_report_text(out.str(), privacy);
}

std::map<std::string, std::string> crash_report_fields(const crash_record& record, const report_privacy& privacy)
{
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
    sent result = sent::failure(EACCES, "crash report: no private temporary folder");
    if (!folder.empty()) {
        // The archive holds the report as shown to the user, under the
        // record's name, never the raw record.
        const file_path shown(folder + "/" + std::string(crash.record_file.name()));
        const file_path zip_path(folder + "/crash.zip");
        null_status quiet;
        zip_file zip(zip_path);
        const bool packed = write_new_file(shown.str(), crash_report_text(crash.record, privacy)) && zip.is_open()
            && zip.add_file(shown, quiet) && zip.close();
        if (!packed) {
            result = sent::failure(EIO, "crash report: the record could not be packed");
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
        privacy.include_paths = false;
        if (send_always && can_send) {
            agreed.push_back({crash, privacy});
            continue;
        }
        const auto text_of = [&](bool include_paths) {
            report_privacy shown = base;
            shown.include_paths = include_paths;
            return crash_report_text(crash.record, shown);
        };
        const crash_choice choice = ask(crash, text_of, can_send);
        if (!choice.send || !can_send) {
            discard_crash_records({crash});
            continue;
        }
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

std::string clean_report_text(const std::string& text, const report_privacy& privacy)
{
    std::string out = text;
    if (privacy.home.size() > 1)
        replace_all(out, privacy.home, "~", /*whole_word=*/false);
    hide_secrets(out);
    if (!privacy.include_paths)
        hide_paths(out);
    replace_all(out, privacy.user_name, "<user>", /*whole_word=*/true);
    return out;
}

}  // namespace te
