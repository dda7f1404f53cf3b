import { useEffect } from "react";
import { mutationStream } from "@data/mutationStream";
import { useStartState } from "@shell/session/startContext";
import { useDeviceSync } from "./deviceSyncContext";

/** Starts the device-sync loop with the application layout, inside the desktop host only. */
export function DeviceSyncLoop() {
  const deviceSync = useDeviceSync();
  const { status } = useStartState();
  const inHost = status !== "preview";
  useEffect(() => {
    if (!deviceSync || !inHost) return undefined;
    return deviceSync.startLoop({
      setInterval: (work, ms) => window.setInterval(work, ms),
      clearInterval: (handle) => window.clearInterval(handle as number),
      setTimeout: (work, ms) => window.setTimeout(work, ms),
      clearTimeout: (handle) => window.clearTimeout(handle as number),
      onFocus(listener) {
        window.addEventListener("focus", listener);
        return () => window.removeEventListener("focus", listener);
      },
      mutations: mutationStream,
    });
  }, [deviceSync, inHost]);
  return null;
}
