import { QueryClientProvider } from "@tanstack/react-query";
import { createAppQueryClient } from "@data/queryClient";
import { StartGate } from "@data/start/StartGate";
import { AppRouter } from "@shell/AppRouter";
import { ToastProvider } from "@shell/ui/ToastProvider";

const queryClient = createAppQueryClient();

/** The root: query cache and toasts around the start gate, which guards the page router. */
export function App() {
  return (
    <QueryClientProvider client={queryClient}>
      <ToastProvider>
        <StartGate>
          <AppRouter />
        </StartGate>
      </ToastProvider>
    </QueryClientProvider>
  );
}
