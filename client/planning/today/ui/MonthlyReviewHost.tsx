import { lazy, Suspense } from "react";

const MonthlyReviewDialog = lazy(() =>
  import("./MonthlyReviewDialog").then((m) => ({ default: m.MonthlyReviewDialog })),
);

/** Keeps the review's code out of the first chunk; it loads once the layout is shown. */
export function MonthlyReviewHost() {
  return (
    <Suspense fallback={null}>
      <MonthlyReviewDialog />
    </Suspense>
  );
}
