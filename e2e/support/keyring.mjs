// The host's entries in the Secret Service of this test session (scripts/with-keyring.sh),
// reached with secret-tool as another program on the desktop would.
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { accountHash } from "./host.mjs";

const run = promisify(execFile);

/** The stored database key of an account, or null when there is none. */
export const databaseKey = (hash) =>
  run("secret-tool", ["lookup", "service", "Dovrik", "entry", `db-key-${hash}`]).then(
    ({ stdout }) => stdout,
    () => null,
  );

/** Deletes the database key of the session's account, so its file can no longer be opened. */
export async function forgetDatabaseKey(session) {
  await run("secret-tool", ["clear", "service", "Dovrik", "entry", `db-key-${accountHash(session.google_sub)}`]);
}

/** Overwrites the stored session with text that is not a session record. */
export async function damageStoredSession() {
  const store = run("secret-tool", ["store", "--label=Dovrik session", "service", "Dovrik", "entry", "session"]);
  store.child.stdin.end("{not a session");
  await store;
}
