// test_libraries.cpp - the program's folder and run-time libraries opened from it.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/libraries.h"

namespace {

TEST(Libraries, ProgramFolderIsTheTestsOwnAbsoluteFolder)
{
    std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(IsAbsolutePath(folder)) << folder;
    EXPECT_EQ(AsFolder(folder), folder);   // ends in a separator already
    // The engine library is built beside the tests.
    EXPECT_TRUE(std::filesystem::exists(folder + LibraryFileName("qelto"))) << folder;
}

TEST(Libraries, OnlyAnAbsolutePathIsEverOpened)
{
    // A bare or relative name would go through the system's search path: refused, even
    // with the real library in the working folder.
    std::error_code ignored;
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(ProgramFolder(), ignored);
    for (std::string name : {LibraryFileName("qelto"), "./" + LibraryFileName("qelto"), std::string("")})
        EXPECT_EQ(OpenLibrary(name), nullptr) << name;
    std::filesystem::current_path(before, ignored);

    void *library = OpenLibrary(ProgramFolder() + LibraryFileName("qelto"));
    ASSERT_NE(library, nullptr);
    EXPECT_NE(LibraryExport(library, "InitEngine3D"), nullptr);
    EXPECT_EQ(LibraryExport(library, "NoSuchExport"), nullptr);
    CloseLibrary(library);
    EXPECT_EQ(OpenLibrary(ProgramFolder() + "no-such-library"), nullptr);
    EXPECT_EQ(LibraryExport(nullptr, "InitEngine3D"), nullptr);
    CloseLibrary(nullptr);
}

TEST(Libraries, AbsolutePathsAndFolders)
{
    struct Case {
        const char *path;
        bool absolute;
    };
#if defined(_WIN32)
    const Case cases[] = {{"C:\\demo\\qelto.dll", true}, {"c:/demo/", true}, {"\\\\server\\share\\x", true},
                          {"C:qelto.dll", false},        {"\\demo", false},  {"qelto.dll", false},
                          {".\\qelto.dll", false},       {"", false}};
    EXPECT_EQ(LibraryFileName("qelto"), "qelto.dll");
    EXPECT_EQ(AsFolder("C:\\demo\\"), "C:\\demo\\");
#else
    const Case cases[] = {{"/opt/demo/libqelto.so", true}, {"/", true},   {"libqelto.so", false},
                          {"./libqelto.so", false},        {"~/x", false}, {"", false}};
    EXPECT_EQ(LibraryFileName("qelto"), "libqelto.so");
#endif
    for (const Case &c : cases) EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
    EXPECT_EQ(AsFolder(""), "");
    EXPECT_EQ(AsFolder("/demo"), "/demo/");
    EXPECT_EQ(AsFolder("/demo/"), "/demo/");
}

}  // namespace
