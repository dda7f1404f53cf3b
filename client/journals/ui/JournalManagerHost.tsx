import { lazy, Suspense } from "react";
import { useJournalManagerOpen } from "../managerDialogState";

const JournalManagerDialog = lazy(() =>
  import("./JournalManagerDialog").then((m) => ({ default: m.JournalManagerDialog })),
);

/** Lives with the layout; the manager's code loads the first time it is opened. */
export function JournalManagerHost() {
  const open = useJournalManagerOpen();
  if (!open) return null;
  return (
    <Suspense fallback={null}>
      <JournalManagerDialog />
    </Suspense>
  );
}
