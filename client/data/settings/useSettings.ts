import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useRepositories } from "../repositoryContext";
import { defaultOf, type JsonValue, type SettingKey } from "./defaults";
import { settingsRepositoryKey } from "./settingsRepository";

const settingKey = (key: SettingKey) => ["settings", key] as const;

/** One setting as a cached read under ["settings", key]; the default until it has loaded. */
export function useSetting(key: SettingKey) {
  const settingsRepository = useRepositories(settingsRepositoryKey);
  const query = useQuery({
    queryKey: settingKey(key),
    queryFn: () => settingsRepository.get(key).then((value) => value ?? null),
  });
  const value = query.data !== undefined ? query.data : (defaultOf(key) ?? null);
  return { ...query, value };
}

interface SettingChange {
  key: SettingKey;
  value: JsonValue;
}

/**
 * Writes one setting; on success every "settings" read is marked stale. The new value shows
 * at once (a check box must not wait for the round trip) and is taken back if the write fails.
 */
export function useSetSetting() {
  const client = useQueryClient();
  const settingsRepository = useRepositories(settingsRepositoryKey);
  return useMutation({
    mutationFn: ({ key, value }: SettingChange) => settingsRepository.set(key, value),
    meta: { domain: "settings" },
    onMutate: async ({ key, value }: SettingChange) => {
      await client.cancelQueries({ queryKey: settingKey(key) });
      const previous = client.getQueryData<JsonValue>(settingKey(key));
      client.setQueryData(settingKey(key), value);
      return { previous };
    },
    onError: (_failure, { key }, context) => {
      if (context) client.setQueryData(settingKey(key), context.previous);
    },
  });
}
