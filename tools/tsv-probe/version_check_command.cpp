// tools/tsv-probe/version_check_command.cpp: the version service by hand.
//  - `tsv-probe version-check SITE [--locate] [--ca FILE]` asks the https
//    site SITE what the program's daily check asks ("/ver?…" with this
//    version, a first run, no features, one start and this distribution's
//    release; "/locate" with --locate) and prints the address asked and the
//    answer read, one JSON line; exit 1 when no answer came.
//  - `tsv-probe stage-update ADDRESS VERSION CERT SIGNER VERSIONS [--ca FILE]`
//    downloads ADDRESS.zip and ADDRESS.p7s, verifies them against the PEM
//    certificate CERT and the signer name SIGNER, and stages VERSION in the
//    folder VERSIONS; prints the staged folder or why it was refused.
#include "probe.h"

#include "foundation/program_version.h"
#include "shell/update_service.h"
#include "web/https_fetch.h"
#include "web/update_package.h"
#include "web/version_answer.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace version_check_probe {

// Takes "--ca FILE" out of `args` into `options`.
std::vector<std::string> take_ca(std::span<char*> args, te::fetch_options& options)
{
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (std::strcmp(args[i], "--ca") == 0 && i + 1 < args.size())
            options.ca_file = args[++i];
        else
            rest.emplace_back(args[i]);
    }
    return rest;
}

int run_version_check(std::span<char*> args)
{
    te::fetch_options options;
    std::vector<std::string> rest = take_ca(args, options);
    bool locate = false;
    if (!rest.empty() && rest.back() == "--locate") {
        locate = true;
        rest.pop_back();
    }
    if (rest.size() != 1) {
        std::fprintf(stderr, "usage: tsv-probe version-check SITE [--locate] [--ca FILE]\n");
        return 2;
    }
    te::version_report_fields fields;
    fields.version = te::program_version;
    fields.first = true;
    fields.instantiations = 1;
    fields.os = te::distribution_release();
    const std::string address = rest[0] + (locate ? std::string(te::locate_request_path) : te::version_request_path(fields));
    const platform::result<std::string> body = te::https_fetch(address, options);
    if (!body) {
        std::printf("{\"address\":%s,\"error\":%s}\n", probe::json_quote(address).c_str(),
                    probe::json_quote(body.text()).c_str());
        return 1;
    }
    const te::version_reply reply = te::read_version_reply(*body, {});
    std::printf("{\"address\":%s,\"current_version\":%s,\"test_version\":%s,\"city\":%s,\"country\":%s,"
                "\"latitude\":%g,\"longitude\":%g,\"newer\":%s}\n",
                probe::json_quote(address).c_str(), probe::json_quote(reply.current_version).c_str(),
                probe::json_quote(reply.test_version).c_str(), probe::json_quote(reply.city).c_str(),
                probe::json_quote(reply.country).c_str(), reply.position.latitude, reply.position.longitude,
                te::is_newer_version(reply.current_version, te::program_version) ? "true" : "false");
    return 0;
}

int run_stage_update(std::span<char*> args)
{
    te::fetch_options options;
    const std::vector<std::string> rest = take_ca(args, options);
    if (rest.size() != 5) {
        std::fprintf(stderr, "usage: tsv-probe stage-update ADDRESS VERSION CERT SIGNER VERSIONS [--ca FILE]\n");
        return 2;
    }
    std::ifstream pem(rest[2], std::ios::binary);
    te::update_trust trust;
    trust.publisher_certificate.assign(std::istreambuf_iterator<char>(pem), {});
    trust.expected_signer = rest[3];
    const auto staged = te::download_update(rest[0], options, rest[4] + "/.downloads", trust, rest[4], rest[1],
                                            te::program_version);
    if (!staged) {
        std::printf("refused: %s\n", staged.text().c_str());
        return 1;
    }
    std::printf("staged: %s\n", staged->c_str());
    return 0;
}

// The staged version the launcher would run instead of this program.
int run_staged_update(std::span<char*> args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: tsv-probe staged-update VERSIONS CERT SIGNER\n");
        return 2;
    }
    std::ifstream pem(args[1], std::ios::binary);
    te::update_trust trust;
    trust.publisher_certificate.assign(std::istreambuf_iterator<char>(pem), {});
    trust.expected_signer = args[2];
    const auto folder = te::newest_staged_version(args[0], te::program_version, trust);
    std::printf("%s\n", folder ? ("runs: " + *folder).c_str() : "runs: none");
    return 0;
}

const probe::registration version_reg{"version-check", "SITE [--locate] [--ca FILE]  ask the version service",
                                      &run_version_check};
const probe::registration stage_reg{"stage-update", "ADDRESS VERSION CERT SIGNER VERSIONS [--ca FILE]  stage an update",
                                    &run_stage_update};
const probe::registration staged_reg{"staged-update", "VERSIONS CERT SIGNER  the staged version that would run",
                                     &run_staged_update};

}  // namespace version_check_probe
