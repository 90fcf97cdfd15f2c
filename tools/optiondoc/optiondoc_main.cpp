// optiondoc_main.cpp - velk-optiondoc: writes a manual page from its template and the option
// table (the build runs it), prints a program's README option table, or rewrites the
// README's option tables from the option tables.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/optiondoc/option_doc.h"

namespace {

// Runs one of three modes, picked by the first argument together with the exact argument count;
// anything else prints the usage and returns 2. Each mode builds its whole result in memory before
// it writes, so a bad option text or a missing marker or table leaves the output file as it was.
// Failures print one line to stderr and return 2.
const char Usage[] =
    "Usage: velk-optiondoc --man PROGRAM TEMPLATE OUT   the manual page, its OPTIONS made here\n"
    "       velk-optiondoc --markdown PROGRAM           the README's table of the options\n"
    "       velk-optiondoc --readme README.md           both README tables rewritten in place\n";

bool ReadText(const char *path, std::string *text) {
    // Binary mode keeps line ends as they are in the file.
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream bytes;
    // An empty file yields an empty text and still true, because only the opening is tested.
    bytes << file.rdbuf();
    *text = bytes.str();
    return true;
}

bool WriteText(const char *path, const std::string &text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes the buffered bytes, so the test after it also catches a write that fails
    // late, as well as a failed open.
    file.close();
    return !file.fail();
}

// Returns the exit code, so that main can report and leave in one statement.
int Fail(const std::string &reason) {
    std::fprintf(stderr, "velk-optiondoc: %s\n", reason.c_str());
    return 2;
}

const DocumentedProgram *ProgramNamed(const char *name) {
    const DocumentedProgram *program = FindDocumentedProgram(name);
    // The message is printed here; callers that get nullptr only return 2.
    if (program == nullptr) Fail(std::string("no program ") + name);
    return program;
}

}  // namespace

int main(int argc, char **argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--man" && argc == 5) {
        const DocumentedProgram *program = ProgramNamed(argv[2]);
        if (program == nullptr) return 2;
        std::string pageTemplate, page, error;
        if (!ReadText(argv[3], &pageTemplate)) return Fail(std::string("cannot read ") + argv[3]);
        if (!ManualPage(*program, pageTemplate, &page, &error))
            return Fail(std::string(argv[3]) + ": " + error);
        if (!WriteText(argv[4], page)) return Fail(std::string("cannot write ") + argv[4]);
        return 0;
    }
    if (mode == "--markdown" && argc == 3) {
        const DocumentedProgram *program = ProgramNamed(argv[2]);
        if (program == nullptr) return 2;
        std::string error;
        // MarkdownOptions does not check the texts itself, unlike ManualPage in the mode above.
        if (!ManualTextsHold(*program, &error)) return Fail(error);
        std::fputs(MarkdownOptions(*program).c_str(), stdout);
        return 0;
    }
    if (mode == "--readme" && argc == 3) {
        std::string readme, error;
        if (!ReadText(argv[2], &readme)) return Fail(std::string("cannot read ") + argv[2]);
        for (const DocumentedProgram &program : DocumentedPrograms) {
            size_t begin = 0, end = 0;
            if (!ManualTextsHold(program, &error)) return Fail(error);
            // Searched anew for each program in the text as changed so far, since the replacement
            // before may have shifted every later position.
            if (!FindReadmeOptions(readme, program, &begin, &end))
                return Fail(std::string(argv[2]) + ": no table under ### Options of " +
                            program.name);
            readme.replace(begin, end - begin, MarkdownOptions(program));
        }
        // Written once, after both tables are replaced; if the second is not found, the file keeps
        // its old first table too.
        if (!WriteText(argv[2], readme)) return Fail(std::string("cannot write ") + argv[2]);
        return 0;
    }
    std::fputs(Usage, stderr);
    return 2;
}
