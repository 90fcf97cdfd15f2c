// runner.h - the program's spine: preparing the runtime, starting the services, the
// sequence of scenes, the music fade and the ordered shutdown.
//
// The demo (runner/main.cpp) and the headless runner (tools/capture) run the same code;
// they differ only in the display backend they set and in the observers below, which
// watch the sequence without changing it.
#pragma once

#include "runner/sequence_steps.h"

// Entry steps 1 to 3: zero the program state, install the shutdown as EndProgram's
// handler, load the engine library from the library folder, create the shared arrays.
void PrepareProgram();
// Entry step 4: the whole sequence, from StartServices to the shutdown. Does not return:
// the program ends through EndProgram with exit code 0.
[[noreturn]] void RunSequence();

// The first step of the sequence: the six start-up steps; on a failure, its message and
// EndProgram.
void StartServices();
// Between the greetings and the second module: 256 black frames while the music's master
// volume falls from 256 to 0.
void MusicFade();
// EndProgram's handler: the shutdown steps in order, then exit with code 0.
[[noreturn]] void ShutDownProgram();

// A call of the sequence as the step observer sees it: which step it is, its name and its
// argument, if any (a number, or a text when text is not null).
struct SequenceStep {
    SequenceStepId id;
    const char *name;
    int hasArgument;
    int number;
    const char *text;
};
// Called when the runner starts a call of its sequence; nullptr for none.
void SetStepObserver(void (*observer)(const SequenceStep &step));
// Called once the shutdown steps are done, just before the process exits; nullptr for none.
void SetShutdownObserver(void (*observer)());
