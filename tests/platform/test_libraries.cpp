// test_libraries.cpp - the program's folder, the library folder, and run-time libraries
// opened from it and bound to lists of their exports.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/system/libraries.h"
#include "platform/system/library_binder.h"

namespace {

// A binding of three of the engine library's exports, as bindings/ makes them.
namespace binding {
// The binder tests share these four pointers: BindLibrary and BindExports fill them through the
// import lists below, and UnbindLibrary sets them back to null. They outlive each test, so a test
// that binds must also unbind, or a later AllNull check fails.
int (*InitEngine3D)(void) = nullptr;
int (*CreateMesh)(int mesh, float capacity) = nullptr;
float (*EntityX)(int entity) = nullptr;
int (*NoSuchExport)(void) = nullptr;
}  // namespace binding

const LibraryImport EngineImports[] = {LIBRARY_IMPORT(binding, InitEngine3D),
                                       LIBRARY_IMPORT(binding, CreateMesh),
                                       LIBRARY_IMPORT(binding, EntityX)};
// The missing export stands between two real ones, so a test can tell whether binding goes on past
// it: CreateMesh is reached only if it does.
const LibraryImport ImportsWithOneMissing[] = {LIBRARY_IMPORT(binding, InitEngine3D),
                                               LIBRARY_IMPORT(binding, NoSuchExport),
                                               LIBRARY_IMPORT(binding, CreateMesh)};

// Looks at all four pointers, whichever list was bound, so it also catches one left set through
// the other list.
bool AllNull() {
    return binding::InitEngine3D == nullptr && binding::CreateMesh == nullptr &&
           binding::EntityX == nullptr && binding::NoSuchExport == nullptr;
}

TEST(Libraries, ProgramFolderIsTheTestsOwnAbsoluteFolder) {
    std::string folder = ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(IsAbsolutePath(folder)) << folder;
    EXPECT_EQ(AsFolder(folder), folder);  // ends in a separator already
    // The engine library is built beside the tests.
    EXPECT_TRUE(std::filesystem::exists(folder + LibraryFileName("qelto"))) << folder;
}

TEST(Libraries, OnlyAnAbsolutePathIsEverOpened) {
    // A bare or relative name would go through the system's search path: refused, even
    // with the real library in the working folder.
    std::error_code ignored;
    // The working folder belongs to the whole process, so it is kept here and put back after the
    // loop. The loop uses EXPECT, not ASSERT, so a failed check still reaches that line.
    std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(ProgramFolder(), ignored);
    for (std::string name :
         {LibraryFileName("qelto"), "./" + LibraryFileName("qelto"), std::string("")})
        EXPECT_EQ(OpenLibrary(name), nullptr) << name;
    std::filesystem::current_path(before, ignored);

    // The same file opens by its absolute path, which shows that the form of the name caused the
    // refusals above.
    void *library = OpenLibrary(ProgramFolder() + LibraryFileName("qelto"));
    ASSERT_NE(library, nullptr);
    EXPECT_NE(LibraryExport(library, "InitEngine3D"), nullptr);
    EXPECT_EQ(LibraryExport(library, "NoSuchExport"), nullptr);
    CloseLibrary(library);
    EXPECT_EQ(OpenLibrary(ProgramFolder() + "no-such-library"), nullptr);
    // A null library is accepted by both calls: the lookup answers null and the close does
    // nothing.
    EXPECT_EQ(LibraryExport(nullptr, "InitEngine3D"), nullptr);
    CloseLibrary(nullptr);
}

TEST(Libraries, TheLibraryFolderIsTheProgramsUnlessOneIsChosen) {
    // Holds only while no folder has been chosen in this process, so the test ends with the choice
    // cleared.
    EXPECT_EQ(LibraryFolder(), ProgramFolder());
#if defined(_WIN32)
    const char *chosen = "C:\\demo";
    // The added separator is a forward slash on Windows too, even after a path written with
    // backslashes.
    const char *asFolder = "C:\\demo/";
#else
    const char *chosen = "/opt/demo";
    const char *asFolder = "/opt/demo/";
#endif
    SetLibraryFolder(chosen);
    EXPECT_EQ(LibraryFolder(), asFolder);
    // A folder that already ends in a separator is kept as it is, without a second one.
    SetLibraryFolder(asFolder);
    EXPECT_EQ(LibraryFolder(), asFolder);
    SetLibraryFolder("");
    EXPECT_EQ(LibraryFolder(), ProgramFolder());
    // A folder is chosen again first, so that null has a choice to clear.
    SetLibraryFolder(chosen);
    SetLibraryFolder(nullptr);
    EXPECT_EQ(LibraryFolder(), ProgramFolder());
}

TEST(LibraryBinder, BindsEveryExportOfTheListAndClearsThemOnClose) {
    void *library = BindLibrary(ProgramFolder() + LibraryFileName("qelto"), EngineImports);
    ASSERT_NE(library, nullptr);
    ASSERT_NE(binding::InitEngine3D, nullptr);
    ASSERT_NE(binding::CreateMesh, nullptr);
    ASSERT_NE(binding::EntityX, nullptr);
    // The pointers are the library's own functions, called in their own types.
    EXPECT_EQ(reinterpret_cast<void *>(binding::CreateMesh), LibraryExport(library, "CreateMesh"));
    EXPECT_EQ(binding::EntityX(999), 0.0f);  // no such entity
    UnbindLibrary(library, EngineImports);
    EXPECT_TRUE(AllNull());
    UnbindLibrary(nullptr, EngineImports);  // nothing open: only the pointers are cleared
    EXPECT_TRUE(AllNull());
}

TEST(LibraryBinder, RefusesALibraryThatLacksOneExportOrIsNoLibrary) {
    struct Case {
        std::string path;
        std::span<const LibraryImport> imports;
        const char *missing;  // nullptr: the file itself fails
    };
    const Case cases[] = {
        {ProgramFolder() + LibraryFileName("qelto"), ImportsWithOneMissing, "NoSuchExport"},
        {ProgramFolder() + LibraryFileName("no-such-library"), EngineImports, nullptr},
        {LibraryFileName("qelto"), EngineImports, nullptr},  // not an absolute path
        {"", EngineImports, nullptr},
    };
    for (const Case &c : cases) {
        // The marker shows that BindLibrary writes the name on both kinds of failure: a file that
        // can't be opened must turn "unset" into null.
        const char *missing = "unset";
        EXPECT_EQ(BindLibrary(c.path, c.imports, &missing), nullptr) << c.path;
        EXPECT_TRUE(AllNull()) << c.path;  // not even the exports that were found stay set
        if (c.missing == nullptr) {
            EXPECT_EQ(missing, nullptr) << c.path;
        } else {
            EXPECT_STREQ(missing, c.missing) << c.path;
        }
    }
}

TEST(LibraryBinder, BindExportsKeepsWhatItFindsAndNamesTheFirstMissing) {
    void *library = OpenLibrary(ProgramFolder() + LibraryFileName("qelto"));
    ASSERT_NE(library, nullptr);
    const char *missing = nullptr;
    EXPECT_FALSE(BindExports(library, ImportsWithOneMissing, &missing));
    EXPECT_STREQ(missing, "NoSuchExport");
    EXPECT_NE(binding::InitEngine3D, nullptr);
    // CreateMesh comes after the missing export in the list. Unlike BindLibrary, BindExports
    // leaves the pointers it found set and the library open.
    EXPECT_NE(binding::CreateMesh, nullptr);
    EXPECT_EQ(binding::NoSuchExport, nullptr);
    EXPECT_TRUE(BindExports(library, EngineImports, &missing));
    EXPECT_EQ(missing, nullptr);
    // This list lacks EntityX, which the second binding set. The next call clears it through the
    // other list, with null because the library must not be closed twice.
    UnbindLibrary(library, ImportsWithOneMissing);
    UnbindLibrary(nullptr, EngineImports);
    EXPECT_TRUE(AllNull());
}

TEST(Libraries, AbsolutePathsAndFolders) {
    struct Case {
        const char *path;
        bool absolute;
    };
#if defined(_WIN32)
    // "C:qelto.dll" depends on the current folder of drive C and "\demo" on the current drive, so
    // neither counts as absolute.
    const Case cases[] = {
        {"C:\\demo\\qelto.dll", true}, {"c:/demo/", true}, {"\\\\server\\share\\x", true},
        {"C:qelto.dll", false},        {"\\demo", false},  {"qelto.dll", false},
        {".\\qelto.dll", false},       {"", false}};
    EXPECT_EQ(LibraryFileName("qelto"), "qelto.dll");
    EXPECT_EQ(AsFolder("C:\\demo\\"), "C:\\demo\\");
#else
    // The shell expands "~", not the file system, so "~/x" is a relative path here.
    const Case cases[] = {{"/opt/demo/libqelto.so", true}, {"/", true},    {"libqelto.so", false},
                          {"./libqelto.so", false},        {"~/x", false}, {"", false}};
    EXPECT_EQ(LibraryFileName("qelto"), "libqelto.so");
#endif
    for (const Case &c : cases) EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
    // Empty stays empty: a separator added to it would make "/", the root folder on Linux.
    EXPECT_EQ(AsFolder(""), "");
    EXPECT_EQ(AsFolder("/demo"), "/demo/");
    EXPECT_EQ(AsFolder("/demo/"), "/demo/");
}

}  // namespace
