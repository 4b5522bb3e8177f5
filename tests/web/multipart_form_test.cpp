// Tests of the multipart form and the crash report upload: the body and
// header text, and a report the user agreed to send posted to a loopback
// HTTPS server whose certificate the client verifies, carrying in its zip
// only the cleaned report text, and leaving no record or temporary file.
#include "web/multipart_form.h"

#include "tls_test_server.h"
#include "platform/file_system.h"
#include "shell/crash_reports.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

using test_support::tls_test_server;
using test_support::trusting_options;

TEST(MultipartForm, BodyHoldsEachFieldInNameOrderThenTheFile)
{
    // A delimiter line is two hyphens and the boundary. multipart_body gets the bare "B0" and adds
    // the hyphens itself.
    const std::string boundary = "--B0";
    const std::string expected = boundary + "\r\n"
        "Content-Disposition: form-data; name=\"a\"\r\n"
        "Content-Type: text/plain; charset=\"utf-8\"\r\n\r\n1\r\n"
        + boundary + "\r\n"
        "Content-Disposition: form-data; name=\"b\"\r\n"
        "Content-Type: text/plain; charset=\"utf-8\"\r\n\r\n2\r\n"
        + boundary + "--\r\n";
    // The fields are given as b, a and come out as a, b, because the map sorts them. The empty
    // file content yields no file part: the closing "--B0--" follows directly on field b.
    EXPECT_EQ(te::multipart_body({{"b", "2"}, {"a", "1"}}, "", "x.zip", "B0"), expected);

    struct type_case {
        const char* name;
        const char* type;
    };
    // The file name only chooses the content type, by its extension and whatever its case (".ZIP"
    // counts as zip). The name sent is "crash.zip" for both.
    for (const type_case& c : {type_case{"/tmp/report.ZIP", "application/x-zip-compressed"},
                               type_case{"/tmp/crash.dmp", "application/octet-stream"}}) {
        SCOPED_TRACE(c.name);
        const std::string body = te::multipart_body({}, "PK", c.name, "B0");
        // The part's header, empty line, content and line end are matched as one string, so a
        // stray line between them fails too.
        EXPECT_NE(body.find("name=\"ff\"; filename=\"crash.zip\"\r\nContent-Type: " + std::string(c.type) + "\r\n\r\nPK\r\n"),
                  std::string::npos)
            << body;
    }
}

TEST(MultipartForm, HeadersCarryTheLengthOnlyOfABody)
{
    const std::string type = "Content-Type: multipart/form-data; boundary=B0";
    struct header_case {
        const char* name;
        std::map<std::string, std::string> headers;
        std::size_t length;
        std::string expected;
    };
    // A length of 0 leaves the Content-Length line out, while 412 adds it. The last line has no CR
    // LF in either case, so whoever sends the text has to end it.
    const header_case cases[] = {
        {"EmptyBody", {}, 0, type},
        {"Body", {}, 412, type + "\r\nContent-Length: 412"},
        {"ExtraLinesFirstInNameOrder", {{"X-B", "2"}, {"X-A", "1"}}, 7, "X-A: 1\r\nX-B: 2\r\n" + type + "\r\nContent-Length: 7"},
    };
    for (const header_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(te::multipart_headers(c.headers, "B0", c.length), c.expected);
    }
}

// A field or file holding a line equal to a boundary forges no part: the
// boundary is random, new for each body and in none of the contents.
TEST(MultipartForm, TheBoundaryIsRandomAndInNoContent)
{
    // The message holds a complete delimiter line with a part header after it, which a fixed
    // boundary of that value would turn into a third field.
    const std::map<std::string, std::string> fields{
        {"message", "Log Text:\r\n--54B8723DE6044695A68C838E8BF0CB00\r\n"
                    "Content-Disposition: form-data; name=\"forged\"\r\n\r\nx"},
        {"subject", "Tessavorin CRASH report"}};
    const std::string file = "PK--54B8723DE6044695A68C838E8BF0CB00";
    // Both calls get the same contents, so a difference between the results can only come from the
    // random part.
    const std::string first = te::multipart_boundary(fields, file);
    const std::string second = te::multipart_boundary(fields, file);
    EXPECT_GE(first.size(), 32u);
    EXPECT_NE(first, second);
    const std::string body = te::multipart_body(fields, file, "crash.zip", first);
    // The closing delimiter also starts with "--" and the boundary, so it is counted: 2 fields + 1
    // file + 1 end = 4. A boundary found inside a content would raise the count.
    std::size_t parts = 0;
    for (std::size_t at = body.find("--" + first); at != std::string::npos; at = body.find("--" + first, at + 1))
        ++parts;
    EXPECT_EQ(parts, 4u) << "two fields, the file and the end";
}

// A record as the crash handler leaves it.
te::pending_crash write_record(const test_support::temp_folder& folder)
{
    // The user name, home folder, picture path and password are planted in the places that the
    // cleaning has to cover: the file line, the backtrace and the log. The tests below search the
    // request for them.
    const std::string text =
        "Tessavorin crash record\nVersion: 121.17\nSignal: 11\nStarted: 1765800000\nTime: 1765800100\n"
        "Jobs: 1\nFile: /home/ana/Pictures/bad.jpg\nBacktrace:\n/home/ana/bin/tessavorin(+0x10) [0x1]\n"
        "Log Text:\nvoid read() - /home/ana/Pictures/bad.jpg: password=hunter2\n";
    const std::string path = folder.write("Tessavorin-121.17-20251215-120000.dmp", text);
    // The record is parsed from the same text that was written, so the file and the record in the
    // result agree.
    auto record = te::parse_crash_record(text);
    return {te::file_path(path), *record};
}

// The entries of the zip file part of a posted multipart `request`
// (name -> content); empty when there is none or it does not read.
std::map<std::string, std::string> posted_zip(const std::string& request, const test_support::temp_folder& folder)
{
    std::map<std::string, std::string> entries;
    // A failed search hands npos on to the next step, so the one check on `end` covers all three.
    const std::size_t part = request.find("filename=\"crash.zip\"");
    const std::size_t begin = part == std::string::npos ? part : request.find("\r\n\r\n", part);
    const std::size_t end = begin == std::string::npos ? begin : request.find("\r\n--", begin + 4);
    if (end == std::string::npos)
        return entries;
    // The content starts 4 bytes after `begin`, behind the empty line. With begin 100 and end 150
    // it is the 46 bytes from 104 on.
    const std::string path = folder.write("posted.zip", request.substr(begin + 4, end - begin - 4));
    // unique_ptr does not call unzClose on a null handle. An archive that fails to open starts the
    // loop at the end of the list, and the result is empty.
    const std::unique_ptr<void, int (*)(unzFile)> zip(unzOpen64(path.c_str()), unzClose);
    for (int at = zip ? unzGoToFirstFile(zip.get()) : UNZ_END_OF_LIST_OF_FILE; at == UNZ_OK;
         at = unzGoToNextFile(zip.get())) {
        char name[256] = "";
        unz_file_info64 info{};
        // The 1 MiB bound is checked before a buffer of the announced size is allocated. A failure
        // here drops the entries read so far, so a half-read archive cannot pass for a complete
        // one.
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
            || info.uncompressed_size > (1u << 20) || unzOpenCurrentFile(zip.get()) != UNZ_OK)
            return {};
        std::string content(info.uncompressed_size, '\0');
        const int read = unzReadCurrentFile(zip.get(), content.data(), static_cast<unsigned>(content.size()));
        unzCloseCurrentFile(zip.get());
        // The buffer has the entry's full size, so one read is enough. A negative count is an
        // error code and gives an empty content, which the comparison with the report then
        // rejects.
        content.resize(read < 0 ? 0 : static_cast<std::size_t>(read));
        entries[name] = content;
    }
    return entries;
}

TEST(MultipartForm, AnAgreedReportIsPostedOverVerifiedTlsAndLeavesNothingBehind)
{
    test_support::temp_folder folder;
    const te::pending_crash crash = write_record(folder);
    tls_test_server server(200, "thanks");
    // The name and home folder are those planted in the record, so the cleaning has something to
    // find.
    const te::report_privacy privacy{"ana", "/home/ana", false, {}};
    const auto sent = te::send_crash_report(crash, privacy, server.host(), trusting_options(server));
    ASSERT_TRUE(sent) << sent.text();
    const auto requests = server.requests();
    // ASSERT, because the first request is read next.
    ASSERT_EQ(requests.size(), 1u);
    const std::string& request = requests[0];
    // rfind with position 0 can match only at the very start, so this tests a prefix without
    // searching the whole request.
    EXPECT_EQ(request.rfind("POST /help ", 0), 0u) << request.substr(0, 80);
    const std::string mark = "multipart/form-data; boundary=";
    const std::size_t announced = request.find(mark);
    ASSERT_NE(announced, std::string::npos);
    // The boundary is random, so it is read from the header as it arrived, up to the CR that ends
    // the line. The closing delimiter in the body must then use the same one.
    const std::size_t boundary_begin = announced + mark.size();
    const std::string boundary = request.substr(boundary_begin, request.find('\r', boundary_begin) - boundary_begin);
    EXPECT_GE(boundary.size(), 32u);
    EXPECT_NE(request.find("\r\n--" + boundary + "--\r\n"), std::string::npos) << "the body ends with it";
    EXPECT_NE(request.find("Log Text: "), std::string::npos);
    EXPECT_NE(request.find("Tessavorin CRASH report"), std::string::npos);
    EXPECT_NE(request.find("filename=\"crash.zip\""), std::string::npos) << "the record travels zipped";
    for (const char* kept_back : {"ana", "hunter2", "bad.jpg"})
        EXPECT_EQ(request.find(kept_back), std::string::npos) << kept_back << " was sent";
    // The zip's content is compressed: it is read back to be sure that it
    // carries the report as shown to the user, never the raw record or log.
    const auto zipped = posted_zip(request, folder);
    ASSERT_EQ(zipped.size(), 1u) << "one entry";
    // The entry keeps the record's own file name, although the archive is sent as crash.zip.
    EXPECT_EQ(zipped.begin()->first, "Tessavorin-121.17-20251215-120000.dmp");
    const std::string& report = zipped.begin()->second;
    // `crash.record` was parsed before the upload, so the expected text can still be built after
    // the record file is gone.
    EXPECT_EQ(report, te::crash_report_text(crash.record, privacy));
    for (const char* kept_back : {"ana", "hunter2", "bad.jpg"})
        EXPECT_EQ(report.find(kept_back), std::string::npos) << kept_back << " was zipped";
    EXPECT_FALSE(std::filesystem::exists(crash.record_file.str())) << "a sent record is removed";
    // The zip lived in a private folder of this run's temporary folder.
    for (const auto& entry : std::filesystem::directory_iterator(platform::run_temp_folder()))
        EXPECT_EQ(entry.path().filename().string().rfind("crash-", 0), std::string::npos) << entry.path();
}

TEST(MultipartForm, AServerThatFailsVerificationGetsNothing)
{
    test_support::temp_folder folder;
    const te::pending_crash crash = write_record(folder);
    tls_test_server server(200, "thanks");
    te::fetch_options untrusted = trusting_options(server);
    untrusted.ca_file = folder.write("other.pem", "");  // not the server's authority
    const auto sent = te::send_crash_report(crash, {"ana", "/home/ana", false, {}}, server.host(), untrusted);
    EXPECT_FALSE(sent);
    // The server may have noted no request at all; then the loop has nothing to check and the
    // failed result above carries the test.
    for (const std::string& request : server.requests())
        EXPECT_EQ(request.find("Log Text"), std::string::npos) << "nothing is sent before the peer verifies";
}

}  // namespace
