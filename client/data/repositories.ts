import type { DbAdapter } from "./adapter";

/**
 * The long-lived repositories of one interface load, built once on the one adapter and handed
 * to the screens through React context (`useRepositories`), never imported as module singletons.
 *
 * Invariants: every factory runs at most once; a factory may ask for the repositories of another
 * key it needs (goals asks for settings), and a cycle between factories is refused when the
 * registry is built, as is a key that no factory serves.
 */

/** Names one domain's repositories and carries their type. */
export interface RepositoryKey<R> {
  readonly name: string;
  /** Never set; only ties the key to the type of what it names. */
  readonly repositoryType?: R;
}

export function repositoryKey<R>(name: string): RepositoryKey<R> {
  return { name };
}

export interface Repositories {
  get<R>(key: RepositoryKey<R>): R;
}

/** How a domain builds its repositories: from the adapter and the repositories it relies on. */
export interface RepositoryFactory<R> {
  readonly key: RepositoryKey<R>;
  create(db: DbAdapter, others: Repositories): R;
}

export function createRepositories(
  db: DbAdapter,
  factories: readonly RepositoryFactory<unknown>[],
): Repositories {
  const byName = new Map<string, RepositoryFactory<unknown>>();
  for (const factory of factories) {
    if (byName.has(factory.key.name)) {
      throw new Error(`Repositories "${factory.key.name}" are registered twice`);
    }
    byName.set(factory.key.name, factory);
  }
  const built = new Map<string, unknown>();
  const building = new Set<string>();

  const registry: Repositories = {
    get<R>(key: RepositoryKey<R>): R {
      if (built.has(key.name)) return built.get(key.name) as R;
      const factory = byName.get(key.name);
      if (!factory) throw new Error(`No repositories registered as "${key.name}"`);
      if (building.has(key.name)) {
        throw new Error(`Repositories "${key.name}" depend on themselves`);
      }
      building.add(key.name);
      try {
        const repositories = factory.create(db, registry);
        built.set(key.name, repositories);
        return repositories as R;
      } finally {
        building.delete(key.name);
      }
    },
  };
  // Built now rather than on first use: a bad table or column name surfaces at start-up.
  for (const factory of factories) registry.get(factory.key);
  return registry;
}
