import type { AppStore } from '../../state/AppStore';
import { command, heading, type MenuEntry } from '../menu/menuTypes';

/**
 * The title bar's settings menu. `available(type)` tells whether a dialog kind can be shown:
 * entries of dialogs that are not part of the program yet are left out.
 */
export function settingsMenu(store: AppStore, available: (type: string) => boolean): MenuEntry[] {
  const s = store.getState();
  const open = (type: string) => () => store.openDialog({ type });
  const entries: MenuEntry[] = [
    heading('Notlar bu cihazda', true),
    command('Paragraf numaraları', () => store.setLineNumbers(!s.lineNumbers), { checked: s.lineNumbers }),
    command('Çöp kutusu', open('trash')),
  ];
  if (available('backup')) entries.push(command('Yedek indir…', open('backup')));
  if (available('restore')) entries.push(command('Yedekten geri yükle…', open('restore')));
  entries.push(command('Notların klasörü…', open('folder')));
  // A build without any drive provider has nothing to connect to: no dead-end dialog.
  if (s.drive !== null && s.drive.providers.length > 0 && available('drive')) entries.push(command('Drive ile eşitle…', open('drive')));
  entries.push(command('Hakkında…', open('about')));
  return entries;
}
