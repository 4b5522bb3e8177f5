// web/email_sender.cpp: attachments, their private folder, and the two
// roads of a send.
#include "web/email_sender.h"

#include "catalogue/item_set.h"
#include "foundation/error_log.h"
#include "foundation/known_folders.h"
#include "foundation/status.h"
#include "foundation/text.h"
#include "foundation/text_format.h"
#include "foundation/zip_file.h"
#include "media/codecs.h"
#include "media/image_edits.h"
#include "metadata/file_type.h"
#include "metadata/picture_size.h"
#include "metadata/property_set.h"
#include "platform/file_system.h"
#include "platform/file_transfer.h"
#include "platform/process.h"
#include "platform/user_folders.h"

#include <algorithm>
#include <filesystem>

namespace te {
namespace {

constexpr char folder_prefix[] = "mail-";
constexpr char zip_name[] = "Files.zip";
constexpr char log_place[] = "void __thiscall te::email_sender::send(class te::results_i &)";
constexpr char attach_place[] =
    "bool __thiscall te::email_sender::attach_file(class te::file_path const &, bool, bool, int, int)";
// xdg-email returns once the mail program has the message; one that starts
// the program itself and waits on it counts as handed over after this.
constexpr int desktop_wait_ms = 15'000;

// The name's part from its last '.', as the C library splits names.
std::string extension_of(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool is_jpeg_name(const std::string& name)
{
    std::string extension = extension_of(name);
    for (char& c : extension)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return extension == ".jpg" || extension == ".jpeg" || extension == ".jpe";
}

// The box a copy of the photo `file` is fitted into: `limit`, or 0 (no
// fitting) when the photo's header says it fits within the limit already,
// so that a limit never enlarges a photo. A header that cannot be read
// keeps the limit: the copy then fails and the file goes as it is.
int reducing_limit(pix::codecs& codecs, const file_path& file, int limit)
{
    if (limit <= 0)
        return 0;
    pix::image picture;
    prop::set properties;
    if (!codecs.scan_metadata(file, picture, properties).ok() || properties.is_null(prop::dimensions))
        return limit;
    const auto [width, height] = prop::picture_size(properties);
    return width > limit || height > limit ? limit : 0;
}

// A copy of `source` at `target` made with a byte copy; false on failure.
bool copy_file(const std::string& source, const std::string& target)
{
    std::error_code error;
    return std::filesystem::copy_file(source, target, std::filesystem::copy_options::none, error) && !error;
}

// True for the ASCII bytes a name handed to the desktop's mail program may
// hold: xdg-email puts the paths unescaped into the mail program's
// command, where quotes, commas and the like would end the path.
bool is_clean_name_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' ||
           c == '-' || c == '_';
}

// `name` with every other byte left out (the letters of other scripts, the
// bytes from 0x80 on, stay when the name is valid UTF-8): its stem without
// a leading dot, blank or dash (no hidden file, nothing read as an
// option), else "attachment"; its extension of letters and digits only.
std::string clean_attachment_name(const std::string& name)
{
    const std::string extension = extension_of(name);
    const bool utf8 = str::is_valid_utf8(name.data(), name.size());
    std::string stem;
    for (char c : name.substr(0, name.size() - extension.size()))
        if (is_clean_name_char(c) || (utf8 && static_cast<unsigned char>(c) >= 0x80))
            stem += c;
    stem.erase(0, std::min(stem.find_first_not_of(". -"), stem.size()));
    if (stem.empty())
        stem = "attachment";
    std::string clean_extension;
    for (char c : extension)
        if (is_clean_name_char(c) && c != ' ' && c != '.' && c != '-' && c != '_')
            clean_extension += c;
    return clean_extension.empty() ? stem : stem + "." + clean_extension;
}

// Puts the file `source` at `target` in the private folder `where`: a
// converted copy already there is renamed (one copy per attachment),
// any other file is copied. False on failure.
bool hand_over_copy(const std::string& source, const std::string& where, const std::string& target)
{
    if (std::filesystem::path(source).parent_path() == std::filesystem::path(where))
        return platform::rename_no_replace(source, target).ok();
    return copy_file(source, target);
}

// `clean` numbered `n`: "a 2.jpg".
std::string numbered_clean_name(const std::string& clean, int n)
{
    const std::string extension = extension_of(clean);
    return clean.substr(0, clean.size() - extension.size()) + " " + std::to_string(n) + extension;
}

// True for a folder path whose bytes the mail program's command may hold:
// clean names and the separators of a path.
bool is_clean_folder(const std::string& path)
{
    return !path.empty() && std::all_of(path.begin(), path.end(), [](char c) {
        return is_clean_name_char(c) || c == '/' || c == '_' || c == '+';
    });
}

// The lines of `text`, split at each line feed; a carriage return that
// ends a line goes with its line end (a lone one would be a bare CR in
// the mail).
std::vector<std::string> message_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
        lines.push_back(text.substr(begin, end - begin));
    if (begin < text.size() || text.empty())
        lines.push_back(text.substr(begin));
    for (std::string& line : lines)
        if (line.ends_with('\r'))
            line.pop_back();
    return lines;
}

}  // namespace

email_sender::email_sender(std::string outbox) : m_outbox(std::move(outbox)), m_codecs(std::make_unique<pix::codecs>())
{
}

email_sender::~email_sender()
{
    if (m_zip)
        (void)m_zip->close();
    if (!m_folder.empty() && !m_handed_over)
        (void)platform::remove_folder_tree(m_folder);
}

std::string email_sender::outgoing_mail_folder()
{
    return known_folders::app_data().str() + "/outgoing-mail";
}

const std::string& email_sender::folder()
{
    if (!m_folder.empty())
        return m_folder;
    (void)platform::make_private_folders(m_outbox);  // a failure shows in the temporary folder below
    m_folder = platform::make_private_temp_folder(m_outbox, folder_prefix);
    return m_folder;
}

std::string email_sender::unique_name(const std::string& wanted)
{
    std::string name = wanted;
    for (int n = 2; m_names.count(name); ++n)
        name = platform::numbered_name(wanted, n);
    m_names[name] = true;
    return name;
}

void email_sender::prepare_attachments(results_i& results, const item_set& selection, bool zip, bool convert,
                                       int limit, int quality)
{
    prepare_files(results, selection.file_paths(/*with_sidecars=*/true), zip, convert, limit, quality);
}

void email_sender::prepare_files(results_i& results, const std::vector<file_path>& files, bool zip, bool convert,
                                 int limit, int quality)
{
    if (zip) {
        const std::string& where = folder();
        if (!where.empty()) {
            m_zip_path = file_path(where + "/" + zip_name);
            m_zip = std::make_unique<zip_file>(m_zip_path);
        }
    }
    for (const file_path& file : files) {
        const std::string text = str::format("Processing %s", file.name().c_str());
        results.start_item(text);
        results.record_success(text, attach_file(file, zip, convert, limit, quality));
    }
    if (results.has_failures())
        return;
    if (zip) {
        if (!m_zip || !m_zip->close()) {
            results.record_success(zip_name, false);
            return;
        }
        m_zip.reset();
        m_attachments[zip_name] = m_zip_path;
    }
    m_prepared = true;
}

bool email_sender::attach_file(const file_path& file, bool zip, bool convert, int limit, int quality)
{
    const std::string own_name = file.name().c_str();
    const bool jpeg = is_jpeg_name(own_name);
    const bool photo = file_type::find(own_name.c_str()).kind == file_kind::photo;
    const int fitted = photo ? reducing_limit(*m_codecs, file, limit) : 0;
    const bool copy = photo && (fitted != 0 || (convert && !jpeg));
    file_path sent = file;
    std::string name = own_name;
    if (copy) {
        const std::string extension = convert && !jpeg ? ".jpg" : extension_of(own_name);
        const std::string wanted = file.without_extension().name().c_str() + extension;
        const std::string& where = folder();
        if (!where.empty()) {
            const std::string copy_name = unique_name(wanted);
            const file_path target(where + "/" + copy_name);
            pix::image_edits edits;
            edits.resize_width = fitted;
            edits.resize_height = fitted;
            if (m_codecs->save_edited(file, target, edits, quality).ok()) {
                sent = target;
                name = copy_name;
            } else {
                m_names.erase(copy_name);
            }
        }
    }
    if (sent == file)
        name = unique_name(own_name);
    if (zip) {
        if (!m_zip || !m_zip->is_open())
            return false;
        null_status quiet;
        const platform::result<void> added = m_zip->add_file(sent, name, quiet);
        if (!added)
            log_line(std::string(attach_place) + " - " + added.text());
        return added.ok();
    }
    m_attachments[name] = sent;
    return true;
}

void email_sender::send(results_i& results, const email_settings& settings)
{
    if (!m_prepared || results.has_failures()) {
        results.complete();
        return;
    }
    if (settings.google) {
        send_smtp(results, settings);
        return;
    }
    if (settings.microsoft) {
        results.complete_with_message(unsupported_account);
        return;
    }
    send_desktop(results);
}

void email_sender::send_smtp(results_i& results, const email_settings& settings)
{
    if (settings.smtp_host.empty()) {
        results.complete_with_message(str::format(smtp_failure_format, no_smtp_server));
        return;
    }
    try {
        results.item_progress("Connecting to server...", 0, 1, 0, 0);
        smtp_client client(settings.smtp_host);
        client.security = settings.security;
        client.port = settings.smtp_port;
        client.ca_file = settings.ca_file;
        client.stop = settings.stop;
        client.login = settings.login;
        client.password = settings.password;
        client.message.sender_address = settings.login;
        client.message.subject = settings.subject;
        if (settings.to.empty())
            throw ECSmtp(209);
        client.message.recipients[settings.to] = "";
        client.message.body_lines = message_lines(settings.message);
        client.connect(settings.smtp_host, settings.smtp_port);
        client.message.attachments = m_attachments;
        client.send_mail(results);
        results.complete_with_message("");
    } catch (const ECSmtp& error) {
        const std::string why = settings.stop.stop_requested() ? smtp_send_cancelled : error.text();
        results.complete_with_message(str::format(smtp_failure_format, why.c_str()));
    }
}

void email_sender::send_desktop(results_i& results)
{
    // Every file goes as a copy in the private folder under a clean name:
    // a name or folder holding quotes or commas could otherwise add
    // attachments or recipients to the mail program's command.
    const std::string& where = folder();
    if (where.empty() || !is_clean_folder(where)) {
        log_line(std::string(log_place) + " - no private folder with a plain path for the mail program's copies");
        results.complete_with_message(desktop_mail_failure);
        return;
    }
    std::vector<std::string> argv{"xdg-email"};
    std::map<std::string, bool> handed;
    for (const auto& [name, file] : m_attachments) {
        const std::string clean = clean_attachment_name(name);
        std::string copy_name = clean;
        std::string copy = where + "/" + copy_name;
        for (int n = 2; handed.count(copy_name) || (copy != file.str() && platform::file_exists(copy)); ++n) {
            copy_name = numbered_clean_name(clean, n);
            copy = where + "/" + copy_name;
        }
        handed[copy_name] = true;
        if (copy != file.str() && !hand_over_copy(file.str(), where, copy)) {
            results.complete_with_message(desktop_mail_failure);
            return;
        }
        argv.push_back("--attach");
        argv.push_back(copy);
    }
    const auto status = platform::run_and_wait(argv, desktop_wait_ms);
    const bool handed_over = status ? *status == 0 : status.error().error == ETIMEDOUT;
    if (!handed_over) {
        log_line(std::string(log_place) + " - " +
                 (status ? "xdg-email exited with " + std::to_string(*status) : status.text()));
        results.complete_with_message(desktop_mail_failure);
        return;
    }
    m_handed_over = true;
    results.complete_with_message("");
}

void sweep_outgoing_mail(const std::string& outbox)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(outbox, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(folder_prefix, 0) == 0 && entry.is_directory(error) && !entry.is_symlink(error))
            (void)platform::remove_folder_tree(entry.path().string());
    }
}

}  // namespace te
