// Writes rows straight into the open account database through the host's bridge, as the tests
// and benchmarks prepare their data. Table and column names come from this repository's own
// code, never from outside; values always travel as parameters.
const SQL_NAME = /^[a-z_][a-z0-9_]*$/;

function checkedName(name) {
  if (!SQL_NAME.test(name)) throw new Error(`not an SQL name: ${name}`);
  return name;
}

/** One INSERT per row; every row of `rows` lists the same columns as the first. */
export function insertStatements(table, rows) {
  if (rows.length === 0) return [];
  const columns = Object.keys(rows[0]).map(checkedName);
  const sql = `INSERT INTO ${checkedName(table)} (${columns.join(", ")}) VALUES (${columns.map(() => "?").join(", ")})`;
  return rows.map((row) => ({ sql, params: columns.map((c) => row[c] ?? null) }));
}

/** Runs the statements as `db_batch` calls of at most `chunk` statements, each one transaction. */
export async function runStatements(bridge, statements, chunk = 2000) {
  for (let i = 0; i < statements.length; i += chunk) {
    await bridge("db_batch", { statements: statements.slice(i, i + chunk) });
  }
}

export const insertRows = (bridge, table, rows) => runStatements(bridge, insertStatements(table, rows));
