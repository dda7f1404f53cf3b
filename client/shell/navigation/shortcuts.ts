import { t } from "@shell/i18n/translate";
import { SHORTCUT_ITEM_COUNT } from "./navItems";

export type ShortcutAction =
  | { readonly kind: "go"; readonly itemIndex: number }
  | { readonly kind: "create" }
  | { readonly kind: "palette" }
  | { readonly kind: "help" };

/** The parts of a keyboard event that decide a shortcut. */
export interface ShortcutKeys {
  readonly code: string;
  /** The character typed; only "?" is read from it, since it sits on different keys per layout. */
  readonly key?: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly altKey: boolean;
  readonly shiftKey: boolean;
}

/**
 * Keys are matched by their physical position (`code`), so the shortcuts keep working with a
 * Cyrillic layout, where Ctrl+N types "т". Only the main row's digits count, not the keypad.
 */
export function shortcutOf(keys: ShortcutKeys): ShortcutAction | null {
  if (keys.key === "?" && !keys.ctrlKey && !keys.metaKey && !keys.altKey) return { kind: "help" };
  if (!(keys.ctrlKey || keys.metaKey) || keys.altKey || keys.shiftKey) return null;
  const digit = /^Digit([0-9])$/.exec(keys.code);
  if (digit) {
    const n = Number(digit[1]);
    return n >= 1 && n <= SHORTCUT_ITEM_COUNT ? { kind: "go", itemIndex: n - 1 } : null;
  }
  if (keys.code === "KeyN") return { kind: "create" };
  if (keys.code === "KeyK") return { kind: "palette" };
  return null;
}

/** "Ctrl+1" in the interface language: German keyboards label the key "Strg". */
export function shortcutText(key: string): string {
  return `${t("shortcuts.ctrl")}+${key}`;
}

/** Where "?" is text being typed, not a shortcut. */
export interface KeyTarget {
  readonly tagName?: string;
  readonly isContentEditable?: boolean;
  readonly type?: string;
}

const NON_TEXT_INPUTS = new Set([
  "checkbox",
  "radio",
  "button",
  "submit",
  "reset",
  "range",
  "color",
]);

export function isTextEntry(target: KeyTarget | null): boolean {
  if (!target) return false;
  if (target.isContentEditable) return true;
  const tag = (target.tagName ?? "").toUpperCase();
  if (tag === "TEXTAREA" || tag === "SELECT") return true;
  return tag === "INPUT" && !NON_TEXT_INPUTS.has((target.type ?? "text").toLowerCase());
}
