import { useEffect, useState } from 'react';
import type { AppStore } from '../../state/AppStore';
import type { DriveService, DriveStatus } from '../../state/DriveService';
import { useAppSelector } from '../../state/useAppState';
import { DialogFrame } from '../dialog/DialogFrame';
import { providerName } from '../driveTexts';
import { failureText } from './failureText';
import type { FeatureDialogProps } from './registry';
import { reopenDialog } from './reopenDialog';
import { shortDate } from './shortDate';
import './dialogs.css';

const DRIVE = { type: 'drive' } as const;
const NO_PROVIDERS = 'Drive bağlantısı bu ortamda kurulamıyor.';

/** Asks before forgetting the connection; the sync dialog opens again whatever the answer. */
async function confirmDisconnect(store: AppStore, service: DriveService): Promise<void> {
  const confirmed = await store.confirmDialog({
    title: 'Drive bağlantısı kesilsin mi?',
    message:
      "Bu cihaz Drive ile eşitlenmeyi bırakır. Notların silinmez: hem bu cihazda hem Drive'da olduğu gibi kalır. İstediğinde yeniden bağlanabilirsin.",
    confirmText: 'Bağlantıyı kes',
  });
  if (confirmed) {
    try {
      await service.disconnect();
    } catch (error) {
      store.toast(failureText(error), 'error');
    }
  }
  reopenDialog(store, { ...DRIVE });
}

/** What the dialog says while no drive is connected: where the notes would go, and the last failure. */
function OffBody({ status }: { status: DriveStatus }) {
  // A build without any drive registration has nothing to offer: the explanation would name none.
  if (status.providers.length === 0) return <p className="dialog-note">{NO_PROVIDERS}</p>;
  const names = status.providers.map((p) => p.name).join(' ya da ');
  const several = status.providers.length > 1 ? ' Aynı anda bir depo bağlı olur.' : '';
  return (
    <>
      <p>
        Bağlanınca notların, seçtiğin depoda ({names}) "Velinto" adlı bir klasöre de kaydedilir ve aynı hesaba bağladığın diğer cihazlarınla
        kendiliğinden eşitlenir. Notların bu cihazda durmaya devam eder; internet yokken de yazabilirsin.
      </p>
      <p className="dialog-note">
        Uygulama deponda yalnız kendi klasörünü ve kendi oluşturduğu dosyaları görebilir; diğer dosyalarına erişemez.{several}
      </p>
      {status.message && (
        <p className="dialog-alert" role="alert">
          {status.message}
        </p>
      )}
    </>
  );
}

/** The account, how syncing goes, and for a failure what it means for the notes. */
function ConnectedBody({ status }: { status: DriveStatus }) {
  const { state, lastSync, message } = status;
  const progress =
    state === 'expired'
      ? 'Eşitleme durdu.'
      : state === 'syncing'
        ? 'Eşitleniyor…'
        : lastSync !== null
          ? `Son eşitleme: ${shortDate(lastSync)}`
          : 'Henüz eşitlenmedi.';
  const failure = message ? `${message} ` : '';
  return (
    <>
      <p>
        Bağlı hesap: {status.account} ({providerName(status)})
      </p>
      <p className="dialog-note" role="status">
        {progress}
      </p>
      {state !== 'expired' && (
        <p>
          Eşitleme kendiliğinden yapılır: bu cihazda bir şey yazınca birkaç saniye içinde, diğer cihazlardan gelenler için dakikada bir. Beklemek
          istemezsen "Şimdi eşitle".
        </p>
      )}
      {state === 'error' && (
        <p className="dialog-alert" role="alert">
          {failure}Notların bu cihazda güvende; bağlantı gelince kendiliğinden eşitlenecek.
        </p>
      )}
      {state === 'expired' && (
        <p className="dialog-alert" role="alert">
          {failure}Notların bu cihazda duruyor; eşitlemenin sürmesi için yeniden bağlan.
        </p>
      )}
    </>
  );
}

/**
 * Connects the notes folder to a cloud drive and shows how syncing goes: the sign-in while it
 * waits, then the account, the last pass and failures, with "Şimdi eşitle", reconnecting after a
 * lost grant and disconnecting. Failures of what it starts show through the service's status, not
 * here; while a connect or a pass started here runs, connecting again is disabled.
 */
export function DriveDialog({ store }: FeatureDialogProps) {
  const status = useAppSelector(store, (s) => s.drive);
  const service = store.driveService;
  const [busy, setBusy] = useState(false);

  // Opened without a sync service (nothing offers it then), the dialog could never show anything.
  useEffect(() => {
    if (!service || !status) store.closeDialog();
  }, [store, service, status]);
  if (!service || !status) return null;

  const run = (task: () => Promise<void>) => {
    setBusy(true);
    void task()
      .catch(() => undefined)
      .finally(() => setBusy(false));
  };
  const close = () => store.closeDialog();
  const closeButton = (
    <button type="button" className="btn" onClick={close}>
      Kapat
    </button>
  );
  const disconnectButton = (
    <button type="button" className="btn" onClick={() => void confirmDisconnect(store, service)}>
      Bağlantıyı kes
    </button>
  );

  let body;
  let footer;
  switch (status.state) {
    case 'off':
      body = <OffBody status={status} />;
      footer = (
        <>
          {status.providers.map((provider, index) => (
            <button
              key={provider.id}
              type="button"
              className={index === 0 ? 'btn btn-primary' : 'btn'}
              data-autofocus={index === 0 ? true : undefined}
              disabled={busy}
              onClick={() => run(() => service.connect(provider.id))}
            >
              {provider.name}'a bağlan
            </button>
          ))}
          {closeButton}
        </>
      );
      break;
    case 'connecting':
      body = <p>Tarayıcında açılan {providerName(status)} sayfasında hesabını seç ve izin ver. Bitince bu pencere kendiliğinden güncellenir.</p>;
      footer = (
        <>
          <button type="button" className="btn" onClick={() => void service.cancelConnect().catch(() => undefined)}>
            Vazgeç
          </button>
          {closeButton}
        </>
      );
      break;
    case 'idle':
    case 'syncing':
    case 'error': {
      const syncing = status.state === 'syncing';
      body = <ConnectedBody status={status} />;
      footer = (
        <>
          <button type="button" className="btn" disabled={syncing} onClick={() => run(() => service.syncNow())}>
            {syncing ? 'Eşitleniyor…' : 'Şimdi eşitle'}
          </button>
          {disconnectButton}
          {closeButton}
        </>
      );
      break;
    }
    case 'expired': {
      const provider = status.provider ?? undefined;
      body = <ConnectedBody status={status} />;
      footer = (
        <>
          <button type="button" className="btn btn-primary" data-autofocus disabled={busy} onClick={() => run(() => service.connect(provider))}>
            Yeniden bağlan
          </button>
          {disconnectButton}
          {closeButton}
        </>
      );
      break;
    }
  }

  return (
    <DialogFrame title="Drive ile eşitle" maxWidth={520} onClose={close} footer={footer}>
      {body}
    </DialogFrame>
  );
}
