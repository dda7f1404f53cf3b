-- The default main currency changes from RUB to USD. Databases that already hold money or
-- business records keep RUB, so their totals do not silently change currency; a value the
-- user already chose stays as it is. Others fall back to the new default.
INSERT OR IGNORE INTO settings (key, value)
SELECT 'finance.main_currency', '"RUB"'
WHERE EXISTS (SELECT 1 FROM fin_transactions)
   OR EXISTS (SELECT 1 FROM fin_budgets)
   OR EXISTS (SELECT 1 FROM businesses);
