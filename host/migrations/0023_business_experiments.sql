-- The kill criterion of a business and its log of experiments.
ALTER TABLE businesses ADD COLUMN kill_criteria TEXT;
ALTER TABLE businesses ADD COLUMN kill_date TEXT;

CREATE TABLE business_experiments (
    id          TEXT PRIMARY KEY,
    business_id TEXT NOT NULL REFERENCES businesses(id),
    hypothesis  TEXT NOT NULL,
    experiment  TEXT,
    metric      TEXT,
    deadline    TEXT,
    result      TEXT,
    decision    TEXT CHECK (decision IN ('continue', 'pivot', 'close')),
    created_at  TEXT NOT NULL,
    updated_at  TEXT NOT NULL,
    deleted_at  TEXT
);
