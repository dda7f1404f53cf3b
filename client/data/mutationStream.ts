import type { QueryDomain } from "./queryKeys";

/** One successful change made through a mutation. */
export interface MutationEvent {
  domain: QueryDomain;
  at: number;
}

type Listener = (event: MutationEvent) => void;

/**
 * Background engines (device sync, calendar sync, chat-bot uploads) restart their debounce
 * timers from this stream instead of being called by every screen.
 */
export interface MutationStream {
  subscribe(listener: Listener): () => void;
  publish(event: MutationEvent): void;
}

export function createMutationStream(): MutationStream {
  const listeners = new Set<Listener>();
  return {
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    publish(event) {
      for (const listener of [...listeners]) {
        try {
          listener(event);
        } catch (failure) {
          // A faulty watcher must not break the write that already succeeded.
          console.error("mutation watcher failed", failure);
        }
      }
    },
  };
}

export const mutationStream: MutationStream = createMutationStream();
