// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { createMutationStream } from "@data/mutationStream";
import { createAppQueryClient } from "@data/queryClient";
import type { Repositories, RepositoryKey } from "@data/repositories";
import { RepositoriesProvider } from "@data/repositoryContext";
import { t } from "@shell/i18n/translate";
import { ToastProvider } from "@shell/ui/ToastProvider";
import type { HealthRepository } from "../healthRepository";
import { DayView } from "./DayView";

afterEach(cleanup);

describe("the health day view", () => {
  it("shows a failed read with its reason and reads again on Retry", async () => {
    let failing = true;
    const answer = <T,>(value: T) =>
      failing ? Promise.reject(new Error("database is locked")) : Promise.resolve(value);
    const health: Partial<HealthRepository> = {
      getProfile: () => answer(null),
      listFood: () => answer([]),
      listActivities: () => answer([]),
      listActivityTypes: () => answer([]),
      weighingOn: () => answer(null),
    };
    const settings = { get: () => Promise.resolve(null) };
    const repositories: Repositories = {
      get: <R,>(key: RepositoryKey<R>) => (key.name === "health" ? health : settings) as R,
    };
    const client = createAppQueryClient(createMutationStream());
    client.setDefaultOptions({ queries: { retry: false } });
    render(
      <QueryClientProvider client={client}>
        <RepositoriesProvider repositories={repositories}>
          <ToastProvider>
            <DayView today="2026-03-09" />
          </ToastProvider>
        </RepositoriesProvider>
      </QueryClientProvider>,
    );
    const failure = await screen.findByTestId("read-failure");
    expect(failure.textContent).toContain(t("common.readFailed", { reason: "database is locked" }));
    failing = false;
    fireEvent.click(screen.getByRole("button", { name: t("common.retry") }));
    await screen.findByRole("button", { name: t("health.products.add") });
    expect(screen.queryByTestId("read-failure")).toBeNull();
  });
});
