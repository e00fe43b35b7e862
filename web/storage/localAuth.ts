import type { AuthMe } from './apiRoutes';

/** Who uses the local notes service on `device`, and what it offers. */
export function localAuth(device: string, canLock: boolean): AuthMe {
  return {
    user: { id: `yerel-${device}`, email: '', displayName: 'Bu cihaz' },
    features: { signup: false, google: false, password: false, local: true, locks: canLock },
  };
}
