// The Telegram sign-in as a person starts it on the sign-in screen.
import { ru } from "./catalogue.mjs";

/**
 * Ticks both consent boxes and presses "Sign in with Telegram", then waits for the waiting
 * screen. `confirmation` settles with the tab that opened on the server's confirmation page,
 * or with null when the browser blocked it.
 */
export async function startTelegramSignIn({ browser, page }) {
  await page.getByLabel(ru.auth.age18).check();
  await page.getByLabel(ru.auth.acceptTerms).check();
  const confirmation = browser.context.waitForEvent("page", { timeout: 5_000 }).catch(() => null);
  await page.getByRole("button", { name: ru.auth.tg.signIn }).click();
  await page.getByRole("heading", { name: ru.auth.tg.waitTitleLocal }).waitFor();
  return { confirmation };
}
