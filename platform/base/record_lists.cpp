// record_lists.cpp - record lists: zero-filled records in order, with a current position.
#include "platform/base/record_lists.h"

#include <iterator>
#include <list>
#include <memory>
#include <new>
#include <cstdint>

#include "platform/base/slot_count.h"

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

int MakeRecordList(int list, int recordSize, int stringFields) {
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

int RecordCount(int list) {
    RecordList *l = ListAt(list);
    return l ? int(l->records.size()) : 0;
}

void *InsertRecordAfterCurrent(int list) {
    RecordList *l = ListAt(list);
    if (!l) return nullptr;
    std::unique_ptr<uint8_t[]> record(new (std::nothrow) uint8_t[size_t(l->recordSize)]());
    if (!record) return nullptr;
    auto where = l->current == l->records.end() ? l->records.begin() : std::next(l->current);
    l->current = l->records.insert(where, std::move(record));
    return l->current->get();
}

void RewindRecordList(int list) {
    RecordList *l = ListAt(list);
    if (l) l->current = l->records.end();
}

void *AdvanceRecord(int list) {
    RecordList *l = ListAt(list);
    if (!l) return nullptr;
    auto next = l->current == l->records.end() ? l->records.begin() : std::next(l->current);
    if (next == l->records.end()) return nullptr;  // at the end the position stays
    l->current = next;
    return l->current->get();
}

void RemoveCurrentRecord(int list) {
    RecordList *l = ListAt(list);
    if (!l || l->current == l->records.end()) return;
    // The record before becomes current (none when it was the first), so the next
    // AdvanceRecord yields the record that followed the removed one.
    auto before = l->current == l->records.begin() ? l->records.end() : std::prev(l->current);
    l->records.erase(l->current);
    l->current = before;
}

void ReleaseRecordList(int list) {
    if (!SlotInRange(list)) return;
    delete RecordLists[list];
    RecordLists[list] = nullptr;
}

void ReleaseAllRecordLists() {
    for (int list = 0; list < SlotCount; ++list) ReleaseRecordList(list);
}
