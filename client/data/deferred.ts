/**
 * An object whose code loads on its first use: every method waits for `load` (run once) and then
 * calls the loaded object's method of that name. It keeps a repository's heavy dependencies (a
 * recurrence engine, a time-zone library) out of the first chunk while the repository instance
 * exists from the start. Only for objects whose every member is a method answering a promise.
 */
type AsyncMethods<T> = {
  [K in keyof T]: T[K] extends (...args: infer A) => Promise<infer R>
    ? (...args: A) => Promise<R>
    : never;
};

export function deferred<T extends AsyncMethods<T>>(load: () => Promise<T>): T {
  let loading: Promise<T> | null = null;
  const methods = new Map<PropertyKey, unknown>();
  return new Proxy({} as T, {
    get(target, name) {
      // Not a promise itself (`await` must not take it for one), and nothing that converts or
      // inspects objects (symbols, toJSON) finds a method where the loaded object has none.
      if (name === "then" || name === "toJSON" || typeof name === "symbol") return undefined;
      if (name in Object.prototype) return Reflect.get(target, name) as unknown;
      let method = methods.get(name);
      if (!method) {
        method = async (...args: unknown[]) => {
          loading ??= load().catch((failure: unknown) => {
            loading = null;
            throw failure;
          });
          const target = (await loading) as Record<PropertyKey, (...a: unknown[]) => unknown>;
          const loaded = target[name as string];
          if (typeof loaded !== "function") throw new TypeError(`no method ${String(name)}`);
          return loaded.apply(target, args);
        };
        methods.set(name, method);
      }
      return method;
    },
  });
}
