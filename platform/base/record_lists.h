// record_lists.h - record lists: zero-filled records of one size, in order, with a current
// position, in numbered slots (0..SlotCount-1).
#pragma once

int MakeRecordList(int list, int recordSize, int stringFields);
int RecordCount(int list);
// A new zeroed record after the current one (at the front when none is current); it
// becomes current. Returns the record.
void *InsertRecordAfterCurrent(int list);
void RewindRecordList(int list);
// The first record when none is current, else the next; nullptr at the end (the position
// then stays).
void *AdvanceRecord(int list);
// Frees the current record; the one before it (or none) becomes current.
void RemoveCurrentRecord(int list);
void ReleaseRecordList(int list);
void ReleaseAllRecordLists();  // a shutdown step
