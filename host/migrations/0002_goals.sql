-- Goals on four horizons and their daily progress history.

CREATE TABLE goals (
    id                   TEXT PRIMARY KEY,
    parent_id            TEXT REFERENCES goals(id),
    level                TEXT NOT NULL CHECK (level IN ('decade', 'year', 'quarter', 'month')),
    title                TEXT NOT NULL,
    description          TEXT,
    area                 TEXT NOT NULL CHECK (area IN ('health', 'finance', 'career', 'startup',
                                                       'business', 'relations', 'personal')),
    metric_unit          TEXT,
    start_value          REAL,
    target_value         REAL,
    current_value        REAL,
    due_date             TEXT,
    status               TEXT NOT NULL DEFAULT 'active'
                         CHECK (status IN ('active', 'done', 'paused', 'dropped')),
    status_reason        TEXT,
    progress_mode        TEXT NOT NULL DEFAULT 'auto'
                         CHECK (progress_mode IN ('auto', 'manual', 'linked')),
    progress_manual      REAL CHECK (progress_manual IS NULL OR progress_manual BETWEEN 0 AND 100),
    linked_metric        TEXT,
    achievable_confirmed INTEGER NOT NULL DEFAULT 0,
    sort                 INTEGER NOT NULL DEFAULT 0,
    created_at           TEXT NOT NULL,
    updated_at           TEXT NOT NULL,
    deleted_at           TEXT
);

CREATE INDEX goals_parent_idx ON goals (parent_id);
CREATE INDEX goals_level_status_idx ON goals (level, status);

-- One progress value per goal and local day; rewritten in place during the day.
CREATE TABLE goal_progress_log (
    goal_id  TEXT NOT NULL REFERENCES goals(id),
    date     TEXT NOT NULL,
    progress REAL NOT NULL,
    PRIMARY KEY (goal_id, date)
);
