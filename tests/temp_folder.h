// temp_folder.h - a test's own empty folder under the system's temporary folder, made
// exclusively (no other process or test can be given the same one) and removed with all
// it holds when the object goes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#if defined(_WIN32)
#include <process.h>

#include <chrono>
#include <random>
#else
#include <cstdlib>
#endif

class TempFolder {
  public:
    // Makes "velk-LABEL-XXXXXX" in the temporary folder; Path() is empty when it cannot be
    // made.
    explicit TempFolder(const std::string &label) {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error) return;
        const std::string stem = (base / ("velk-" + label + "-")).string();
#if defined(_WIN32)
        // No mkdtemp: a random name, taken only when this call made the folder (an existing
        // one makes create_directory return false), tried again on a collision.
        std::mt19937_64 random(
            std::random_device{}() ^ static_cast<uint64_t>(_getpid()) << 32 ^
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = stem;
            for (int n = 0; n < 8; ++n) name += digits[random() % 36];
            if (std::filesystem::create_directory(name, error)) {
                folder_ = name;
                return;
            }
            if (error) return;
        }
#else
        std::string name = stem + "XXXXXX";
        if (mkdtemp(name.data()) != nullptr) folder_ = name;
#endif
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::filesystem::path &Path() const { return folder_; }
    std::string String() const { return folder_.string(); }

  private:
    std::filesystem::path folder_;
};
