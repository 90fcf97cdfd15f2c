// modcheck.cpp - listens to a module for us: loads it with libopenmpt and reports what
// the loader said, the length, the peak and loudness over time, quiet gaps, the balance
// of low / mid / high frequencies and what happens at the loop.
//   velk-modcheck FILE [--wav OUT.wav]      exit 0 when clean, 1 when something is wrong
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int Rate = 44100;
// Counts loader messages; main reads it right after loading, so a single message is enough to fail
// the module.
int LogCount = 0;

void LogMessage(const char *message, void *) {
    LogCount++;
    std::printf("  loader: %s\n", message);
}

// Zero maps to -200 dB rather than minus infinity, so silence prints as a plain number and still
// compares as quieter than any threshold used here. An amplitude of 0.5 gives about -6.02.
double Db(double v) { return v > 0 ? 20.0 * std::log10(v) : -200.0; }

// Integers go out in the host's byte order, which matches WAV only on a little-endian machine.
void WriteWav(const char *path, const std::vector<float> &lr) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char *>(&v), 2); };
    // The vector counts single values, not stereo frames, and each becomes two bytes: one second
    // is 88200 values, so 176400 bytes.
    uint32_t bytes = uint32_t(lr.size() * 2);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16), u16(1), u16(2), u32(Rate), u32(Rate * 4), u16(4), u16(16);
    out.write("data", 4);
    u32(bytes);
    // Clamping comes before scaling so that a peak beyond full scale cannot wrap around in
    // int16_t; 1.3 becomes 32767 and -1.0 becomes -32767.
    for (float v : lr) u16(uint16_t(int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--wav") == 0)) {
        std::fprintf(stderr, "usage: velk-modcheck FILE [--wav OUT.wav]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.empty()) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }
    int error = 0;
    const char *errorText = nullptr;
    openmpt_module *mod =
        openmpt_module_create_from_memory2(data.data(), data.size(), LogMessage, nullptr, nullptr,
                                           nullptr, &error, &errorText, nullptr);
    if (!mod) {
        std::printf("%s: not loaded: %s\n", argv[1], errorText ? errorText : "?");
        return 1;
    }
    bool bad = LogCount > 0;
    const char *keys[] = {"type_long", "title", "warnings"};
    for (const char *k : keys) {
        const char *v = openmpt_module_get_metadata(mod, k);
        std::printf("%-10s %s\n", k, v);
        // This test has to come before the string is freed below.
        if (std::strcmp(k, "warnings") == 0 && v[0]) bad = true;
        openmpt_free_string(v);
    }
    double duration = openmpt_module_get_duration_seconds(mod);
    std::printf("channels %d  orders %d  patterns %d  samples %d  instruments %d\n",
                openmpt_module_get_num_channels(mod), openmpt_module_get_num_orders(mod),
                openmpt_module_get_num_patterns(mod), openmpt_module_get_num_samples(mod),
                openmpt_module_get_num_instruments(mod));
    std::printf("duration %.2f s (%d:%05.2f)\n", duration, int(duration) / 60,
                std::fmod(duration, 60.0));

    // Render once through, then on past the end to hear the loop.
    openmpt_module_set_repeat_count(mod, -1);
    // With endless repeat the module never ends by itself, so this frame count, the song plus 20
    // seconds, bounds the render.
    size_t total = size_t((duration + 20.0) * Rate);
    std::vector<float> lr(total * 2);
    size_t done = 0;
    double loopOrderTime = -1;
    // Stays -1 until the position is taken, which also makes the check in the loop fire once only.
    int orderAfterLoop = -1;
    while (done < total) {
        size_t n = std::min<size_t>(1024, total - done);
        size_t got = openmpt_module_read_interleaved_float_stereo(mod, Rate, n, &lr[done * 2]);
        if (got == 0) break;
        done += got;
        // The position is taken at the first block that ends over a second past the song's length,
        // by when playback has wrapped to its loop point.
        if (orderAfterLoop < 0 && done > size_t((duration + 1.0) * Rate)) {
            orderAfterLoop = openmpt_module_get_current_order(mod);
            loopOrderTime = openmpt_module_get_position_seconds(mod);
        }
    }
    lr.resize(done * 2);
    size_t songFrames = std::min(done, size_t(duration * Rate));

    // Peak, loudness and band balance over the song once through.
    double peak = 0, sum = 0, low = 0, mid = 0, high = 0;
    double lpA = 0, lpB = 0;  // one-pole low-passes at 200 Hz and 2 kHz
    // Each step moves the filter this fraction of the way to the input: about 0.028 for ca and
    // 0.248 for cb.
    double ca = 1 - std::exp(-2 * M_PI * 200.0 / Rate),
           cb = 1 - std::exp(-2 * M_PI * 2000.0 / Rate);
    for (size_t i = 0; i < songFrames; i++) {
        // Loudness and bands use the mono mean, where opposite channels cancel, while the peak
        // looks at left and right separately.
        double m = 0.5 * (lr[2 * i] + lr[2 * i + 1]);
        peak = std::max({peak, double(std::fabs(lr[2 * i])), double(std::fabs(lr[2 * i + 1]))});
        sum += m * m;
        lpA += ca * (m - lpA);
        lpB += cb * (m - lpB);
        low += lpA * lpA;
        // The three signals add back up to m, but their energies overlap and do not add up to sum,
        // so the percentages are taken of low + mid + high.
        mid += (lpB - lpA) * (lpB - lpA);
        high += (m - lpB) * (m - lpB);
    }
    double rms = std::sqrt(sum / std::max<size_t>(1, songFrames));
    std::printf("peak %.2f dBFS  rms %.2f dBFS\n", Db(peak), Db(rms));
    double bands = low + mid + high;
    std::printf("energy: low (<200 Hz) %.0f%%  mid %.0f%%  high (>2 kHz) %.0f%%\n",
                100 * low / bands, 100 * mid / bands, 100 * high / bands);
    if (peak >= 1.0) bad = true;

    // Loudness every 5 seconds, and the longest stretch quieter than -50 dBFS (100 ms steps).
    std::printf("rms per 5 s:");
    for (size_t s = 0; s < songFrames; s += 5 * Rate) {
        double acc = 0;
        // The last window may be shorter, hence the division by e - s, which is above zero because
        // s < songFrames.
        size_t e = std::min(songFrames, s + 5 * Rate);
        for (size_t i = s; i < e; i++)
            acc += 0.5 * (lr[2 * i] * lr[2 * i] + lr[2 * i + 1] * lr[2 * i + 1]);
        std::printf(" %.0f", Db(std::sqrt(acc / (e - s))));
    }
    std::printf("\n");
    double quiet = 0, longest = 0;
    // Runs to done rather than songFrames, so a gap across the loop point counts; a last piece
    // under 100 ms is dropped.
    for (size_t s = 0; s + Rate / 10 <= done; s += Rate / 10) {
        double acc = 0;
        for (size_t i = s; i < s + Rate / 10; i++)
            acc += 0.5 * (lr[2 * i] * lr[2 * i] + lr[2 * i + 1] * lr[2 * i + 1]);
        if (Db(std::sqrt(acc / (Rate / 10))) < -50)
            quiet += 0.1;
        else
            quiet = 0;
        longest = std::max(longest, quiet);
    }
    std::printf("longest quiet stretch %.1f s (whole render, through the loop)\n", longest);
    // Ten quiet steps add up to no more than 1.0 and pass; the eleventh, at about 1.1 s, fails.
    if (longest > 1.0) bad = true;
    std::printf("after the loop: order %d at %.2f s of the song; rendered %.1f s in all\n",
                orderAfterLoop, loopOrderTime, double(done) / Rate);
    if (argc == 4) WriteWav(argv[3], lr);
    openmpt_module_destroy(mod);
    std::printf("%s\n", bad ? "PROBLEMS" : "clean");
    return bad ? 1 : 0;
}
