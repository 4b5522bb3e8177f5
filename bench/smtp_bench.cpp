// bench/smtp_bench.cpp: one message with a 200 MB attachment sent by
// smtp_client to a loopback SMTP server (no TLS, no login), beside curl
// sending the same file as a base64 MIME attachment to the same server in
// the same run. The server is a sink on a thread of this process that
// keeps only a count of the message's bytes. Counters: bytes per second of
// the attachment, the process's peak resident memory before and after the
// sends (the client streams the file in 57-byte groups, so the peak does
// not grow with its size), and curl's own peak.
#include "bench_support.h"
#include "foundation/status.h"
#include "tests/support/silent_results.h"
#include "web/smtp_client.h"

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::int64_t attachment_size = 200 * 1000 * 1000;

double peak_rss_mb(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// An SMTP server on 127.0.0.1 that accepts any envelope and throws the
// message away, counting its bytes. One connection at a time.
class smtp_sink {
public:
    smtp_sink()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 4) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~smtp_sink()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        m_thread.join();
    }

    int port() const { return m_port; }
    // Bytes of DATA received by the last message that ended.
    std::int64_t last_message() const { return m_last_message; }
    void forget_last_message() { m_last_message = 0; }

private:
    void serve()
    {
        for (;;) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            serve_one(client);
            ::close(client);
        }
    }

    static void say(int client, const char* reply)
    {
        (void)::send(client, reply, std::strlen(reply), MSG_NOSIGNAL);
    }

    // Answers one command line; false after QUIT.
    bool answer(int client, const std::string& line, bool& in_data)
    {
        const std::string verb = line.substr(0, 4);
        if (verb == "EHLO" || verb == "ehlo") {
            say(client, "250-sink.test\r\n250 SIZE 1000000000\r\n");
        } else if (verb == "DATA" || verb == "data") {
            in_data = true;
            say(client, "354 go on\r\n");
        } else if (verb == "QUIT" || verb == "quit") {
            say(client, "221 bye\r\n");
            return false;
        } else {
            say(client, "250 ok\r\n");
        }
        return true;
    }

    void serve_one(int client)
    {
        constexpr std::string_view end_of_data = "\r\n.\r\n";
        say(client, "220 sink.test ESMTP\r\n");
        std::string line;
        bool in_data = false;
        std::int64_t data_bytes = 0;
        // DATA is searched for its end in its last 4 bytes followed by each
        // read, so the end is found across reads without copying the data.
        std::string window;
        std::vector<char> buffer(1 << 18);
        for (;;) {
            const ssize_t got = ::recv(client, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                return;
            std::string_view rest(buffer.data(), static_cast<std::size_t>(got));
            while (!rest.empty()) {
                if (in_data) {
                    const std::size_t kept = window.size();
                    window.append(rest.substr(0, std::min<std::size_t>(rest.size(), 4096)));
                    std::size_t at = window.find(end_of_data);
                    if (at == std::string::npos && rest.size() > 4096) {
                        // The end is not near the start: look in the read itself.
                        at = rest.find(end_of_data);
                        if (at != std::string_view::npos)
                            at += kept;
                    }
                    if (at == std::string::npos) {
                        data_bytes += static_cast<std::int64_t>(rest.size());
                        if (rest.size() > 4096)
                            window = std::string(rest.substr(rest.size() - 4));
                        else
                            window.erase(0, window.size() - std::min<std::size_t>(window.size(), 4));
                        break;
                    }
                    const std::size_t used = at + end_of_data.size() - kept;
                    data_bytes += static_cast<std::int64_t>(used);
                    m_last_message = data_bytes;
                    data_bytes = 0;
                    in_data = false;
                    window.clear();
                    rest.remove_prefix(used);
                    say(client, "250 queued\r\n");
                    continue;
                }
                const std::size_t end = rest.find('\n');
                if (end == std::string_view::npos) {
                    line.append(rest);
                    break;
                }
                line.append(rest.substr(0, end));
                rest.remove_prefix(end + 1);
                const bool go_on = answer(client, line, in_data);
                line.clear();
                if (!go_on)
                    return;
                if (in_data)
                    window = "\r\n";  // the end may follow DATA's line at once
            }
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<std::int64_t> m_last_message{0};
    std::thread m_thread;
};

smtp_sink& sink()
{
    static smtp_sink serving;
    return serving;
}

// The attachment: 200 MB of pseudo-random bytes, made once per run.
std::string attachment_file()
{
    static const std::string path = [] {
        const auto file = std::filesystem::temp_directory_path() / "tessavorin-smtp-bench.bin";
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        std::mt19937_64 random(7);
        std::vector<std::uint64_t> block(1 << 16);
        for (std::int64_t written = 0; written < attachment_size;) {
            for (auto& word : block)
                word = random();
            const std::int64_t bytes = std::min<std::int64_t>(attachment_size - written, block.size() * 8);
            out.write(reinterpret_cast<const char*>(block.data()), bytes);
            written += bytes;
        }
        return file.string();
    }();
    return path;
}

// True when the sink received at least the base64 of the attachment.
bool whole_message_arrived()
{
    return sink().last_message() > attachment_size / 3 * 4;
}

void BM_SmtpSend(benchmark::State& state)
{
    const std::string file = attachment_file();
    const double rss_before = peak_rss_mb(RUSAGE_SELF);
    for (auto _ : state) {
        te::smtp_client client("127.0.0.1");
        client.security = te::smtp_security::no_security;
        client.port = sink().port();
        client.local_host_name = "bench.test";
        client.message.sender_address = "ann@bench.test";
        client.message.recipients = {{"bob@bench.test", "Bob"}};
        client.message.subject = "Bench";
        client.message.body_lines = {"One large attachment."};
        client.message.attachments = {{"large.bin", te::file_path(file)}};
        test_support::silent_results results;
        sink().forget_last_message();
        const auto start = std::chrono::steady_clock::now();
        try {
            client.send_mail(results);
            client.disconnect();
        } catch (const te::ECSmtp& failure) {
            state.SkipWithError(failure.text().c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!whole_message_arrived()) {
            state.SkipWithError("the message did not arrive whole");
            return;
        }
    }
    state.SetBytesProcessed(attachment_size * state.iterations());
    state.counters["peak_rss_before_mb"] = rss_before;
    state.counters["peak_rss_after_mb"] = peak_rss_mb(RUSAGE_SELF);
}

void BM_CurlPeer(benchmark::State& state)
{
    const std::string file = attachment_file();
    const std::string server = "smtp://127.0.0.1:" + std::to_string(sink().port());
    for (auto _ : state) {
        sink().forget_last_message();
        const auto start = std::chrono::steady_clock::now();
        const auto ran = test_support::run_program({"curl", "-s", "-S", server, "--mail-from", "ann@bench.test",
                                                    "--mail-rcpt", "bob@bench.test", "-H", "Subject: Bench", "-F",
                                                    "=One large attachment.;type=text/plain", "-F",
                                                    "=@" + file + ";encoder=base64;type=application/octet-stream"});
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (ran.status != 0 || !whole_message_arrived()) {
            state.SkipWithError(("curl failed (package curl): " + ran.text).c_str());
            return;
        }
    }
    state.SetBytesProcessed(attachment_size * state.iterations());
    state.counters["curl_peak_rss_mb"] = peak_rss_mb(RUSAGE_CHILDREN);
}

BENCHMARK(BM_SmtpSend)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CurlPeer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
