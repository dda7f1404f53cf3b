import type { DbAdapter, ExecuteResult, Row, SqlValue, Statement } from "../adapter";

export interface RecordedCall {
  kind: "query" | "execute";
  sql: string;
  params: readonly SqlValue[];
}

/**
 * A stand-in for the host in unit tests: records every statement and answers from the
 * queued results (queries get [], executes get one changed row, unless told otherwise).
 */
export function recordingAdapter() {
  const calls: RecordedCall[] = [];
  const queryAnswers: Row[][] = [];
  const executeAnswers: ExecuteResult[] = [];
  const adapter: DbAdapter = {
    async query<T extends Row>(sql: string, params: readonly SqlValue[] = []) {
      calls.push({ kind: "query", sql, params });
      return (queryAnswers.shift() ?? []) as T[];
    },
    async execute(sql, params = []) {
      calls.push({ kind: "execute", sql, params });
      return executeAnswers.shift() ?? { changes: 1, last_id: 1 };
    },
    async batch(statements: readonly Statement[]) {
      return Promise.all(statements.map((s) => adapter.execute(s.sql, s.params)));
    },
  };
  return {
    adapter,
    calls,
    answerQuery: (rows: Row[]) => queryAnswers.push(rows),
    answerExecute: (result: ExecuteResult) => executeAnswers.push(result),
  };
}
