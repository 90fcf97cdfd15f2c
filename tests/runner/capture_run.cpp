// capture_run.cpp - spawns the headless runner and parses its JSON-lines trace.
#include "tests/runner/capture_run.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/system/libraries.h"

namespace {

// The raw value of "key": a string without its quotes (escapes kept), a number, an array's
// inside, or null. Empty when the key is absent.
std::string RawField(const std::string &line, const std::string &key) {
    // The closing quote and the colon are part of the marker, so a search for arg does not stop at
    // "args":. No space is expected after the colon: the value is read from the very next
    // character.
    std::string marker = "\"" + key + "\":";
    size_t at = line.find(marker);
    if (at == std::string::npos) return "";
    at += marker.size();
    if (line[at] == '"') {
        // An escape is stepped over as a pair, so in say \"hi\" the inner quotes do not end the
        // value; it stops at the first quote with no backslash before it.
        size_t end = at + 1;
        while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
        return line.substr(at + 1, end - at - 1);
    }
    if (line[at] == '[') return line.substr(at + 1, line.find(']', at) - at - 1);
    // A number or null runs to the next comma or closing brace. Without either, the count is huge
    // and substr cuts it to the rest of the line.
    size_t end = line.find_first_of(",}", at);
    return line.substr(at, end - at);
}

// Only an absent or empty value gives the fallback; null is not empty and reads as 0, since strtol
// finds no digits in it.
long NumberOr(const std::string &text, long otherwise) {
    return text.empty() ? otherwise : std::strtol(text.c_str(), nullptr, 10);
}

TraceEvent ParseLine(const std::string &line) {
    TraceEvent event;
    event.ev = RawField(line, "ev");
    event.name = event.ev == "sound" ? RawField(line, "call") : RawField(line, "name");
    event.arg = RawField(line, "arg");
    event.text = RawField(line, "text");
    event.flags = static_cast<int>(NumberOr(RawField(line, "flags"), -1));
    event.ms = static_cast<int>(NumberOr(RawField(line, "ms"), -1));
    event.result = RawField(line, "result");
    event.code = static_cast<int>(NumberOr(RawField(line, "code"), -1));
    event.frame = NumberOr(RawField(line, "frame"), -1);
    // The array's inside is split at its commas and each text loses its quotes: 44100,4,0 becomes
    // three items, and an empty array adds none.
    if (event.ev == "sound") {
        std::stringstream list(RawField(line, "args"));
        std::string item;
        while (std::getline(list, item, ',')) {
            if (item.size() >= 2 && item.front() == '"') item = item.substr(1, item.size() - 2);
            event.args.push_back(item);
        }
    }
    return event;
}

// A file that cannot be opened gives an empty string, which ReadTrace turns into no events.
std::string ReadAll(const std::string &path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

std::string BinFolder() {
    std::string folder = ProgramFolder();  // ends in a separator
    // Callers add their own "/" before a file name, so the separator at the end is dropped.
    return folder.empty() ? folder : folder.substr(0, folder.size() - 1);
}

#if defined(_WIN32)

std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

// Each assignment becomes a set command ahead of the program: A=1 B=2 gives set "A=1"&& set
// "B=2"&& and then the command. The split is at white space, hence values without spaces.
std::string WithEnvironment(const std::string &environment, const std::string &command) {
    std::stringstream assignments(environment);
    std::string assignment, line;
    while (assignments >> assignment) line += "set \"" + assignment + "\"&& ";
    return line + command;
}

std::string ProgramFile(const std::string &name) { return name + ".exe"; }

int RunInFolder(const std::string &workFolder, const std::string &command, std::string *output) {
    const std::string outputFile = workFolder + "/output.txt";
    // cmd.exe takes the whole line without its outer quotes.
    const std::string line =
        "\"cd /d " + Quoted(workFolder) + " && " + command + " >" + Quoted(outputFile) + " 2>&1\"";
    int status = std::system(line.c_str());
    *output = ReadAll(outputFile);
    return status;
}

#else

// Between single quotes the shell expands nothing, so spaces, $ and backslashes stay as they are.
// The text itself must hold no single quote, which would end the quoting early.
std::string Quoted(const std::string &text) { return "'" + text + "'"; }

std::string WithEnvironment(const std::string &environment, const std::string &command) {
    return environment.empty() ? command : environment + " " + command;
}

std::string ProgramFile(const std::string &name) { return name; }

int RunInFolder(const std::string &workFolder, const std::string &command, std::string *output) {
    const std::string outputFile = workFolder + "/output.txt";
    const std::string line =
        "cd '" + workFolder + "' && " + command + " >'" + outputFile + "' 2>&1";
    int status = std::system(line.c_str());
    *output = ReadAll(outputFile);
    // system() returns a wait status here, not an exit code: a program's 2 has to be unpacked from
    // it. A shell that did not exit normally, or could not be started, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

std::string ProgramCommand(const std::string &path) {
#if defined(VELK_EMULATOR)
    return std::string(VELK_EMULATOR) + " " + Quoted(path);
#else
    return Quoted(path);
#endif
}

std::string StartableProgram(const std::string &name, const std::string &folder) {
    const std::string program = BinFolder() + "/" + ProgramFile(name);
#if defined(VELK_EMULATOR)
    std::filesystem::create_directories(folder);
    const std::string script = folder + "/" + name;
    // The temporary stream is closed at the end of this statement, so the script is complete
    // before anyone starts it. With exec the emulator takes the shell's place and its exit code is
    // the script's; "$@" keeps arguments with spaces whole.
    std::ofstream(script) << "#!/bin/sh\nexec " << ProgramCommand(program) << " \"$@\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    return script;
#else
    (void)folder;
    return program;
#endif
}

CaptureRun RunCapture(const std::string &workFolder, const std::string &options,
                      const std::string &environment) {
    CaptureRun run;
    // The command sees this path after the change into workFolder, while ReadTrace opens it from
    // the test's own folder, so workFolder has to be absolute for both to mean the same file.
    const std::string trace = workFolder + "/trace.jsonl";
    run.exitCode = RunInFolder(
        workFolder,
        WithEnvironment(environment,
                        ProgramCommand(BinFolder() + "/" + ProgramFile("velkaroshin-capture")) +
                            " --trace " + Quoted(trace) + " " + options),
        &run.output);
    run.events = ReadTrace(trace);
    return run;
}

std::vector<TraceEvent> ReadTrace(const std::string &path) {
    std::vector<TraceEvent> events;
    std::stringstream lines(ReadAll(path));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty()) events.push_back(ParseLine(line));
    }
    return events;
}

std::vector<size_t> EventsOf(const CaptureRun &run, const std::string &ev,
                             const std::string &name) {
    std::vector<size_t> found;
    // The indices rise in trace order, so tests can compare them to tell which of two events came
    // first.
    for (size_t i = 0; i < run.events.size(); ++i) {
        if (run.events[i].ev == ev && (name.empty() || run.events[i].name == name))
            found.push_back(i);
    }
    return found;
}
