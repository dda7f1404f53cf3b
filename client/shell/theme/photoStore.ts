import {
  localKeys,
  readLocal,
  writeLocal,
  type KeyValueStorage,
} from "@data/settings/localPreferences";
import { createObservable, type Observable } from "./observable";

/** Photos are on unless the stored value is exactly "off". */
export function parsePhotosOn(stored: string | null): boolean {
  return stored !== "off";
}

export interface PhotoStore {
  readonly on: Observable<boolean>;
  toggle(): void;
}

/** `storage` undefined means the web view's local storage. */
export function createPhotoStore(storage?: KeyValueStorage | null): PhotoStore {
  const on = createObservable(parsePhotosOn(readLocal(localKeys.photos, storage)));
  return {
    on,
    toggle() {
      const next = !on.get();
      writeLocal(localKeys.photos, next ? "on" : "off", storage);
      on.set(next);
    },
  };
}

let appPhotoStore: PhotoStore | null = null;

export function photoStore(): PhotoStore {
  appPhotoStore ??= createPhotoStore();
  return appPhotoStore;
}
