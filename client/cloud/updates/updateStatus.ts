/**
 * The update on offer and its installation (`UpdateStatus`).
 *
 * Invariants:
 * - An offer replaces the one on offer only when its version differs; only then is "Later"
 *   forgotten, so a dismissed banner stays hidden until another version comes.
 * - A check never fails loudly: its errors are dropped.
 * - An installation first asks for a "pre-update" backup, whose failure does not stop it; a
 *   failed installation clears `installing` and keeps its message in `error`.
 */

export interface UpdateOffer {
  version: string;
  currentVersion: string;
  date: string;
  body: string;
}

export interface UpdateState {
  available: UpdateOffer | null;
  installing: boolean;
  dismissed: boolean;
  error: string | null;
  /** Share of the package downloaded, 0–1, while installing; null when unknown. */
  progress: number | null;
}

export interface UpdateServices {
  /** The host's check with its time limit: an offer or null. */
  check(): Promise<UpdateOffer | null>;
  backup(reason: string): Promise<void>;
  /** Download, verification and installation. */
  install(): Promise<void>;
  restart(): Promise<void>;
  progress(): Promise<{ received: number; total: number }>;
  /** The message shown for a failed installation, in the person's language. */
  failureText(failure: unknown): string;
}

export interface UpdateStatus {
  get(): UpdateState;
  subscribe(listener: () => void): () => void;
  checkNow(): Promise<void>;
  install(): Promise<void>;
  later(): void;
}

export const updateCheckTimeoutMs = 30_000;
export const preUpdateBackupReason = "pre-update";

export function createUpdateStatus(services: UpdateServices, progressEveryMs = 500): UpdateStatus {
  let state: UpdateState = {
    available: null,
    installing: false,
    dismissed: false,
    error: null,
    progress: null,
  };
  const listeners = new Set<() => void>();
  const set = (change: Partial<UpdateState>) => {
    state = { ...state, ...change };
    for (const listener of listeners) listener();
  };

  return {
    get: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    async checkNow() {
      try {
        const offer = await services.check();
        if (offer && offer.version !== state.available?.version) {
          set({ available: offer, dismissed: false });
        }
      } catch {
        // Checks fail silently; the next one tries again.
      }
    },
    async install() {
      if (!state.available || state.installing) return;
      set({ installing: true, error: null, progress: null });
      try {
        await services.backup(preUpdateBackupReason);
      } catch {
        // A failed safety copy does not hold the update back.
      }
      const timer = setInterval(() => {
        services.progress().then(
          ({ received, total }) => {
            if (state.installing && total > 0) set({ progress: Math.min(1, received / total) });
          },
          () => undefined,
        );
      }, progressEveryMs);
      try {
        await services.install();
      } catch (failure) {
        clearInterval(timer);
        set({ installing: false, progress: null, error: services.failureText(failure) });
        return;
      }
      clearInterval(timer);
      await services.restart();
    },
    later() {
      set({ dismissed: true });
    },
  };
}

/** Whether the banner shows. */
export const bannerShown = (state: UpdateState) => state.available !== null && !state.dismissed;

/**
 * Runs `check` now and then every `hours`; only one schedule exists per process however often it
 * is asked for. Returns a function that stops it (for tests).
 */
let scheduled: (() => void) | null = null;
export function scheduleChecks(check: () => void, hours: number): () => void {
  if (scheduled) return scheduled;
  check();
  const timer = setInterval(check, hours * 3_600_000);
  scheduled = () => {
    clearInterval(timer);
    scheduled = null;
  };
  return scheduled;
}
