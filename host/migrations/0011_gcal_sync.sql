-- Two-way Google Calendar sync state on the calendar tables.
ALTER TABLE calendars ADD COLUMN google_primary INTEGER NOT NULL DEFAULT 0;
ALTER TABLE calendars ADD COLUMN synced_at TEXT;

ALTER TABLE calendar_events ADD COLUMN gsync_dirty INTEGER NOT NULL DEFAULT 0;
ALTER TABLE calendar_events ADD COLUMN gsync_error TEXT;

-- The push reads only the few rows waiting to be sent.
CREATE INDEX calendar_events_dirty_idx ON calendar_events (gsync_dirty) WHERE gsync_dirty = 1;
