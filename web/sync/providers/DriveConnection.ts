/** The connection kept in the vault, as JSON. */
export interface DriveConnection {
  provider: 'google' | 'dropbox';
  refreshToken: string;
  account: string;
  /** Google: the sync folder's id; Dropbox: "uygulama-klasoru". */
  folderId: string;
}

/**
 * The stored connection in `text`, or null when it is not JSON or lacks a refresh token, account
 * or folder id. A missing provider means Google (the first records had none).
 */
export function parseDriveConnection(text: string | null): DriveConnection | null {
  if (text === null) return null;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null) return null;
  const record = value as Record<string, unknown>;
  const { refreshToken, account, folderId } = record;
  if (typeof refreshToken !== 'string' || typeof account !== 'string' || typeof folderId !== 'string') return null;
  if (refreshToken === '' || account === '' || folderId === '') return null;
  const provider = record.provider === undefined || record.provider === null ? 'google' : record.provider;
  if (provider !== 'google' && provider !== 'dropbox') return null;
  return { provider, refreshToken, account, folderId };
}
