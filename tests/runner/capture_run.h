// capture_run.h - runs velkaroshin-capture as a child process and reads its trace.
#pragma once

#include <string>
#include <vector>

// One line of the trace; fields that the line lacks stay empty (frame -1).
struct TraceEvent {
    std::string ev;                 // step, box, sleep, sound, end
    std::string name;               // step name, or the sound call's export
    std::string arg;                // step argument as written (text without its quotes)
    std::string text;               // box text
    int flags = -1;                 // box flags
    int ms = -1;                    // sleep length
    std::vector<std::string> args;  // sound call arguments (texts without their quotes)
    std::string result;             // sound call result as written ("null" for none)
    int code = -1;                  // end code
    long frame = -1;
};

struct CaptureRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr
    std::vector<TraceEvent> events;
};

// The folder of the test executable, where the demo's executables and libraries lie.
std::string BinFolder();

// A path or word quoted for the command line of RunInFolder (the shell's on Linux, cmd.exe's
// on Windows).
std::string Quoted(const std::string &text);
// An executable's file name: "velkaroshin" on Linux, "velkaroshin.exe" on Windows.
std::string ProgramFile(const std::string &name);
// The command that starts one of the build's programs at path, in the form of the command
// line of RunInFolder: the path quoted, after the emulator's command in a build whose
// tests run under one (VELK_EMULATOR, from tests/CMakeLists.txt).
std::string ProgramCommand(const std::string &path);
// The path by which the build's programs start another one of them, name (the capture's
// encoder stand-in): its path in the build's folder; in a build whose tests run under an
// emulator, a script of that name made in folder (made if need be) that starts it through
// the emulator, since the kernel cannot start it by itself.
std::string StartableProgram(const std::string &name, const std::string &folder);
// A command preceded by environment assignments ("NAME=value ...", values without spaces),
// in the form of the command line of RunInFolder.
std::string WithEnvironment(const std::string &environment, const std::string &command);

// Runs the headless runner in workFolder with the given options (a trace is added) and
// environment assignments ("NAME=value ...", values without spaces).
CaptureRun RunCapture(const std::string &workFolder, const std::string &options,
                      const std::string &environment = "");
// The events of a trace file (none when it cannot be read).
std::vector<TraceEvent> ReadTrace(const std::string &path);
// Runs a command line (sh on Linux, cmd.exe on Windows) in workFolder; its exit code, and
// its output in *output.
int RunInFolder(const std::string &workFolder, const std::string &command, std::string *output);

// Indices of the events of one kind (and name, if given).
std::vector<size_t> EventsOf(const CaptureRun &run, const std::string &ev,
                             const std::string &name = "");
