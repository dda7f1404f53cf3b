/*
 * Caches one prepared Statement per SQL text and lends it out through Lease objects. A Lease
 * either borrows a cache Entry, marking it lent until release, or owns a private Statement made
 * while the cached one is out. Releasing resets the statement and clears its bindings, so the next
 * borrower starts clean. last_ remembers the most recently found element and is cleared before any
 * erase that could remove it. Eviction picks the idle entry with the lowest clock_ stamp.
 */
#include "dovrik/statement_cache.hpp"

#include <limits>
#include <utility>

namespace dovrik::sqlite {

StatementCache::Lease::Lease(Entry& entry) : statement_(&entry.statement), entry_(&entry) {
    entry.lent = true;
}

StatementCache::Lease::Lease(Statement statement) : owned_(std::move(statement)) {
    statement_ = &owned_;
}

StatementCache::Lease::Lease(Lease&& other) noexcept
    : entry_(std::exchange(other.entry_, nullptr)), owned_(std::move(other.owned_)) {
    // statement_ is recomputed rather than copied, because owned_ now lives in this object and the
    // old pointer would aim into other.
    statement_ = entry_ != nullptr ? &entry_->statement : (owned_ ? &owned_ : nullptr);
    other.statement_ = nullptr;
}

StatementCache::Lease& StatementCache::Lease::operator=(Lease&& other) noexcept {
    if (this != &other) {
        release();
        entry_ = std::exchange(other.entry_, nullptr);
        owned_ = std::move(other.owned_);
        statement_ = entry_ != nullptr ? &entry_->statement : (owned_ ? &owned_ : nullptr);
        other.statement_ = nullptr;
    }
    return *this;
}

void StatementCache::Lease::release() noexcept {
    if (statement_ == nullptr) return;
    statement_->reset();
    statement_->clear_bindings();
    if (entry_ != nullptr) entry_->lent = false;
    statement_ = nullptr;
    entry_ = nullptr;
    owned_ = Statement();
}

StatementCache::Lease StatementCache::find(std::string_view sql) {
    if (last_ == nullptr || last_->first != sql) {
        const auto found = entries_.find(sql);
        if (found == entries_.end()) return Lease();
        last_ = &*found;
    }
    Entry& entry = last_->second;
    // A lent statement may be mid-step, so the caller gets an empty Lease and acquire prepares a
    // private statement instead.
    if (entry.lent) return Lease();
    entry.last_used = ++clock_;
    return Lease(entry);
}

StatementCache::Lease StatementCache::store(std::string_view sql, Statement statement) {
    // The text is already cached but lent out, which is how acquire reaches here, so the new
    // statement is handed over uncached.
    if (entries_.contains(sql)) return Lease(std::move(statement));
    make_room();
    auto [it, inserted] = entries_.emplace(std::string(sql), Entry{std::move(statement), 0, false});
    it->second.last_used = ++clock_;
    last_ = &*it;
    return Lease(it->second);
}

StatementCache::Lease StatementCache::acquire(Connection& connection, std::string_view sql) {
    if (Lease cached = find(sql)) return cached;
    return store(sql, connection.prepare(sql, nullptr, SQLITE_PREPARE_PERSISTENT));
}

void StatementCache::clear() noexcept {
    last_ = nullptr;
    // Lent entries stay, because live Leases point into them.
    std::erase_if(entries_, [](const auto& item) { return !item.second.lent; });
}

void StatementCache::make_room() {
    // A capacity of 0 means no limit.
    if (capacity_ == 0 || entries_.size() < capacity_) return;
    auto oldest = entries_.end();
    std::uint64_t oldest_use = std::numeric_limits<std::uint64_t>::max();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (!it->second.lent && it->second.last_used < oldest_use) {
            oldest = it;
            oldest_use = it->second.last_used;
        }
    }
    // With every statement lent out the cache briefly holds one more than its capacity.
    if (oldest != entries_.end()) {
        if (last_ == &*oldest) last_ = nullptr;
        entries_.erase(oldest);
    }
}

void DbSession::run(const std::string& sql) {
    Query query = this->query(sql);
    while (query.next()) {
    }
}

}  // namespace dovrik::sqlite
