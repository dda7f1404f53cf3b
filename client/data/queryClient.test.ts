import { describe, expect, it } from "vitest";
import { createMutationStream, type MutationEvent } from "./mutationStream";
import { createAppQueryClient, runMutation } from "./queryClient";
import type { QueryReader } from "./queryKeys";

const readers: QueryReader[] = [
  { queryDomain: "goals", readsFrom: ["health", "finance"] },
  { queryDomain: "today", readsFrom: ["calendar", "health"] },
  { queryDomain: "tasks" },
];

describe("query cache", () => {
  async function primedClient() {
    const stream = createMutationStream();
    const events: MutationEvent[] = [];
    stream.subscribe((e) => events.push(e));
    const client = createAppQueryClient(stream, readers);
    const keys = [["goals", "list"], ["health", "medical"], ["finance"], ["today"]] as const;
    for (const key of keys) await client.fetchQuery({ queryKey: key, queryFn: () => 1 });
    const stale = () =>
      keys.filter((key) => client.getQueryState(key)?.isInvalidated).map((k) => k[0]);
    return { client, events, stale };
  }

  it("keeps results fresh for 30 s and ignores window focus", () => {
    const defaults = createAppQueryClient().getDefaultOptions().queries;
    expect(defaults?.staleTime).toBe(30_000);
    expect(defaults?.refetchOnWindowFocus).toBe(false);
  });

  it("a successful health change marks health and its readers stale and is published", async () => {
    const { client, events, stale } = await primedClient();
    await client
      .getMutationCache()
      .build(client, { mutationFn: async () => "ok", meta: { domain: "health" } })
      .execute(undefined);
    expect(stale()).toEqual(["goals", "health", "today"]);
    expect(events.map((e) => e.domain)).toEqual(["health"]);
  });

  it("a failed change marks nothing stale and publishes nothing", async () => {
    const { client, events, stale } = await primedClient();
    const failing = client.getMutationCache().build(client, {
      mutationFn: async () => {
        throw new Error("нет");
      },
      meta: { domain: "finance" },
    });
    await expect(failing.execute(undefined)).rejects.toThrow("нет");
    expect(stale()).toEqual([]);
    expect(events).toEqual([]);
  });

  it("a write run beside a read marks only the reads it names and is published", async () => {
    const { client, events, stale } = await primedClient();
    const written = await runMutation(
      client,
      { domain: "health", staleKeys: [["today"]] },
      async () => "written",
    );
    expect(written).toBe("written");
    expect(stale()).toEqual(["today"]);
    expect(events.map((e) => e.domain)).toEqual(["health"]);
  });
});
