import { describe, expect, it } from "vitest";
import { type Row, createDbAdapter } from "./adapter";
import { HostError } from "./bridge/errorText";

interface Sent {
  command: string;
  args: unknown;
}

/** An adapter whose task boundary the test decides, over a host scripted per command. */
function harness(answer: (command: string, args: Record<string, unknown>) => unknown) {
  const sent: Sent[] = [];
  const tasks: (() => void)[] = [];
  const adapter = createDbAdapter(
    async <T>(command: string, args?: Record<string, unknown>) => {
      sent.push({ command, args });
      return answer(command, args ?? {}) as T;
    },
    (work) => tasks.push(work),
  );
  const endTask = () => {
    for (const work of tasks.splice(0)) work();
  };
  return { adapter, sent, endTask };
}

const rowsOf = (sql: string): Row[] => [{ sql }];

describe("adapter: reads of one task", () => {
  it("go to the host as one db_query_batch and settle each with its own rows or error", async () => {
    const { adapter, sent, endTask } = harness((command, args) => {
      if (command !== "db_query_batch") throw new Error(`unexpected ${command}`);
      const statements = args.statements as { sql: string }[];
      return statements.map(({ sql }) =>
        sql === "BAD" ? { error: "ошибка SQLite: нет" } : { rows: rowsOf(sql) },
      );
    });
    const first = adapter.query("A", [1]);
    const failing = adapter.query("BAD");
    const third = adapter.query("C");
    endTask();
    await expect(first).resolves.toEqual(rowsOf("A"));
    await expect(third).resolves.toEqual(rowsOf("C"));
    const failure = await failing.catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(HostError);
    expect(failure).toMatchObject({ message: "ошибка SQLite: нет", command: "db_query" });
    expect(sent).toEqual([
      {
        command: "db_query_batch",
        args: {
          statements: [
            { sql: "A", params: [1] },
            { sql: "BAD", params: [] },
            { sql: "C", params: [] },
          ],
        },
      },
    ]);
  });

  it("keeps a lone read a db_query and rejects every read when the whole call fails", async () => {
    const { adapter, sent, endTask } = harness((command) => {
      if (command === "db_query_batch") throw new HostError("база данных не открыта", command);
      return rowsOf("lone");
    });
    const lone = adapter.query("ONE");
    endTask();
    await expect(lone).resolves.toEqual(rowsOf("lone"));
    const reads = [adapter.query("A"), adapter.query("B")];
    endTask();
    for (const read of reads) await expect(read).rejects.toThrow("база данных не открыта");
    expect(sent.map((s) => s.command)).toEqual(["db_query", "db_query_batch"]);
  });

  it("rejects every read of an answer that does not match the statements", async () => {
    const { adapter, endTask } = harness(() => [{ rows: [] }]);
    const reads = [adapter.query("A"), adapter.query("B")];
    endTask();
    for (const read of reads) await expect(read).rejects.toBeInstanceOf(HostError);
  });

  it("sends the reads made before a write ahead of it, so the host sees the calls in order", async () => {
    const { adapter, sent, endTask } = harness((command, args) =>
      command === "db_query_batch"
        ? (args.statements as unknown[]).map(() => ({ rows: [] }))
        : command === "db_query"
          ? []
          : { changes: 1, last_id: 1 },
    );
    const before = [adapter.query("R1"), adapter.query("R2")];
    const write = adapter.execute("W", [1]);
    const after = adapter.query("R3");
    const batch = adapter.batch([{ sql: "B" }]);
    endTask();
    await Promise.all([...before, write, after, batch]);
    expect(sent.map((s) => s.command)).toEqual([
      "db_query_batch",
      "db_execute",
      "db_query",
      "db_batch",
    ]);
  });
});
