import * as RadioGroup from "@radix-ui/react-radio-group";
import { ImageIcon, ImageOff, Monitor, Moon, Sun, type LucideIcon } from "lucide-react";
import { t } from "@shell/i18n/translate";
import { usePhotos, useTheme } from "@shell/theme/hooks";
import { THEME_MODES, type ThemeMode } from "@shell/theme/themeMode";
import styles from "./Sidebar.module.css";

const MODE_ICONS: Readonly<Record<ThemeMode, LucideIcon>> = {
  light: Sun,
  dark: Moon,
  system: Monitor,
};

function isThemeMode(value: string): value is ThemeMode {
  return (THEME_MODES as readonly string[]).includes(value);
}

export function ThemeSwitch() {
  const { mode, setMode } = useTheme();
  return (
    <RadioGroup.Root
      className={styles.segmented}
      value={mode}
      onValueChange={(value) => (isThemeMode(value) ? setMode(value) : undefined)}
      aria-label={t("theme.label")}
      orientation="horizontal"
    >
      {THEME_MODES.map((option) => {
        const Icon = MODE_ICONS[option];
        const label = t(`theme.${option}`);
        return (
          <RadioGroup.Item
            key={option}
            value={option}
            className={styles.segment}
            aria-label={label}
            title={label}
          >
            <Icon aria-hidden="true" />
          </RadioGroup.Item>
        );
      })}
    </RadioGroup.Root>
  );
}

export function PhotoSwitch() {
  const { on, toggle } = usePhotos();
  const Icon = on ? ImageIcon : ImageOff;
  return (
    <button
      type="button"
      className={styles.toggle}
      aria-pressed={on}
      aria-label={t("theme.photos")}
      title={t("theme.photos")}
      onClick={toggle}
    >
      <Icon aria-hidden="true" />
    </button>
  );
}
