import type { ReactNode } from "react";
import { GATE_PHOTO_URL } from "@shell/navigation/pageKey";
import { usePhotos } from "@shell/theme/hooks";
import styles from "./GateFrame.module.css";

export interface GateFrameProps {
  /** The language menu in the top-right corner. */
  languageMenu?: ReactNode;
  children: ReactNode;
}

/** The full-window frame of every screen shown before the data is ready. */
export function GateFrame({ languageMenu, children }: GateFrameProps) {
  const { on } = usePhotos();
  return (
    <div className={styles.gate}>
      {on ? (
        <div
          className={styles.photo}
          style={{ backgroundImage: `url("${GATE_PHOTO_URL}")` }}
          aria-hidden="true"
          data-testid="gate-photo"
        />
      ) : null}
      {languageMenu ? <div className={styles.corner}>{languageMenu}</div> : null}
      <main className={styles.center}>{children}</main>
    </div>
  );
}
