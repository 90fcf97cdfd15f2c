// bindings_test.cpp - the engine and sound bindings: bound whole from the library folder,
// refused and cleared when the file there is not the library they expect.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bindings/engine_binding.h"
#include "bindings/sound_binding.h"
#include "platform/system/libraries.h"
#include "tests/temp_folder.h"

namespace {

// How many of the engine's and of the sound library's pointers are set.
int EngineBound() {
    int bound = 0;
#define QELTO_COUNT(group, ret, name, params) bound += qelto::name != nullptr ? 1 : 0;
    QELTO_EXPORTS(QELTO_COUNT)
#undef QELTO_COUNT
    return bound;
}
#define MODPLAY_COUNT(ret, name, params) bound += modplay::name != nullptr ? 1 : 0;
int PlayingBound() {
    int bound = 0;
    MODPLAY_EXPORTS(MODPLAY_COUNT)
    MODPLAY_CLOCK_EXPORTS(MODPLAY_COUNT)
    return bound;
}
int OfflineBound() {
    int bound = 0;
    MODPLAY_OFFLINE_EXPORTS(MODPLAY_COUNT)
    return bound;
}
#undef MODPLAY_COUNT

#define QELTO_ONE(group, ret, name, params) +1
constexpr int EngineExportCount = 0 QELTO_EXPORTS(QELTO_ONE);
#undef QELTO_ONE

class Bindings : public testing::Test {
  protected:
    void SetUp() override { ASSERT_FALSE(Work.empty()); }
    void TearDown() override {
        UnloadEngineLibrary();
        CloseSoundLibrary();
        SetLibraryFolder(nullptr);
    }
    // A folder whose file of the library `as` is a copy of the library `real`.
    std::string FolderWith(const char *real, const char *as) {
        std::filesystem::copy_file(ProgramFolder() + LibraryFileName(real),
                                   Work / LibraryFileName(as));
        return AsFolder(Work.string());
    }

    TempFolder Folder{"bindings"};
    const std::filesystem::path Work = Folder.Path();
};

TEST_F(Bindings, EngineBindsWholeFromTheLibraryFolderAndClearsOnUnload) {
    LoadEngineLibrary(nullptr);
    EXPECT_TRUE(EngineLoaded());
    EXPECT_EQ(EngineBound(), EngineExportCount);
    EXPECT_EQ(qelto::InitEngine3D(), 1);  // InitEngine3DFirst was called while binding
    UnloadEngineLibrary();
    EXPECT_FALSE(EngineLoaded());
    EXPECT_EQ(EngineBound(), 0);
}

TEST_F(Bindings, EngineIsNotLoadedFromAFolderWithoutIt) {
    struct Case {
        std::string folder;
        const char *what;
    };
    // The "empty/" subfolder is never created, so the second case has neither file nor folder.
    const Case cases[] = {
        {FolderWith("modplay", "qelto"), "the sound library under the engine's name"},
        {AsFolder(Work.string()) + "empty/", "no file"},
    };
    for (const Case &c : cases) {
        LoadEngineLibrary(c.folder.c_str());
        EXPECT_FALSE(EngineLoaded()) << c.what;
        EXPECT_EQ(EngineBound(), 0) << c.what;
        UnloadEngineLibrary();
    }
}

TEST_F(Bindings, SoundHoldsBindTheirOwnExports) {
    ASSERT_TRUE(OpenSoundLibrary());
    EXPECT_TRUE(SoundLibraryOpen());
    EXPECT_EQ(PlayingBound(), 11);  // six playing exports, five of the clock
    EXPECT_EQ(OfflineBound(), 0);   // the offline exports are the headless runner's hold
    CloseSoundLibrary();
    EXPECT_FALSE(SoundLibraryOpen());
    EXPECT_EQ(PlayingBound(), 0);
    std::string error;
    ASSERT_TRUE(OpenOfflineSoundLibrary(&error)) << error;
    EXPECT_EQ(OfflineBound(), 2);
    EXPECT_EQ(PlayingBound(), 0);
}

TEST_F(Bindings, SoundIsRefusedWhenTheFileIsMissingOrNotTheSoundLibrary) {
    struct Case {
        std::string folder;
        std::string reason;  // of the offline hold
    };
    const std::string wrong = FolderWith("qelto", "modplay");
    const std::string empty = AsFolder(Work.string()) + "empty/";
    // The reasons differ because the wrong library does open but lacks the offline exports, while
    // a missing file fails at opening.
    const Case cases[] = {
        {wrong,
         "the sound library " + wrong + LibraryFileName("modplay") + " cannot render offline"},
        {empty, "cannot open the sound library " + empty + LibraryFileName("modplay")},
    };
    for (const Case &c : cases) {
        SetLibraryFolder(c.folder.c_str());
        EXPECT_FALSE(OpenSoundLibrary()) << c.folder;
        EXPECT_FALSE(SoundLibraryOpen()) << c.folder;
        EXPECT_EQ(PlayingBound(), 0) << c.folder;
        std::string error;
        EXPECT_FALSE(OpenOfflineSoundLibrary(&error)) << c.folder;
        EXPECT_EQ(error, c.reason);
        EXPECT_EQ(OfflineBound(), 0) << c.folder;
    }
}

}  // namespace
