// capture_trace.cpp - the headless run's trace: steps, sound calls, sleeps, message boxes
// and the end, as JSON lines.
#include "tools/capture/capture_trace.h"

#include <cstdio>

#include "tools/capture/capture_state.h"

namespace {

// Null while no trace is open; TraceLine tests it, so the events can be called whether or not
// --trace was given.
std::FILE *Trace = nullptr;

// Returns the text with its quotes. It must not be null; bytes from 0x20 up, apart from the quote
// and the backslash, pass through unchanged.
std::string JsonText(const char *text) {
    std::string out = "\"";
    for (const char *c = text; *c != '\0'; ++c) {
        // Where char is signed, a byte such as 0xE9 would be negative and fall under the test for
        // control characters below.
        unsigned char u = static_cast<unsigned char>(*c);
        if (u == '"' || u == '\\') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        } else {
            out += static_cast<char>(u);
        }
    }
    return out + "\"";
}

// Takes the fields without braces and adds the frame count last: a 20 ms sleep after 5 presents
// gives {"ev":"sleep","ms":20,"frame":5}.
void TraceLine(const std::string &fields) {
    if (Trace == nullptr) return;
    std::fprintf(Trace, "{%s,\"frame\":%ld}\n", fields.c_str(), FramesPresented());
}

}  // namespace

bool OpenTrace(const std::string &path) {
    Trace = std::fopen(path.c_str(), "wb");
    return Trace != nullptr;
}

void TraceStep(const SequenceStep &step) {
    std::string fields = "\"ev\":\"step\",\"name\":" + JsonText(step.name);
    // A step without an argument has no "arg" key at all; otherwise the text is used when there is
    // one, and the number if not.
    if (step.hasArgument) {
        fields += ",\"arg\":";
        fields += step.text != nullptr ? JsonText(step.text) : std::to_string(step.number);
    }
    TraceLine(fields);
}

void TraceSoundCall(const SoundCall &call) {
    std::string fields = "\"ev\":\"sound\",\"call\":" + JsonText(call.name) + ",\"args\":[";
    for (int i = 0; i < call.argumentCount; ++i) {
        if (i > 0) fields += ',';
        const SoundArgument &argument = call.arguments[i];
        fields +=
            argument.text != nullptr ? JsonText(argument.text) : std::to_string(argument.number);
    }
    fields += "],\"result\":";
    // The key is written for calls without a result too, as null, which keeps them apart from a
    // result of 0.
    fields += call.hasResult ? std::to_string(call.result) : "null";
    TraceLine(fields);
}

void TraceSleep(int ms) { TraceLine("\"ev\":\"sleep\",\"ms\":" + std::to_string(ms)); }

void TraceSeek(int64_t slot) { TraceLine("\"ev\":\"seek\",\"slot\":" + std::to_string(slot)); }

void TraceMessageBox(const char *text, int flags) {
    TraceLine("\"ev\":\"box\",\"text\":" + JsonText(text) + ",\"flags\":" + std::to_string(flags));
}

void TraceEnd() {
    TraceLine("\"ev\":\"end\",\"code\":0");
    CloseTrace();
}

void CloseTrace() {
    if (Trace != nullptr) std::fclose(Trace);
    // Cleared so that a second close does nothing and later events are dropped instead of written
    // to a closed file.
    Trace = nullptr;
}
