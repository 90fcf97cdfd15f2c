// helpers.cpp - text, record lists, random numbers, sleeping, message boxes and exit.
#include <cstdlib>
#include <iterator>
#include <list>
#include <memory>
#include <new>

#include "platform/platform_internal.h"

// ---------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------

int StringLength(const std::string &text) { return int(text.size()); }

std::string Substring(const std::string &text, int start, int length)
{
    if (start < 1) start = 1;
    if (length <= 0 || size_t(start) > text.size()) return std::string();
    return text.substr(size_t(start) - 1, size_t(length));
}

int CharCode(const std::string &text) { return text.empty() ? 0 : int(uint8_t(text[0])); }

std::string CharFromCode(int code)
{
    if (code < 0 || code > 255) return std::string();
    return std::string(1, char(uint8_t(code)));
}

// ---------------------------------------------------------------------------------------
// Record lists
// ---------------------------------------------------------------------------------------

// Largest record a list takes.
static constexpr int MaxRecordSize = 1 << 20;

struct RecordList {
    int recordSize = 0;
    int stringFields = 0;
    std::list<std::unique_ptr<uint8_t[]>> records;
    // The current record; records.end() when none is current.
    std::list<std::unique_ptr<uint8_t[]>>::iterator current;
};

static RecordList *RecordLists[SlotCount];

static RecordList *ListAt(int list) { return SlotInRange(list) ? RecordLists[list] : nullptr; }

int MakeRecordList(int list, int recordSize, int stringFields)
{
    if (!SlotInRange(list)) return 0;
    ReleaseRecordList(list);
    if (recordSize <= 0 || recordSize > MaxRecordSize || stringFields < 0) return 0;
    RecordList *made = new (std::nothrow) RecordList;
    if (!made) return 0;
    made->recordSize = recordSize;
    made->stringFields = stringFields;
    made->current = made->records.end();
    RecordLists[list] = made;
    return 1;
}

int RecordCount(int list)
{
    RecordList *l = ListAt(list);
    return l ? int(l->records.size()) : 0;
}

void *InsertRecordAfterCurrent(int list)
{
    RecordList *l = ListAt(list);
    if (!l) return nullptr;
    std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[size_t(l->recordSize)]());
    if (!record) return nullptr;
    auto where = l->current == l->records.end() ? l->records.begin() : std::next(l->current);
    l->current = l->records.insert(where, std::move(record));
    return l->current->get();
}

void RewindRecordList(int list)
{
    RecordList *l = ListAt(list);
    if (l) l->current = l->records.end();
}

void *AdvanceRecord(int list)
{
    RecordList *l = ListAt(list);
    if (!l) return nullptr;
    auto next = l->current == l->records.end() ? l->records.begin() : std::next(l->current);
    if (next == l->records.end()) return nullptr;   // at the end the position stays
    l->current = next;
    return l->current->get();
}

void RemoveCurrentRecord(int list)
{
    RecordList *l = ListAt(list);
    if (!l || l->current == l->records.end()) return;
    // The record before becomes current (none when it was the first), so the next
    // AdvanceRecord yields the record that followed the removed one.
    auto before = l->current == l->records.begin() ? l->records.end() : std::prev(l->current);
    l->records.erase(l->current);
    l->current = before;
}

void ReleaseRecordList(int list)
{
    if (!SlotInRange(list)) return;
    delete RecordLists[list];
    RecordLists[list] = nullptr;
}

void ReleaseAllRecordLists()
{
    for (int list = 0; list < SlotCount; ++list) ReleaseRecordList(list);
}

// ---------------------------------------------------------------------------------------
// Random numbers: PCG32 (a 64-bit linear congruential state, output permuted by an
// xorshift and a data-dependent rotation).
// ---------------------------------------------------------------------------------------

static uint64_t RandomState = 0;
static int RandomSeeded = 0;

static uint32_t NextRandom()
{
    uint64_t old = RandomState;
    RandomState = old * 6364136223846793005ull + 1442695040888963407ull;
    uint32_t shifted = uint32_t(((old >> 18) ^ old) >> 27);
    uint32_t rotation = uint32_t(old >> 59);
    return (shifted >> rotation) | (shifted << ((32 - rotation) & 31));
}

void SeedRandom(uint32_t seed)
{
    RandomState = 0;
    NextRandom();
    RandomState += seed;
    NextRandom();
    RandomSeeded = 1;
}

int RandomUpTo(int n)
{
    if (!RandomSeeded) {
        const PlatformBackend *backend = Backend();
        SeedRandom(backend->Ticks ? backend->Ticks() : 0);
    }
    if (n <= 0) {
        NextRandom();   // every call draws once, whatever n is
        return 0;
    }
    // Uniform over 0..n: reject the top values that would make the remainder uneven.
    uint64_t range = uint64_t(n) + 1;
    uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % range);
    uint64_t value;
    do value = NextRandom(); while (value >= limit);
    return int(value % range);
}

// ---------------------------------------------------------------------------------------
// Time, messages, exit
// ---------------------------------------------------------------------------------------

void SleepMs(int ms) { SleepOnTimeline(ms < 0 ? 0 : ms); }

void ShowMessageBox(const char *text, int flags)
{
    const PlatformBackend *backend = Backend();
    if (backend->ShowMessage) backend->ShowMessage(text ? text : "", flags);
}

static void (*EndProgramHandler)() = nullptr;

void SetEndProgramHandler(void (*handler)()) { EndProgramHandler = handler; }

[[noreturn]] void EndProgram()
{
    // A second call from inside the shutdown (a present that sees the close request
    // again) exits at once.
    static int ending = 0;
    if (!ending) {
        ending = 1;
        if (EndProgramHandler) {
            EndProgramHandler();
        } else {
            ReleaseAllQuads();
            ReleaseAllSprites();
            ReleaseKeyboard();
            ReleaseAllImages();
            ReleaseAllFonts();
            ReleaseAllRecordLists();
        }
    }
    std::exit(0);
}
