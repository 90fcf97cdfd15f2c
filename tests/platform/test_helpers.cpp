// test_helpers.cpp - keyboard, text, record lists, random numbers, time, messages, exit,
// and the null backend itself.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "platform/hosts/sdl_host.h"
#include "tests/death_test_style.h"
#include "tests/param_names.h"
#include "tests/platform/platform_fixture.h"

namespace {

// Escape up in the snapshot and no memory of it being down.
void ForgetEscape() {
    NullBackendSetKey(KeyEscape, 0);
    ReadKeyboard();
    KeyReleased(KeyEscape);
}

TEST_F(PlatformTest, KeyReleasedRemembersADownSeenByAnEarlierCall) {
    ForgetEscape();
    EXPECT_EQ(KeyReleased(KeyEscape), 0);
    NullBackendSetKey(KeyEscape, 1);
    ReadKeyboard();
    EXPECT_EQ(KeyReleased(KeyEscape), 0);  // seen down: remembered
    NullBackendSetKey(KeyEscape, 0);
    EXPECT_EQ(KeyReleased(KeyEscape), 0);  // no new snapshot yet
    ReadKeyboard();
    ReadKeyboard();
    EXPECT_EQ(KeyReleased(KeyEscape), 1);
    EXPECT_EQ(KeyReleased(KeyEscape), 0);  // the memory went with the true answer
    // A press that no call saw does not count.
    NullBackendSetKey(KeyEscape, 1);
    ReadKeyboard();
    NullBackendSetKey(KeyEscape, 0);
    ReadKeyboard();
    EXPECT_EQ(KeyReleased(KeyEscape), 0);
    // Keys are separate; codes out of range answer 0.
    NullBackendSetKey(57, 1);
    ReadKeyboard();
    EXPECT_EQ(KeyReleased(57), 0);
    EXPECT_EQ(KeyReleased(KeyEscape), 0);
    NullBackendSetKey(57, 0);
    ReadKeyboard();
    EXPECT_EQ(KeyReleased(57), 1);
    EXPECT_EQ(KeyReleased(-1), 0);
    EXPECT_EQ(KeyReleased(256), 0);
}

int FailingReadKeys(uint8_t *) { return 0; }

TEST_F(PlatformTest, AFailedReadKeepsThePreviousSnapshot) {
    ForgetEscape();
    NullBackendSetKey(KeyEscape, 1);
    ReadKeyboard();
    PlatformBackend failing = *NullBackend();
    failing.host.ReadKeys = FailingReadKeys;
    SetPlatformBackend(&failing);
    NullBackendSetKey(KeyEscape, 0);
    ReadKeyboard();
    EXPECT_EQ(KeyReleased(KeyEscape), 0);  // still down in the kept snapshot
    SetPlatformBackend(NullBackend());
    ReadKeyboard();
    EXPECT_EQ(KeyReleased(KeyEscape), 1);
}

// The scenes' keyboard test takes its own snapshot: a tap between two tests is seen down
// by the first and released by the second.
TEST_F(PlatformTest, EscapeReleasedReadsTheKeyboardThenTestsTheRelease) {
    ForgetEscape();
    EXPECT_EQ(EscapeReleased(), 0);
    NullBackendSetKey(KeyEscape, 1);
    NullBackendSetKey(KeyEscape, 0);
    EXPECT_EQ(EscapeReleased(), 0);  // the kept tap: down in this snapshot
    EXPECT_EQ(EscapeReleased(), 1);  // and up in the next
    EXPECT_EQ(EscapeReleased(), 0);
}

struct SubstringCase {
    const char *text;
    int start, length;
    const char *expect;
};

class Substrings : public ::testing::TestWithParam<SubstringCase> {};

TEST_P(Substrings, AreOneBasedAndSafe) {
    const SubstringCase &c = GetParam();
    EXPECT_EQ(Substring(c.text, c.start, c.length), c.expect);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Substrings,
    ::testing::Values(
        SubstringCase{"GREETINGS", 1, 5, "GREET"}, SubstringCase{"GREETINGS", 3, 2, "EE"},
        SubstringCase{"GREETINGS", 0, 3, "GRE"}, SubstringCase{"GREETINGS", -7, 2, "GR"},
        SubstringCase{"GREETINGS", 9, 1, "S"}, SubstringCase{"GREETINGS", 8, 99, "GS"},
        SubstringCase{"GREETINGS", 10, 1, ""}, SubstringCase{"GREETINGS", 1000, 1, ""},
        SubstringCase{"GREETINGS", 2, 0, ""}, SubstringCase{"GREETINGS", 2, -1, ""},
        SubstringCase{"", 1, 1, ""}),
    [](const ::testing::TestParamInfo<SubstringCase> &info) {
        const SubstringCase &c = info.param;
        std::string name = "Of";
        name += c.text[0] != 0 ? WordsInName(c.text) : "Nothing";
        return name + NumberInName("_From", c.start) + NumberInName("_Length", c.length);
    });

TEST(PlatformText, LengthsAndCodes) {
    EXPECT_EQ(StringLength(""), 0);
    EXPECT_EQ(StringLength("Mod yok"), 7);
    EXPECT_EQ(CharCode("A"), 65);
    EXPECT_EQ(CharCode(""), 0);
    EXPECT_EQ(CharCode("\xE9"), 0xE9);
    EXPECT_EQ(CharFromCode(90), "Z");
    EXPECT_EQ(CharCode(CharFromCode(200)), 200);
    EXPECT_EQ(CharFromCode(-1), "");
    EXPECT_EQ(CharFromCode(256), "");
}

// The list's records as their first int, in order.
std::vector<int> Walk(int list) {
    std::vector<int> values;
    RewindRecordList(list);
    while (int *record = static_cast<int *>(AdvanceRecord(list))) values.push_back(*record);
    return values;
}

TEST_F(PlatformTest, RecordsInsertAfterTheCurrentOne) {
    ASSERT_NE(MakeRecordList(1, 24, 0), 0);
    EXPECT_EQ(RecordCount(1), 0);
    RewindRecordList(1);
    EXPECT_EQ(AdvanceRecord(1), nullptr);
    for (int i = 1; i <= 3; ++i) {
        int *record = static_cast<int *>(InsertRecordAfterCurrent(1));
        ASSERT_NE(record, nullptr);
        for (int f = 0; f < 6; ++f) EXPECT_EQ(record[f], 0);  // zero-filled
        record[0] = i;
    }
    EXPECT_EQ(Walk(1), (std::vector<int>{1, 2, 3}));
    // At the end the position stays on the last record: a new one goes to the end.
    *static_cast<int *>(InsertRecordAfterCurrent(1)) = 4;
    EXPECT_EQ(Walk(1), (std::vector<int>{1, 2, 3, 4}));
    // With none current, a new record goes to the front.
    RewindRecordList(1);
    *static_cast<int *>(InsertRecordAfterCurrent(1)) = 0;
    EXPECT_EQ(Walk(1), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(RecordCount(1), 5);
}

TEST_F(PlatformTest, RemovingDuringAWalkGoesOnWithTheFollowingRecord) {
    ASSERT_NE(MakeRecordList(2, 8, 0), 0);
    for (int i = 0; i < 10; ++i) *static_cast<int *>(InsertRecordAfterCurrent(2)) = i;
    // Remove the first, every odd one, and the last, in one walk; every record is visited.
    std::vector<int> visited;
    RewindRecordList(2);
    while (int *record = static_cast<int *>(AdvanceRecord(2))) {
        visited.push_back(*record);
        if (*record == 0 || *record % 2 == 1 || *record == 9) RemoveCurrentRecord(2);
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Walk(2), (std::vector<int>{2, 4, 6, 8}));
    EXPECT_EQ(RecordCount(2), 4);
    // Removing everything in a walk empties the list; removing with none current is harmless.
    RewindRecordList(2);
    while (AdvanceRecord(2)) RemoveCurrentRecord(2);
    EXPECT_EQ(RecordCount(2), 0);
    RemoveCurrentRecord(2);
    EXPECT_EQ(InsertRecordAfterCurrent(2) != nullptr, true);
    EXPECT_EQ(RecordCount(2), 1);
}

TEST_F(PlatformTest, RecordListSlotsAreChecked) {
    EXPECT_EQ(MakeRecordList(SlotCount, 4, 0), 0);
    EXPECT_EQ(MakeRecordList(3, 0, 0), 0);
    EXPECT_EQ(InsertRecordAfterCurrent(3), nullptr);
    EXPECT_EQ(AdvanceRecord(-1), nullptr);
    EXPECT_EQ(RecordCount(99), 0);
    RemoveCurrentRecord(99);
    ASSERT_NE(MakeRecordList(3, 4, 0), 0);
    InsertRecordAfterCurrent(3);
    ASSERT_NE(MakeRecordList(3, 4, 0), 0);  // remade: empty again
    EXPECT_EQ(RecordCount(3), 0);
}

TEST(PlatformRandom, CoversZeroToNInclusiveAndRepeatsForASeed) {
    SeedRandom(7);
    std::vector<int> first;
    int counts[4] = {};
    for (int i = 0; i < 4000; ++i) {
        int value = RandomUpTo(3);
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 3);
        ++counts[value];
        if (i < 20) first.push_back(value);
    }
    for (int count : counts) EXPECT_NEAR(count, 1000, 150);
    SeedRandom(7);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(RandomUpTo(3), first[i]);
    EXPECT_EQ(RandomUpTo(0), 0);
    EXPECT_EQ(RandomUpTo(-5), 0);
    std::set<int> wide;
    for (int i = 0; i < 100; ++i) wide.insert(RandomUpTo(2147483647));
    EXPECT_GT(wide.size(), 95u);
}

TEST_F(PlatformTest, SleepAndMessagesGoThroughTheBackend) {
    SleepMs(50);
    SleepMs(-3);
    SleepMs(7);
    EXPECT_EQ(NullBackendClockMs(), 57u);
    ShowMessageBox("Mod yok", 16);
    ShowMessageBox("scrbuf", 16);
    EXPECT_EQ(NullBackendMessageCount(), 2);
    EXPECT_STREQ(NullBackendLastMessage(), "scrbuf");
    NullBackendReset();
    EXPECT_EQ(NullBackendClockMs(), 0u);
    EXPECT_EQ(NullBackendMessageCount(), 0);
}

// The SDL host's tick count, which seeds RandomUpTo, counts from the machine's start, so
// two runs of the demo get seeds far apart; message box flags pick the icon, 0 none.
TEST(PlatformSdlHost, TicksCountFromTheMachinesStartAndFlagsPickTheIcon) {
    const BackendHost host = SdlHost();
    ASSERT_NE(host.Ticks, nullptr);
#if defined(__linux__)
    double uptime = 0;  // seconds since the machine started
    std::FILE *file = std::fopen("/proc/uptime", "r");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fscanf(file, "%lf", &uptime), 1);
    std::fclose(file);
    int32_t apart = int32_t(uint32_t(uint64_t(uptime * 1000.0)) - host.Ticks());
    EXPECT_LT(std::abs(apart), 2000);
#endif
    const std::pair<int, uint32_t> icons[] = {{0, 0u},
                                              {16, SDL_MESSAGEBOX_ERROR},
                                              {48, SDL_MESSAGEBOX_WARNING},
                                              {64, SDL_MESSAGEBOX_INFORMATION},
                                              {1, 0u},
                                              {32, 0u}};
    for (auto [flags, icon] : icons) EXPECT_EQ(SdlMessageBoxIcon(flags), icon) << "flags " << flags;
}

int CloseRequested() { return 1; }

void MarkShutdown() { std::fputs("ordered shutdown\n", stderr); }

TEST(PlatformExit, EndProgramRunsTheHandlerAndExitsWithZero) {
    ChooseDeathTestStyle();
    EXPECT_EXIT(
        {
            SetEndProgramHandler(MarkShutdown);
            EndProgram();
        },
        ::testing::ExitedWithCode(0), "ordered shutdown");
    EXPECT_EXIT(
        {
            SetEndProgramHandler(nullptr);
            SetPlatformBackend(NullBackend());
            OpenDisplay(640, 480, 32, "");
            MakeSprite(1, 4, 4);
            EndProgram();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PlatformExit, ACloseRequestEndsTheProgramInPresentFrame) {
    ChooseDeathTestStyle();
    EXPECT_EXIT(
        {
            static PlatformBackend closing = *NullBackend();
            closing.host.PumpMessages = CloseRequested;
            SetPlatformBackend(&closing);
            SetEndProgramHandler(MarkShutdown);
            PresentFrame();
            std::fputs("still running\n", stderr);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "ordered shutdown");
}

}  // namespace
