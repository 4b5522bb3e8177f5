// web/email_sender.h: turns the selected files into the attachments of one
// e-mail and sends it, over SMTP to the account the settings hold or
// through the desktop's mail program (`xdg-email --attach FILE...`, which
// opens its compose window with the files in place).
//
// Photos may be converted to JPEG and reduced in size on the way, and
// everything may be packed into one "Files.zip". Attachment names are
// unique: a second "a.jpg" goes as "a (2).jpg", zipped or not. Converted
// copies and the archive are written into a private folder of the send
// (mode 0700, made fresh) under the outbox folder; it is removed when the
// sender goes, except after a hand-off to the desktop's mail program,
// which reads the files later: then the next start removes it
// (sweep_outgoing_mail).
//
// Every road completes the run's results: a failed preparation with its
// recorded failures, an SMTP failure with "Failed to send email using
// SMTP.\n" and the error's text (a send ended by `stop`: "The send was
// cancelled."), an account kind without a server with
// "This mail account type is not supported.". One sender per run, used by
// one thread at a time.
#pragma once

#include "foundation/file_path.h"
#include "foundation/no_copy.h"
#include "web/smtp_client.h"

#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace pix {
class codecs;
}

namespace te {

class item_set;
class results_i;
class zip_file;

// What a send reads of the settings ("Email" group) and of the service
// configuration.
struct email_settings {
    bool google = false;     // "Google": over SMTP with the account below
    bool microsoft = false;  // "Microsoft": an account kind without a server
    std::string login;       // "GoogleName": login and sender address
    std::string password;    // "GooglePassword" (from the keyring)
    std::string to;          // "To"
    std::string subject;     // "Subject"
    std::string message;     // "Message"
    std::string smtp_host;   // from the service configuration; empty: none configured
    int smtp_port = 465;
    smtp_security security = smtp_security::tls;
    std::string ca_file;     // trusted roots for the server (tests); empty: the system's
    std::stop_token stop;    // requested (the user's Cancel): an SMTP send ends at once
    int quality = 90;        // "Quality" of converted photos
};

// The texts the run ends with.
inline constexpr char smtp_failure_format[] = "Failed to send email using SMTP.\n%s";
inline constexpr char desktop_mail_failure[] = "Failed to send email using the desktop mail program.";
inline constexpr char unsupported_account[] = "This mail account type is not supported.";
inline constexpr char no_smtp_server[] = "No mail server is configured for this account.";
inline constexpr char smtp_send_cancelled[] = "The send was cancelled.";

class email_sender : public no_copy {
public:
    // A sender whose private folder will be made under `outbox` (made when
    // missing).
    explicit email_sender(std::string outbox = outgoing_mail_folder());
    // Removes the private folder with every copy and archive in it, unless
    // the desktop's mail program was given them.
    virtual ~email_sender();

    // Builds the attachments of the selection's files with their sidecars:
    // each is one item of `results` ("Processing NAME"); `limit` is the
    // largest width and height of photo copies (0: none). Worker thread.
    void prepare_attachments(results_i& results, const item_set& selection, bool zip, bool convert, int limit,
                             int quality);
    // The same for `files`.
    void prepare_files(results_i& results, const std::vector<file_path>& files, bool zip, bool convert, int limit,
                       int quality);

    // Adds one file: a copy for a photo when `limit` is set or it is to be
    // converted and is no JPEG (the file itself when the copy fails), under
    // a name no other attachment has. False when it could not be added to
    // the archive (or no private folder could be made for a copy).
    [[nodiscard]] bool attach_file(const file_path& file, bool zip, bool convert, int limit, int quality);

    // Sends the prepared message as `settings` choose and completes
    // `results` (see the file's comment).
    void send(results_i& results, const email_settings& settings);

    // The attachments: the name the recipient sees -> the file sent.
    const std::map<std::string, file_path>& attachments() const { return m_attachments; }
    // The private folder ("" until something was written there).
    const std::string& private_folder() const { return m_folder; }

    // The program's outbox: "outgoing-mail" in the data folder.
    static std::string outgoing_mail_folder();

private:
    // A name for `wanted` that no attachment has yet ("a (2).jpg").
    std::string unique_name(const std::string& wanted);
    // The private folder, made at the first call; "" when it cannot be.
    const std::string& folder();
    void send_smtp(results_i& results, const email_settings& settings);
    void send_desktop(results_i& results);

    std::string m_outbox;
    std::string m_folder;
    std::unique_ptr<pix::codecs> m_codecs;
    std::map<std::string, file_path> m_attachments;
    std::map<std::string, bool> m_names;  // names taken, zipped or not
    std::unique_ptr<zip_file> m_zip;
    file_path m_zip_path;
    bool m_prepared = false;
    bool m_handed_over = false;  // the desktop's mail program has the files
};

// Removes every folder an earlier run left in `outbox` (files handed to the
// desktop's mail program). Called once at start, before any send.
void sweep_outgoing_mail(const std::string& outbox = email_sender::outgoing_mail_folder());

}  // namespace te
