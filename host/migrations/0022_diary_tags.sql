-- Activity tags of a diary entry, as a JSON array of words.
ALTER TABLE diary_entries ADD COLUMN tags TEXT NOT NULL DEFAULT '[]';
