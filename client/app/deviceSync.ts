import { createDeviceSync } from "@cloud/sync/deviceSync";
import { markEverythingStale } from "@data/queryClient";
import { accountStorage, apiClient, startOperations } from "./appStart";
import { queryClient } from "./queryCache";
import { db } from "./repositories";

/** The one device-sync service of this interface load. */
export const deviceSync = createDeviceSync({
  db,
  api: apiClient,
  keys: accountStorage,
  account: () => startOperations.currentSession()?.google_sub ?? null,
  markEverythingStale: () => markEverythingStale(queryClient),
});
