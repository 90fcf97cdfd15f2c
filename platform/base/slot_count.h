// slot_count.h - how many numbered slots each kind of resource has.
#pragma once

inline constexpr int SlotCount = 256;  // slots 0..255 of every kind
inline bool SlotInRange(int slot) { return slot >= 0 && slot < SlotCount; }
