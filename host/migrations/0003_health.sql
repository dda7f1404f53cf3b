-- Health: profile, weight log, product catalogue, food log, dishes and the first activity log.

-- A single row (id 1): the profile is either there or not.
CREATE TABLE health_profile (
    id              INTEGER PRIMARY KEY CHECK (id = 1),
    sex             TEXT CHECK (sex IN ('m', 'f')),
    birth_year      INTEGER,
    height_cm       REAL,
    activity_factor REAL DEFAULT 1.2,
    kcal_target     INTEGER
);

-- One weighing per day; removing a weighing deletes the row.
CREATE TABLE health_weight (
    id         TEXT PRIMARY KEY,
    date       TEXT NOT NULL UNIQUE,
    kg         REAL NOT NULL CHECK (kg > 0),
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

-- Built-in rows (b0001..b0161) come from the catalogue migrations; the user's own rows are
-- archived, never deleted, because logged food points at them.
CREATE TABLE health_products (
    id           TEXT PRIMARY KEY,
    source       TEXT NOT NULL CHECK (source IN ('builtin', 'user')),
    name         TEXT NOT NULL,
    name_search  TEXT NOT NULL,
    kcal_100     REAL NOT NULL,
    protein_100  REAL,
    fat_100      REAL,
    carbs_100    REAL,
    portion_g    REAL,
    portion_name TEXT,
    source_ref   TEXT,
    uses         INTEGER NOT NULL DEFAULT 0,
    archived     INTEGER NOT NULL DEFAULT 0,
    created_at   TEXT,
    updated_at   TEXT
);

CREATE INDEX health_products_search_idx ON health_products (name_search);

-- Each entry keeps its own nutrient figures, so later product edits do not rewrite history.
CREATE TABLE health_food (
    id         TEXT PRIMARY KEY,
    date       TEXT NOT NULL,
    meal       TEXT CHECK (meal IN ('breakfast', 'lunch', 'dinner', 'snack')),
    product_id TEXT REFERENCES health_products(id),
    dish_id    TEXT,
    title      TEXT NOT NULL,
    grams      REAL,
    kcal       INTEGER NOT NULL,
    protein    REAL,
    fat        REAL,
    carbs      REAL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    deleted_at TEXT
);

CREATE INDEX health_food_date_idx ON health_food (date);

CREATE TABLE health_dishes (
    id          TEXT PRIMARY KEY,
    name        TEXT NOT NULL,
    name_search TEXT NOT NULL,
    total_g     REAL,
    uses        INTEGER NOT NULL DEFAULT 0,
    archived    INTEGER NOT NULL DEFAULT 0,
    created_at  TEXT,
    updated_at  TEXT
);

-- The items of a dish are replaced as a whole, so they need no key of their own.
CREATE TABLE health_dish_items (
    dish_id    TEXT NOT NULL REFERENCES health_dishes(id) ON DELETE CASCADE,
    product_id TEXT NOT NULL REFERENCES health_products(id),
    grams      REAL NOT NULL
);

CREATE INDEX health_dish_items_dish_idx ON health_dish_items (dish_id);

-- Running, walking and swimming only; 0009 rebuilds the table to admit the user's own types.
CREATE TABLE health_activity (
    id           TEXT PRIMARY KEY,
    date         TEXT NOT NULL,
    type         TEXT NOT NULL CHECK (type IN ('run', 'walk', 'swim')),
    distance_m   INTEGER,
    duration_sec INTEGER,
    steps        INTEGER,
    swim_style   TEXT,
    intensity    TEXT,
    kcal         INTEGER,
    kcal_manual  INTEGER NOT NULL DEFAULT 0,
    note         TEXT,
    created_at   TEXT NOT NULL,
    updated_at   TEXT NOT NULL,
    deleted_at   TEXT
);

CREATE INDEX health_activity_date_idx ON health_activity (date);
