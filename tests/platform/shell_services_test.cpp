// Tests of what the desktop hand-off refuses, and of starting programs from
// an argument vector. Nothing that is refused reaches the desktop, so these
// tests start no viewer.
#include "platform/process.h"
#include "platform/shell_services.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using test_support::temp_folder;

class RefusedShellOpen : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir.write("run.sh", "echo");
        m_dir.write("Launch.DESKTOP", "[Desktop Entry]\nExec=true\n");
        m_dir.write("setup.exe", "MZ");
        m_dir.write("script.txt", "#!/bin/sh\necho\n");
        m_dir.write("program", "\x7f" "ELF");
        ::chmod((m_dir / "program").c_str(), 0755);
        m_dir.write("photo.jpg", "x");
        ::chmod((m_dir / "photo.jpg").c_str(), 0744);  // an execute bit makes any file a program
        std::filesystem::create_symlink(m_dir / "Launch.DESKTOP", m_dir / "innocent.jpg");
        ::mkfifo((m_dir / "pipe.jpg").c_str(), 0644);
    }

    temp_folder m_dir;
};

TEST_F(RefusedShellOpen, NeverHandsOverProgramsScriptsOrOtherSchemes)
{
    const std::string refused[] = {
        m_dir / "run.sh",       m_dir / "Launch.DESKTOP", m_dir / "setup.exe", m_dir / "script.txt",
        m_dir / "program",      m_dir / "photo.jpg",      m_dir / "innocent.jpg", m_dir / "pipe.jpg",
        m_dir / "missing.jpg",  "relative/photo.jpg",     "",
        "file://" + (m_dir / "photo.jpg"), "ftp://example.com/a.jpg", "javascript:alert(1)",
        "http://",              "https:///no-host",
    };
    for (const std::string& target : refused) {
        SCOPED_TRACE(target);
        EXPECT_EQ(platform::shell_open(target).error, EACCES);
    }
}

TEST_F(RefusedShellOpen, WebAddressesOnlyOpenAsWebPages)
{
    // Addresses a web service or the configuration hands over: a document
    // that shell_open would show is no web page either.
    const std::string refused[] = {
        m_dir / "photo.jpg", "file://" + (m_dir / "photo.jpg"), "ftp://example.com/a.jpg", "javascript:alert(1)",
        "data:text/html,<b>x</b>", "mailto:a@example.com", "//example.com/a", "http://", "https:///no-host",
        "https://exa mple.com/", "",
    };
    for (const std::string& address : refused) {
        SCOPED_TRACE(address);
        EXPECT_EQ(platform::open_web_address(address).error, EACCES);
    }
}

TEST(ShowInExplorer, RefusesMissingAndRelativePaths)
{
    temp_folder dir;
    EXPECT_EQ(platform::show_in_explorer(dir / "missing.jpg").error, ENOENT);
    EXPECT_EQ(platform::show_in_explorer("relative.jpg").error, ENOENT);
}

TEST(RunProcess, PassesEveryArgumentUnchangedWithoutAShell)
{
    temp_folder dir;
    const std::string fifo = dir / "answer";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string tricky = "a b; touch '" + (dir / "injected") + "' $(id) \"q\" \\ *";
    // The child writes its arguments into the pipe; opening it for reading
    // waits until the child has opened it for writing.
    ASSERT_TRUE(platform::run_process(
        {"/bin/sh", "-c", "printf '%s|%s' \"$1\" \"$2\" > \"$0\"", fifo, tricky, "second"}));
    std::ifstream in(fifo, std::ios::binary);
    const std::string answer((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(answer, tricky + "|second");
    EXPECT_FALSE(std::filesystem::exists(dir / "injected"));
}

TEST(RunProcess, ReportsWhatCannotStart)
{
    EXPECT_EQ(platform::run_process({}).error, EINVAL);
    EXPECT_EQ(platform::run_process({""}).error, EINVAL);
    EXPECT_EQ(platform::run_process({"/nonexistent/tessavorin-no-such-program"}).error, ENOENT);
}

}  // namespace
