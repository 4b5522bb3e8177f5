// The e-mail sender: which files become which attachments (converted
// copies, unique names, one archive), the SMTP road against the scripted
// loopback server, and the desktop road through a fake `xdg-email` put
// first on PATH. Every road must complete the run.
#include "foundation/status.h"
#include "smtp_test_server.h"
#include "support/folder_names.h"
#include "support/jpeg_bytes.h"
#include "support/png_bytes.h"
#include "web/email_sender.h"
#include "media/codecs.h"
#include "metadata/picture_size.h"
#include "metadata/property_set.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace email_sender_test {

using test_support::read_file;
using test_support::temp_folder;

// What a run reported.
class run_record final : public te::results_i {
public:
    // Progress and item starts are dropped: the tests look at failures, the closing text and the
    // number of completions, and nothing else of a run is kept.
    void progress(int, int) override {}
    void start_item(std::string_view) override {}
    void record(std::string_view text, te::item_outcome outcome) override
    {
        // Outcomes other than failed leave no trace, so an empty `failed` means that no item was
        // reported as failed, not that any item was reported at all.
        if (outcome == te::item_outcome::failed)
            failed.emplace_back(text);
    }
    void record_success(std::string_view text, bool ok) override
    {
        // Goes through record() so that both ways of reporting a failure end in the same list.
        record(text, ok ? te::item_outcome::processed : te::item_outcome::failed);
    }
    bool has_failures() override { return !failed.empty(); }
    void complete_with_message(std::string_view text) override
    {
        // Both ways of completing raise the same counter, so a check for exactly 1 catches a run
        // that ends twice as well as one that never ends.
        ++completions;
        closing = text;
    }
    // Leaves `closing` as it was: an empty closing text with one completion is how the tests
    // recognise the standard summary.
    void complete() override { ++completions; }
    void item_progress(std::string_view, int, int, int, int) override {}

    int completions = 0;
    std::string closing;
    std::vector<std::string> failed;
};

// The names in `map`, in order.
std::vector<std::string> names_of(const std::map<std::string, te::file_path>& map)
{
    // A std::map is walked in byte order of its keys, so expected lists must be written sorted,
    // not in the order the files were given. "same (2).jpg" comes before "same.jpg" because a
    // blank (0x20) sorts before a dot (0x2E).
    std::vector<std::string> out;
    for (const auto& [name, file] : map)
        out.push_back(name);
    return out;
}

// The entry names of the zip archive `path`, as unzip lists them.
std::vector<std::string> zip_entries(const std::string& path)
{
    std::vector<std::string> out;
    // The shell sees the path in single quotes, which covers blanks; the path must hold no single
    // quote itself. With -Z1 unzip prints bare names, one a line, in archive order. If the pipe
    // can't be opened the list is empty and the caller's comparison fails.
    FILE* pipe = ::popen(("unzip -Z1 '" + path + "'").c_str(), "r");
    if (!pipe)
        return out;
    // fgets takes at most 1023 characters a call, line end included; a longer entry name would
    // come back as several entries.
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string entry = line;
        while (!entry.empty() && (entry.back() == '\n' || entry.back() == '\r'))
            entry.pop_back();
        out.push_back(entry);
    }
    ::pclose(pipe);
    return out;
}

// The source files of one test, on disk as soon as the object exists. `folder` must stay the first
// member: members are initialised in declaration order and the other initialisers write through
// it. The twins share a name but differ in picture size, so a mix-up of the two shows in their
// bytes.
struct sender_files {
    temp_folder folder;
    std::string png = folder.write("shots/screen.png", test_support::png_bytes(64, 48));
    std::string jpeg = folder.write("shots/photo.jpg", test_support::jpeg_bytes(64, 48));
    std::string video = folder.write("shots/clip.mp4", "not really a video");
    std::string twin_a = folder.write("a/same.jpg", test_support::jpeg_bytes(20, 20));
    std::string twin_b = folder.write("b/same.jpg", test_support::jpeg_bytes(30, 30));
    std::string outbox = folder / "outbox";
};

// With conversion asked for and a limit of 0, which reduces nothing, only the PNG needs a new
// file; the other attachments must point at the very paths that were given.
TEST(EmailSender, PhotosAreConvertedOnlyWhereAskedAndNamesStayUnique)
{
    sender_files f;
    te::email_sender sender(f.outbox);
    run_record run;
    sender.prepare_files(run, {te::file_path(f.png), te::file_path(f.jpeg), te::file_path(f.video),
                               te::file_path(f.twin_a), te::file_path(f.twin_b)},
                         /*zip=*/false, /*convert=*/true, /*limit=*/0, 90);
    EXPECT_TRUE(run.failed.empty());
    const auto& attached = sender.attachments();
    // Sorted, as names_of() returns them. The PNG is listed with the extension of its converted
    // copy.
    EXPECT_EQ(names_of(attached),
              (std::vector<std::string>{"clip.mp4", "photo.jpg", "same (2).jpg", "same.jpg", "screen.jpg"}));
    EXPECT_EQ(attached.at("photo.jpg").str(), f.jpeg) << "a JPEG goes unchanged";
    EXPECT_EQ(attached.at("clip.mp4").str(), f.video);
    EXPECT_EQ(attached.at("same.jpg").str(), f.twin_a);
    EXPECT_EQ(attached.at("same (2).jpg").str(), f.twin_b) << "the later twin is kept under a new name";
    const std::string copy = attached.at("screen.jpg").str();
    // rfind with start position 0 can match only at the beginning, so a result of 0 means the path
    // starts with the private folder; any other path gives npos.
    EXPECT_EQ(copy.rfind(sender.private_folder() + "/", 0), 0u) << copy;
    // FF D8 are the two bytes every JPEG file starts with.
    EXPECT_EQ(read_file(copy).substr(0, 2), "\xFF\xD8") << "the PNG was converted to JPEG";
    struct stat info;
    ASSERT_EQ(::stat(sender.private_folder().c_str(), &info), 0);
    // The mask removes the file type bits that st_mode also carries; what remains must let the
    // owner in and nobody else.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// The limit alone is enough to cause a copy: conversion is off here, yet the 64 x 48 photo exceeds
// 16 and must be replaced, while the video keeps its own path.
TEST(EmailSender, ASizeLimitCopiesPhotosButNotVideos)
{
    sender_files f;
    te::email_sender sender(f.outbox);
    run_record run;
    sender.prepare_files(run, {te::file_path(f.jpeg), te::file_path(f.video)}, false, /*convert=*/false,
                         /*limit=*/16, 90);
    const auto& attached = sender.attachments();
    EXPECT_EQ(attached.at("clip.mp4").str(), f.video);
    EXPECT_NE(attached.at("photo.jpg").str(), f.jpeg) << "a reduced copy";
    EXPECT_LT(read_file(attached.at("photo.jpg").str()).size(), read_file(f.jpeg).size());
}

// The width and height the header of the photo at `path` gives.
std::pair<long long, long long> photo_size(const std::string& path)
{
    pix::codecs codecs;
    pix::image picture;
    prop::set properties;
    // An unreadable header gives {0, 0}, which equals no size the tests expect, so the comparison
    // fails with a visible value.
    if (!codecs.scan_metadata(te::file_path(path), picture, properties).ok())
        return {0, 0};
    const auto [width, height] = prop::picture_size(properties);
    return {width, height};
}

// A size limit only ever reduces: a photo that fits within it goes as it
// is, or converted at its own size, never enlarged to the limit.
TEST(EmailSender, ASizeLimitNeverEnlargesAPhoto)
{
    struct limit_case {
        const char* file;  // a 64 x 48 photo of sender_files
        bool convert;
        int limit;
        bool sent_as_is;
        std::pair<long long, long long> size;
    };
    // The limit applies to the longer side and the shape is kept: 64 x 48 under a limit of 32
    // gives 32 x 24. The second row sits exactly on the boundary, where 64 is not above 64 and the
    // file goes unchanged. The PNG rows with limit 100 show that conversion, not the limit,
    // decides whether a copy is made.
    const limit_case cases[] = {
        {"photo.jpg", false, 100, true, {64, 48}},
        {"photo.jpg", true, 64, true, {64, 48}},
        {"screen.png", true, 100, false, {64, 48}},
        {"screen.png", false, 100, true, {64, 48}},
        {"photo.jpg", false, 32, false, {32, 24}},
        {"screen.png", true, 32, false, {32, 24}},
    };
    for (const limit_case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.convert ? " converted" : "") + " limit " + std::to_string(c.limit));
        // New files, sender and record for each row, so that the attachments of one row can't
        // count in the next.
        sender_files f;
        te::email_sender sender(f.outbox);
        run_record run;
        const std::string source = f.folder / ("shots/" + std::string(c.file));
        sender.prepare_files(run, {te::file_path(source)}, false, c.convert, c.limit, 90);
        // An ASSERT, because begin() is dereferenced next and that is undefined on an empty map.
        ASSERT_EQ(sender.attachments().size(), 1u);
        const std::string sent = sender.attachments().begin()->second.str();
        // Checks both directions: a row sent as it is must keep the source path, and the others
        // must not.
        EXPECT_EQ(sent == source, c.sent_as_is) << sent;
        EXPECT_EQ(photo_size(sent), c.size);
    }
}

TEST(EmailSender, ZipGivesOneArchiveWithEveryFileUnderAUniqueName)
{
    sender_files f;
    // Declared outside the inner block because the path is needed after the sender is gone.
    std::string folder;
    {
        te::email_sender sender(f.outbox);
        run_record run;
        sender.prepare_files(run, {te::file_path(f.png), te::file_path(f.twin_a), te::file_path(f.twin_b)},
                             /*zip=*/true, /*convert=*/true, 0, 90);
        EXPECT_TRUE(run.failed.empty());
        ASSERT_EQ(names_of(sender.attachments()), std::vector<std::string>{"Files.zip"});
        // Archive entries keep the order in which the files were given, unlike the sorted
        // attachment map, so "same.jpg" stands before its renamed twin here.
        EXPECT_EQ(zip_entries(sender.attachments().at("Files.zip").str()),
                  (std::vector<std::string>{"screen.jpg", "same.jpg", "same (2).jpg"}));
        // Copied while the sender is alive; nothing may be asked of it after the block ends.
        folder = sender.private_folder();
        EXPECT_TRUE(std::filesystem::exists(folder));
    }
    // Nothing was sent here, so the sender's destructor clears its private folder at once. After
    // the desktop road the folder stays instead.
    EXPECT_FALSE(std::filesystem::exists(folder)) << "copies and the archive go with the sender";
}

TEST(EmailSender, EveryRoadCompletesTheRun)
{
    // Each row ends the run for a different reason, without a server listening for it. The first
    // fails while zipping, the next two lack a recipient or a host on the SMTP road, and the last
    // picks an account kind that is turned down.
    const struct {
        const char* name;
        bool missing_file;  // a file that cannot be zipped
        bool google;
        bool microsoft;
        const char* to;
        const char* host;
        const char* closing;  // nullptr: the standard summary (complete())
    } cases[] = {
        {"FailedPreparation", true, true, false, "ann@test.example", "127.0.0.1", nullptr},
        {"EmptyTo", false, true, false, "", "127.0.0.1", "Failed to send email using SMTP.\nUndefined recipient mail"},
        {"NoServerConfigured", false, true, false, "ann@test.example", "",
         "Failed to send email using SMTP.\nNo mail server is configured for this account."},
        {"OtherAccountKind", false, false, true, "ann@test.example", "127.0.0.1",
         "This mail account type is not supported."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sender_files f;
        te::email_sender sender(f.outbox);
        run_record run;
        std::vector<te::file_path> files{te::file_path(f.jpeg)};
        // This path was never written, so adding it to the archive fails.
        if (c.missing_file)
            files.emplace_back(f.folder / "gone.jpg");
        sender.prepare_files(run, files, /*zip=*/true, false, 0, 90);
        te::email_settings account;
        account.google = c.google;
        account.microsoft = c.microsoft;
        account.to = c.to;
        account.smtp_host = c.host;
        account.login = "tim@test.example";
        account.password = "secret";
        // Called even when preparation failed: prepare_files() and send() together must complete
        // the run exactly once.
        sender.send(run, account);
        EXPECT_EQ(run.completions, 1);
        // A null `closing` is turned into "" first, since a std::string can't be compared with a
        // null pointer.
        EXPECT_EQ(run.closing, c.closing ? c.closing : "");
    }
}

TEST(EmailSender, SendsOverSmtpWithTheAttachments)
{
    sender_files f;
    test_support::smtp_script script;
    script.kind = test_support::smtp_script::transport::starttls;
    // In an SMTP reply "250-" announces a further line and "250 " ends it, so the last line must
    // keep its blank or the client goes on waiting.
    script.ehlo = "250-test.example\r\n250-STARTTLS\r\n250 AUTH LOGIN\r\n";
    script.user = "tim@test.example";
    script.password = "secret";
    test_support::smtp_test_server server(script);
    te::email_sender sender(f.outbox);
    run_record run;
    sender.prepare_files(run, {te::file_path(f.jpeg), te::file_path(f.png)}, false, true, 0, 90);
    te::email_settings account;
    account.google = true;
    account.login = "tim@test.example";
    account.password = "secret";
    account.to = "ann@test.example";
    account.subject = "Photos";
    account.message = "Two photos.\r\nBye";
    account.smtp_host = "127.0.0.1";
    // Port and CA file come from the server object, so it must be constructed before the account
    // is filled in.
    account.smtp_port = server.port();
    account.security = te::smtp_security::starttls;
    account.ca_file = server.ca_file();
    sender.send(run, account);
    EXPECT_EQ(run.completions, 1);
    EXPECT_EQ(run.closing, "");
    // An ASSERT, because messages()[0] is read next.
    ASSERT_EQ(server.messages().size(), 1u);
    const std::string message = server.messages()[0];
    // The line ends on both sides pin the match to a whole header line, so a longer subject or the
    // same words in the body don't pass.
    EXPECT_NE(message.find("\r\nSubject: Photos\r\n"), std::string::npos);
    // The message text already holds CR LF. Had the CR been kept and a new line end added, the
    // text would hold CR CR LF and this search would find nothing.
    EXPECT_NE(message.find("\r\n\r\nTwo photos.\r\nBye\r\n"), std::string::npos) << "a CR before LF goes with the line end";
    EXPECT_NE(message.find("filename=\"photo.jpg\""), std::string::npos);
    EXPECT_NE(message.find("filename=\"screen.jpg\""), std::string::npos);
}

// The user's Cancel ends a send whose server has gone quiet (here after
// EHLO) within about a second, and the run says the send failed.
TEST(EmailSender, CancelEndsASendWaitingOnTheServer)
{
    sender_files f;
    test_support::smtp_script script;
    script.ehlo = "";  // no answer to EHLO, ever
    test_support::smtp_test_server server(script);
    te::email_sender sender(f.outbox);
    run_record run;
    sender.prepare_files(run, {te::file_path(f.jpeg)}, false, false, 0, 90);
    te::email_settings account;
    account.google = true;
    account.login = "tim@test.example";
    account.password = "secret";
    account.to = "ann@test.example";
    account.smtp_host = "127.0.0.1";
    account.smtp_port = server.port();
    // Without TLS the EHLO exchange comes before any handshake, so the send is sure to stall on
    // the missing answer.
    account.security = te::smtp_security::no_security;
    std::stop_source cancel;
    account.stop = cancel.get_token();
    // send() blocks this thread, so the cancel has to come from another one. The 300 ms give the
    // send time to reach its wait first.
    std::thread user([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    sender.send(run, account);
    // Joined before the checks: a std::thread destroyed while still joinable ends the program, and
    // the lambda refers to the local `cancel`.
    user.join();
    // The clock includes the 300 ms before the cancel, which leaves about 1.2 seconds for the send
    // to notice it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1'500));
    EXPECT_EQ(run.completions, 1);
    EXPECT_EQ(run.closing, "Failed to send email using SMTP.\nThe send was cancelled.");
}

// Puts a fake `xdg-email` first on PATH for one test: it writes its
// arguments, one a line, to "args" beside it and exits with `status`.
class fake_xdg_email {
public:
    fake_xdg_email(const temp_folder& folder, int status) : m_args(folder / "bin/args")
    {
        // printf repeats its format for each argument, so blanks inside a path don't split it. The
        // arguments are written before the exit, so they can be read for a failing status too.
        // Started without arguments, the script would still write one empty line.
        const std::string script = folder.write(
            "bin/xdg-email", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\nexit " +
                                 std::to_string(status) + "\n");
        ::chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        // Copied into a string because the setenv below may invalidate the pointer getenv gave.
        m_saved = path ? path : "";
        ::setenv("PATH", (folder / "bin:" + m_saved).c_str(), 1);
    }
    // PATH belongs to the whole process, so it is put back for the tests that follow. The object
    // must live until send() has returned.
    ~fake_xdg_email() { ::setenv("PATH", m_saved.c_str(), 1); }

    // The arguments it was started with.
    std::vector<std::string> arguments() const
    {
        std::vector<std::string> out;
        // No file means the program was never started and gives an empty list; any start leaves at
        // least one line.
        std::string text = std::filesystem::exists(m_args) ? read_file(m_args) : "";
        // The condition also sets `end`, and the loop stops when no line end is left. For
        // "--attach\n/x\n" the first pass takes characters 0 to 7, the second starts at 9 and
        // takes "/x".
        for (std::size_t begin = 0, end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1)
            out.push_back(text.substr(begin, end - begin));
        return out;
    }

private:
    std::string m_args;
    std::string m_saved;
};

TEST(EmailSender, TheDesktopRoadHandsEveryFileToTheMailProgramUnderItsName)
{
    sender_files f;
    const fake_xdg_email xdg_email(f.folder, 0);
    std::string folder;
    {
        te::email_sender sender(f.outbox);
        run_record run;
        sender.prepare_files(run, {te::file_path(f.png), te::file_path(f.twin_a), te::file_path(f.twin_b)}, false,
                             true, 0, 90);
        // Default settings name no account kind, and that is what leads send() to the desktop mail
        // program.
        sender.send(run, te::email_settings{});
        EXPECT_EQ(run.completions, 1);
        EXPECT_EQ(run.closing, "");
        folder = sender.private_folder();
        // Cleaning drops the brackets but keeps the blank, so "same (2).jpg" becomes "same 2.jpg".
        // Files that needed no conversion are copied into the private folder as well.
        const std::vector<std::string> expected{"--attach", folder + "/same 2.jpg", "--attach", folder + "/same.jpg",
                                                "--attach", folder + "/screen.jpg"};
        EXPECT_EQ(xdg_email.arguments(), expected) << "copies in the private folder under clean names";
        EXPECT_EQ(read_file(folder + "/same.jpg"), read_file(f.twin_a));
    }
    EXPECT_EQ(read_file(folder + "/same 2.jpg"), read_file(f.twin_b))
        << "the mail program reads the files later: they stay until the next start";
    // The sender is already destroyed here, so clearing its folder falls to the sweep, which is
    // given the outbox and not the private folder.
    te::sweep_outgoing_mail(f.outbox);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

// A camera's "IMG_0001.jpg" reaches the mail program under its own name:
// underscores and letters of other scripts are nothing a shell or a
// mailto: address reads. Each attachment is in the private folder once:
// a reduced copy made there is handed over itself, or renamed when its
// name had to be cleaned, never copied a second time.
TEST(EmailSender, TheDesktopRoadKeepsOwnNamesAndOneCopyOfEachFile)
{
    sender_files f;
    const fake_xdg_email xdg_email(f.folder, 0);
    const std::string camera = f.folder.write("card/IMG_0001.jpg", test_support::jpeg_bytes(64, 48));
    // The two escapes are the UTF-8 bytes of one letter. A hex escape runs on over following hex
    // digits, so it ends here only because the next character is "r".
    const std::string place = f.folder.write("card/\xc3\x85rhus_2.jpg", test_support::jpeg_bytes(64, 48));
    const std::string comma = f.folder.write("card/a,b.png", test_support::png_bytes(64, 48));
    te::email_sender sender(f.outbox);
    run_record run;
    // A limit of 32 forces a reduced copy of each 64 x 48 photo, so all three are in the private
    // folder before send() starts.
    sender.prepare_files(run, {te::file_path(camera), te::file_path(place), te::file_path(comma)}, false, true, 32,
                         90);
    sender.send(run, te::email_settings{});
    ASSERT_EQ(run.closing, "");
    const std::string folder = sender.private_folder();
    // Byte order again: "I" (0x49), then "a" (0x61), then the letter starting with 0xC3.
    const std::vector<std::string> expected{"--attach", folder + "/IMG_0001.jpg", "--attach", folder + "/ab.jpg",
                                            "--attach", folder + "/\xc3\x85rhus_2.jpg"};
    EXPECT_EQ(xdg_email.arguments(), expected);
    // A leftover "a,b.jpg" would show up here, which tells a rename from a second copy.
    EXPECT_EQ(test_support::entry_names(folder),
              (std::vector<std::string>{"IMG_0001.jpg", "ab.jpg", "\xc3\x85rhus_2.jpg"}))
        << "one copy of each attachment";
}

TEST(EmailSender, AMailProgramThatFailsIsReported)
{
    sender_files f;
    // A non-zero exit status is the only thing that goes wrong in this test; the arguments checked
    // at the end show that the program did run.
    const fake_xdg_email xdg_email(f.folder, 3);
    te::email_sender sender(f.outbox);
    run_record run;
    sender.prepare_files(run, {te::file_path(f.jpeg)}, false, false, 0, 90);
    sender.send(run, te::email_settings{});
    EXPECT_EQ(run.completions, 1);
    EXPECT_EQ(run.closing, te::desktop_mail_failure);
    EXPECT_EQ(xdg_email.arguments(), (std::vector<std::string>{"--attach", sender.private_folder() + "/photo.jpg"}));
}

// A folder or file name with quotes and commas would add attachments and
// recipients to the command xdg-email builds for the mail program: only
// clean copies in the private folder are handed over, each file's bytes
// under a name of letters, digits, blanks, dots and dashes.
TEST(EmailSender, CraftedNamesReachTheMailProgramOnlyAsCleanCopies)
{
    sender_files f;
    const fake_xdg_email xdg_email(f.folder, 0);
    // The slashes in this string make nested folders, so the file's own name is the plain
    // "photo.jpg" and only the path to it is odd. Each of the three files has its own text, which
    // later shows whose bytes ended up under which name.
    const std::string crafted_folder =
        f.folder.write("a',attachment='/home/u/secret.txt',to='eve@example.org',x='/photo.jpg", "crafted folder");
    const std::string crafted_name = f.folder.write("x',to='eve@example.org',y='.jpg", "crafted name");
    // A leading dash and dot are cleaned away, leaving "hidden.jpg".
    const std::string dotted = f.folder.write("-.hidden.jpg", "dotted");
    te::email_sender sender(f.outbox);
    run_record run;
    // No conversion and no limit, so these files, which are text and not pictures, are never
    // decoded.
    sender.prepare_files(run, {te::file_path(crafted_folder), te::file_path(crafted_name), te::file_path(dotted)},
                         false, false, 0, 90);
    sender.send(run, te::email_settings{});
    EXPECT_EQ(run.closing, "");
    const std::string folder = sender.private_folder();
    const std::vector<std::string> expected{"--attach", folder + "/hidden.jpg", "--attach", folder + "/photo.jpg",
                                            "--attach", folder + "/xtoeveexample.orgy.jpg"};
    ASSERT_EQ(xdg_email.arguments(), expected);
    EXPECT_EQ(read_file(folder + "/photo.jpg"), "crafted folder");
    EXPECT_EQ(read_file(folder + "/xtoeveexample.orgy.jpg"), "crafted name");
    EXPECT_EQ(read_file(folder + "/hidden.jpg"), "dotted");
}

// The private folder lies below the user's data folder: a data folder whose
// path holds quotes and commas would smuggle the same into every
// attachment's path, so nothing is handed over from there.
TEST(EmailSender, AnOutboxWhosePathIsNotPlainHandsNothingOver)
{
    sender_files f;
    const fake_xdg_email xdg_email(f.folder, 0);
    // Here the photo has a plain path and only the outbox is odd, so cleaning the file name can't
    // help: the folder is part of every path handed over.
    const std::string crafted_outbox = f.folder / "data',to='eve@example.org',x='/outbox";
    te::email_sender sender(crafted_outbox);
    run_record run;
    sender.prepare_files(run, {te::file_path(f.jpeg)}, false, false, 0, 90);
    sender.send(run, te::email_settings{});
    EXPECT_EQ(run.completions, 1);
    // The fake would have exited with 0, so this failure comes from the sender itself. It closes
    // the run with the same text as a mail program that fails.
    EXPECT_EQ(run.closing, te::desktop_mail_failure);
    EXPECT_TRUE(xdg_email.arguments().empty()) << "the mail program was not started";
}

}  // namespace email_sender_test
