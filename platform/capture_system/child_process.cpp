// child_process.cpp - the Windows command line made from a list of arguments (the same on
// every system, so that both builds test it); the two sides of the child process service
// are child_process_posix.cpp and child_process_windows.cpp.
#include "platform/capture_system/child_process.h"

namespace {

// True when an argument after the program must be put in double quotes.
bool NeedsQuotes(const std::string &argument) {
    return argument.empty() || argument.find_first_of(" \t\n\v\"") != std::string::npos;
}

// One argument after the program, quoted by the rules CommandLineToArgvW reads back:
// backslashes are plain characters unless a quote follows them; before a quote (the
// argument's own, or the closing one), each of them is doubled, and the argument's own
// quote gets one more backslash.
void AppendQuoted(const std::string &argument, std::string *line) {
    if (!NeedsQuotes(argument)) {
        *line += argument;
        return;
    }
    *line += '"';
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            line->append(backslashes * 2 + 1, '\\');
        } else {
            line->append(backslashes, '\\');
        }
        backslashes = 0;
        *line += c;
    }
    line->append(backslashes * 2, '\\');
    *line += '"';
}

}  // namespace

std::string WindowsCommandLine(const std::vector<std::string> &args) {
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) {
            line += ' ';
            AppendQuoted(args[i], &line);
        } else if (args[0].empty() || args[0].find_first_of(" \t") != std::string::npos) {
            // The program's name is read up to the next quote, backslashes and all.
            line += '"' + args[0] + '"';
        } else {
            line += args[0];
        }
    }
    return line;
}
