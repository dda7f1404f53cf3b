// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { createMutationStream } from "@data/mutationStream";
import { createAppQueryClient } from "@data/queryClient";
import type { Repositories, RepositoryKey } from "@data/repositories";
import { RepositoriesProvider } from "@data/repositoryContext";
import { t } from "@shell/i18n/translate";
import type { HealthRepository } from "../healthRepository";
import type { DaySummary, Weighing } from "../model";
import { ActivityWidget } from "./ActivityWidget";

afterEach(cleanup);

function renderWidget(summary: DaySummary, latest: Weighing | null) {
  const health: Pick<HealthRepository, "daySummary" | "latestWeight"> = {
    daySummary: () => Promise.resolve(summary),
    latestWeight: () => Promise.resolve(latest),
  };
  const settings = { get: () => Promise.resolve(null) };
  const repositories: Repositories = {
    get: <R,>(key: RepositoryKey<R>) => (key.name === "health" ? health : settings) as R,
  };
  render(
    <QueryClientProvider client={createAppQueryClient(createMutationStream())}>
      <RepositoriesProvider repositories={repositories}>
        <ActivityWidget />
      </RepositoriesProvider>
    </QueryClientProvider>,
  );
}

const eaten = { kcal: 0, protein: 0, fat: 0, carbs: 0 };

describe("the Today page's activity card", () => {
  it("shows today's workouts and the last weighing", async () => {
    renderWidget(
      { eaten, burned: 1219, distance_m: 17470 },
      { id: "w", date: "2026-03-09", kg: 79.46 },
    );
    // The figure's group separator is a no-break space.
    const kcal = await screen.findByText(/1.219/);
    expect(kcal.textContent).toBe(t("health.widget.kcal", { kcal: "1\u00a0219" }));
    screen.getByText(t("health.widget.km", { km: "17,47" }));
    screen.getByText(t("health.lastWeight", { kg: "79,5", date: "09.03" }));
  });

  it("says there were no workouts and omits a weight never entered", async () => {
    renderWidget({ eaten, burned: 0, distance_m: 0 }, null);
    await screen.findByText(t("health.widget.empty"));
  });
});
