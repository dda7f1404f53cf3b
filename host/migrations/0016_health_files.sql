-- Medical files with their AI reading. `data` (Base64 of the file) stays on the device that
-- received the file; device sync carries every other column.
CREATE TABLE health_files (
    id         TEXT PRIMARY KEY,
    owner      TEXT NOT NULL CHECK (owner IN ('lab', 'visit')),
    owner_id   TEXT,
    date       TEXT NOT NULL,
    name       TEXT NOT NULL,
    mime       TEXT NOT NULL,
    size       INTEGER NOT NULL,
    data       TEXT,
    ai         TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    deleted_at TEXT
);

CREATE INDEX health_files_owner_idx ON health_files (owner, owner_id);
