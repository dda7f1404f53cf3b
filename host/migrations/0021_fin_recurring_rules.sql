-- Recurring payments and the category rules of statement import.

-- `next_date` is the nearest date not yet entered or skipped; entering it is idempotent
-- through the "rec:" origin reference of the created transaction.
CREATE TABLE fin_recurring (
    id           TEXT PRIMARY KEY,
    kind         TEXT NOT NULL CHECK (kind IN ('expense', 'income')),
    title        TEXT NOT NULL,
    amount_minor INTEGER NOT NULL CHECK (amount_minor > 0),
    currency     TEXT NOT NULL,
    category_id  TEXT NOT NULL REFERENCES fin_categories(id),
    account_id   TEXT,
    period       TEXT NOT NULL DEFAULT 'monthly' CHECK (period IN ('weekly', 'monthly', 'yearly')),
    anchor_date  TEXT NOT NULL,
    next_date    TEXT NOT NULL,
    remind_days  INTEGER DEFAULT 1,
    active       INTEGER NOT NULL DEFAULT 1,
    created_at   TEXT NOT NULL,
    updated_at   TEXT NOT NULL,
    deleted_at   TEXT
);

CREATE TABLE fin_rules (
    id          TEXT PRIMARY KEY,
    pattern     TEXT NOT NULL,
    category_id TEXT NOT NULL REFERENCES fin_categories(id),
    created_at  TEXT NOT NULL,
    updated_at  TEXT NOT NULL,
    deleted_at  TEXT
);
