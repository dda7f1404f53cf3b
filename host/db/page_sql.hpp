// The page's SQL on the open connection: compiled statements kept for reuse, and the rules that
// keep that SQL inside the database file. The page's SQL is outside input (a script injected
// into the page would control it), so it may read and change the account's tables but never
// reach another file, the key, the cipher, the transaction the host runs, or the settings that
// keep the file safe.
//
// Invariants:
// - A statement of the page is refused while it is being compiled, before any of it runs: the
//   authorizer sees every action of the statement (and of the triggers and views it pulls in)
//   at that moment. Key and cipher pragmas in particular act during compilation, so a check
//   after compiling would come too late.
// - The rules apply only inside a Confined scope, which the statement commands open around the
//   compiling and stepping of the page's statements (stepping can recompile after a schema
//   change, and table-valued pragmas compile a PRAGMA while they run). Outside it the host's own
//   work on the connection (migrations, checkpoints, backups, the savepoint and transaction of
//   the statement commands, an export that attaches a second file) runs unrestricted.
// - Inside a Confined scope no database can be attached (SQLITE_LIMIT_ATTACHED 0); the
//   previous limit comes back when the scope ends, so the host's own ATTACH keeps working.
// - From the first page statement on the connection runs with SQLITE_DBCONFIG_DEFENSIVE
//   (no writable_schema, no journal_mode OFF, no raw page writes); the host's own work needs
//   none of those, and SQLCipher's export lifts it for its own duration.
// - Two things exist only for the device-sync engine. `PRAGMA defer_foreign_keys = ON` is
//   allowed inside a db_batch (a Confined scope opened for a batch) and nowhere else; a
//   statement that used it is never kept, so a kept one cannot be run outside a batch later.
//   A trigger may be created only as `CREATE TRIGGER IF NOT EXISTS sync_s<n>_<table>_<event>`
//   on a table other than the engine's own and the per-device ones; the body of any trigger
//   so named may, wherever it fires (also during the host's own work), only read, call
//   json_array, strftime and like, and insert or update `ts` and `dirty` of `sync_rows`.
// - One PageSql per connection, created once and living exactly as long as the connection is
//   in use (it goes with it); the authorizer's pointer to it stays valid because it lives on
//   the heap and never moves.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dovrik/sqlite.hpp"
#include "dovrik/statement_cache.hpp"

namespace dovrik::db {

// Why a statement of the page was refused, thrown while it is compiled.
struct Refused {
    enum class Kind {
        setting,      // a pragma given a value: it would change the connection or the file
        transaction,  // BEGIN, COMMIT, ROLLBACK, SAVEPOINT, RELEASE: the host runs those
        other,        // another file, the key or cipher, a function that reaches outside
    };
    Kind kind;
    std::string what;  // the refused thing, e.g. "PRAGMA rekey", "ATTACH"
};

class PageSql {
  public:
    // Installs the rules on `connection`'s handle. The statement cache keeps at most
    // `cache_capacity` statements.
    PageSql(const sqlite::Connection& connection, std::size_t cache_capacity);
    // Finalizes the cached statements and touches the connection no further: it may already be
    // closing (SQLite keeps a closed connection until its last statement is finalized).
    ~PageSql() = default;
    PageSql(const PageSql&) = delete;
    PageSql& operator=(const PageSql&) = delete;

    // While alive, the page's rules apply to everything compiled on the connection. Scopes nest:
    // only the outermost one sets and restores.
    class Confined {
      public:
        // `batch`: the scope runs the statements of one db_batch inside the host's transaction.
        explicit Confined(PageSql& page, bool batch = false);
        ~Confined();
        Confined(const Confined&) = delete;
        Confined& operator=(const Confined&) = delete;

      private:
        PageSql& page_;
        bool outermost_;
        int previous_attach_limit_ = 0;
    };

    // The idle cached statement for exactly this text, or an empty lease.
    sqlite::StatementCache::Lease cached(std::string_view sql) { return statements_.find(sql); }
    // Compiles the first statement of `sql` on `connection` (the one the rules are installed
    // on) inside a Confined scope; `tail` receives the rest. Throws Refused, or sqlite::Error
    // for any other failure.
    sqlite::Statement compile(sqlite::Connection& connection, std::string_view sql,
                              std::string_view* tail);
    // Keeps a statement that compile() gave for `sql` and lends it out.
    sqlite::StatementCache::Lease keep(std::string_view sql, sqlite::Statement statement) {
        return statements_.store(sql, std::move(statement));
    }

    // The refusal recorded since the last call, if any: a step can recompile its statement
    // (after a schema change) or compile another (a table-valued pragma), and the rules can
    // refuse that too. SQLite then reports only "not authorized".
    std::optional<Refused> take_refusal() { return std::exchange(refusal_, std::nullopt); }

    // True when a statement compiled since the last call used what only a batch may use.
    bool take_batch_only() { return std::exchange(batch_only_, false); }

    std::size_t cached_statements() const noexcept { return statements_.size(); }

  private:
    static int authorize(void* self, int action, const char* third, const char* fourth,
                         const char* database, const char* trigger_or_view);
    int decide(int action, const char* third, const char* fourth, const char* trigger);
    int refuse(Refused refused);

    sqlite3* db_;
    bool confined_ = false;
    bool batch_ = false;
    bool batch_only_ = false;
    std::optional<Refused> refusal_;
    // Declared last: its statements are finalized before anything else here goes.
    sqlite::StatementCache statements_;
};

// The first keyword of a statement text, upper-cased, after white space and comments.
std::string first_keyword(std::string_view sql);

// The first `count` words of a statement text (letters only), upper-cased; fewer when the text
// has fewer before its first other token.
std::vector<std::string> leading_keywords(std::string_view sql, std::size_t count);

// True for the name of a change-capture trigger of the device-sync engine on `table`:
// sync_s<digits>_<table>_insert, _update or _delete.
bool capture_trigger_name(std::string_view name, std::string_view table);

// True when the text after a compiled statement holds nothing but white space, comments and
// semicolons.
bool only_blank_or_comments(std::string_view sql);

}  // namespace dovrik::db
