-- Tasks take the same life areas as goals.
ALTER TABLE tasks ADD COLUMN area TEXT
    CHECK (area IS NULL OR area IN ('health', 'finance', 'career', 'startup', 'business',
                                    'relations', 'personal'));

CREATE INDEX tasks_area_idx ON tasks (area);
