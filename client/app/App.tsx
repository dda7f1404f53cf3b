import { QueryClientProvider } from "@tanstack/react-query";
import { CloudProvider } from "@cloud/cloudContext";
import { DeviceSyncProvider } from "@cloud/sync/deviceSyncContext";
import { RepositoriesProvider } from "@data/repositoryContext";
import { useActiveLocale } from "@shell/i18n/translate";
import { StartProvider } from "@shell/session/startContext";
import { ShellModulesProvider } from "@shell/modules/shellModules";
import { ToastProvider } from "@shell/ui/ToastProvider";
import { apiClient, signInOperations, startOperations, startStore } from "./appStart";
import { deviceSync } from "./deviceSync";
import { modules } from "./modules";
import { queryClient } from "./queryCache";
import { repositories } from "./repositories";
import { AppRouter } from "./router";
import { StartGate } from "./start/StartGate";

const start = { store: startStore, operations: startOperations };
const cloud = { api: apiClient, signIn: signInOperations };

/**
 * The root: query cache, toasts and the services of this interface load around the start gate,
 * which guards the page router.
 */
export function App() {
  // The start screens follow a language change too; the providers below keep their state.
  useActiveLocale();
  return (
    <QueryClientProvider client={queryClient}>
      <ToastProvider>
        <StartProvider services={start}>
          <CloudProvider services={cloud}>
            <DeviceSyncProvider deviceSync={deviceSync}>
              <RepositoriesProvider repositories={repositories}>
                <ShellModulesProvider modules={modules}>
                  <StartGate>
                    <AppRouter />
                  </StartGate>
                </ShellModulesProvider>
              </RepositoriesProvider>
            </DeviceSyncProvider>
          </CloudProvider>
        </StartProvider>
      </ToastProvider>
    </QueryClientProvider>
  );
}
