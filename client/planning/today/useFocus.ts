import { useSetSetting, useSetting } from "@data/settings/useSettings";
import { t } from "@shell/i18n/translate";
import { useToast } from "@shell/ui/toastContext";
import { FOCUS_LIMIT, focusIdsFor, toggleFocus } from "./focus";

/** Today's focus ids and the star toggle (a fourth star is refused with a toast). */
export function useFocus(today: string) {
  const stored = useSetting("today.focus").value;
  const setSetting = useSetSetting();
  const toast = useToast();
  const ids = focusIdsFor(stored, today);
  function toggle(id: string) {
    const result = toggleFocus(stored, id, today);
    if (result.kind === "limit") {
      toast.info(t("morning.focusLimit", { n: FOCUS_LIMIT }));
      return;
    }
    setSetting.mutate({
      key: "today.focus",
      value: { date: result.focus.date, ids: result.focus.ids },
    });
  }
  return { ids, toggle };
}
