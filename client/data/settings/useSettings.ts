import { useMutation, useQuery } from "@tanstack/react-query";
import { settingsRepository } from "../repositories";
import { defaultOf, type JsonValue, type SettingKey } from "./defaults";

/** One setting as a cached read under ["settings", key]; the default until it has loaded. */
export function useSetting(key: SettingKey) {
  const query = useQuery({
    queryKey: ["settings", key],
    queryFn: () => settingsRepository.get(key).then((value) => value ?? null),
  });
  const value = query.data !== undefined ? query.data : (defaultOf(key) ?? null);
  return { ...query, value };
}

/** Writes one setting; on success every "settings" read is marked stale. */
export function useSetSetting() {
  return useMutation({
    mutationFn: ({ key, value }: { key: SettingKey; value: JsonValue }) =>
      settingsRepository.set(key, value),
    meta: { domain: "settings" },
  });
}
