// tools/tsv-probe/mail_command.cpp: `tsv-probe mail --server HOST:PORT
// [--no-tls|--starttls] [--ca FILE] [--from ADDRESS] [--to ADDRESS]
// [--subject TEXT] [--message TEXT] [--zip] [--convert] [--limit N] FILE...`
// prepares FILEs as the e-mail command does and sends them over SMTP with
// the program's client (TLS from the first byte unless asked otherwise).
// The login is the --from address; its password, when the server asks
// for one, comes from the environment variable TSV_MAIL_PASSWORD, never
// from the command line. Prints one JSON line per prepared item, the
// attachments, and the run's closing message (exit status 1 when it is a
// failure).
#include "probe.h"

#include "foundation/status.h"
#include "web/email_sender.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace mail_probe {

// Prints what the run reports.
class printed_results final : public te::results_i {
public:
    void progress(int, int) override {}
    void start_item(std::string_view) override {}
    void record(std::string_view text, te::item_outcome outcome) override
    {
        failed = failed || outcome == te::item_outcome::failed;
        std::printf("{\"item\":%s,\"outcome\":%d}\n", probe::json_quote(std::string(text)).c_str(),
                    static_cast<int>(outcome));
    }
    void record_success(std::string_view text, bool ok) override
    {
        record(text, ok ? te::item_outcome::processed : te::item_outcome::failed);
    }
    bool has_failures() override { return failed; }
    void complete_with_message(std::string_view text) override { closing = text; }
    void complete() override { closing = failed ? "some files could not be prepared" : ""; }
    void item_progress(std::string_view text, int number, int count, int, int) override
    {
        std::printf("{\"sending\":%s,\"number\":%d,\"count\":%d}\n", probe::json_quote(std::string(text)).c_str(),
                    number, count);
    }

    bool failed = false;
    std::string closing;
};

int mail_usage()
{
    std::fprintf(stderr,
                 "usage: tsv-probe mail --server HOST:PORT [--no-tls|--starttls] [--ca FILE] [--from ADDRESS] "
                 "[--to ADDRESS] [--subject TEXT] [--message TEXT] [--zip] [--convert] [--limit N] FILE...\n");
    return 2;
}

int run_mail(std::span<char*> args)
{
    te::email_settings account;
    account.google = true;
    account.login = "probe@localhost";
    account.to = "recipient@localhost";
    account.subject = "tsv-probe mail";
    bool zip = false;
    bool convert = false;
    int limit = 0;
    std::vector<te::file_path> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string arg = args[i];
        const bool has_value = i + 1 < args.size();
        if (arg == "--server" && has_value) {
            const std::string server = args[++i];
            const std::size_t colon = server.rfind(':');
            account.smtp_host = server.substr(0, colon);
            if (colon != std::string::npos)
                std::from_chars(server.data() + colon + 1, server.data() + server.size(), account.smtp_port);
        } else if (arg == "--no-tls") {
            account.security = te::smtp_security::no_security;
        } else if (arg == "--starttls") {
            account.security = te::smtp_security::starttls;
        } else if (arg == "--ca" && has_value) {
            account.ca_file = args[++i];
        } else if (arg == "--from" && has_value) {
            account.login = args[++i];
        } else if (arg == "--to" && has_value) {
            account.to = args[++i];
        } else if (arg == "--subject" && has_value) {
            account.subject = args[++i];
        } else if (arg == "--message" && has_value) {
            account.message = args[++i];
        } else if (arg == "--zip") {
            zip = true;
        } else if (arg == "--convert") {
            convert = true;
        } else if (arg == "--limit" && has_value) {
            limit = std::atoi(args[++i]);
        } else if (arg.starts_with("--")) {
            return mail_usage();
        } else {
            files.emplace_back(probe::absolute_path(args[i]));
        }
    }
    if (account.smtp_host.empty() || files.empty())
        return mail_usage();
    if (const char* password = std::getenv("TSV_MAIL_PASSWORD"))
        account.password = password;

    printed_results results;
    te::email_sender sender;
    sender.prepare_files(results, files, zip, convert, limit, account.quality);
    for (const auto& [name, file] : sender.attachments())
        std::printf("{\"attachment\":%s,\"file\":%s}\n", probe::json_quote(name).c_str(),
                    probe::json_quote(file.str()).c_str());
    sender.send(results, account);
    std::printf("{\"closing\":%s}\n", probe::json_quote(results.closing).c_str());
    return results.closing.empty() ? 0 : 1;
}

const probe::registration mail("mail",
                               "--server HOST:PORT [--no-tls|--starttls] [--ca FILE] [--to ADDRESS] FILE...   "
                               "send FILEs as one e-mail over SMTP",
                               run_mail);

}  // namespace mail_probe
