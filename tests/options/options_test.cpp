// options_test.cpp - each program's option table against its parser and its usage text,
// and the manual pages and README tables written from it.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runner/demo_options.h"
#include "tools/capture/capture_options.h"
#include "tools/optiondoc/option_doc.h"

namespace {

using Names = std::multiset<std::string>;

// A parse of the words after the program name: the error, or "" when it was accepted.
using Parse = std::string (*)(std::vector<std::string> words);

// Reads the words after the program name into *options: the error, or "" when accepted.
template <typename Options, bool (*Parser)(int, char **, Options *, std::string *)>
std::string ParseInto(std::vector<std::string> words, Options *options) {
    words.insert(words.begin(), "program");
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    std::string error;
    return Parser(static_cast<int>(argv.size()), argv.data(), options, &error) ? "" : error;
}
const auto ParseDemoInto = ParseInto<DemoOptions, ParseDemoOptions>;
const auto ParseCaptureInto = ParseInto<CaptureOptions, ParseCaptureOptions>;

template <typename Options, bool (*Parser)(int, char **, Options *, std::string *)>
std::string ParseWith(std::vector<std::string> words) {
    Options options;
    return ParseInto<Options, Parser>(std::move(words), &options);
}

struct Program {
    const char *name;
    const OptionInfo *table;
    size_t count;
    Parse parse;
    const char *usage;
    const char *manualTemplate;  // below the source folder
};

const Program Programs[] = {
    {"velkaroshin", DemoOptionTable, std::size(DemoOptionTable),
     ParseWith<DemoOptions, ParseDemoOptions>, DemoUsage(), "packaging/velkaroshin.6.in"},
    {"velkaroshin-capture", CaptureOptionTable, std::size(CaptureOptionTable),
     ParseWith<CaptureOptions, ParseCaptureOptions>, CaptureUsage(),
     "packaging/velkaroshin-capture.6.in"},
};

Names TableNames(const Program &program) {
    Names names;
    for (size_t n = 0; n < program.count; ++n) names.insert(program.table[n].name);
    return names;
}

// Every "--name" in the text, in order (a manual page's "\-" read as "-").
std::vector<std::string> OptionNamesIn(std::string text) {
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    std::vector<std::string> names;
    const std::regex option(R"(--[a-z][a-z-]*[a-z])");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        names.push_back(it->str());
    return names;
}

std::string SourceText(const std::string &path) {
    std::ifstream file(std::string(VELK_SOURCE_DIR) + "/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string &text) {
    std::istringstream stream(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

const DocumentedProgram &Documented(const Program &program) {
    const DocumentedProgram *documented = FindDocumentedProgram(program.name);
    EXPECT_NE(documented, nullptr) << program.name;
    return documented != nullptr ? *documented : DocumentedPrograms[0];
}

}  // namespace

// The one reader of whole numbers: the whole text, an optional sign, within the range it
// is given, whatever the range's width (a seed's 0 to 4294967295 is beyond a 32-bit long).
TEST(OptionTables, WholeNumbersAreReadWithinTheirRange) {
    constexpr int64_t Max64 = INT64_MAX, Min64 = INT64_MIN;
    struct Case {
        const char *text;
        int64_t lowest, highest;
        bool good;
        int64_t number;  // what was read, when good
    };
    const Case cases[] = {
        {"7", 0, UINT32_MAX, true, 7},
        {"0", 0, UINT32_MAX, true, 0},
        {"4294967295", 0, UINT32_MAX, true, 4294967295LL},
        {"4294967296", 0, UINT32_MAX, false, 0},
        {"007", 0, 10, true, 7},
        {"10", 0, 10, true, 10},
        {"11", 0, 10, false, 0},
        {"-5", -5, 5, true, -5},
        {"-6", -5, 5, false, 0},
        {"+5", -5, 5, true, 5},
        {"-0", 0, 5, true, 0},
        {"-1", 0, 5, false, 0},
        {"+-5", -5, 5, false, 0},
        {"-+5", -5, 5, false, 0},
        {"++5", -5, 5, false, 0},
        {"+", 0, 5, false, 0},
        {"-", 0, 5, false, 0},
        {"", 0, 5, false, 0},
        {"12a", 0, 100, false, 0},
        {"1.5", 0, 100, false, 0},
        {" 1", 0, 100, false, 0},
        {"1 ", 0, 100, false, 0},
        {"0x10", 0, 100, false, 0},
        {"1e3", 0, 10000, false, 0},
        {"9223372036854775807", 0, Max64, true, Max64},
        {"9223372036854775808", 0, Max64, false, 0},
        {"-9223372036854775808", Min64, 0, true, Min64},
        {"-9223372036854775809", Min64, 0, false, 0},
        {"99999999999999999999999", Min64, Max64, false, 0},
    };
    for (const Case &c : cases) {
        int64_t number = 42;
        EXPECT_EQ(ReadWholeNumber(c.text, c.lowest, c.highest, &number), c.good) << c.text;
        EXPECT_EQ(number, c.good ? c.number : 42) << c.text;
    }
    // Into narrower integers: the seed's 32 bits unsigned, a long of either width.
    uint32_t seed = 0;
    EXPECT_TRUE(ReadWholeNumber("4294967295", 0, UINT32_MAX, &seed));
    EXPECT_EQ(seed, UINT32_MAX);
    long frames = 0;
    EXPECT_TRUE(ReadWholeNumber("+1000000000", 0, 1000000000, &frames));
    EXPECT_EQ(frames, 1000000000L);
}

// The headless runner's seed takes the whole 32-bit range, and nothing beyond it.
TEST(OptionTables, CaptureSeedTakesTheWhole32BitRange) {
    struct Case {
        const char *value;
        const char *error;  // "" when accepted
        uint32_t seed;
    };
    const Case cases[] = {
        {"7", "", 7},
        {"0", "", 0},
        {"4294967295", "", 4294967295u},
        {"4294967296", "bad value for --seed: '4294967296'", 0},
        {"-1", "bad value for --seed: '-1'", 0},
        {"7x", "bad value for --seed: '7x'", 0},
    };
    for (const Case &c : cases) {
        CaptureOptions options;
        EXPECT_EQ(ParseCaptureInto({"--seed", c.value}, &options), c.error) << c.value;
        if (std::string(c.error).empty()) {
            EXPECT_EQ(options.seed, c.seed) << c.value;
        }
    }
}

// The demo's numbers: --display, --audio-offset and --seed take a whole number in their
// range and nothing else, with the one-line reason for the rest.
TEST(OptionTables, DemoNumbersAreWholeAndWithinTheirRange) {
    struct Case {
        std::vector<std::string> words;
        int display, audioOffsetMs;  // what was read, when accepted
        const char *error;           // "" when accepted
        long long seed = -1;         // -1: no seed given
    };
    const Case cases[] = {
        {{}, 0, 0, ""},
        {{"--audio-offset", "180"}, 0, 180, ""},
        {{"--audio-offset=-150"}, 0, -150, ""},
        {{"--audio-offset", "+2000"}, 0, 2000, ""},
        {{"--audio-offset", "-2000", "--display", "2"}, 2, -2000, ""},
        {{"--audio-offset", "2001"}, 0, 0, "bad value for --audio-offset: '2001'"},
        {{"--audio-offset=-2001"}, 0, 0, "bad value for --audio-offset: '-2001'"},
        {{"--audio-offset", "15ms"}, 0, 0, "bad value for --audio-offset: '15ms'"},
        {{"--audio-offset", "1.5"}, 0, 0, "bad value for --audio-offset: '1.5'"},
        {{"--audio-offset", "+-5"}, 0, 0, "bad value for --audio-offset: '+-5'"},
        {{"--audio-offset="}, 0, 0, "bad value for --audio-offset: ''"},
        {{"--display", "+3"}, 3, 0, ""},
        {{"--display", "-1"}, 0, 0, "bad value for --display: '-1'"},
        {{"--seed", "4294967295"}, 0, 0, "", 4294967295LL},
        {{"--seed=0", "--audio-offset", "5"}, 0, 5, "", 0},
        {{"--seed", "4294967296"}, 0, 0, "bad value for --seed: '4294967296'"},
        {{"--seed", "-1"}, 0, 0, "bad value for --seed: '-1'"},
        {{"--seed", "12a"}, 0, 0, "bad value for --seed: '12a'"},
        {{"--seed="}, 0, 0, "bad value for --seed: ''"},
    };
    for (const Case &c : cases) {
        const std::string last = c.words.empty() ? "" : c.words.back();
        DemoOptions options;
        EXPECT_EQ(ParseDemoInto(c.words, &options), c.error) << last;
        if (!std::string(c.error).empty()) continue;
        EXPECT_EQ(options.display, c.display) << last;
        EXPECT_EQ(options.audioOffsetMs, c.audioOffsetMs) << last;
        EXPECT_EQ(options.seeded, c.seed >= 0) << last;
        if (c.seed >= 0) {
            EXPECT_EQ(options.seed, uint32_t(c.seed)) << last;
        }
    }
}

// --at's help and manual text name the moments of the step table, each once, in its order.
TEST(OptionTables, AtTextsNameTheStepTablesMoments) {
    const std::string help = DemoAtHelp.data(), manual = DemoAtManual.data();
    EXPECT_EQ(help.size() + 1, DemoAtHelp.size());
    EXPECT_EQ(manual.size() + 1, DemoAtManual.size());
    EXPECT_EQ(help, "start at that moment: seconds, m:ss, or a step (" + MomentStepNames() + ")");
    size_t from = 0;
    for (const MomentStep &moment : MomentSteps) {
        const std::string quoted = std::string(1, '`').append(moment.name).append(1, '`');
        const size_t at = manual.find(quoted, from);
        ASSERT_NE(at, std::string::npos) << moment.name;
        from = at + 1;
    }
    EXPECT_NE(manual.find("`closing`. The frames before it run unseen"), std::string::npos);
}

// The parser knows exactly the table's names: each is taken, with or without a value as
// the table says, and any other word is refused as unknown.
TEST(OptionTables, ParsersKnowTheTableNamesAndNoOther) {
    for (const Program &program : Programs) {
        for (size_t n = 0; n < program.count; ++n) {
            const std::string name = program.table[n].name;
            const std::string unknown = "unknown option ";
            if (program.table[n].value == nullptr) {
                EXPECT_EQ(program.parse({name}), "") << name;
                EXPECT_EQ(program.parse({name + "=1"}), "option " + name + " takes no value");
            } else {
                EXPECT_EQ(program.parse({name}), "option " + name + " needs a value");
                for (const std::vector<std::string> &words :
                     {std::vector<std::string>{name, "x"}, std::vector<std::string>{name + "=x"}})
                    EXPECT_EQ(program.parse(words).rfind(unknown, 0), std::string::npos) << name;
            }
        }
        for (const char *word : {"--nonesuch", "-help", "help", "--nonesuch=1"})
            EXPECT_EQ(program.parse({word}), std::string("unknown option ") + word) << program.name;
    }
}

// The usage lists every option of the table at the start of a line, once, and fits an
// 80-column terminal.
TEST(OptionTables, UsageListsEveryOptionWithinEightyColumns) {
    for (const Program &program : Programs) {
        std::istringstream usage(program.usage);
        Names listed;
        for (std::string line; std::getline(usage, line);) {
            EXPECT_LE(line.size(), 79u) << program.name << ": " << line;
            if (line.rfind("  --", 0) == 0) listed.insert(OptionNamesIn(line).front());
        }
        EXPECT_EQ(listed, TableNames(program)) << program.name;
    }
}

// A help too long for one line goes on under its column; a head too wide for the column
// puts its help on the next line.
TEST(OptionTables, UsageLinesWrapUnderTheHelpColumn) {
    const OptionInfo table[] = {
        {0, "--long", "N",
         "one two three four five six seven eight nine ten eleven twelve "
         "thirteen fourteen",
         "Text."},
        {1, "--a-very-long-name", "VALUE", "short", "Text."},
    };
    EXPECT_EQ(OptionUsageLines(table, std::size(table), 20),
              "  --long N          one two three four five six seven eight nine ten eleven\n"
              "                    twelve thirteen fourteen\n"
              "  --a-very-long-name VALUE\n"
              "                    short\n");
}

// The table of the option-document writer is the program's own.
TEST(OptionTables, WriterDocumentsEachProgramsTable) {
    for (const Program &program : Programs) {
        const DocumentedProgram &documented = Documented(program);
        EXPECT_EQ(documented.table, program.table) << program.name;
        EXPECT_EQ(documented.count, program.count) << program.name;
        std::string error;
        EXPECT_TRUE(ManualTextsHold(documented, &error)) << error;
    }
}

// The manual text's marks as each document writes them: in roff, `literal` bold and *name*
// italic, minus signs and backslashes escaped, a sentence a line, no line taken for a
// request; in Markdown the text as it is, its '|' escaped.
TEST(OptionTables, ManualTextsBecomeRoffAndMarkdown) {
    struct Case {
        const char *value;
        const char *manual;
        const char *roff;      // the entry below ".SH OPTIONS"
        const char *markdown;  // the row
    };
    const Case cases[] = {
        {nullptr, "Print the usage and exit.",
         ".TP\n\\fB\\-\\-opt\\fR\nPrint the usage and exit.\n",
         "| `--opt` | Print the usage and exit. |\n"},
        {"LIST|all", "Save *a*-*b* under `--out`. Then stop.",
         ".TP\n\\fB\\-\\-opt\\fR \\fILIST|all\\fR\n"
         "Save \\fIa\\fR\\-\\fIb\\fR under \\fB\\-\\-out\\fR.\nThen stop.\n",
         "| `--opt LIST\\|all` | Save *a*-*b* under `--out`. Then stop. |\n"},
        {"N", "As `\"ev\":\"step\"` or `a\\b`. .mp4 files.",
         ".TP\n\\fB\\-\\-opt\\fR \\fIN\\fR\n"
         "As \\fB\"ev\":\"step\"\\fR or \\fBa\\eb\\fR.\n\\&.mp4 files.\n",
         "| `--opt N` | As `\"ev\":\"step\"` or `a\\b`. .mp4 files. |\n"},
    };
    for (const Case &c : cases) {
        const OptionInfo table[] = {{0, "--opt", c.value, "help", c.manual}};
        const DocumentedProgram program = {"program", table, 1};
        EXPECT_EQ(ManualOptions(program), std::string(".SH OPTIONS\n") + c.roff);
        EXPECT_EQ(MarkdownOptions(program),
                  std::string("| option | what it does |\n|---|---|\n") + c.markdown);
    }
    // A mark left open, a text missing, a template without its marker line: refused.
    std::string page, error;
    for (const char *manual : {"Save `all.", "Save *N.", "", static_cast<const char *>(nullptr)}) {
        const OptionInfo table[] = {{0, "--opt", nullptr, "help", manual}};
        EXPECT_FALSE(ManualPage({"program", table, 1}, std::string(ManualOptionsMarker) + "\n",
                                &page, &error));
        EXPECT_NE(error.find("--opt"), std::string::npos) << error;
    }
    const OptionInfo table[] = {{0, "--opt", nullptr, "help", "Text."}};
    EXPECT_FALSE(ManualPage({"program", table, 1}, ".SH NAME\n", &page, &error));
    EXPECT_TRUE(ManualPage({"program", table, 1},
                           std::string(".SH NAME\n") + ManualOptionsMarker + "\n.SH FILES\n", &page,
                           &error));
    EXPECT_EQ(page, ".SH NAME\n.SH OPTIONS\n.TP\n\\fB\\-\\-opt\\fR\nText.\n.SH FILES\n");
}

// The manual page written from its template has an entry under OPTIONS for every option of
// the table, in its order, and names no option outside the table anywhere (the template's
// synopsis and description included).
TEST(OptionTables, ManualPagesListEveryOptionAndNoOther) {
    for (const Program &program : Programs) {
        const std::string pageTemplate = SourceText(program.manualTemplate);
        ASSERT_FALSE(pageTemplate.empty()) << "cannot read " << program.manualTemplate;
        std::string page, error;
        ASSERT_TRUE(ManualPage(Documented(program), pageTemplate, &page, &error)) << error;
        const std::vector<std::string> lines = Lines(page);
        const Names table = TableNames(program);
        std::vector<std::string> entries, inOrder;
        bool inOptions = false;
        for (size_t n = 0; n < lines.size(); ++n) {
            if (lines[n].rfind(".SH", 0) == 0) inOptions = lines[n] == ".SH OPTIONS";
            if (inOptions && lines[n] == ".TP" && n + 1 < lines.size()) {
                std::vector<std::string> names = OptionNamesIn(lines[n + 1]);
                if (!names.empty()) entries.push_back(names.front());
            }
            for (const std::string &name : OptionNamesIn(lines[n]))
                EXPECT_EQ(table.count(name), 1u) << program.manualTemplate << ": " << name;
        }
        for (size_t n = 0; n < program.count; ++n) inOrder.push_back(program.table[n].name);
        EXPECT_EQ(entries, inOrder) << program.manualTemplate;
    }
}

// The README's section "Options of PROGRAM" holds the table velk-optiondoc writes from the
// option table, and names no option outside it.
TEST(OptionTables, ReadmeTablesAreWrittenFromTheOptionTables) {
    const std::string readme = SourceText("README.md");
    ASSERT_FALSE(readme.empty()) << "cannot read README.md";
    for (const Program &program : Programs) {
        const DocumentedProgram &documented = Documented(program);
        const std::string heading = std::string("### Options of ") + program.name;
        size_t begin = 0, end = 0;
        ASSERT_TRUE(FindReadmeOptions(readme, documented, &begin, &end))
            << "no table under " << heading;
        EXPECT_EQ(readme.substr(begin, end - begin), MarkdownOptions(documented))
            << heading << ": build/bin/velk-optiondoc --readme README.md rewrites it";
        const Names table = TableNames(program);
        bool inSection = false;
        for (const std::string &line : Lines(readme)) {
            if (line.rfind("#", 0) == 0) inSection = line == heading;
            if (!inSection) continue;
            for (const std::string &name : OptionNamesIn(line))
                EXPECT_EQ(table.count(name), 1u) << heading << ": " << name;
        }
    }
}
