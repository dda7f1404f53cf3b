// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { describe, expect, it, vi } from "vitest";
import { createAppQueryClient } from "../queryClient";
import { RepositoriesProvider } from "../repositoryContext";
import type { Repositories } from "../repositories";
import type { SettingsRepository } from "./settingsRepository";
import { useSetSetting, useSetting } from "./useSettings";

const settingsRepository = { get: vi.fn(), set: vi.fn() } satisfies SettingsRepository;
const repositories: Repositories = { get: <R,>() => settingsRepository as R };

function renderSettingHooks() {
  const client = createAppQueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>
      <RepositoriesProvider repositories={repositories}>{children}</RepositoriesProvider>
    </QueryClientProvider>
  );
  return renderHook(
    () => ({ setting: useSetting("calendar.show_no_goal"), save: useSetSetting() }),
    { wrapper },
  );
}

describe("setting hooks", () => {
  it("shows the default until the stored value arrives", async () => {
    vi.mocked(settingsRepository.get).mockResolvedValue(false);
    const { result } = renderSettingHooks();
    expect(result.current.setting.value).toBe(true);
    await waitFor(() => expect(result.current.setting.value).toBe(false));
  });

  it("shows a change at once and takes it back when the write fails", async () => {
    vi.mocked(settingsRepository.get).mockResolvedValue(true);
    let failWrite: (reason: Error) => void = () => undefined;
    vi.mocked(settingsRepository.set).mockImplementation(
      () => new Promise((_resolve, reject) => (failWrite = reject)),
    );
    const { result } = renderSettingHooks();
    await waitFor(() => expect(result.current.setting.isSuccess).toBe(true));

    act(() => result.current.save.mutate({ key: "calendar.show_no_goal", value: false }));
    await waitFor(() => expect(result.current.setting.value).toBe(false));

    await act(async () => failWrite(new Error("база данных не открыта")));
    await waitFor(() => expect(result.current.setting.value).toBe(true));
  });
});
