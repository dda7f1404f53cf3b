-- Goal types, with the milestones and dated values that some of them measure progress by.
-- Existing goals become classic goals.
ALTER TABLE goals ADD COLUMN goal_type TEXT NOT NULL DEFAULT 'classic'
    CHECK (goal_type IN ('classic', 'target', 'average', 'milestones', 'habit', 'boolean'));

CREATE TABLE goal_milestones (
    id         TEXT PRIMARY KEY,
    goal_id    TEXT NOT NULL REFERENCES goals(id),
    title      TEXT NOT NULL,
    done       INTEGER NOT NULL DEFAULT 0,
    sort       INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    deleted_at TEXT
);

CREATE INDEX goal_milestones_goal_idx ON goal_milestones (goal_id);

CREATE TABLE goal_values (
    id         TEXT PRIMARY KEY,
    goal_id    TEXT NOT NULL REFERENCES goals(id),
    date       TEXT NOT NULL,
    value      REAL NOT NULL,
    note       TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    deleted_at TEXT
);

CREATE INDEX goal_values_goal_idx ON goal_values (goal_id, date);
