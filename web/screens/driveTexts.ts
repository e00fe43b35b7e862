import type { DriveState, DriveStatus } from '../state/DriveService';

/** The name of the status's provider as the service offers it; "Drive" when it names none it offers. */
export function providerName(status: Pick<DriveStatus, 'provider' | 'providers'>): string {
  return status.providers.find((p) => p.id === status.provider)?.name ?? 'Drive';
}

const SYNC_BUTTON_TEXTS: Record<Exclude<DriveState, 'off'>, string> = {
  connecting: 'Drive: bağlanıyor…',
  syncing: 'Drive ile eşitleniyor…',
  idle: 'Drive ile eşit',
  error: "Drive'a ulaşılamıyor",
  expired: 'Drive bağlantısı koptu',
};

/**
 * The status bar's sync button text for a service that is not off; with a provider other than
 * Google Drive its name stands in place of the first "Drive".
 */
export function syncButtonText(state: Exclude<DriveState, 'off'>, status: Pick<DriveStatus, 'provider' | 'providers'>): string {
  const text = SYNC_BUTTON_TEXTS[state];
  return status.provider === 'google' ? text : text.replace('Drive', providerName(status));
}

/**
 * For the lock dialog: the one sentence that tells that the connected drive keeps the section's
 * earlier, unencrypted copies for a while on its own, or null when it does not (or none is connected).
 */
export function retentionNote(status: Pick<DriveStatus, 'state' | 'provider' | 'providers' | 'keepsErased'> | null): string | null {
  if (!status || status.state === 'off' || !status.keepsErased) return null;
  return `${providerName(status)}, silinen ve üzerine yazılan dosyaların eski hâllerini bir süre kendisi saklar; bu bölümün şifresiz eski kopyaları o süre dolana dek orada geri getirilebilir.`;
}
