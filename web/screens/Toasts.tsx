import type { AppStore } from '../state/AppStore';
import { useAppSelector } from '../state/useAppState';
import './Toasts.css';

/** The toasts at the bottom of the window, newest last; errors are announced as alerts. */
export function Toasts({ store }: { store: AppStore }) {
  const toasts = useAppSelector(store, (s) => s.toasts);
  return (
    <div className="toasts" aria-live="polite">
      {toasts.map((toast) => (
        <div key={toast.id} className={toast.kind === 'error' ? 'toast toast-error' : 'toast'} role={toast.kind === 'error' ? 'alert' : 'status'}>
          <span className="toast-text">{toast.text}</span>
          {toast.action && (
            <button
              type="button"
              className="toast-action"
              onClick={() => {
                store.dismissToast(toast.id);
                toast.action!.run();
              }}
            >
              {toast.action.label}
            </button>
          )}
          <button type="button" className="toast-close" aria-label="Bildirimi kapat" title="Bildirimi kapat" onClick={() => store.dismissToast(toast.id)}>
            ×
          </button>
        </div>
      ))}
    </div>
  );
}
