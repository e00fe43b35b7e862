import { act, type ComponentType } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { AppStore } from '../../../state/AppStore';
import type { AppState } from '../../../state/types';
import { useAppSelector } from '../../../state/useAppState';
import type { Dialog } from '../../../state/types';
import { dialogLoaders, type FeatureDialogProps } from '../registry';
import type { FakeApi } from './FakeApi';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** A store over the fake client with a signed-in user and the given tree state. */
export function testStore(api: FakeApi, state: Partial<AppState> = {}): AppStore {
  const store = new AppStore({ api, startLocal: async () => undefined });
  store.set({ authReady: true, treeLoaded: true, user: { id: 'yerel-d1', email: '', displayName: 'Bu cihaz' }, ...state });
  return store;
}

const mountKeys = new WeakMap<Dialog, number>();
let nextKey = 0;

/**
 * Draws the store's open feature dialog from the registry, a fresh mount for every dialog value,
 * as the window does. Prompts and confirmations are not drawn: tests answer them on the store.
 */
function Host({ store, dialogs }: { store: AppStore; dialogs: Record<string, ComponentType<FeatureDialogProps>> }) {
  const dialog = useAppSelector(store, (s) => s.dialog);
  const Component = dialog ? dialogs[dialog.type] : undefined;
  if (!dialog || !Component) return null;
  if (!mountKeys.has(dialog)) mountKeys.set(dialog, ++nextKey);
  return <Component key={mountKeys.get(dialog)} store={store} dialog={dialog} />;
}

let mounted: { root: Root; container: HTMLElement } | null = null;

/** Every feature dialog, loaded up front so that tests draw them at once. */
async function loadDialogs(): Promise<Record<string, ComponentType<FeatureDialogProps>>> {
  return Object.fromEntries(await Promise.all(Object.entries(dialogLoaders).map(async ([type, load]) => [type, await load()])));
}

/** Mounts the dialog host for `store` (unmounting the previous one) and lets the first loads answer. */
export async function showDialogs(store: AppStore): Promise<HTMLElement> {
  unmountDialogs();
  const dialogs = await loadDialogs();
  const container = document.createElement('div');
  document.body.append(container);
  const root = createRoot(container);
  await act(async () => root.render(<Host store={store} dialogs={dialogs} />));
  mounted = { root, container };
  return container;
}

export function unmountDialogs(): void {
  if (!mounted) return;
  const { root, container } = mounted;
  act(() => root.unmount());
  container.remove();
  mounted = null;
}

/** Lets pending promises (requests, store actions) settle and React draw. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 5; i++) await act(async () => undefined);
}

/** The one element matching `selector` whose text is `text`, or whose accessible label is. */
export function byText(text: string, selector = 'button', within: ParentNode = document.body): HTMLElement {
  const found = [...within.querySelectorAll<HTMLElement>(selector)].filter(
    (el) => el.textContent?.trim() === text || el.getAttribute('aria-label') === text,
  );
  if (found.length !== 1) throw new Error(`${found.length} × ${selector} "${text}"`);
  return found[0];
}

export async function click(element: HTMLElement): Promise<void> {
  await act(async () => element.click());
}

/** Types `value` into a React-controlled field as a user would. */
export async function typeInto(input: HTMLInputElement, value: string): Promise<void> {
  await act(async () => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
    setter.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

export async function keyDown(element: HTMLElement, key: string): Promise<void> {
  await act(async () => {
    element.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));
  });
}

/** The body text of the open dialog box, spaces collapsed. */
export function dialogText(): string {
  return (document.querySelector('[role="dialog"]')?.textContent ?? '').replace(/\s+/g, ' ').trim();
}

/** Answers the open prompt or confirmation as the user would, and lets the flow behind it run. */
export async function answer(store: AppStore, value: unknown): Promise<void> {
  await act(async () => store.answerDialog(value));
  await settle();
}
