import { useMemo, useState } from 'react';
import type { AppStore } from '../../state/AppStore';
import type { FolderProposal } from '../../state/shellCommands';
import { api } from '../../storage/ApiClient';
import { DialogFrame } from '../dialog/DialogFrame';
import { failureText } from './failureText';
import { shellFolderCommands, type FolderCommands } from './folderCommands';
import type { FeatureDialogProps } from './registry';
import { ResultLine, type Result } from './ResultLine';
import { reopenDialog } from './reopenDialog';
import { useLoaded } from './useLoaded';
import './dialogs.css';

/** The notes folder and what it holds, as GET /api/local answers. */
interface LocalInfo {
  folder: string;
  canChange: boolean;
  pages: number;
  images: number;
  imageBytes: number;
}

const MEGABYTES = new Intl.NumberFormat('tr-TR', { maximumFractionDigits: 1 });
const FOLDER = { type: 'folder' } as const;
const SHARED_FOLDER_NOTE =
  'Bu klasörü Google Drive, OneDrive, iCloud ya da Dropbox klasörünün içinde tutarsan notların o hesaba da yedeklenir. Aynı klasörü başka bir bilgisayarda da seçersen iki bilgisayar aynı notları görür.';

/** "<pages> sayfa, <images> resim (<MB> MB)." with the size in Turkish number format, at most one decimal. */
export function folderCounts(info: Pick<LocalInfo, 'pages' | 'images' | 'imageBytes'>): string {
  return `${info.pages} sayfa, ${info.images} resim (${MEGABYTES.format(info.imageBytes / 1024 / 1024)} MB).`;
}

/** The question asked before the notes move to `choice`. */
function switchQuestion(choice: FolderProposal) {
  return {
    title: 'Notların klasörü değişsin mi?',
    confirmText: 'Klasörü değiştir',
    message: choice.notVar
      ? `"${choice.klasor}" klasöründe notlar var; uygulama onları açacak. Şimdiki notların silinmez, eski klasörde kalır, ama burada görünmez. İkisini birleştirmek için önce "Yedek indir", klasörü değiştirdikten sonra "Yedekten geri yükle" kullanılabilir.`
      : `Notların "${choice.klasor}" klasörüne kopyalanacak ve bundan sonra orada tutulacak. Eski klasör yerinde kalır; istersen sonra silebilirsin.`,
  };
}

/** Confirms and carries out the move to another folder; a declined or failed move opens the dialog again. */
async function confirmSwitch(store: AppStore, commands: FolderCommands, choice: FolderProposal): Promise<void> {
  if (!(await store.confirmDialog(switchQuestion(choice)))) {
    reopenDialog(store, { ...FOLDER });
    return;
  }
  try {
    await commands.switchFolder(choice.klasor);
  } catch (error) {
    store.toast(failureText(error), 'error');
    reopenDialog(store, { ...FOLDER });
  }
}

/**
 * Where the notes live on this device, with the counts, and the commands to show the folder and to
 * move the notes to another one.
 */
export function FolderDialog({ store }: FeatureDialogProps) {
  const commands = useMemo(() => shellFolderCommands(store), [store]);
  const [loaded] = useLoaded(() => api.get('/api/local'));
  const [line, setLine] = useState<Result>(null);
  const [busy, setBusy] = useState(false);
  const info = loaded.state === 'done' ? loaded.value : null;

  const open = async () => {
    setLine(null);
    try {
      await commands.openFolder();
    } catch (error) {
      setLine({ text: failureText(error), alert: true });
    }
  };

  const choose = async () => {
    setLine(null);
    setBusy(true);
    let choice: FolderProposal | null;
    try {
      choice = await commands.pickFolder();
    } catch (error) {
      setLine({ text: failureText(error), alert: true });
      return;
    } finally {
      setBusy(false);
    }
    if (!choice) return;
    if (choice.ayni) {
      setLine({ text: 'Notların zaten bu klasörde.', alert: false });
      return;
    }
    await confirmSwitch(store, commands, choice);
  };

  return (
    <DialogFrame
      title="Notların klasörü"
      maxWidth={520}
      onClose={() => store.closeDialog()}
      footer={
        <>
          {info?.canChange && (
            <>
              <button type="button" className="btn" onClick={() => void open()}>
                Klasörü aç
              </button>
              <button type="button" className="btn" disabled={busy} onClick={() => void choose()}>
                Başka klasör seç…
              </button>
            </>
          )}
          <button type="button" className="btn" onClick={() => store.closeDialog()}>
            Kapat
          </button>
        </>
      }
    >
      <p>Notların, resimlerin ve sayfa geçmişin bu cihazda şu klasörde durur:</p>
      {loaded.state !== 'failed' && <p className="folder-path">{info ? info.folder : 'Yükleniyor…'}</p>}
      {info && <p className="dialog-note">{folderCounts(info)}</p>}
      <p className="dialog-note">{SHARED_FOLDER_NOTE}</p>
      {loaded.state === 'failed' && (
        <p className="dialog-alert" role="alert">
          {loaded.text}
        </p>
      )}
      <ResultLine result={line} />
    </DialogFrame>
  );
}
