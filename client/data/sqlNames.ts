const sqlName = /^[a-z_][a-z0-9_]*$/;

/** Names that go into SQL text are checked; values always travel as parameters. */
export function assertSqlName(name: string): string {
  if (!sqlName.test(name)) throw new Error(`Недопустимое имя в SQL: ${name}`);
  return name;
}

export type SortDirection = "ASC" | "DESC";

export interface OrderBy {
  column: string;
  direction: SortDirection;
}

/** Parses "column DIRECTION" (separated by white space) and guards both parts. */
export function parseOrderBy(text: string): OrderBy {
  const [column = "", direction = "", ...rest] = text.trim().split(/\s+/);
  assertSqlName(rest.length > 0 ? text.trim() : column);
  if (direction !== "ASC" && direction !== "DESC") {
    throw new Error(`Недопустимый порядок: ${direction}`);
  }
  return { column, direction };
}
