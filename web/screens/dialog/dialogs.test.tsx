// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { storeWith } from '../testing/testStore';
import { DialogFrame } from './DialogFrame';
import { DialogHost } from './DialogHost';

afterEach(cleanup);

function setup() {
  const { store } = storeWith({});
  render(<DialogHost store={store} />);
  return store;
}

describe('prompt', () => {
  it('answers the trimmed text once, however often it is submitted', async () => {
    const store = setup();
    let answers = 0;
    let answer: string | null = null;
    await act(async () => {
      void store.promptDialog({ title: 'Yeni bölüm', label: 'Bölümün adı', confirmText: 'Oluştur' }).then((text) => {
        answers++;
        answer = text;
      });
    });
    const field = screen.getByLabelText('Bölümün adı') as HTMLInputElement;
    expect(document.activeElement).toBe(field);
    fireEvent.change(field, { target: { value: '  Okul  ' } });
    const confirm = screen.getByRole('button', { name: 'Oluştur' });
    await act(async () => {
      fireEvent.submit(field.form!);
      fireEvent.submit(field.form!);
      fireEvent.click(confirm);
    });
    expect(answers).toBe(1);
    expect(answer).toBe('Okul');
    expect(store.getState().dialog).toBeNull();
  });

  it('keeps the confirm button disabled for spaces, and answers nothing to Escape', async () => {
    const store = setup();
    let answer: string | null | undefined;
    await act(async () => {
      void store.promptDialog({ title: 'Yeni defter', label: 'Defterin adı', initial: 'Eski' }).then((text) => (answer = text));
    });
    const field = screen.getByLabelText('Defterin adı') as HTMLInputElement;
    expect([field.selectionStart, field.selectionEnd]).toEqual([0, 4]);
    fireEvent.change(field, { target: { value: '   ' } });
    expect((screen.getByRole('button', { name: 'Tamam' }) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => {
      fireEvent.submit(field.form!);
    });
    expect(answer).toBeUndefined();
    await act(async () => {
      fireEvent.keyDown(field, { key: 'Escape' });
    });
    expect(answer).toBeNull();
    expect(store.getState().dialog).toBeNull();
  });
});

describe('confirm', () => {
  it.each([
    ['the confirm button', 'confirm', true],
    ['"Vazgeç"', 'cancel', false],
    ['the backdrop', 'backdrop', false],
    ['"Kapat"', 'close', false],
  ])('%s answers %s', async (_name, how, expected) => {
    const store = setup();
    let answer: boolean | undefined;
    await act(async () => {
      void store.confirmDialog({ title: 'Bölüm silinsin mi?', message: 'm', confirmText: 'Bölümü sil', danger: true }).then((v) => (answer = v));
    });
    const cancel = screen.getByRole('button', { name: 'Vazgeç' });
    expect(document.activeElement).toBe(cancel);
    expect(screen.getByRole('button', { name: 'Bölümü sil' }).className).toContain('btn-danger');
    await act(async () => {
      if (how === 'confirm') fireEvent.click(screen.getByRole('button', { name: 'Bölümü sil' }));
      if (how === 'cancel') fireEvent.click(cancel);
      if (how === 'backdrop') fireEvent.mouseDown(document.querySelector('.dialog-backdrop')!);
      if (how === 'close') fireEvent.click(screen.getByRole('button', { name: 'Kapat' }));
    });
    expect(answer).toBe(expected);
    expect(store.getState().dialog).toBeNull();
  });

  it('does not close on a press inside the box', async () => {
    const store = setup();
    await act(async () => {
      void store.confirmDialog({ title: 't', message: 'Mesaj' });
    });
    fireEvent.mouseDown(screen.getByText('Mesaj'));
    expect(store.getState().dialog?.type).toBe('confirm');
  });
});

describe('dialog host', () => {
  it('closes a kind it cannot show instead of leaving it open unseen', async () => {
    const store = setup();
    await act(async () => store.openDialog({ type: 'gelecekteki' }));
    expect(store.getState().dialog).toBeNull();
    expect(document.querySelector('[role="dialog"]')).toBeNull();
  });

  it('draws a feature dialog once its code has loaded, and keeps it open meanwhile', async () => {
    const store = setup();
    await act(async () => store.openDialog({ type: 'about' }));
    expect(store.getState().dialog?.type).toBe('about');
    expect(await screen.findByRole('dialog', { name: 'Hakkında' })).toBeTruthy();
  });
});

describe('dialog box', () => {
  it('closes on Escape even after the focused element went away', () => {
    let closed = 0;
    render(
      <DialogFrame title="Başlık" maxWidth={400} onClose={() => closed++}>
        <button type="button">Geri al</button>
      </DialogFrame>,
    );
    screen.getByRole('button', { name: 'Geri al' }).remove(); // focus falls to the page body
    expect(document.activeElement).toBe(document.body);
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(closed).toBe(1);
    fireEvent.keyDown(screen.getByRole('button', { name: 'Kapat' }), { key: 'Escape' });
    expect(closed).toBe(2); // once per press, not twice
  });

  it('gives focus back to where it was, and cycles Tab inside', () => {
    const opener = document.createElement('button');
    document.body.append(opener);
    opener.focus();
    let open = true;
    const view = render(
      <DialogFrame title="Başlık" maxWidth={400} onClose={() => (open = false)} footer={<button type="button">Son</button>}>
        <input aria-label="ilk" />
        <button type="button" data-autofocus>
          Odak
        </button>
      </DialogFrame>,
    );
    expect(document.activeElement?.textContent).toBe('Odak');
    const last = screen.getByRole('button', { name: 'Son' });
    last.focus();
    fireEvent.keyDown(last, { key: 'Tab' });
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Kapat' }));
    fireEvent.keyDown(document.activeElement!, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(last);
    fireEvent.keyDown(last, { key: 'Escape' });
    expect(open).toBe(false);
    view.unmount();
    expect(document.activeElement).toBe(opener);
    opener.remove();
  });

  it('without a marked element focuses the first field of the body, and hides the heading when asked', () => {
    render(
      <DialogFrame title="Ara" maxWidth={600} onClose={() => undefined} hideHeading>
        <input aria-label="alan" />
      </DialogFrame>,
    );
    expect(document.activeElement).toBe(screen.getByLabelText('alan'));
    expect(screen.queryByRole('button', { name: 'Kapat' })).toBeNull();
    expect(screen.getByRole('dialog', { name: 'Ara' })).toBeTruthy();
  });
});
