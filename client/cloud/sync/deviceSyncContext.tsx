import { createContext, type ReactNode, useContext, useSyncExternalStore } from "react";
import type { DeviceSync, SyncStatus } from "./deviceSync";

const DeviceSyncContext = createContext<DeviceSync | null>(null);

export function DeviceSyncProvider({
  deviceSync,
  children,
}: {
  deviceSync: DeviceSync;
  children: ReactNode;
}) {
  return <DeviceSyncContext.Provider value={deviceSync}>{children}</DeviceSyncContext.Provider>;
}

/** The one device-sync service, or null where none is wired (tests of other cards). */
export function useDeviceSync(): DeviceSync | null {
  return useContext(DeviceSyncContext);
}

export function useSyncStatus(deviceSync: DeviceSync): SyncStatus {
  return useSyncExternalStore(deviceSync.status.subscribe, deviceSync.status.get);
}
