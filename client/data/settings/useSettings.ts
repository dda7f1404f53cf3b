import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useRepositories } from "../repositoryContext";
import { defaultOf, type JsonValue, type SettingKey } from "./defaults";
import { type SettingsRepository, settingsRepositoryKey } from "./settingsRepository";

const settingKey = (key: SettingKey) => ["settings", key] as const;

/** The cached read of one setting under ["settings", key]: its stored value or null. */
export const settingQuery = (settings: Pick<SettingsRepository, "get">, key: SettingKey) =>
  queryOptions({
    queryKey: settingKey(key),
    queryFn: () => settings.get(key).then((value): JsonValue | null => value ?? null),
  });

/** A setting's value as read: the stored one, else its default. */
export const settingValue = (key: SettingKey, stored: JsonValue | null | undefined) =>
  stored !== undefined ? stored : (defaultOf(key) ?? null);

/** One setting as a cached read under ["settings", key]; the default until it has loaded. */
export function useSetting(key: SettingKey) {
  const settingsRepository = useRepositories(settingsRepositoryKey);
  const query = useQuery(settingQuery(settingsRepository, key));
  return { ...query, value: settingValue(key, query.data) };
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
