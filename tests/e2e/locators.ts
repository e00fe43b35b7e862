// Waiting and locating in the window, shared by the end-to-end tests that drive the screens.
import { By, type WebDriver, type WebElement } from 'selenium-webdriver';

/** Polls `check` until it holds; a throw counts as "not yet" (the element may be re-rendered between finding and reading it). */
export async function waitFor(check: () => boolean | Promise<boolean>, timeoutMs = 10_000, what = 'the condition'): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  let lastError: unknown;
  for (;;) {
    try {
      if (await check()) return;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}${lastError ? `: ${String(lastError)}` : ''}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** The first element `locator` finds, once there is one. */
export async function findWhenPresent(driver: WebDriver, locator: By, timeoutMs?: number): Promise<WebElement> {
  await waitFor(async () => (await driver.findElements(locator)).length > 0, timeoutMs);
  return driver.findElement(locator);
}

/** `text` as an XPath 1.0 string literal, which has no escapes: quotes of one kind go inside the other. */
export const xpathLiteral = (text: string) =>
  !text.includes('"') ? `"${text}"` : !text.includes("'") ? `'${text}'` : `concat(${text.split('"').map((part) => `"${part}"`).join(`, '"', `)})`;
export const xpathText = (text: string) => `normalize-space(.)=${xpathLiteral(text)}`;
export const button = (text: string) => By.xpath(`//button[${xpathText(text)}]`);
export const labelled = (label: string) => By.css(`[aria-label=${JSON.stringify(label)}]`);
export const topicRow = (title: string) => By.xpath(`//li[contains(@class,'topic-row')][.//span[${xpathText(title)}]]`);
