// capture_trace.h - the headless run's trace (--trace): one JSON object per line, each with
// the number of frames presented so far.
#pragma once

#include <cstdint>
#include <string>

#include "runner/music.h"
#include "runner/runner.h"

// Opens the trace file ("\n" line ends on every system); false when it cannot be written.
bool OpenTrace(const std::string &path);

// The events; each does nothing when no trace is open.
void TraceStep(const SequenceStep &step);           // a call of the sequence starts
void TraceSoundCall(const SoundCall &call);         // a call into the sound library
void TraceSleep(int ms);                            // a SleepMs
void TraceMessageBox(const char *text, int flags);  // a message box
void TraceSeek(int64_t slot);                       // --at's moment reached: its first slot
// Last words of every run: the shutdown is done, the process exits with code 0. Closes the
// trace.
void TraceEnd();
// Closes the trace without its last words (a run that fails).
void CloseTrace();
