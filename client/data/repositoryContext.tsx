import { createContext, type ReactNode, useContext } from "react";
import type { Repositories, RepositoryKey } from "./repositories";

const RepositoriesContext = createContext<Repositories | null>(null);

/** Puts the interface's repositories within reach of every screen below it. */
export function RepositoriesProvider({
  repositories,
  children,
}: {
  repositories: Repositories;
  children: ReactNode;
}) {
  return (
    <RepositoriesContext.Provider value={repositories}>{children}</RepositoriesContext.Provider>
  );
}

/** The repositories registered under `key`; the composition root must have provided them. */
export function useRepositories<R>(key: RepositoryKey<R>): R {
  const repositories = useContext(RepositoriesContext);
  if (!repositories) throw new Error("useRepositories needs a RepositoriesProvider above it");
  return repositories.get(key);
}
