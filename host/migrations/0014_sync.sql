-- Device sync bookkeeping. The change-capture triggers are not created here: the sync engine
-- installs them (for every table with a primary key at that moment) when sync is enabled or
-- joined, so a device that never syncs records nothing.

-- One row per synchronised row that ever changed; `pk` is json_array() of its key columns.
CREATE TABLE sync_rows (
    tbl   TEXT NOT NULL,
    pk    TEXT NOT NULL,
    ts    TEXT NOT NULL,
    dirty INTEGER NOT NULL DEFAULT 1,
    PRIMARY KEY (tbl, pk)
);

CREATE INDEX sync_rows_dirty_idx ON sync_rows (dirty) WHERE dirty = 1;

-- This device's own sync state ("device_id", "last_seq", "applying"); never synchronised.
CREATE TABLE sync_state (
    k TEXT PRIMARY KEY,
    v TEXT
);
