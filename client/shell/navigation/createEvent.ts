import { useEffect, useRef } from "react";

/** Window event of Ctrl+N: the page on screen opens its primary "create" action. */
export const CREATE_EVENT = "dovrik:create";

export function dispatchCreate(target: EventTarget = window): void {
  target.dispatchEvent(new Event(CREATE_EVENT));
}

/** Lets a page react to Ctrl+N while it is shown. */
export function useCreateShortcut(onCreate: () => void): void {
  const latest = useRef(onCreate);
  useEffect(() => {
    latest.current = onCreate;
  });
  useEffect(() => {
    const listener = () => latest.current();
    window.addEventListener(CREATE_EVENT, listener);
    return () => window.removeEventListener(CREATE_EVENT, listener);
  }, []);
}
