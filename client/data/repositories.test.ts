import { describe, expect, it, vi } from "vitest";
import type { DbAdapter } from "./adapter";
import { createRepositories, repositoryKey, type RepositoryFactory } from "./repositories";

// The factories here never touch the database.
const db = {} as DbAdapter;
const numbers = repositoryKey<{ n: number }>("numbers");
const doubled = repositoryKey<{ twice: number }>("doubled");

describe("repository registry", () => {
  it("builds each factory once, at start-up, handing it the repositories it asks for", () => {
    const createNumbers = vi.fn(() => ({ n: 21 }));
    const registry = createRepositories(db, [
      { key: doubled, create: (_db, others) => ({ twice: others.get(numbers).n * 2 }) },
      { key: numbers, create: createNumbers },
    ]);
    expect(createNumbers).toHaveBeenCalledOnce();
    expect(registry.get(doubled).twice).toBe(42);
    expect(registry.get(numbers)).toBe(registry.get(numbers));
    expect(createNumbers).toHaveBeenCalledOnce();
  });

  it.each<[string, RepositoryFactory<unknown>[], RegExp]>([
    [
      "a key asked for but not registered",
      [{ key: doubled, create: (_db, others) => others.get(numbers) }],
      /No repositories registered as "numbers"/,
    ],
    [
      "a cycle",
      [
        { key: numbers, create: (_db, others) => others.get(doubled) },
        { key: doubled, create: (_db, others) => others.get(numbers) },
      ],
      /depend on themselves/,
    ],
    [
      "a key registered twice",
      [
        { key: numbers, create: () => ({ n: 1 }) },
        { key: numbers, create: () => ({ n: 2 }) },
      ],
      /registered twice/,
    ],
  ])("refuses %s", (_name, factories, message) => {
    expect(() => createRepositories(db, factories)).toThrow(message);
  });
});
