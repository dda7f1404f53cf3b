import { HostError } from "./bridge/errorText";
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

/** One entry of a `db_query_batch` answer: the statement's rows or its own error text. */
type QueryBatchEntry = { rows: Row[] } | { error: string };

interface PendingRead {
  sql: string;
  params: readonly SqlValue[];
  resolve: (rows: Row[]) => void;
  reject: (failure: unknown) => void;
}

/** Runs `work` in a later task, after every microtask of the current one has settled. */
export type TaskScheduler = (work: () => void) => void;

/**
 * A message to oneself, not a timer: timers are throttled in hidden windows, and a page's reads
 * would then wait up to a second.
 */
export function nextTaskScheduler(): TaskScheduler {
  if (typeof MessageChannel === "undefined") return (work) => setTimeout(work, 0);
  const channel = new MessageChannel();
  const waiting: (() => void)[] = [];
  channel.port1.onmessage = () => waiting.shift()?.();
  // Under Node an open port would keep the process alive.
  (channel.port1 as { unref?: () => void }).unref?.();
  return (work) => {
    waiting.push(work);
    channel.port2.postMessage(null);
  };
}

/**
 * Reads issued in the same task (a page's queries starting together, and the reads they chain
 * on in microtasks) travel to the host as one `db_query_batch` call; a lone read stays a
 * `db_query`. Invariants: each read still settles on its own — with its rows, or with the
 * host's text for that statement as a `db_query` rejection; a failure of the whole call rejects
 * every read in it; a write (`execute`, `batch`) first sends the reads issued before it, so calls
 * reach the host in the order they were made.
 */
export function createDbAdapter(
  invoke: Invoke,
  schedule: TaskScheduler = nextTaskScheduler(),
): DbAdapter {
  let pending: PendingRead[] = [];

  function sendPending(): void {
    const reads = pending;
    pending = [];
    if (reads.length === 0) return;
    if (reads.length === 1) {
      const [read] = reads as [PendingRead];
      invoke<Row[]>("db_query", { sql: read.sql, params: read.params }).then(
        read.resolve,
        read.reject,
      );
      return;
    }
    invoke<QueryBatchEntry[]>("db_query_batch", {
      statements: reads.map((read) => ({ sql: read.sql, params: read.params })),
    }).then(
      (answers) => {
        if (!Array.isArray(answers) || answers.length !== reads.length) {
          const failure = new HostError(
            "db_query_batch: ответ не совпадает с запросами",
            "db_query_batch",
            false,
          );
          for (const read of reads) read.reject(failure);
          return;
        }
        reads.forEach((read, i) => {
          const answer = answers[i] as QueryBatchEntry;
          if ("error" in answer) read.reject(new HostError(answer.error, "db_query"));
          else read.resolve(answer.rows);
        });
      },
      (failure: unknown) => {
        for (const read of reads) read.reject(failure);
      },
    );
  }

  return {
    query: <T extends Row>(sql: string, params: readonly SqlValue[] = []) =>
      new Promise<T[]>((resolve, reject) => {
        if (pending.length === 0) schedule(sendPending);
        pending.push({ sql, params, resolve: resolve as (rows: Row[]) => void, reject });
      }),
    execute: (sql, params = []) => {
      sendPending();
      return invoke<ExecuteResult>("db_execute", { sql, params });
    },
    batch: (statements) => {
      sendPending();
      return invoke<ExecuteResult[]>("db_batch", {
        statements: statements.map((s) => ({ sql: s.sql, params: s.params ?? [] })),
      });
    },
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
