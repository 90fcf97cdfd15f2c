// option_doc.cpp - writes the option tables' manual texts as roff and as Markdown.
#include "tools/optiondoc/option_doc.h"

#include <iterator>

#include "runner/demo_options.h"
#include "tools/capture/capture_options.h"

// Turns each option table into two forms of the same manual texts: a roff OPTIONS section set into
// a page template, and a Markdown table with a search for its place in a README. RoffText
// translates the marks ` and * into font changes, while the Markdown side passes them through, as
// they already mean code and emphasis there. ManualTextsHold has to pass before ManualOptions or
// MarkdownOptions runs, since both use option.manual without a null check; ManualPage makes that
// check itself, other callers must do it first.
const DocumentedProgram DocumentedPrograms[2] = {
    {"velkaroshin", DemoOptionTable, std::size(DemoOptionTable)},
    {"velkaroshin-capture", CaptureOptionTable, std::size(CaptureOptionTable)},
};

const DocumentedProgram *FindDocumentedProgram(std::string_view name) {
    // The match is exact, and the pointer leads into the static table, so it stays valid and is
    // not to be freed.
    for (const DocumentedProgram &program : DocumentedPrograms) {
        if (name == program.name) return &program;
    }
    return nullptr;
}

namespace {

// A character of roff text: minus signs and backslashes as roff writes them.
void AppendRoffChar(std::string *out, char c) {
    if (c == '-') {
        *out += "\\-";
    } else if (c == '\\') {
        *out += "\\e";
    } else {
        *out += c;
    }
}

// A roff text line must not start with a control character ('.' or '\''): \& goes before it.
void StartRoffLine(std::string *out, char next) {
    if (next == '.' || next == '\'') *out += "\\&";
}

// The manual text as roff text lines: `literal` in bold, *name* in italic, each sentence on
// a line of its own (as roff wants them, to space the sentences).
std::string RoffText(std::string_view text) {
    // For example, "Use `-x` now. Then" becomes the line "Use \fB\-x\fR now." and the line "Then".
    std::string out;
    bool literal = false, name = false;
    bool lineStart = true;
    for (size_t n = 0; n < text.size(); ++n) {
        const char c = text[n];
        // Inside one mark the other is plain text, so `a*b` keeps its star. ManualTextsHold pairs
        // the marks by the same rule; change both together.
        if (c == '`' && !name) {
            out += literal ? "\\fR" : "\\fB";
            literal = !literal;
        } else if (c == '*' && !literal) {
            out += name ? "\\fR" : "\\fI";
            name = !name;
        } else if (c == ' ' && !literal && !name && n > 0 && text[n - 1] == '.') {
            // The newline takes the place of the space. Skipping the reset below keeps lineStart
            // set for the next character.
            out += '\n';
            lineStart = true;
            continue;
        } else {
            // Only the first character of a line needs the guard; a line that opens with a mark
            // begins with \f and is no request.
            if (lineStart) StartRoffLine(&out, c);
            AppendRoffChar(&out, c);
        }
        lineStart = false;
    }
    // Ends the paragraph's last line, so that the next .TP starts a line of its own, where roff
    // takes it as a request.
    out += '\n';
    return out;
}

std::string RoffWord(std::string_view word) {
    std::string out;
    for (char c : word) AppendRoffChar(&out, c);
    return out;
}

// A Markdown table cell's text: a '|' would end the cell (in a code span too).
std::string MarkdownCell(std::string_view text) {
    std::string out;
    for (char c : text) {
        // A value such as a|b comes out as a\|b and stays in one cell.
        if (c == '|') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

bool ManualTextsHold(const DocumentedProgram &program, std::string *error) {
    for (size_t n = 0; n < program.count; ++n) {
        const OptionInfo &option = program.table[n];
        const std::string where = std::string(program.name) + " " + option.name + ": ";
        if (option.manual == nullptr || option.manual[0] == '\0') {
            *error = where + "no manual text";
            return false;
        }
        // Both flags start afresh for each option, so a mark left open in one text can't be closed
        // by the next.
        bool literal = false, name = false;
        for (const char *c = option.manual; *c != '\0'; ++c) {
            if (*c == '`' && !name) literal = !literal;
            if (*c == '*' && !literal) name = !name;
        }
        if (literal || name) {
            *error = where + "a ` or * of its manual text is not closed";
            return false;
        }
    }
    return true;
}

std::string ManualOptions(const DocumentedProgram &program) {
    std::string out = ".SH OPTIONS\n";
    for (size_t n = 0; n < program.count; ++n) {
        const OptionInfo &option = program.table[n];
        // .TP takes the one line after it as the tag, so name and value share a line and the text
        // begins on the next.
        out += ".TP\n\\fB" + RoffWord(option.name) + "\\fR";
        if (option.value != nullptr) out += " \\fI" + RoffWord(option.value) + "\\fR";
        out += '\n';
        out += RoffText(option.manual);
    }
    return out;
}

bool ManualPage(const DocumentedProgram &program, std::string_view pageTemplate, std::string *page,
                std::string *error) {
    // Checked before anything is built; *page is assigned only on success.
    if (!ManualTextsHold(program, error)) return false;
    // With its newline the marker matches whole lines only, and skipping marker.size() characters
    // resumes at the start of the following line. A marker on a last line without a newline does
    // not count.
    const std::string marker = std::string(ManualOptionsMarker) + "\n";
    size_t at = std::string_view::npos;
    int found = 0;
    for (size_t line = 0; line < pageTemplate.size();) {
        size_t next = pageTemplate.find('\n', line);
        // A last line without a newline ends at the template's size, which also ends the loop.
        next = next == std::string_view::npos ? pageTemplate.size() : next + 1;
        if (pageTemplate.substr(line, next - line) == marker) {
            at = line;
            ++found;
        }
        line = next;
    }
    if (found != 1) {
        *error = std::string("the template has ") + (found == 0 ? "no" : "more than one") +
                 " line \"" + ManualOptionsMarker + "\"";
        return false;
    }
    *page = std::string(pageTemplate.substr(0, at)) + ManualOptions(program) +
            std::string(pageTemplate.substr(at + marker.size()));
    return true;
}

std::string MarkdownOptions(const DocumentedProgram &program) {
    // FindReadmeOptions looks for a line that starts with this head row's "| option |"; change
    // both together, or a rewritten table can't be found again.
    std::string out = "| option | what it does |\n|---|---|\n";
    for (size_t n = 0; n < program.count; ++n) {
        const OptionInfo &option = program.table[n];
        std::string head = option.name;
        if (option.value != nullptr) head += std::string(" ") + option.value;
        out += "| `" + MarkdownCell(head) + "` | " + MarkdownCell(option.manual) + " |\n";
    }
    return out;
}

bool FindReadmeOptions(std::string_view readme, const DocumentedProgram &program, size_t *begin,
                       size_t *end) {
    const std::string heading = std::string("### Options of ") + program.name;
    bool inSection = false, inTable = false;
    for (size_t line = 0; line < readme.size();) {
        size_t next = readme.find('\n', line);
        next = next == std::string_view::npos ? readme.size() : next + 1;
        std::string_view text = readme.substr(line, next - line);
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        if (inTable) {
            // The first line not starting with '|' closes the table; *end already lies just past
            // the last row.
            if (text.substr(0, 1) != "|") return true;
            *end = next;
        } else if (text.substr(0, 1) == "#") {
            // Any line starting with '#' ends the section unless it is the wanted heading, so the
            // table must come before a deeper heading too.
            inSection = text == heading;
        } else if (inSection && text.substr(0, 10) == "| option |") {
            inTable = true;
            *begin = line;
            *end = next;
        }
        line = next;
    }
    // True here means that the table ran to the end of the README.
    return inTable;
}
