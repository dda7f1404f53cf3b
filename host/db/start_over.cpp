/*
 * Moves an account's unopenable database aside and opens a new, empty one under a fresh random
 * key, keeping a checked copy of the old key under the set-aside stamp. Each change adds an Undo
 * step. Undo runs those steps newest first when start_over returns or throws, unless the call
 * committed it. It commits only when open_and_migrate returns an OpenDatabase.
 */
#include "db/start_over.hpp"

#include <functional>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

#include "db/db_error.hpp"
#include "db/db_key.hpp"
#include "dovrik/crypto.hpp"

namespace dovrik::db {
namespace {

namespace fs = std::filesystem;

// Steps that undo what start-over did, run newest first unless the whole call succeeded.
class Undo {
  public:
    Undo() = default;
    Undo(const Undo&) = delete;
    Undo& operator=(const Undo&) = delete;
    // Runs the steps in reverse order and stops at the first one that throws, so steps that came
    // earlier are not run.
    ~Undo() {
        if (committed_) return;
        for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) {
            try {
                (*it)();
            } catch (...) {
                return;  // later steps may depend on this one (the key copy on the entry)
            }
        }
    }
    void add(std::function<void()> step) { steps_.push_back(std::move(step)); }
    void commit() noexcept { committed_ = true; }

  private:
    std::vector<std::function<void()>> steps_;
    bool committed_ = false;
};

// Reads the entry back after writing it, so a store that accepts a write but cannot return the
// value fails here, before anything else changes.
void write_and_check(SecretStore& store, const std::string& entry, const std::string& value) {
    store.write(entry, value);
    const std::optional<std::string> stored = store.read(entry);
    const bool same = stored && *stored == value;
    if (stored) {
        // Moves the value read back into a WipedString, which lasts only to the end of this block.
        const WipedString wiped(std::move(*stored));
    }
    if (!same) throw StoreError::unavailable("записанное значение не читается обратно");
}

// Whether anything, a dangling link included, has this name.
bool exists_or_fail(const fs::path& path) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still counts as a name; only "no
    // such file" is treated as absent.
    const fs::file_status status = fs::symlink_status(path, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        throw DbError::filesystem(error.message());
    }
    return fs::exists(status);
}

std::vector<fs::path> database_files(const fs::path& database_path) {
    return {database_path, database_path.string() + "-wal", database_path.string() + "-shm"};
}

}  // namespace

OpenOutcome start_over(SecretStore& store, const AccountFiles& files, Clock::time_point now) {
    const std::string key_entry = db_key_entry(files.account_hash);
    const bool file_exists = exists_or_fail(files.database_path);

    std::unique_ptr<WipedString> old_key;
    if (std::optional<std::string> stored = store.read(key_entry)) {
        old_key = std::make_unique<WipedString>(std::move(*stored));
    }
    const std::vector<std::string> copies = store.list(orphaned_db_key_prefix(files.account_hash));
    const std::set<std::string> copy_names(copies.begin(), copies.end());
    // The predicate marks a stamp as taken when a key copy with that stamp already exists, so the
    // new copy never overwrites an earlier one.
    const SetAsidePlace place =
        set_aside_place(files.database_path, now, [&](const std::string& stamp) {
            return copy_names.count(orphaned_db_key_entry(files.account_hash, stamp)) > 0;
        });

    Undo undo;
    if (old_key) {
        const std::string copy = orphaned_db_key_entry(files.account_hash, place.stamp);
        // Registered before the write, so a copy that was written but could not be read back is
        // removed too.
        undo.add([&store, copy] { store.remove(copy); });
        write_and_check(store, copy, old_key->str());
    }

    const DbKey key = DbKey::random();
    // Captures by reference: `key_entry` and `old_key` are declared before `undo`, so they outlive
    // its destructor.
    undo.add([&store, &key_entry, &old_key] {
        if (old_key) {
            write_and_check(store, key_entry, old_key->str());
        } else {
            store.remove(key_entry);
        }
    });
    write_and_check(store, key_entry, WipedString(crypto::hex_encode(key.bytes())).str());

    if (file_exists) {
        set_aside_to(files.database_path, place);
        // Added only after set_aside_to succeeds, so put_back never runs for a file that was not
        // moved.
        undo.add([&files, &place] { put_back(files.database_path, place); });
    }
    // What the open creates goes again on failure; a stray companion that was there stays.
    std::vector<fs::path> created;
    // Checked before the open, so only the files the open creates are removed on failure.
    for (const fs::path& path : database_files(files.database_path)) {
        if (!exists_or_fail(path)) created.push_back(path);
    }
    undo.add([created] {
        for (const fs::path& path : created) {
            std::error_code error;
            fs::remove(path, error);
            if (error) throw DbError::filesystem(error.message());
        }
    });

    OpenOutcome outcome =
        open_and_migrate(files.database_path, files.backups_dir, key, {.now = now});
    // Outcomes other than OpenDatabase leave the Undo uncommitted, so its steps run as the
    // function returns.
    if (std::holds_alternative<OpenDatabase>(outcome)) undo.commit();
    return outcome;
}

}  // namespace dovrik::db
