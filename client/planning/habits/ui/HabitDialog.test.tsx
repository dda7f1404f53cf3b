// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, render, screen } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, expect, it, vi } from "vitest";
import { CloudProvider, type CloudServices } from "@cloud/cloudContext";
import { createMutationStream } from "@data/mutationStream";
import { createAppQueryClient } from "@data/queryClient";
import type { Repositories, RepositoryKey } from "@data/repositories";
import { RepositoriesProvider } from "@data/repositoryContext";
import { t } from "@shell/i18n/translate";
import { ToastProvider } from "@shell/ui/ToastProvider";
import { HabitDialog } from "./HabitDialog";

afterEach(cleanup);
// jsdom has no layout: the segmented control's indicator only needs the observer to exist.
vi.stubGlobal(
  "ResizeObserver",
  class {
    observe() {}
    unobserve() {}
    disconnect() {}
  },
);

function renderDialog(apiBase: string | null) {
  const habits = { goals: { liveGoals: async () => [] } };
  const repositories: Repositories = {
    get: <R,>(key: RepositoryKey<R>) => (key.name === "habits" ? habits : {}) as R,
  };
  const withCloud = (children: ReactNode) =>
    apiBase === null ? (
      children
    ) : (
      <CloudProvider services={{ api: { baseUrl: apiBase }, signIn: {} } as CloudServices}>
        {children}
      </CloudProvider>
    );
  render(
    <QueryClientProvider client={createAppQueryClient(createMutationStream())}>
      <RepositoriesProvider repositories={repositories}>
        <ToastProvider>
          {withCloud(<HabitDialog habit={null} onClose={() => undefined} />)}
        </ToastProvider>
      </RepositoriesProvider>
    </QueryClientProvider>,
  );
}

it.each([
  ["the product's server", "https://api.dovrik.app", true],
  ["no cloud services", null, true],
  ["a local server, which has no bot", "http://127.0.0.1:8080", false],
] as const)("offers the bot's reminder time with %s: %s", (_, apiBase, offered) => {
  renderDialog(apiBase);
  expect(screen.queryByLabelText(t("habits.fields.remind")) !== null).toBe(offered);
});
