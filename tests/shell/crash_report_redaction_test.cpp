// What a crash report shows of a log line: every absolute path (also with
// blanks in its names or after a colon), URL and file name (also one the
// program's log names by its file mark) is replaced unless the user agreed
// to include paths; host names, IP and e-mail addresses and the value of
// every credential-shaped key (also in JSON) are hidden always.
#include "shell/crash_reports.h"

#include "foundation/error_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crash_report_redaction_test {

// Checks `line` cleaned without and with paths (host name `host`) against
// the two expected texts.
void expect_cleaned(const std::string& line, const std::string& host, const std::string& without_paths,
                    const std::string& with_paths)
{
    te::report_privacy privacy{"tessa", "/home/tessa", false, host};
    EXPECT_EQ(te::clean_report_text(line, privacy), without_paths) << line;
    privacy.include_paths = true;
    EXPECT_EQ(te::clean_report_text(line, privacy), with_paths) << line;
}

// Checks that, whether paths are kept or not, no text of `hidden` survives
// the cleaning of `text` and every text of `kept` does.
void expect_hidden_and_kept(const std::string& text, const std::vector<std::string>& hidden,
                            const std::vector<std::string>& kept)
{
    for (const bool include_paths : {false, true}) {
        const te::report_privacy privacy{"tessa", "/home/tessa", include_paths, "tessbox"};
        const std::string cleaned = te::clean_report_text(text, privacy);
        for (const std::string& secret : hidden)
            EXPECT_EQ(cleaned.find(secret), std::string::npos)
                << (include_paths ? "with paths: " : "") << secret << " survives in " << cleaned;
        for (const std::string& word : kept)
            EXPECT_NE(cleaned.find(word), std::string::npos)
                << (include_paths ? "with paths: " : "") << word << " was lost from " << cleaned;
    }
}

// A text with the words the cleaning must hide and those it must keep.
struct hidden_case {
    const char* name;
    std::string text;
    std::vector<std::string> hidden;  // none may survive, in either mode
    std::vector<std::string> kept;    // each survives, in either mode
};

// Checks each case in both modes, the case's name in any failure.
template <std::size_t N>
void expect_each_hidden(const hidden_case (&cases)[N])
{
    for (const hidden_case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_hidden_and_kept(c.text, c.hidden, c.kept);
    }
}

TEST(CrashReportRedaction, PathsUrlsFileNamesAndCredentialsLeaveNoTrace)
{
    const struct {
        const char* line;
        const char* without_paths;
        const char* with_paths;
    } cases[] = {
        {"reading /home/tessa/Trip to Clinic/IMG 1.jpg", "reading <path>", "reading ~/Trip to Clinic/IMG 1.jpg"},
        {"open failed:/media/disk/a.jpg", "open failed:<path>", "open failed:/media/disk/a.jpg"},
        {"x: /media/disk/DCIM: No such file", "x: <path>: No such file", "x: /media/disk/DCIM: No such file"},
        {"\"/home/tessa/My Photos/a b.jpg\" could not be read", "\"<path>\" could not be read",
         "\"~/My Photos/a b.jpg\" could not be read"},
        {"loading file:///home/tessa/x.jpg now", "loading <url> now", "loading file://~/x.jpg now"},
        {"GET https://user:pw@example.org/a?b=1 failed", "GET <url> failed", "GET https://<host>/a?b=1 failed"},
        {"cannot decode IMG_0042.JPG, skipped", "cannot decode <file>, skipped",
         "cannot decode IMG_0042.JPG, skipped"},
        {"Trip to Clinic/IMG 1.jpg", "Trip to <file>", "Trip to Clinic/IMG 1.jpg"},
        {"~/Pictures/x.png: gone", "<path>: gone", "~/Pictures/x.png: gone"},
        {"frame /usr/lib/libfoo.so.6(+0x42) [0x7f00]", "frame <path>(+0x42) [0x7f00]",
         "frame /usr/lib/libfoo.so.6(+0x42) [0x7f00]"},
        {"Authorization: Bearer ya29.a0Af", "Authorization: <hidden>", "Authorization: <hidden>"},
        {"sent Bearer ya29.a0Af", "sent Bearer <hidden>", "sent Bearer <hidden>"},
        {"body refresh_token=1//0gAbc&grant_type=refresh_token",
         "body refresh_token=<hidden>&grant_type=refresh_token",
         "body refresh_token=<hidden>&grant_type=refresh_token"},
        {"login pw=hunter2 ok", "login pw=<hidden> ok", "login pw=<hidden> ok"},
        {"client_secret = s3cr3t; next", "client_secret = <hidden>; next", "client_secret = <hidden>; next"},
        {"apiKey:AIzaXYZ", "apiKey:<hidden>", "apiKey:<hidden>"},
        {"Items indexed: 42", "Items indexed: 42", "Items indexed: 42"},
        {"Cache size: 12.5 MB", "Cache size: 12.5 MB", "Cache size: 12.5 MB"},
        {"Current Memory: 196.4mb", "Current Memory: 196.4mb", "Current Memory: 196.4mb"},
        {"Peak Memory: 1.5gb, cache 80kb", "Peak Memory: 1.5gb, cache 80kb", "Peak Memory: 1.5gb, cache 80kb"},
        {"clip 1.3gp and 2.5mb.jpg", "clip <file> and <file>", "clip 1.3gp and 2.5mb.jpg"},
        {"version 1.2 of tessa, 3/4 done", "version 1.2 of <user>, 3/4 done", "version 1.2 of <user>, 3/4 done"},
        {"void __cdecl te::reader::run(void) - failed", "void __cdecl te::reader::run(void) - failed",
         "void __cdecl te::reader::run(void) - failed"},
    };
    for (const auto& c : cases)
        expect_cleaned(c.line, {}, c.without_paths, c.with_paths);
    const te::report_privacy privacy{"tessa", "/home/tessa", false, {}};
    EXPECT_EQ(te::clean_report_text("a /x/y\nb pw=1\n", privacy), "a <path>\nb pw=<hidden>\n")
        << "each line is cleaned on its own";
}

TEST(CrashReportRedaction, FileMarksHostsAddressesAndJsonSecretsLeaveNoTrace)
{
    const std::string passport = te::file_for_log("Passport Scan.jpg");
    const std::string wedding = te::file_for_log("Our Wedding");
    const std::string tricky = te::file_for_log("a\"> b\\.jpg");
    const struct {
        std::string line;
        const char* without_paths;
        std::string with_paths;
    } cases[] = {
        {"metadata of " + passport + " not written: disk full", "metadata of <file> not written: disk full",
         "metadata of " + passport + " not written: disk full"},
        {"date of " + wedding + " not adjusted", "date of <file> not adjusted", "date of " + wedding + " not adjusted"},
        {"still in use: " + te::file_for_log("Kids Bath"), "still in use: <file>",
         "still in use: " + te::file_for_log("Kids Bath")},
        {"x " + tricky + " y", "x <file> y", "x " + tricky + " y"},
        {"x <file \"never closed. y", "x <file>", "x <file \"never closed. y"},
        {"connect to mailserver.internal:587 failed", "connect to <host> failed", "connect to <host> failed"},
        {"no answer from photoarchive.example.", "no answer from <host>.", "no answer from <host>."},
        {"peer 192.168.10.20:443 refused", "peer <address> refused", "peer <address> refused"},
        {"bound [::1]:8119 and fe80::1ff:fe23:4567:890a", "bound [<address>]:8119 and <address>",
         "bound [<address>]:8119 and <address>"},
        {"mail to ann.smith@mailhost.example.org sent", "mail to <email> sent", "mail to <email> sent"},
        {R"({"access_token":"ya29.a0Af-x y","expires_in":3599})", R"({"access_token":"<hidden>","expires_in":3599})",
         R"({"access_token":"<hidden>","expires_in":3599})"},
        {R"("refresh_token" : "1//0gAb\"c", "scope":"photos")", R"("refresh_token" : "<hidden>", "scope":"photos")",
         R"("refresh_token" : "<hidden>", "scope":"photos")"},
        {R"(cut {"id_token":"eyJhbGci)", R"(cut {"id_token":"<hidden>)", R"(cut {"id_token":"<hidden>)"},
        {"at 12:34:56 after 2 tries, v121.17", "at 12:34:56 after 2 tries, v121.17", "at 12:34:56 after 2 tries, v121.17"},
        {"te::work_crew::~work_crew() - gone", "te::work_crew::~work_crew() - gone",
         "te::work_crew::~work_crew() - gone"},
    };
    for (const auto& c : cases)
        expect_cleaned(c.line, {}, c.without_paths, c.with_paths);
}

// Credentials and places of the shapes logs and libraries write them in:
// whatever the mode, none of the listed texts survives the cleaning, and
// the words around them do.
TEST(CrashReportRedaction, NoShapeOfACredentialOrPlaceSurvives)
{
    const hidden_case cases[] = {
        {"EscapedJson", R"(body "{\"access_token\":\"ya29-escaped\",\"expires_in\":3599}")", {"ya29-escaped"},
         {"expires_in", "3599"}},
        {"KeyHoldingAnObject", R"({"token":{"value":"tok-in-object","kind":"x"},"next":1})",
         {"tok-in-object", "kind"}, {"next"}},
        {"KeyHoldingAList", R"({"credentials":["cred-one","cred-two"],"n":2})", {"cred-one", "cred-two"}, {"\"n\":2"}},
        {"SingleQuotedDict", "got {'access_token': 'py-token-1', 'refresh_token': 'py-refresh-2', 'n': 1}",
         {"py-token-1", "py-refresh-2"}, {"'n': 1"}},
        {"FormEncoded", "sent refresh_token%3D1%2F%2Frefresh-x%26client_secret%3Dsecret-y%26grant_type%3Dok",
         {"refresh-x", "secret-y"}, {"grant_type"}},
        {"BareClientSecret", "configured GOCSPX-abcdefghijklmnop1234 for sign-in", {"GOCSPX-abcdefghijklmnop1234"},
         {"configured", "for sign-in"}},
        {"SmtpAuthPlain", "C: AUTH PLAIN AHRpbQB0YW5zdGFhZnRhbnN0YWFm", {"AHRpbQB0YW5zdGFhZnRhbnN0YWFm"},
         {"AUTH PLAIN"}},
        {"Ipv6WithZone", "bound fe80::1ff:fe23:4567:890a%wlan0 for the redirect", {"fe80", "wlan0"},
         {"for the redirect"}},
        {"Cidr", "route 192.168.1.20/24 and fd00:1::/64 unreachable", {"192.168", "fd00", "/24", "/64"},
         {"unreachable"}},
        {"EmailAtOneLabelHost", "mail from tessa.k@localhost refused", {"tessa.k", "localhost"}, {"refused"}},
        {"OneWordHostWithPort", "connect to nas01:587 failed", {"nas01"}, {"failed"}},
        {"ThisComputersName", "listening on tessbox since start", {"tessbox"}, {"listening on"}},
        {"HostThatLooksLikeAFile", "reached photos.example.com at last", {"photos.example.com"}, {"at last"}},
        {"UrlWithUserAndHost", "GET smtp://ann@mail.example.org:587/x?to=bo@example.net failed",
         {"ann", "mail.example.org", "bo@example.net"}, {"failed"}},
        {"PathHoldingAnEmail", "kept /srv/mail/ann@example.org/inbox", {"ann@example.org"}, {"kept"}},
    };
    expect_each_hidden(cases);
}

// Credentials in the shapes that other programs, libraries and protocol
// transcripts write them in (also over several lines), and places in the
// shapes system tools write them in: whatever the mode, none of the listed
// texts survives, and the words around them do.
TEST(CrashReportRedaction, CredentialsOfEveryShapeLeaveNoTrace)
{
    const hidden_case cases[] = {
        {"SchemeAfterAKey", "sent authorization=Bearer tok-after-bearer ok", {"tok-after-bearer"},
         {"sent authorization=", "ok"}},
        {"SchemeAfterAQueryKey", "auth=Basic dXNlcjpwYXNz&n=1", {"dXNlcjpwYXNz"}, {"n=1"}},
        {"UnicodeEscapedJson", R"({\u0022password\u0022:\u0022uni-secret\u0022,\u0022n\u0022:1})", {"uni-secret"},
         {"\\u0022n\\u0022:1"}},
        {"PrettyJsonValueOnTheNextLine", "{\n  \"refresh_token\":\n    \"next-line-secret\",\n  \"n\": 1\n}",
         {"next-line-secret"}, {"\"n\": 1"}},
        {"KeyValueAfterABlankLine", "password:\n\n   blank-line-secret\nafter", {"blank-line-secret"}, {"after"}},
        {"WebTokenWithUrlSafeCharacters", "got eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJhbmEifQ.Sf-lKxw_RJSMeKKF2QT4 back",
         {"eyJhbGci", "eyJzdWIi", "Sf-lKxw_RJSM"}, {"got", "back"}},
        {"OptionAndBlank", "run tool --password opt-secret --verbose", {"opt-secret"}, {"--verbose"}},
        {"CompoundNameAndBlank", "client_secret cs-value-1 read", {"cs-value-1"}, {"read"}},
        {"PasswordAndBlank", "login as ana with password hunter2 now", {"hunter2"}, {"now"}},
        {"SmtpLoginOnItsOwnLines",
         "C: AUTH LOGIN\nS: 334 VXNlcm5hbWU6\nC: YW5hLnVzZXI=\nS: 334 UGFzc3dvcmQ6\nC: aHVudGVyMg==\nS: 235 ok",
         {"YW5hLnVzZXI=", "aHVudGVyMg=="}, {"AUTH LOGIN", "334 VXNlcm5hbWU6", "235 ok"}},
        {"SmtpLoginWithTheUserOnItsLine", "AUTH LOGIN YW5hLnVzZXI=\r\n334 UGFzc3dvcmQ6\r\naHVudGVyMg==\r\n235 ok",
         {"YW5hLnVzZXI=", "aHVudGVyMg=="}, {"235 ok"}},
        {"PemPrivateKey",
         "key:\n-----BEGIN RSA PRIVATE KEY-----\nMIIEpAIBAAKCAQEA1pem\nQ2xvc2Vk\n-----END RSA PRIVATE KEY-----\nnext",
         {"MIIEpAIBAAKCAQEA1pem", "Q2xvc2Vk"}, {"<hidden>\n-----END RSA PRIVATE KEY-----\nnext"}},
        {"OpenSshKeyInOneJsonLine",
         R"(cfg {"k":"-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXk\n-----END OPENSSH PRIVATE KEY-----\n"} x)",
         {"b3BlbnNzaC1rZXk"}, {"cfg", "} x"}},
        {"XmlElement", "<user>ana</user><password>xml-secret</password><n>1</n>", {"xml-secret"},
         {"<user>ana", "<n>1"}},
        {"TokenPrefixes", "got ghp_abcdefghij0123456789 and xoxb-1234-5678-abcdefgh and AKIAIOSFODNN7EXAMPLE",
         {"ghp_abcdef", "xoxb-1234", "AKIAIOSFODNN7EXAMPLE"}, {"got", "and"}},
        {"PercentEncodedBlank", "header Authorization%3A%20Basic%20dXNlcjpwYXNzd29yZA%3D%3D sent",
         {"dXNlcjpwYXNzd29yZA"}, {"sent"}},
        {"PercentEncodedUrlUser", "next=https%3A%2F%2Fann%3Ahunter2%40photos.example.org%2Falbum done",
         {"ann", "hunter2", "photos.example.org"}, {"next=", "done"}},
        {"LabelledAddresses", "inet addr:10.0.0.5  Bcast:10.0.0.255  Mask:255.255.255.0", {"10.0.0.5", "10.0.0.255"},
         {"addr:", "Bcast:", "Mask:"}},
        {"LabelledAddressInAKeptPath", "read /srv/x.jpg inet addr:10.0.0.6", {"10.0.0.6"}, {"read"}},
        {"HardwareAddresses", "link/ether 00:1a:2b:3c:4d:5e brd ff:ff:ff:ff:ff:ff and 00-1A-2B-3C-4D-5F",
         {"00:1a:2b", "ff:ff", "00-1A-2B"}, {"brd", "and"}},
    };
    expect_each_hidden(cases);
}

// Secrets known by their shape, not by a list of names: a private key
// block of any kind to its end, a generated token whatever its prefix, the
// value of a credential-like key or option in any quoting, a bare base64
// blob; with paths kept, another user's home folder and a MAC address
// written in dotted groups. What a backtrace and an ordinary log line are
// made of stays.
TEST(CrashReportRedaction, SecretsAreHiddenByTheirShape)
{
    const hidden_case cases[] = {
        {"MysqlPasswordGlued", "ran mysql -uroot -pS3cr3tPassw0rd -h db", {"S3cr3tPassw0rd"}, {"mysql", "-h db"}},
        {"SshpassPasswordAfterABlank", "ran sshpass -p hunter2 ssh ana@nas", {"hunter2"}, {"sshpass -p", "ssh"}},
        {"NpmToken", "npm token npm_aB3dE5fG7hJ9kL1mN3pQ5rS7tU9vW1xY3z0 used", {"aB3dE5fG7hJ9kL1mN3p"},
         {"npm token", "used"}},
        {"HubToken", "with hf_QwErTy7UiOp4AsDfG2hJkL9zXcVbNm1 set", {"QwErTy7UiOp4AsDfG2"}, {"with", "set"}},
        {"ProjectKey", "key sk-proj-4fGh7Jk2Lm9Np3Qr8St1Vw6Xy0Za5Bc sent", {"4fGh7Jk2Lm9Np3Qr8St1"}, {"sent"}},
        {"AnyPrefixAtAll", "given zz9_kT4mW8qR2vX6yB1nC5pL0aD3 ok", {"kT4mW8qR2vX6yB1nC5pL"}, {"given", "ok"}},
        {"PgpPrivateKeyBlock",
         "-----BEGIN PGP PRIVATE KEY BLOCK-----\n\nlQOYBGV0pgpbody\n=c2hr\n-----END PGP PRIVATE KEY BLOCK-----\nafter",
         {"lQOYBGV0pgpbody", "=c2hr"}, {"after", "-----END PGP PRIVATE KEY BLOCK-----"}},
        {"WifiPreSharedKey", "wpa: psk=correct-horse-staple set", {"correct-horse-staple"}, {"wpa:", "set"}},
        {"DoublyEscapedJson", R"(body "{\\\"access_token\\\":\\\"dbl-esc-secret\\\",\\\"n\\\":1}" end)",
         {"dbl-esc-secret"}, {"body", "end", R"(\\\"n\\\":1)"}},
        {"BareBase64Blob", "blob MIIBIjANBgkqhkiG9w0BAQEFAAOCAQ8AMIIBCgKCAQEAu1SU1LfVLPHCozMxH2Mo4lgOEePzNm0tRgeLezV6ffAt0gunVTLw7onLRnrq0 end",
         {"MIIBIjANBgkqhkiG9w0BAQEFAAOC", "ffAt0gunVTLw7onLRnrq0"}, {"blob", "end"}},
        {"PaddedBase64WithSlashes", "sig c2lnbmF0dXJlL3dpdGgvc2xhc2hlcy9hbmQrcGx1cw== done", {"c2lnbmF0dXJl"},
         {"sig", "done"}},
        {"DottedMacAddress", "port 001a.2b3c.4d7e up", {"001a.2b3c.4d7e"}, {"port", "up"}},
        {"AnotherUsersHome", "read /home/bob/Pictures/a.jpg and ~bob/notes.txt", {"bob"}, {"read"}},
    };
    expect_each_hidden(cases);
    // What a backtrace and an ordinary line are made of is no secret.
    const std::string frames =
        "#3 libtsv.so(_ZN2te12crash_handlerC2ERNS_11app_contextERK11folder_pathRK9file_path+0x1f) [0x00007f3a2b1c4d5e]\n"
        "uuid 123e4567-e89b-12d3-a456-426614174000 QAbstractItemModelPrivate x86_64-linux-gnu IMG_20240101_123456";
    expect_hidden_and_kept(frames, {}, {"_ZN2te12crash_handlerC2ERNS_11app_contextERK11folder_pathRK9file_path",
                                        "0x00007f3a2b1c4d5e", "123e4567-e89b-12d3-a456-426614174000",
                                        "QAbstractItemModelPrivate", "x86_64-linux-gnu"});
    const te::report_privacy kept_paths{"tessa", "/home/tessa", true, "tessbox"};
    EXPECT_EQ(te::clean_report_text("read /home/bob/a.jpg, ~bob/b and /home/tessa/c", kept_paths),
              "read /home/<user>/a.jpg, ~<user>/b and ~/c");
}

// The words of ordinary messages stay readable beside the rules above: a
// credential's name before an ordinary word, the lines after an SMTP
// login that failed, a public key, a version and a date, and a folder whose
// name only begins as the home folder's does.
TEST(CrashReportRedaction, OrdinaryWordsBesideCredentialShapesStay)
{
    const struct {
        const char* text;
        const char* without_paths;
        const char* with_paths;
    } cases[] = {
        {"password is wrong for the account", "password is wrong for the account",
         "password is wrong for the account"},
        {"access_token expired, renewing", "access_token expired, renewing", "access_token expired, renewing"},
        {"the session ended at 12:34:56", "the session ended at 12:34:56", "the session ended at 12:34:56"},
        {"AUTH LOGIN\n334 VXNlcm5hbWU6\n535 5.7.8 failed\nnext line",
         "AUTH LOGIN\n334 VXNlcm5hbWU6\n535 5.7.8 failed\nnext line",
         "AUTH LOGIN\n334 VXNlcm5hbWU6\n535 5.7.8 failed\nnext line"},
        {"-----BEGIN PUBLIC KEY-----\nMFkwEwYH\n-----END PUBLIC KEY-----",
         "-----BEGIN PUBLIC KEY-----\nMFkwEwYH\n-----END PUBLIC KEY-----",
         "-----BEGIN PUBLIC KEY-----\nMFkwEwYH\n-----END PUBLIC KEY-----"},
        {"read /home/tessa2/x.jpg, then /home/tessa/y.jpg", "read <path>, then <path>",
         "read /home/<user>/x.jpg, then ~/y.jpg"},  // another home than the user's, not "~2"
        {"kept /home/tessa.old/a.png", "kept <path>", "kept /home/<user>/a.png"},
        {"version 121.17 built 2026-12-01, 4 of 5 done", "version 121.17 built 2026-12-01, 4 of 5 done",
         "version 121.17 built 2026-12-01, 4 of 5 done"},
    };
    for (const auto& c : cases)
        expect_cleaned(c.text, "tessbox", c.without_paths, c.with_paths);
}

// A file name written with blanks and no file mark loses the words before
// its extension that belong to it; the message's own words stay.
TEST(CrashReportRedaction, UnmarkedFileNamesLoseTheirWords)
{
    const struct {
        const char* line;
        const char* without_paths;
    } cases[] = {
        {"cannot read Passport Scan 2019.jpg, skipped", "cannot read <file>, skipped"},
        {"exif: bad IFD in DSC 0042 Kids Bath.JPG at 8190", "exif: bad IFD in <file> at 8190"},
        {"metadata of our holiday.jpg not written", "metadata of our <file> not written"},
    };
    for (const auto& c : cases) {
        const te::report_privacy privacy{"tessa", "/home/tessa", false, "tessbox"};
        EXPECT_EQ(te::clean_report_text(c.line, privacy), c.without_paths) << c.line;
    }
}

TEST(CrashReportRedaction, AFileMarkKeepsTheWholeNameOnOneLine)
{
    EXPECT_EQ(te::file_for_log("Passport Scan.jpg"), "<file \"Passport Scan.jpg\">");
    EXPECT_EQ(te::file_for_log("a\"b\\c\nd"), "<file \"a\\\"b\\\\c?d\">");
}

}  // namespace crash_report_redaction_test
