import { usePhotos } from "@shell/theme/hooks";
import { backgroundPhotoUrl, type PageKey } from "@shell/navigation/pageKey";
import styles from "./ShellLayout.module.css";

/** The page's photo at the top right, veiled so text stays readable over it. */
export function HeroBackground({ pageKey }: { pageKey: PageKey }) {
  const { on } = usePhotos();
  if (!on) return null;
  return (
    <div className={styles.hero} aria-hidden="true" data-page-key={pageKey}>
      <div
        className={styles.heroPhoto}
        style={{ backgroundImage: `url("${backgroundPhotoUrl(pageKey)}")` }}
      />
      <div className={styles.heroVeil} />
    </div>
  );
}
