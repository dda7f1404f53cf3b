#include "db/backups.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <set>
#include <system_error>
#include <vector>

#include "db/db_error.hpp"

namespace dovrik::db {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kTimestampLength = 19;  // 20261203T071502045Z

std::string format_time(Clock::time_point time, const char* format, bool utc) {
    const std::time_t seconds = Clock::to_time_t(time);
    std::tm parts{};
    if (utc) {
        gmtime_r(&seconds, &parts);
    } else {
        localtime_r(&seconds, &parts);
    }
    char buffer[64];
    const std::size_t length = std::strftime(buffer, sizeof buffer, format, &parts);
    return std::string(buffer, length);
}

bool starts_with(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}
bool ends_with(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

[[noreturn]] void fail(const std::error_code& error) {
    throw DbError::filesystem(error.message());
}

// Regular files in `dir` whose names start with `prefix`, sorted ascending by full path.
std::vector<fs::path> list_group(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> group;
    std::error_code error;
    fs::directory_iterator it(dir, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        std::error_code kind_error;
        if (starts_with(it->path().filename().string(), prefix) &&
            it->is_regular_file(kind_error)) {
            group.push_back(it->path());
        }
    }
    if (error) fail(error);
    std::sort(group.begin(), group.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    return group;
}

fs::path with_suffix(const fs::path& path, const std::string& suffix) {
    return path.parent_path() / (path.filename().string() + suffix);
}

}  // namespace

std::string backup_timestamp(Clock::time_point time) {
    const auto since_epoch = time.time_since_epoch();
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count() % 1000;
    const auto whole = std::chrono::floor<std::chrono::seconds>(time);
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(millis < 0 ? 0 : millis));
    return format_time(whole, "%Y%m%dT%H%M%S", true) + digits + "Z";
}

std::string local_date(Clock::time_point time) {
    return format_time(time, "%Y-%m-%d", false);
}

std::string manual_label(std::string_view reason) {
    std::string label;
    for (const char c : reason) {
        if (label.size() == 32) break;
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (allowed) label.push_back(c);
    }
    return label;
}

std::string premigration_label(int version) {
    return "premigration-v" + std::to_string(version);
}
std::string daily_label(const std::string& date) {
    return "daily-" + date;
}

std::string backup_stem(const fs::path& database_path) {
    const std::string stem = database_path.stem().string();
    return stem.empty() ? "dovrik" : stem;
}

fs::path write_backup(const fs::path& database_path, const fs::path& backups_dir,
                      const std::string& label, std::size_t retention, std::string_view prefix,
                      Clock::time_point now) {
    std::error_code error;
    fs::create_directories(backups_dir, error);
    if (error) fail(error);

    const std::string group_prefix = std::string(prefix) + backup_stem(database_path) + "_";
    // Two backups of a group within one millisecond would share a timestamp, and the name order
    // would then follow the labels, so pruning could delete the copy just written. The later
    // backup takes the next free millisecond instead.
    std::set<std::string> taken;
    for (const fs::path& path : list_group(backups_dir, group_prefix)) {
        taken.insert(path.filename().string().substr(group_prefix.size(), kTimestampLength));
    }
    fs::path target;
    for (int attempt = 0;; ++attempt) {
        const std::string timestamp = backup_timestamp(now);
        now += std::chrono::milliseconds(1);
        if (taken.count(timestamp) && attempt < 1000) continue;
        target = backups_dir / (group_prefix + timestamp + "_" + label + ".db");
        if (fs::copy_file(database_path, target, fs::copy_options::none, error)) break;
        if (error == std::errc::file_exists && attempt < 1000) continue;
        if (error != std::errc::file_exists) {
            std::error_code ignored;
            fs::remove(target, ignored);  // no half-written copy stays behind
        }
        fail(error);
    }

    std::vector<fs::path> group = list_group(backups_dir, group_prefix);
    const std::size_t excess = group.size() > retention ? group.size() - retention : 0;
    for (std::size_t i = 0; i < excess; ++i) {
        fs::remove(group[i], error);
        if (error) fail(error);
    }
    return target;
}

bool daily_backup_done(const fs::path& backups_dir, const std::string& stem,
                       const std::string& date) {
    const std::string prefix = std::string(kDailyPrefix) + stem + "_";
    const std::string suffix = "_" + daily_label(date) + ".db";
    std::error_code error;
    fs::directory_iterator it(backups_dir, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (starts_with(name, prefix) && ends_with(name, suffix)) return true;
    }
    return false;
}

fs::path set_aside(const fs::path& database_path, Clock::time_point now) {
    static constexpr const char* kCompanions[] = {"db-wal", "db-shm"};
    const auto companion_of = [](fs::path path, const char* extension) {
        return path.replace_extension(extension);
    };
    std::error_code error;
    fs::path target;
    // A second start-over within the same second must not replace the first set-aside file:
    // that file may be the only copy of the user's old data.
    for (int attempt = 0;; ++attempt) {
        target = database_path;
        target.replace_extension("db.orphaned-" + format_time(now, "%Y%m%dT%H%M%SZ", true));
        bool taken = fs::exists(target, error);
        for (const char* extension : kCompanions) {
            taken = taken || fs::exists(with_suffix(target, std::string("-") + extension), error);
        }
        if (!taken) break;
        if (attempt >= 1000) fail(std::make_error_code(std::errc::file_exists));
        now += std::chrono::seconds(1);
    }

    fs::rename(database_path, target, error);
    if (error) fail(error);
    for (const char* extension : kCompanions) {
        const fs::path companion = companion_of(database_path, extension);
        if (!fs::exists(companion, error)) continue;
        fs::rename(companion, with_suffix(target, std::string("-") + extension), error);
        if (error) fail(error);
    }
    return target;
}

}  // namespace dovrik::db
