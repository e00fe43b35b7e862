// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { notebook, section } from '../../state/testing';
import { ApiError } from '../../storage/ApiError';
import { MainArea } from '../main/MainArea';
import { recordingApi, storeWith, type Call } from '../testing/testStore';

afterEach(cleanup);

const closed = { notebooks: [notebook('n')], sections: [section('s', 'n', 1, null, { name: 'Günlük', color: 'green', lock: 'closed' })], pages: [] };
const opened = { ...closed, sections: [{ ...closed.sections[0], lock: 'open' as const }] };

/** The main area of a closed section over a service that opens it only for `password`. */
function showClosed(password = 'doğru şifre', answerUnlock?: (call: Call) => unknown) {
  let tree = closed;
  const api = recordingApi((call) => {
    if (call.path === '/api/tree') return structuredClone(tree);
    if (answerUnlock) return answerUnlock(call);
    if ((call.body as { password?: string }).password !== password) throw new ApiError(403, 'yanlis_sifre', 'Şifre yanlış.');
    tree = opened;
    return { ok: true };
  });
  const { store } = storeWith(closed, api);
  render(<MainArea store={store} />);
  return { store, api, field: screen.getByLabelText('Günlük bölümünün şifresi') as HTMLInputElement };
}

const unlockButton = () => screen.getByRole('button', { name: /Kilidi aç|Açılıyor…/ }) as HTMLButtonElement;

async function typeAndSubmit(field: HTMLInputElement, text: string): Promise<void> {
  fireEvent.change(field, { target: { value: text } });
  await act(async () => fireEvent.click(unlockButton()));
}

describe('lock panel', () => {
  it('stands in for the page of a closed section, with the caret in its password field', () => {
    const { field } = showClosed();
    expect(screen.getByRole('heading').textContent).toBe('"Günlük" bölümü kilitli');
    expect(
      screen.getByText('İçindekileri görmek için bölümün şifresini yaz. Kilit, uygulama kapanınca ya da bir süre kullanılmayınca yeniden kapanır.'),
    ).toBeTruthy();
    expect(['type', 'placeholder', 'autocomplete', 'spellcheck'].map((name) => field.getAttribute(name))).toEqual(['password', 'Şifre', 'off', 'false']);
    expect(document.activeElement).toBe(field);
    expect(unlockButton().disabled).toBe(true);
    expect((document.querySelector('.lock-panel-badge') as HTMLElement).style.background).toBe('rgb(74, 222, 128)');
  });

  it('shows "Şifre yanlış." for a wrong password, empties the field and keeps the caret there; the right one opens the section', async () => {
    const { store, api, field } = showClosed();
    await typeAndSubmit(field, 'yanlış');
    expect(screen.getByRole('alert').textContent).toBe('Şifre yanlış.');
    expect(field.value).toBe('');
    expect(document.activeElement).toBe(field);
    expect(unlockButton().disabled).toBe(true);

    await typeAndSubmit(field, 'doğru şifre');
    expect(api.calls.filter((c) => c.method === 'POST')).toEqual([
      { method: 'POST', path: '/api/sections/s/unlock', body: { password: 'yanlış' } },
      { method: 'POST', path: '/api/sections/s/unlock', body: { password: 'doğru şifre' } },
    ]);
    expect(store.getState().sections[0].lock).toBe('open');
    expect(document.querySelector('.lock-panel')).toBeNull();
    expect(screen.getByText('Bu bölümde henüz konu yok')).toBeTruthy();
  });

  it('says "Açılıyor…" while the password is checked', async () => {
    let finish: (value: unknown) => void = () => undefined;
    const { field } = showClosed('', () => new Promise((resolve) => (finish = resolve)));
    await typeAndSubmit(field, 'bir şifre');
    expect(unlockButton()).toMatchObject({ textContent: 'Açılıyor…', disabled: true });
    await act(async () => finish({ ok: true }));
    expect(unlockButton()).toMatchObject({ textContent: 'Kilidi aç', disabled: false });
  });

  it('"Şifremi unuttum" opens the recovery dialog, and the field leaves the caret to an open dialog', () => {
    const { store } = showClosed();
    act(() => fireEvent.click(screen.getByRole('button', { name: 'Şifremi unuttum' })));
    expect(store.getState().dialog).toEqual({ type: 'lockRecover', sectionId: 's' });
    cleanup();
    render(<MainArea store={store} />);
    expect(document.activeElement).not.toBe(screen.getByLabelText('Günlük bölümünün şifresi'));
  });
});
