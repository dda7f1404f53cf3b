-- Key-value settings of the account: JSON values under dotted keys. The interface keeps the
-- defaults, so a key only gets a row once the user (or a sync peer) stores a value.
CREATE TABLE settings (
    key   TEXT PRIMARY KEY,
    value TEXT NOT NULL
) STRICT;
