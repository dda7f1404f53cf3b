import { describe, expect, it } from "vitest";
import { createMutationStream, type MutationEvent } from "./mutationStream";
import { createAppQueryClient } from "./queryClient";
import { type QueryDomain, staleDomainsAfter } from "./queryKeys";

describe("staleness rules", () => {
  it.each<[QueryDomain, QueryDomain[]]>([
    ["tasks", ["tasks"]],
    ["health", ["health", "goals"]],
    ["finance", ["finance", "goals"]],
    ["business", ["business", "goals"]],
    ["habits", ["habits", "goals"]],
    ["calendar", ["calendar", "today"]],
    ["goals", ["goals"]],
  ])("a change in %s marks %j stale", (domain, expected) => {
    expect(staleDomainsAfter(domain)).toEqual(expected);
  });
});

describe("query cache", () => {
  async function primedClient() {
    const stream = createMutationStream();
    const events: MutationEvent[] = [];
    stream.subscribe((e) => events.push(e));
    const client = createAppQueryClient(stream);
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

  it("a successful health change marks health and goals stale and is published", async () => {
    const { client, events, stale } = await primedClient();
    await client
      .getMutationCache()
      .build(client, { mutationFn: async () => "ok", meta: { domain: "health" } })
      .execute(undefined);
    expect(stale()).toEqual(["goals", "health"]);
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
});
