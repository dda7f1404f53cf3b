-- Businesses with monthly records and a notes journal, and the support-chat conversations.

CREATE TABLE businesses (
    id              TEXT PRIMARY KEY,
    title           TEXT NOT NULL,
    currency        TEXT NOT NULL,
    from_startup_id TEXT,
    status          TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'closed')),
    created_at      TEXT NOT NULL,
    updated_at      TEXT NOT NULL,
    deleted_at      TEXT
);

CREATE TABLE business_cost_categories (
    id          TEXT PRIMARY KEY,
    business_id TEXT NOT NULL REFERENCES businesses(id),
    name        TEXT NOT NULL,
    archived    INTEGER NOT NULL DEFAULT 0,
    created_at  TEXT NOT NULL,
    updated_at  TEXT NOT NULL,
    deleted_at  TEXT
);

-- Monthly totals in minor units of the business's own currency.
CREATE TABLE business_records (
    id           TEXT PRIMARY KEY,
    business_id  TEXT NOT NULL REFERENCES businesses(id),
    month        TEXT NOT NULL CHECK (month GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]'),
    kind         TEXT NOT NULL CHECK (kind IN ('revenue', 'cost')),
    amount_minor INTEGER NOT NULL CHECK (amount_minor > 0),
    category_id  TEXT REFERENCES business_cost_categories(id),
    comment      TEXT,
    created_at   TEXT NOT NULL,
    updated_at   TEXT NOT NULL,
    deleted_at   TEXT
);

CREATE INDEX business_records_idx ON business_records (business_id, month);

-- The notes journal of a business (not the personal journals of 0017).
CREATE TABLE journal_entries (
    id         TEXT PRIMARY KEY,
    owner_type TEXT NOT NULL CHECK (owner_type IN ('startup', 'business')),
    owner_id   TEXT NOT NULL,
    date       TEXT NOT NULL,
    text       TEXT NOT NULL,
    tags       TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    deleted_at TEXT
);

CREATE INDEX journal_entries_owner_idx ON journal_entries (owner_type, owner_id, date);

CREATE TABLE support_chats (
    id         TEXT PRIMARY KEY,
    title      TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    deleted_at TEXT
);

-- Messages go with their conversation when it is deleted for good.
CREATE TABLE support_messages (
    id         TEXT PRIMARY KEY,
    chat_id    TEXT NOT NULL REFERENCES support_chats(id) ON DELETE CASCADE,
    role       TEXT NOT NULL CHECK (role IN ('user', 'model')),
    text       TEXT NOT NULL,
    crisis     INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL
);

CREATE INDEX support_messages_chat_idx ON support_messages (chat_id, created_at);
