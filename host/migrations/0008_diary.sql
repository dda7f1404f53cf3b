-- The mood diary of the Companion page.
CREATE TABLE diary_entries (
    id         TEXT PRIMARY KEY,
    date       TEXT NOT NULL,
    text       TEXT,
    mood       INTEGER CHECK (mood BETWEEN 1 AND 5),
    emotions   TEXT NOT NULL DEFAULT '[]',
    origin     TEXT NOT NULL DEFAULT 'manual' CHECK (origin IN ('manual', 'bot')),
    -- One entry per chat-bot inbox item, however often the item is delivered.
    origin_ref TEXT UNIQUE,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    deleted_at TEXT
);

CREATE INDEX diary_entries_date_idx ON diary_entries (date);
