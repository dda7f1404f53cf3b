// An export over an existing file on a disk that fills up, and the temporary files a killed host
// leaves in the data folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "data_transfer/data_transfer.hpp"
#include "data_transfer/replace_file.hpp"
#include "data_transfer/transfer_error.hpp"
#include "transfer_support.hpp"

namespace dovrik::transfer {
namespace {

namespace fs = std::filesystem;
using namespace testing;

constexpr int kSkipped = 77;

// Runs `body` in a child process and returns its exit code (or 128 + the signal that ended it).
int in_child(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 1;
        try {
            code = body();
        } catch (...) {
            code = 2;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// An account whose open export is several megabytes.
struct LargeAccount : Account {
    LargeAccount() : Account("export-full-disk") {
        EXPECT_EQ(open()["status"], "ok");
        execute("CREATE TABLE filler (payload TEXT)");
        execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
            "INSERT INTO filler SELECT hex(randomblob(200)) FROM n");
    }
};

// In the child: exports over `target`, which holds `old`, and checks that the export failed and
// the file is unchanged. 0 when so.
int export_fails_and_keeps(LargeAccount& account, const fs::path& target,
                           const std::vector<std::uint8_t>& old) {
    write_bytes(target, old);
    if (bytes_of(target) != old) return 10;
    try {
        export_open(account.state, target);
        return 11;  // the file system was expected to be full
    } catch (const CommandError&) {
    }
    if (bytes_of(target) != old) return 12;
    // Nothing else was left beside it.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(target.parent_path())) ++files;
    return files == 1 ? 0 : 13;
}

TEST(ExportTarget, AFullFileSystemLeavesTheReplacedFileAsItWas) {
    LargeAccount account;
    const std::vector<std::uint8_t> old(256 * 1024, 'o');
    const fs::path mount_point = account.dir.path() / "small-disk";
    fs::create_directories(mount_point);
    // A 1 MB tmpfs in a mount namespace of the child's own, so nothing of it outlives the test.
    const int code = in_child([&] {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=1m") != 0) {
            return kSkipped;
        }
        return export_fails_and_keeps(account, mount_point / "export.zip", old);
    });
    if (code == kSkipped) GTEST_SKIP() << "mounting a tmpfs needs root and mount namespaces";
    EXPECT_EQ(code, 0);
}

TEST(ExportTarget, AFileSizeLimitLeavesTheReplacedFileAsItWas) {
    // The same through the process's file size limit, which needs no privileges: writes past it
    // fail with EFBIG as writes to a full disk fail with ENOSPC.
    LargeAccount account;
    const std::vector<std::uint8_t> old(256 * 1024, 'o');
    const fs::path folder = account.dir.path() / "limited";
    fs::create_directories(folder);
    const int code = in_child([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024 * 1024, 1024 * 1024};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 20;
        return export_fails_and_keeps(account, folder / "export.zip", old);
    });
    EXPECT_EQ(code, 0);
}

TEST(ExportTarget, TemporariesOfAKilledHostGoAtTheNextStartAndThoseInUseStay) {
    TempDir app;
    const fs::path data = app.path() / "data";
    fs::create_directories(data);
    const std::vector<std::string> stale = {
        ".export-0123456789abcdef.db", ".import-0123456789abcdef.db",
        ".import-0123456789abcdef.db-journal", ".export-00000000000000ff.db-wal"};
    const std::vector<std::string> kept = {"dovrik_0123456789abcdef.db", ".export-notours.db",
                                           "notes.import-0123456789abcdef.db"};
    for (const auto& name : stale) write_bytes(data / name, std::vector<std::uint8_t>(1000, 'x'));
    for (const auto& name : kept) write_bytes(data / name, std::vector<std::uint8_t>(10, 'x'));
    // An export running in another process holds its temporary database.
    const TemporaryDatabase running(data, "export");
    write_bytes(fs::path(running.path().string() + "-journal"), std::vector<std::uint8_t>(10));
    const int code = in_child([&] {
        remove_leftover_temporaries(app.path());
        return 0;
    });
    ASSERT_EQ(code, 0);
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(data / name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(fs::exists(data / name)) << name;
    EXPECT_TRUE(fs::exists(running.path()));
    EXPECT_TRUE(fs::exists(running.path().string() + "-journal"));
}

}  // namespace
}  // namespace dovrik::transfer
