import { useEffect, useSyncExternalStore } from "react";
import { createObservable } from "@shell/theme/observable";

/**
 * A day another part of the application asks the calendar page to show (a found event's day),
 * taken once by the page: on opening, or at once when the page is already on screen.
 */
const requested = createObservable<string | null>(null);

export function requestCalendarDay(day: string): void {
  requested.set(day);
}

/** The requested day, if any, for the page's first date (`useRequestedCalendarDay` uses it up). */
export function requestedCalendarDay(): string | null {
  return requested.get();
}

/** Calls `show` with every day requested while the page is on screen. */
export function useRequestedCalendarDay(show: (day: string) => void): void {
  const day = useSyncExternalStore(requested.subscribe, requested.get, requested.get);
  useEffect(() => {
    if (day === null) return;
    requested.set(null);
    show(day);
  }, [day, show]);
}
