// shell/crash_handler.cpp: the crash record, written from the signal handler.
#include "shell/crash_handler.h"

#include "foundation/app_context.h"
#include "foundation/crash_record.h"
#include "foundation/error_log.h"
#include "foundation/string_pool.h"
#include "platform/crash_signals.h"
#include "platform/user_folders.h"

#include <atomic>
#include <cstring>

namespace te {
namespace {

namespace safe = platform::signal_safe;

// A write of the record that fails leaves the rest to be tried: a crashing
// process has no one to tell, so each write below is best effort.

// What the handler reads, set before it is installed. Plain storage: the
// handler may not allocate.
struct handler_setup {
    app_context* context = nullptr;
    char record_prefix[4096] = {};  // "<folder>/Tessavorin-<version>-"
    char list_file[4096] = {};
    std::int64_t started = 0;
};

handler_setup setup;
std::atomic<bool> in_use{false};

bool copy_text(char (&out)[4096], const std::string& text)
{
    if (text.size() >= sizeof out)
        return false;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

// The number after `label` in the text of /proc/self/status (KiB), or -1.
std::int64_t status_kib(const char* status, const char* label)
{
    const char* at = std::strstr(status, label);
    if (!at)
        return -1;
    at += std::strlen(label);
    while (*at == ' ' || *at == '\t')
        ++at;
    std::int64_t value = 0;
    bool any = false;
    for (; *at >= '0' && *at <= '9'; ++at, any = true)
        value = value * 10 + (*at - '0');
    return any ? value : -1;
}

void write_field(int fd, const char* label, std::int64_t value)
{
    (void)safe::write_text(fd, label);
    (void)safe::write_number(fd, value);
    (void)safe::write_text(fd, "\n");
}

void write_memory(int fd)
{
    char status[8192];
    if (safe::read_small_file("/proc/self/status", status, sizeof status) == 0)
        return;
    if (const std::int64_t rss = status_kib(status, "VmRSS:"); rss >= 0)
        write_field(fd, crash_label::current_memory, rss);
    if (const std::int64_t peak = status_kib(status, "VmHWM:"); peak >= 0)
        write_field(fd, crash_label::peak_memory, peak);
}

void write_counters(int fd, const app_context& context)
{
    const job_counters& jobs = context.jobs;
    write_field(fd, crash_label::static_memory, str::string_pool::arena_bytes());
    write_field(fd, crash_label::is_closing, context.is_closing() ? 1 : 0);
    write_field(fd, crash_label::jobs, jobs.running_jobs.load());
    write_field(fd, crash_label::indexing, jobs.indexing_count.load());
    write_field(fd, crash_label::scanning_items, jobs.scanning_items.load());
    write_field(fd, crash_label::items_indexed, jobs.items_indexed.load());
    write_field(fd, crash_label::cache_size, jobs.cache_size.load());
    write_field(fd, crash_label::items_saved, jobs.items_saved.load());
}

// Appends the files being read to the list file; the file is not opened
// when there are none.
void append_crash_files(const app_context& context)
{
    append_files_in_progress(context.crash_files, setup.list_file);
}

// False when the record file could not be made.
bool write_record(int signal_number, const app_context& context)
{
    const std::int64_t now = safe::now_seconds();
    char stamp[16];
    safe::format_utc_stamp(now, stamp);
    char path[4096 + 32];
    const std::size_t prefix = std::strlen(setup.record_prefix);
    std::memcpy(path, setup.record_prefix, prefix);
    std::memcpy(path + prefix, stamp, 15);
    std::memcpy(path + prefix + 15, ".dmp", 5);
    const int fd = safe::create_new(path);
    if (fd < 0)
        return false;  // one record a second is enough
    (void)safe::write_text(fd, crash_label::header);
    (void)safe::write_text(fd, "\n");
    (void)safe::write_text(fd, crash_label::version);
    (void)safe::write_text(fd, program_version);
    (void)safe::write_text(fd, "\n");
    write_field(fd, crash_label::signal, signal_number);
    write_field(fd, crash_label::started, setup.started);
    write_field(fd, crash_label::time, now);
    write_memory(fd);
    write_counters(fd, context);
    context.crash_files.for_each_in_progress_unguarded([&](const char* file) {
        (void)safe::write_text(fd, crash_label::file);
        (void)safe::write_text(fd, file);
        (void)safe::write_text(fd, "\n");
    });
    (void)safe::write_text(fd, crash_label::backtrace);
    (void)safe::write_text(fd, "\n");
    safe::write_backtrace(fd);
    (void)safe::write_text(fd, crash_label::log_text);
    (void)safe::write_text(fd, "\n");
    const std::string_view log = log_stream().unguarded_view();
    (void)safe::write_bytes(fd, log.data(), log.size());
    safe::close_fd(fd);
    return true;
}

void on_crash(int signal_number)
{
    const app_context* context = setup.context;
    if (!context)
        return;
    append_crash_files(*context);  // first: it keeps the next start from crashing again
    (void)write_record(signal_number, *context);
}

}  // namespace

void append_files_in_progress(const crash_file_list& list, const char* list_file)
{
    int fd = -1;
    list.for_each_in_progress_unguarded([&](const char* path) {
        if (fd < 0)
            fd = platform::signal_safe::open_append(list_file);
        if (fd < 0)
            return;
        (void)platform::signal_safe::write_text(fd, path);
        (void)platform::signal_safe::write_text(fd, "\n");
    });
    platform::signal_safe::close_fd(fd);
}

bool write_test_crash_record()
{
    const app_context* context = setup.context;
    return context && write_record(test_crash_signal, *context);
}

crash_handler::crash_handler(app_context& context, const folder_path& record_folder, const file_path& list_file)
{
    if (in_use.exchange(true))
        return;  // one handler per process
    const std::string folder = record_folder.str();
    if (!platform::ensure_private_folder(folder))
        return;
    if (!copy_text(setup.record_prefix, folder + "/Tessavorin-" + program_version + "-")
        || !copy_text(setup.list_file, list_file.str()))
        return;
    setup.context = &context;
    setup.started = platform::signal_safe::now_seconds();
    (void)log_stream();  // made now, not first inside the handler
    m_installed = platform::install_crash_signals(&on_crash);
}

crash_handler::~crash_handler()
{
    if (m_installed) {
        platform::remove_crash_signals();
        setup = handler_setup{};
    }
    in_use = false;  // also after a failed start, the process may try again
}

}  // namespace te
