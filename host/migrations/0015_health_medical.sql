-- Medical records: lab results, doctor visits, the medication schedule and its intake marks.

-- One row per measured parameter; `value` stays text because results may be words.
CREATE TABLE health_labs (
    id         TEXT PRIMARY KEY,
    date       TEXT NOT NULL,
    panel      TEXT NOT NULL,
    indicator  TEXT NOT NULL,
    value      TEXT NOT NULL,
    unit       TEXT,
    ref_low    REAL,
    ref_high   REAL,
    lab        TEXT,
    note       TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    deleted_at TEXT
);

CREATE INDEX health_labs_date_idx ON health_labs (date);

CREATE TABLE health_visits (
    id              TEXT PRIMARY KEY,
    date            TEXT NOT NULL,
    doctor          TEXT NOT NULL,
    clinic          TEXT,
    reason          TEXT,
    conclusion      TEXT,
    recommendations TEXT,
    next_date       TEXT,
    created_at      TEXT NOT NULL,
    updated_at      TEXT NOT NULL,
    deleted_at      TEXT
);

CREATE INDEX health_visits_date_idx ON health_visits (date);

CREATE TABLE health_meds (
    id         TEXT PRIMARY KEY,
    name       TEXT NOT NULL,
    dose       TEXT,
    times      TEXT NOT NULL DEFAULT '[]',
    every_days INTEGER NOT NULL DEFAULT 1 CHECK (every_days BETWEEN 1 AND 90),
    start_date TEXT NOT NULL,
    end_date   TEXT,
    with_food  TEXT,
    note       TEXT,
    remind     INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    deleted_at TEXT
);

-- A row means the dose was taken; unmarking deletes it.
CREATE TABLE health_med_log (
    med_id   TEXT NOT NULL REFERENCES health_meds(id),
    date     TEXT NOT NULL,
    time     TEXT NOT NULL,
    taken_at TEXT NOT NULL,
    PRIMARY KEY (med_id, date, time)
);
