import { createContext, type ReactNode, useContext } from "react";
import type { ApiClient } from "./apiClient";
import type { SignInOperations } from "./signIn";

/** The one API client and the sign-in operations, wired by the composition root. */
export interface CloudServices {
  api: ApiClient;
  signIn: SignInOperations;
}

const CloudContext = createContext<CloudServices | null>(null);

export function CloudProvider({
  services,
  children,
}: {
  services: CloudServices;
  children: ReactNode;
}) {
  return <CloudContext.Provider value={services}>{children}</CloudContext.Provider>;
}

export function useCloud(): CloudServices {
  const services = useContext(CloudContext);
  if (!services) throw new Error("The cloud services need a CloudProvider above them");
  return services;
}
