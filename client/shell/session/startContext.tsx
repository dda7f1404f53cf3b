import { createContext, type ReactNode, useContext, useSyncExternalStore } from "react";
import type { StartOperations } from "@data/start/startSequence";
import type { StartState, StartStore } from "@data/start/startStore";

/** The start state of this interface load and the operations that move it. */
export interface StartServices {
  store: StartStore;
  operations: StartOperations;
}

const StartContext = createContext<StartServices | null>(null);

export function StartProvider({
  services,
  children,
}: {
  services: StartServices;
  children: ReactNode;
}) {
  return <StartContext.Provider value={services}>{children}</StartContext.Provider>;
}

function useStartServices(): StartServices {
  const services = useContext(StartContext);
  if (!services) throw new Error("The start state needs a StartProvider above it");
  return services;
}

export function useStartState(): StartState {
  const { store } = useStartServices();
  return useSyncExternalStore(store.subscribe, store.get);
}

export function useStartOperations(): StartOperations {
  return useStartServices().operations;
}
