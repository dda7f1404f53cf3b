-- Weekly review answers; the interface keeps one live review per week by updating it.
CREATE TABLE weekly_reviews (
    id         TEXT PRIMARY KEY,
    week_start TEXT NOT NULL,
    wins       TEXT,
    lessons    TEXT,
    focus      TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    deleted_at TEXT
);

CREATE INDEX weekly_reviews_week_idx ON weekly_reviews (week_start);
