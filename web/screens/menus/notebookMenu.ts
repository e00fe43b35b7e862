import type { AppStore } from '../../state/AppStore';
import { command, divider, heading, type MenuEntry } from '../menu/menuTypes';

/** The title bar's notebook menu: switch, create, rename and delete notebooks. */
export function notebookMenu(store: AppStore): MenuEntry[] {
  const s = store.getState();
  const current = s.notebooks.find((n) => n.id === s.notebookId) ?? null;
  const notebooks = [...s.notebooks].sort((a, b) => a.position - b.position);
  const entries: MenuEntry[] = [
    heading('Defterler'),
    ...notebooks.map((n) => command(n.name, () => store.selectNotebook(n.id), { icon: 'notebook', checked: n.id === s.notebookId })),
    divider,
    command('Yeni defter', async () => {
      const name = await store.promptDialog({ title: 'Yeni defter', label: 'Defterin adı', confirmText: 'Oluştur' });
      if (name) await store.createNotebook(name);
    }),
  ];
  if (current) {
    entries.push(
      command('Bu defterin adını değiştir', async () => {
        const name = await store.promptDialog({
          title: 'Defterin adını değiştir',
          label: 'Yeni ad',
          initial: current.name,
          confirmText: 'Kaydet',
        });
        if (name && name !== current.name) await store.renameNotebook(current.id, name);
      }),
      command(
        'Bu defteri sil',
        async () => {
          const sure = await store.confirmDialog({
            title: 'Defter silinsin mi?',
            message: `"${current.name}" defteri ve içindeki bütün sayfalar çöp kutusuna taşınır. Sayfaları çöp kutusundan geri alabilirsin.`,
            confirmText: 'Defteri sil',
            danger: true,
          });
          if (sure) await store.deleteNotebook(current.id);
        },
        { danger: true, disabled: s.notebooks.length <= 1 },
      ),
    );
  }
  return entries;
}
