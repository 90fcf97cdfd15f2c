// child_process_test.cpp - the Windows command line made from arguments (read back by
// CommandLineToArgvW where it exists) and where a path's file name starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/capture_system/child_process.h"
#include "platform/capture_system/file_system.h"

#if defined(_WIN32)
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

struct QuotingCase {
    std::vector<std::string> args;
    std::string line;
};

const QuotingCase QuotingCases[] = {
    {{"ffmpeg"}, "ffmpeg"},
    {{"C:\\Program Files\\ffmpeg\\ffmpeg.exe", "-i", "x"},
     "\"C:\\Program Files\\ffmpeg\\ffmpeg.exe\" -i x"},
    {{"f", ""}, "f \"\""},
    {{"f", "a b", "tab\there"}, "f \"a b\" \"tab\there\""},
    {{"f", "say \"hi\""}, "f \"say \\\"hi\\\"\""},
    {{"f", "\""}, "f \"\\\"\""},
    // Backslashes are plain characters unless a quote follows them.
    {{"f", "C:\\dir\\", "a\\b c", "\\\\.\\pipe\\velkaroshin-7-1-0"},
     "f C:\\dir\\ \"a\\b c\" \\\\.\\pipe\\velkaroshin-7-1-0"},
    // Before the closing quote, and before a quote of the argument, they are doubled.
    {{"f", "C:\\my dir\\"}, "f \"C:\\my dir\\\\\""},
    {{"f", "a\\\\\"b"}, "f \"a\\\\\\\\\\\"b\""},
    {{"f", "scale=iw*2:ih*2:flags=neighbor,format=yuv420p", "-y", "out put.mp4"},
     "f scale=iw*2:ih*2:flags=neighbor,format=yuv420p -y \"out put.mp4\""},
};

TEST(WindowsCommandLine, QuotesByTheRulesWindowsReadsBack) {
    for (const QuotingCase &c : QuotingCases) {
        const std::string line = WindowsCommandLine(c.args);
        EXPECT_EQ(line, c.line);
#if defined(_WIN32)
        // The system's own reading gives the arguments back.
        std::wstring wide(line.begin(), line.end());
        int count = 0;
        wchar_t **read = CommandLineToArgvW(wide.c_str(), &count);
        ASSERT_NE(read, nullptr) << line;
        std::vector<std::string> args;
        for (int i = 0; i < count; ++i) {
            std::wstring arg = read[i];
            args.emplace_back(arg.begin(), arg.end());
        }
        LocalFree(read);
        EXPECT_EQ(args, c.args) << line;
#endif
    }
}

TEST(FileNameStart, AfterTheLastFolderSeparator) {
    struct Case {
        const char *path;
        size_t start;
    };
    const Case cases[] = {
        {"clip.mp4", 0},
        {"videos/clip.mp4", 7},
        {"/tmp/a/clip.mkv", 7},
        {"videos/", 7},
        {"", 0},
#if defined(_WIN32)
        {"C:\\videos\\clip.mp4", 10},
        {"C:clip.mp4", 2},
        {"C:/videos\\sub/clip.mp4", 14},
#else
        {"odd\\name.mp4", 0},  // a backslash is part of a Linux file name
#endif
    };
    for (const Case &c : cases) EXPECT_EQ(FileNameStart(c.path), c.start) << c.path;
}

}  // namespace
