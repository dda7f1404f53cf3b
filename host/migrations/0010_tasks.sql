-- One-off tasks with an optional due date and time.
CREATE TABLE tasks (
    id         TEXT PRIMARY KEY,
    title      TEXT NOT NULL,
    note       TEXT,
    due_date   TEXT,
    due_time   TEXT,
    priority   INTEGER NOT NULL DEFAULT 0 CHECK (priority BETWEEN 0 AND 3),
    status     TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'done')),
    done_at    TEXT,
    goal_id    TEXT REFERENCES goals(id),
    sort       INTEGER NOT NULL DEFAULT 0,
    origin_ref TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    deleted_at TEXT,
    CHECK (due_time IS NULL OR due_date IS NOT NULL)
);

CREATE INDEX tasks_due_idx ON tasks (status, due_date);
-- A chat-bot message becomes at most one task.
CREATE UNIQUE INDEX tasks_origin_ref_uq ON tasks (origin_ref) WHERE origin_ref IS NOT NULL;
