import { bridge } from "@data/bridge/invoke";
import { createUpdateStatus, type UpdateOffer, type UpdateStatus } from "./updateStatus";
import { updateFailureText } from "./updateFailure";

/** The one `UpdateStatus` of this interface load, over the host's updater commands. */
let status: UpdateStatus | null = null;

export function hostUpdateStatus(): UpdateStatus {
  status ??= createUpdateStatus({
    check: () => bridge.invoke<UpdateOffer | null>("update_check"),
    backup: async (reason) => {
      await bridge.invoke("db_backup", { reason });
    },
    install: async () => {
      await bridge.invoke("update_install");
    },
    restart: async () => {
      await bridge.invoke("app_restart");
    },
    progress: () => bridge.invoke<{ received: number; total: number }>("update_progress"),
    failureText: updateFailureText,
  });
  return status;
}
