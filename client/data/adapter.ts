import type { CommandArgs } from "./bridge/transports";

/** A JSON value as it travels to the host as a statement parameter. */
export type SqlValue = string | number | null | boolean | SqlValue[] | { [key: string]: SqlValue };

export type Row = Record<string, unknown>;

export interface Statement {
  sql: string;
  params?: readonly SqlValue[];
}

export interface ExecuteResult {
  changes: number;
  last_id: number;
}

export type OpenResult =
  | { status: "ok"; created: boolean }
  | { status: "key_missing" }
  | { status: "wrong_key" }
  | { status: "migration_failed"; message: string };

export type Invoke = <T>(command: string, args?: CommandArgs) => Promise<T>;

/**
 * The interface's only path to the database: SQL text with parameters handed to the host.
 * Failures are the host's texts and pass through unchanged.
 */
export interface DbAdapter {
  query<T extends Row = Row>(sql: string, params?: readonly SqlValue[]): Promise<T[]>;
  execute(sql: string, params?: readonly SqlValue[]): Promise<ExecuteResult>;
  /** Runs in one transaction on the host: the only way to change several rows atomically. */
  batch(statements: readonly Statement[]): Promise<ExecuteResult[]>;
}

export interface DbLifecycle {
  open(googleSub: string): Promise<OpenResult>;
  startOver(googleSub: string): Promise<OpenResult>;
  close(): Promise<void>;
  backup(reason: string): Promise<void>;
}

export function createDbAdapter(invoke: Invoke): DbAdapter {
  return {
    query: <T extends Row>(sql: string, params: readonly SqlValue[] = []) =>
      invoke<T[]>("db_query", { sql, params }),
    execute: (sql, params = []) => invoke<ExecuteResult>("db_execute", { sql, params }),
    batch: (statements) =>
      invoke<ExecuteResult[]>("db_batch", {
        statements: statements.map((s) => ({ sql: s.sql, params: s.params ?? [] })),
      }),
  };
}

export function createDbLifecycle(invoke: Invoke): DbLifecycle {
  return {
    open: (googleSub) => invoke<OpenResult>("db_open", { googleSub }),
    startOver: (googleSub) => invoke<OpenResult>("db_start_over", { googleSub }),
    close: async () => {
      await invoke<null>("db_close");
    },
    backup: async (reason) => {
      await invoke<null>("db_backup", { reason });
    },
  };
}
