// Measures the database service against its goals and prints one line per figure:
//   db_batch of 10,000 INSERTs vs the same INSERTs through raw SQLCipher in one transaction,
//     each row compiled afresh (goal: ratio <= 1.10), and against two floors: one compiled
//     statement reused, and the same bound from the JSON the service receives; all measured
//     in turns in one run;
//   db_query of 10,000 rows x 8 mixed columns, JSON text included (goal: >= 1,000,000 rows/s);
//   db_open of an existing account with its key from the credential store (goal: <= 30 ms).
// Usage: scripts/with-keyring.sh build/bench/db/dovrik_db_bench [repetitions]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db/account_files.hpp"
#include "db/database_service.hpp"
#include "db/db_key.hpp"
#include "db/encrypted_connection.hpp"
#include "db/json_sql.hpp"
#include "dovrik/crypto.hpp"

using namespace dovrik;
using json = nlohmann::json;
using Seconds = std::chrono::duration<double>;
namespace fs = std::filesystem;

namespace {

constexpr int kRows = 10'000;
constexpr const char* kCreate =
    "CREATE TABLE items (id TEXT PRIMARY KEY, title TEXT NOT NULL, amount_minor INTEGER NOT "
    "NULL, rate REAL, note TEXT, done INTEGER NOT NULL, data BLOB, created_at TEXT NOT NULL)";
constexpr const char* kInsert =
    "INSERT INTO items (id, title, amount_minor, rate, note, done, data, created_at) VALUES "
    "(?, ?, ?, ?, ?, ?, ?, ?)";

struct Row {
    std::string id, title, note, created_at;
    std::int64_t amount;
    double rate;
    bool done;
};

std::vector<Row> make_rows() {
    std::vector<Row> rows;
    for (int i = 0; i < kRows; ++i) {
        char id[40];
        std::snprintf(id, sizeof id, "0190c3a2-7b1e-7%03x-8%03x-%012x", i % 4096, i % 4096, i);
        rows.push_back({id, "Покупка продуктов №" + std::to_string(i),
                        i % 3 ? "" : "заметка с \"кавычками\" и переводом\nстроки",
                        "2026-12-03T07:15:02.045Z", 1999 + i * 7, 1.0 + i / 1000.0, i % 2 == 0});
    }
    return rows;
}

json batch_of(const std::vector<Row>& rows) {
    json statements = json::array();
    for (const Row& r : rows) {
        statements.push_back(
            {{"sql", kInsert},
             {"params",
              {r.id, r.title, r.amount, r.rate, r.note.empty() ? json(nullptr) : json(r.note),
               r.done, nullptr, r.created_at}}});
    }
    return statements;
}

void bind_row(sqlite3_stmt* s, const Row& r) {
    sqlite3_bind_text(s, 1, r.id.c_str(), static_cast<int>(r.id.size()), SQLITE_STATIC);
    sqlite3_bind_text(s, 2, r.title.c_str(), static_cast<int>(r.title.size()), SQLITE_STATIC);
    sqlite3_bind_int64(s, 3, r.amount);
    sqlite3_bind_double(s, 4, r.rate);
    if (r.note.empty()) {
        sqlite3_bind_null(s, 5);
    } else {
        sqlite3_bind_text(s, 5, r.note.c_str(), static_cast<int>(r.note.size()), SQLITE_STATIC);
    }
    sqlite3_bind_int(s, 6, r.done ? 1 : 0);
    sqlite3_bind_null(s, 7);
    sqlite3_bind_text(s, 8, r.created_at.c_str(), static_cast<int>(r.created_at.size()),
                      SQLITE_STATIC);
}

enum class Compile { once, each_row };

// The same inserts through the C API in one transaction: with one compiled statement reused
// (the floor no per-call service can reach, and what the statement cache aims at), or compiled
// afresh for every row.
void raw_inserts(sqlite3* db, const std::vector<Row>& rows, Compile compile) {
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    for (const Row& r : rows) {
        if (s == nullptr) sqlite3_prepare_v2(db, kInsert, -1, &s, nullptr);
        bind_row(s, r);
        if (sqlite3_step(s) != SQLITE_DONE) std::abort();
        if (compile == Compile::each_row) {
            sqlite3_finalize(s);
            s = nullptr;
        } else {
            sqlite3_reset(s);
        }
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// One compiled statement again, its parameters bound from the same JSON the service receives,
// with the service's own binding: the cost of JSON input that any service pays, so what
// db_batch adds on top of it is its own.
void json_inserts(sqlite::Connection& connection, const json& statements) {
    connection.exec("BEGIN");
    sqlite::Statement statement = connection.prepare(kInsert);
    for (const json& item : statements) {
        db::bind_parameters(statement, item["params"]);
        if (statement.step() != sqlite::Statement::Step::Done) std::abort();
        statement.reset();
    }
    connection.exec("COMMIT");
}

double thread_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// CPU time of this thread: per-core figures that stay fair on a busy machine.
double seconds_of(const std::function<void()>& work) {
    const double start = thread_cpu_seconds();
    work();
    return thread_cpu_seconds() - start;
}

// Elapsed time, for work that waits on another process (the credential store).
double wall_seconds_of(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return Seconds(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The least-disturbed run: on a shared machine the best estimate of the code's own cost.
double best(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

void reset_table(sqlite::Connection& connection) {
    connection.exec("DROP TABLE IF EXISTS items");
    connection.exec(kCreate);
}

}  // namespace

int main(int argc, char** argv) {
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const fs::path dir =
        fs::temp_directory_path() / ("dovrik-db-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::vector<Row> rows = make_rows();
    const db::DbKey key = db::DbKey::random();

    // Inserts: both sides on SQLCipher files with the service's connection settings.
    {
        DbState state;
        auto service_file = db::open_encrypted(dir / "service.db", key);
        auto raw_file = db::open_encrypted(dir / "raw.db", key);
        state.swap_in(db::OpenDatabase{std::move(*service_file), dir / "service.db", dir, dir});
        const json statements = batch_of(rows);
        // Each side inserts into an empty table; the sides take turns, each run starting with
        // the next one, so drift on a busy machine spreads evenly over them.
        struct Side {
            std::function<void()> insert;
            sqlite::Connection* connection;
            std::vector<double> times;
        };
        sqlite::Connection* service_connection = &state.lock().slot->connection;
        Side sides[] = {
            {[&] { db::db_batch(state, statements); }, service_connection, {}},
            {[&] { raw_inserts(raw_file->handle(), rows, Compile::once); }, &*raw_file, {}},
            {[&] { raw_inserts(raw_file->handle(), rows, Compile::each_row); }, &*raw_file, {}},
            {[&] { json_inserts(*raw_file, statements); }, &*raw_file, {}},
        };
        constexpr int kSides = static_cast<int>(std::size(sides));
        for (int i = 0; i < repetitions; ++i) {
            for (int k = 0; k < kSides; ++k) {
                Side& side = sides[(i + k) % kSides];
                reset_table(*side.connection);
                side.times.push_back(seconds_of(side.insert));
            }
        }
        const double service = median(sides[0].times);
        const auto ratio_to = [&](const Side& side) { return service / median(side.times); };
        std::printf(
            "insert %d rows, CPU time, median: db_batch %.1f ms (best %.1f); raw SQLCipher "
            "compiling each row %.1f ms -> ratio %.2f (goal <= 1.10); raw with one compiled "
            "statement %.1f ms -> ratio %.2f; the same bound from the JSON %.1f ms -> ratio %.2f\n",
            kRows, service * 1e3, best(sides[0].times) * 1e3, median(sides[2].times) * 1e3,
            ratio_to(sides[2]), median(sides[1].times) * 1e3, ratio_to(sides[1]),
            median(sides[3].times) * 1e3, ratio_to(sides[3]));

        // Query: the rows just written plus a small BLOB, every column read and encoded.
        db::db_execute(state, "UPDATE items SET data = randomblob(16) WHERE done = 1",
                       json::array());
        std::vector<double> query_times, query_wall_times;
        std::size_t bytes = 0;
        for (int i = 0; i < repetitions; ++i) {
            query_wall_times.push_back(wall_seconds_of([&] {
                query_times.push_back(seconds_of([&] {
                    bytes = db::db_query(state, "SELECT * FROM items", json::array()).size();
                }));
            }));
        }
        const double query = median(query_times);
        std::printf(
            "query %d rows x 8 columns, CPU time: median %.2f ms -> %.0f rows/s (goal >= "
            "1000000); best %.2f ms -> %.0f rows/s; elapsed median %.2f ms; %zu bytes of JSON\n",
            kRows, query * 1e3, kRows / query, best(query_times) * 1e3, kRows / best(query_times),
            median(query_wall_times) * 1e3, bytes);
    }

    // Open: an existing account, key from the store, no migration, today's backup done.
    try {
        LibsecretStore store;
        DbState state;
        const std::string account = "bench-" + crypto::hex_encode(crypto::random_bytes(8));
        const fs::path app_dir = dir / "app";
        if (db::db_open(state, store, app_dir, account)["status"] != "ok") std::abort();
        db::db_close(state);
        std::vector<double> open_times;
        for (int i = 0; i < repetitions; ++i) {
            open_times.push_back(wall_seconds_of([&] {
                if (db::db_open(state, store, app_dir, account)["status"] != "ok") std::abort();
            }));
            db::db_close(state);
        }
        store.remove(db::db_key_entry(db::account_hash(account)));
        std::printf(
            "db_open of an existing account, elapsed: median %.1f ms, max %.1f ms (goal <= 30)\n",
            median(open_times) * 1e3,
            *std::max_element(open_times.begin(), open_times.end()) * 1e3);
    } catch (const CommandError& error) {
        std::printf("db_open not measured (run under scripts/with-keyring.sh): %s\n",
                    error.message().c_str());
    }
    fs::remove_all(dir);
}
