// tools/tsv-probe/settings_command.cpp: `tsv-probe settings` prints, as one
// JSON line, whether the settings file exists and some of the values loaded
// from it (secrets are never printed); `tsv-probe message ID` prints the
// text of a message id, or null; `tsv-probe threads` the worker names.
#include "probe.h"

#include "foundation/date.h"
#include "platform/registry.h"
#include "platform/secret_store.h"
#include "shell/message_table.h"
#include "shell/settings_values.h"
#include "shell/thread_table.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace settings_probe {

// Three small commands share this code, and each returns a process exit code: 2 after a usage line
// on stderr, otherwise 0. The settings one builds a fresh settings object, fills it from the store
// only when the store was already there, and joins the chosen values into one string that is
// printed at the end. The message and thread commands only look things up in tables and need no
// settings.
int run_settings(std::span<char*> args)
{
    if (!args.empty()) {
        std::fprintf(stderr, "usage: tsv-probe settings\n");
        return 2;
    }
    te::settings values;
    platform::registry store;
    // The null backend stands in for the desktop's keyring, because load() wants a secret store.
    platform::secret_store no_keyring(std::make_unique<platform::null_secret_backend>());
    const bool first_run = store.created();
    // On a first run nothing is loaded, so the values printed below are the defaults of
    // te::settings.
    if (!first_run)
        values.load(store, no_keyring, static_cast<std::int32_t>(te::date_t::now().day_number()));
    const auto texts = values.texts_snapshot();
    std::string line = "{\"file\":" + probe::json_quote(platform::registry::file_path());
    // The std::string wrapper is needed: a literal plus the const char* from the conditional would
    // be adding two pointers, which does not compile.
    line += ",\"first_run\":" + std::string(first_run ? "true" : "false");
    line += ",\"ItemsScale\":" + std::to_string(values.items_scale.load());
    // The mask keeps the index within 0 to 7 whatever was stored: a scale of 9 is printed as 9
    // above but reads row 9 & 7 = 1.
    line += ",\"row_height\":" +
            std::to_string(te::thumbnail_row_heights()[static_cast<std::size_t>(values.items_scale.load() & 7)]);
    line += ",\"Volume\":" + std::to_string(values.volume.load());
    line += ",\"Hidden\":" + std::string(values.hidden ? "true" : "false");
    line += ",\"not_run_today\":" + std::string(values.not_run_today ? "true" : "false");
    line += ",\"OutFolder\":" + probe::json_quote(texts.out_folder);
    line += ",\"Copyright\":" + probe::json_quote(texts.copyright);
    line += ",\"FavouriteTags\":" + probe::json_quote(texts.favourite_tags) + "}";
    std::puts(line.c_str());
    return 0;
}

int run_message(std::span<char*> args)
{
    int id = 0;
    if (args.size() != 1 ||
        std::from_chars(args[0], args[0] + std::strlen(args[0]), id).ec != std::errc()) {
        std::fprintf(stderr, "usage: tsv-probe message ID\n");
        return 2;
    }
    const char* text = te::message_table::text(id);
    // The quoted temporary lives until the end of the full expression, so its c_str() stays valid
    // for puts. An id without a text gives a bare null, which differs from a quoted string.
    std::puts(text ? probe::json_quote(text).c_str() : "null");
    return 0;
}

int run_threads(std::span<char*>)
{
    for (const char* name : te::worker_thread_names)
        std::puts(name);
    return 0;
}

// These objects are constructed during static initialisation and tie each command name to its help
// text and handler.
const probe::registration settings_reg{"settings", " the settings as loaded (no secrets)", &run_settings};
const probe::registration message_reg{"message", "ID  the text of an error message", &run_message};
const probe::registration threads_reg{"threads", " the worker threads in start order", &run_threads};

}  // namespace settings_probe
