import { createContext, type ReactNode, useContext } from "react";
import { isLocalServer } from "./apiBase";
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

/**
 * Whether a chat bot stands behind the server: the local reference server has none, so texts
 * that send the person to the bot are left out. Without the cloud services (a page drawn on its
 * own) the product's server, which has one, is assumed.
 */
export function useHasBot(): boolean {
  const services = useContext(CloudContext);
  return services ? !isLocalServer(services.api.baseUrl) : true;
}
