/*
 * Makes durable, private copies of an account's database file in a backups folder, and renames the
 * file and its WAL companions aside for start-over. write_backup clears leftover incomplete copies
 * of the stem, copies the file under an incomplete name with copy_durably, gives it a free backup
 * name through rename_no_replace, flushes the folder, then prunes the oldest other members of its
 * group. set_aside_place picks a free name before anything moves, set_aside_to moves the files and
 * reverses its own moves on failure, and put_back moves them back, so a caller can choose the name
 * apart from the move. Failures surface as DbError::filesystem carrying the operating system's
 * text.
 */
#include "db/backups.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include "db/db_error.hpp"
#include "db/private_files.hpp"

namespace dovrik::db {
namespace {

namespace fs = std::filesystem;

// The length of backup_timestamp's output: 8 date digits, "T", 6 time digits, 3 millisecond digits
// and "Z"; write_backup uses it to cut the timestamp out of a group member's name.
constexpr std::size_t kTimestampLength = 19;  // 20261203T071502045Z
// The backup kinds whose leftover incomplete copies remove_incomplete_copies clears; each yields
// its own incomplete prefix.
constexpr std::string_view kKindPrefixes[] = {kManualPrefix, kPremigrationPrefix, kDailyPrefix};
// Suffixes of the SQLite companion files; companion_of puts them in place of the database's
// extension, set_aside_companion appends them after a dash.
constexpr const char* kCompanions[] = {"db-wal", "db-shm"};

// The reentrant gmtime_r and localtime_r keep no shared static state; strftime answers 0 when the
// result does not fit the 64 bytes, which yields an empty string.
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

// Turns any error code into the database error family, so failures here reach callers as
// DbError::filesystem.
[[noreturn]] void fail(const std::error_code& error) {
    throw DbError::filesystem(error.message());
}
// Reads errno at once, so it must be called before anything else that could overwrite errno.
[[noreturn]] void fail_errno() {
    fail(std::error_code(errno, std::generic_category()));
}

// Owns a raw descriptor and closes it when it goes out of scope; copying is deleted so that two
// owners never close the same number. A negative value means no descriptor.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    // Closes now, reporting the error a deferred write may only show here.
    void close() {
        // The object is marked empty before closing, so the destructor does not close the number
        // again even when close fails and throws.
        const int fd = std::exchange(fd_, -1);
        if (::close(fd) != 0) fail_errno();
    }

  private:
    int fd_;
};

// Loops because write may accept only part of the buffer; a call interrupted by a signal (EINTR)
// is retried, and the pointer advances past the bytes accepted.
void write_all(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail_errno();
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Writes a new file `to` (0600, refusing an existing name) with every byte of `from`, and
// flushes it to the disk before answering.
void copy_durably(const fs::path& from, const fs::path& to) {
    const FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) fail_errno();
    // The source size is taken up front so the copied total can be checked against it at the end.
    struct stat source {};
    if (::fstat(in.get(), &source) != 0) fail_errno();
    FileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out) fail_errno();
    ::fchmod(out.get(), 0600);  // the umask may have taken bits from the mode above

    // 8 << 20 bytes (8 MiB) per call, for copy_file_range and for read alike.
    constexpr std::size_t kChunk = 8 << 20;
    // Starts with the kernel-side copy and switches for good to read and write once the kernel
    // reports it cannot copy between these descriptors.
    bool in_kernel = true;
    std::vector<char> buffer;
    off_t copied = 0;
    while (true) {
        ssize_t moved = 0;
        if (in_kernel) {
            // Null offsets make both descriptors advance their own file positions, so the
            // user-space path continues exactly where the kernel copy stopped.
            moved = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, kChunk, 0);
            if (moved < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                              errno == EOPNOTSUPP || errno == EPERM)) {
                in_kernel = false;  // not across these file systems: copy through user space
                continue;
            }
        } else {
            // Sized on first use, so the kernel path never allocates the buffer; later resizes to
            // the same size do nothing.
            buffer.resize(kChunk);
            moved = ::read(in.get(), buffer.data(), buffer.size());
            if (moved > 0) write_all(out.get(), buffer.data(), static_cast<std::size_t>(moved));
        }
        // Shared by both paths: an interrupted call is retried, any other negative result fails
        // with errno.
        if (moved < 0) {
            if (errno == EINTR) continue;
            fail_errno();
        }
        // Zero bytes moved means the end of the source was reached.
        if (moved == 0) break;
        copied += moved;
    }
    // A total that differs from the size read at the start, such as a file that grew or shrank
    // during the copy, counts as an I/O error.
    if (copied != source.st_size) fail(std::make_error_code(std::errc::io_error));
    // The data is flushed before close so it is on the disk before the caller renames the copy to
    // a backup name; out.close() then reports any error that only the close shows.
    if (::fsync(out.get()) != 0) fail_errno();
    out.close();
}

// Gives `from` the name `to` unless `to` exists; false when it does.
bool rename_no_replace(const fs::path& from, const fs::path& to) {
    // RENAME_NOREPLACE checks the target and renames in one atomic step, so no other file can take
    // the name between a check and the rename.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno == EEXIST) return false;
    // Only errors that mean the flag is unsupported fall through to the hard-link path; any other
    // failure, such as a missing source, is thrown.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) fail_errno();
    // A file system without RENAME_NOREPLACE: a hard link refuses a taken name as well.
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) return false;
        fail_errno();
    }
    ::unlink(from.c_str());  // a leftover second name is an incomplete-copy name, cleared later
    return true;
}

// Regular files in `dir` whose names start with `prefix`, sorted ascending by full path.
std::vector<fs::path> list_group(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> group;
    std::error_code error;
    fs::directory_iterator it(dir, error);
    // The loop ends at the first listing error instead of repeating it; the error is thrown after
    // the loop, so here a folder that cannot be listed fails, unlike in daily_backup_done.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        // A member whose type cannot be read counts as not regular and is left out rather than
        // failing the listing.
        std::error_code kind_error;
        if (starts_with(it->path().filename().string(), prefix) &&
            it->is_regular_file(kind_error)) {
            group.push_back(it->path());
        }
    }
    if (error) fail(error);
    // Every member shares the prefix followed by a fixed-width timestamp, so name order is time
    // order: 20261203T071502045Z sorts before 20261203T071502046Z, putting the oldest first.
    std::sort(group.begin(), group.end(),
              [](const fs::path& a, const fs::path& b) { return a.native() < b.native(); });
    return group;
}

// Copies of `stem` that a crash stopped before they got their backup names.
void remove_incomplete_copies(const fs::path& backups_dir, const std::string& stem) {
    // Each kind gets its own incomplete prefix, e.g. kIncompletePrefix + "daily-" + stem + "_", so
    // one call clears the stem's leftovers of all three kinds.
    for (const std::string_view kind : kKindPrefixes) {
        const std::string prefix = std::string(kIncompletePrefix) + std::string(kind) + stem + "_";
        for (const fs::path& leftover : list_group(backups_dir, prefix)) {
            std::error_code error;
            fs::remove(leftover, error);
            if (error) fail(error);
        }
    }
}

// Appends to the file name itself instead of replacing an extension, so S.db.orphaned-X becomes
// S.db.orphaned-X-db-wal.
fs::path with_suffix(const fs::path& path, const std::string& suffix) {
    return path.parent_path() / (path.filename().string() + suffix);
}

// Replaces the last extension: data/dovrik_h.db with "db-wal" gives data/dovrik_h.db-wal.
fs::path companion_of(fs::path database_path, const char* extension) {
    return database_path.replace_extension(extension);
}
fs::path set_aside_companion(const SetAsidePlace& place, const char* extension) {
    return with_suffix(place.path, std::string("-") + extension);
}

// Unlike a bare fs::exists, an error while checking is thrown instead of being read as absence.
bool exists_or_fail(const fs::path& path) {
    std::error_code error;
    const bool found = fs::exists(path, error);
    if (error) fail(error);
    return found;
}

}  // namespace

std::string backup_timestamp(Clock::time_point time) {
    const auto since_epoch = time.time_since_epoch();
    // Only the sub-second part is kept here, while the whole seconds go through strftime; before
    // the epoch the remainder is negative and 000 is written instead. Example: 07:15:02.045 UTC on
    // 3 December 2026 gives 20261203T071502 + 045 + Z.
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
        // The check goes byte by byte, so each byte of a multi-byte UTF-8 character is dropped;
        // "before import!" yields "beforeimport", and a reason with no allowed character yields an
        // empty label.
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
    // An empty stem, as for a path with no file name, falls back to "dovrik" so backup names keep
    // their shape.
    return stem.empty() ? "dovrik" : stem;
}

fs::path write_backup(const fs::path& database_path, const fs::path& backups_dir,
                      const std::string& label, std::size_t retention, std::string_view prefix,
                      Clock::time_point now) {
    create_private_directories(backups_dir);
    const std::string stem = backup_stem(database_path);
    // Leftovers of this stem from an earlier copy that a crash interrupted are cleared before a
    // new copy starts, so they never pile up.
    remove_incomplete_copies(backups_dir, stem);

    const std::string group_prefix = std::string(prefix) + stem + "_";
    // kIncompletePrefix comes before the group prefix, so listing the group, whose names start
    // with the kind prefix, never picks up this file.
    const fs::path incomplete = backups_dir / (std::string(kIncompletePrefix) + group_prefix +
                                               backup_timestamp(now) + "_" + label + ".db");
    try {
        copy_durably(database_path, incomplete);
    } catch (...) {
        std::error_code ignored;
        fs::remove(incomplete, ignored);
        throw;
    }

    // Two backups of a group within one millisecond would share a timestamp, and the name order
    // would then follow the labels. The later backup takes the next free millisecond instead.
    std::set<std::string> taken;
    // Collects the timestamps already used in the group: the 19 characters right after the group
    // prefix in each member's name.
    for (const fs::path& path : list_group(backups_dir, group_prefix)) {
        taken.insert(path.filename().string().substr(group_prefix.size(), kTimestampLength));
    }
    fs::path target;
    // Example: with 20261203T071502045Z taken, the first attempt skips it and the second tries
    // 20261203T071502046Z. From attempt 1000 on the taken set is ignored and only the rename
    // decides; a rename refused then ends the search.
    for (int attempt = 0;; ++attempt) {
        const std::string timestamp = backup_timestamp(now);
        now += std::chrono::milliseconds(1);
        if (taken.count(timestamp) && attempt < 1000) continue;
        target = backups_dir / (group_prefix + timestamp + "_" + label + ".db");
        bool renamed = false;
        try {
            renamed = rename_no_replace(incomplete, target);
        } catch (...) {
            std::error_code ignored;
            fs::remove(incomplete, ignored);
            throw;
        }
        if (renamed) break;
        // Giving up also removes the incomplete copy before the file_exists error is thrown.
        if (attempt >= 1000) {
            std::error_code ignored;
            fs::remove(incomplete, ignored);
            fail(std::make_error_code(std::errc::file_exists));
        }
    }
    // Flushes the folder so the new name survives a crash before pruning deletes anything.
    sync_directory(backups_dir);

    // The backup just written stays whatever its name: after the clock went back, older backups
    // may carry later timestamps.
    std::vector<fs::path> others = list_group(backups_dir, group_prefix);
    std::erase(others, target);
    // The new backup counts toward retention, so the others keep retention - 1 and a retention of
    // 0 keeps only the new one. Example: retention 5 with 6 others deletes others[0] and
    // others[1], the first two by name.
    const std::size_t keep_others = retention > 0 ? retention - 1 : 0;
    const std::size_t excess = others.size() > keep_others ? others.size() - keep_others : 0;
    for (std::size_t i = 0; i < excess; ++i) {
        std::error_code error;
        // A failing delete throws with the new backup already named; the deletions made before it
        // stay done.
        fs::remove(others[i], error);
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
        // Any timestamp may sit between prefix and suffix, so a daily backup of that date counts
        // whatever time it was taken; the file type is not checked here.
        if (starts_with(name, prefix) && ends_with(name, suffix)) return true;
    }
    return false;
}

SetAsidePlace set_aside_place(const fs::path& database_path, Clock::time_point now,
                              const std::function<bool(const std::string&)>& stamp_taken) {
    // A second start-over within the same second must not replace the first set-aside file:
    // that file may be the only copy of the user's old data.
    for (int attempt = 0;; ++attempt) {
        SetAsidePlace place;
        // The stamp has whole seconds only, so each retry moves one second on: 20261203T071502Z,
        // then 20261203T071503Z.
        place.stamp = format_time(now, "%Y%m%dT%H%M%SZ", true);
        place.path = database_path;
        // replace_extension turns data/dovrik_h.db into data/dovrik_h.db.orphaned-<stamp>.
        place.path.replace_extension("db.orphaned-" + place.stamp);
        bool taken = exists_or_fail(place.path);
        for (const char* extension : kCompanions) {
            // The companion names are checked too, because set_aside_to moves the companions to
            // them and rename_no_replace would refuse a taken one.
            taken = taken || exists_or_fail(set_aside_companion(place, extension));
        }
        // An empty stamp_taken is skipped; a given one can reject a stamp even when every name
        // here is free.
        taken = taken || (stamp_taken && stamp_taken(place.stamp));
        if (!taken) return place;
        // After 1000 one-second moves the search stops with file_exists.
        if (attempt >= 1000) fail(std::make_error_code(std::errc::file_exists));
        now += std::chrono::seconds(1);
    }
}

void set_aside_to(const fs::path& database_path, const SetAsidePlace& place) {
    std::vector<std::pair<fs::path, fs::path>> moved;
    // Reverses the completed renames newest first, each back to its old name without replacing
    // anything; a DbError while undoing is swallowed so that the original error is the one
    // rethrown.
    const auto undo = [&moved] {
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            try {
                rename_no_replace(it->second, it->first);
            } catch (const DbError&) {
            }
        }
    };
    try {
        // The main file moves first, so when its target is taken nothing has been moved yet.
        if (!rename_no_replace(database_path, place.path)) {
            fail(std::make_error_code(std::errc::file_exists));
        }
        moved.emplace_back(database_path, place.path);
        for (const char* extension : kCompanions) {
            const fs::path companion = companion_of(database_path, extension);
            // A companion that does not exist is skipped, so only the files present are moved.
            if (!exists_or_fail(companion)) continue;
            const fs::path target = set_aside_companion(place, extension);
            if (!rename_no_replace(companion, target)) {
                fail(std::make_error_code(std::errc::file_exists));
            }
            moved.emplace_back(companion, target);
        }
        // Flushes the folder so the renames are durable; if this fails, the renames are undone as
        // well.
        sync_directory(database_path.parent_path());
    } catch (const DbError&) {
        undo();
        throw;
    }
    // Files of older versions may have been readable by others.
    for (const auto& [from, to] : moved) make_private(to);
}

void put_back(const fs::path& database_path, const SetAsidePlace& place) {
    // Unlike set_aside_to, a failure part way reverses nothing: files already moved back stay
    // where they are.
    if (!rename_no_replace(place.path, database_path)) {
        fail(std::make_error_code(std::errc::file_exists));
    }
    for (const char* extension : kCompanions) {
        const fs::path moved = set_aside_companion(place, extension);
        // Companions absent at the set-aside place are skipped, matching set_aside_to, which moves
        // only those present.
        if (!exists_or_fail(moved)) continue;
        if (!rename_no_replace(moved, companion_of(database_path, extension))) {
            fail(std::make_error_code(std::errc::file_exists));
        }
    }
    sync_directory(database_path.parent_path());
}

fs::path set_aside(const fs::path& database_path, Clock::time_point now) {
    // No stamp_taken callback is given, so only the files at the candidate names decide the stamp.
    const SetAsidePlace place = set_aside_place(database_path, now);
    set_aside_to(database_path, place);
    return place.path;
}

}  // namespace dovrik::db
