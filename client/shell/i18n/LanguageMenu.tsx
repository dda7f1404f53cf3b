import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { Check, ChevronDown, Globe } from "lucide-react";
import { chooseLocale } from "./chooseLocale";
import { isLocaleCode, localeCodes, localeNames } from "./locales";
import { useActiveLocale } from "./translate";
import styles from "./LanguageMenu.module.css";

/** The same in every language, so a user lost in a foreign one still finds it. */
const menuLabel = "Language / Язык / Język";

export function LanguageMenu({ className }: { className?: string }) {
  const active = useActiveLocale();
  return (
    <DropdownMenu.Root modal={false}>
      <DropdownMenu.Trigger
        className={[styles.trigger, className].filter(Boolean).join(" ")}
        aria-label={menuLabel}
      >
        <Globe aria-hidden="true" size={16} />
        <span className={styles.code}>{active.toUpperCase()}</span>
        <ChevronDown aria-hidden="true" size={14} />
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content className={styles.content} align="end" sideOffset={6}>
          <DropdownMenu.RadioGroup
            value={active}
            onValueChange={(value) => {
              if (isLocaleCode(value)) void chooseLocale(value);
            }}
          >
            {localeCodes.map((code) => (
              <DropdownMenu.RadioItem key={code} value={code} lang={code} className={styles.item}>
                <span className={styles.check} aria-hidden="true">
                  <DropdownMenu.ItemIndicator>
                    <Check size={16} />
                  </DropdownMenu.ItemIndicator>
                </span>
                {localeNames[code]}
              </DropdownMenu.RadioItem>
            ))}
          </DropdownMenu.RadioGroup>
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}
