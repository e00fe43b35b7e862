import { useState } from 'react';
import type { AppStore } from '../state/AppStore';
import { useAppSelector } from '../state/useAppState';
import { MainLayout } from './MainLayout';
import { Splash } from './Splash';
import './fonts.css';
import './theme.css';
import './dialog/controls.css';
import './App.css';
import './print.css';

/**
 * The application's root: the start-up screens while the store starts (splash, failure with
 * "Yeniden dene", tree loading), then the main layout.
 */
export function App({ store }: { store: AppStore }) {
  const authReady = useAppSelector(store, (s) => s.authReady);
  const bootError = useAppSelector(store, (s) => s.bootError);
  const hasUser = useAppSelector(store, (s) => s.user !== null);
  const treeLoaded = useAppSelector(store, (s) => s.treeLoaded);
  if (!authReady) return <Splash />;
  if (bootError !== null) return <BootError store={store} text={bootError} />;
  if (!hasUser) return <Splash />;
  if (!treeLoaded) return <StartMessage text="Defterler yükleniyor…" />;
  return <MainLayout store={store} />;
}

function StartMessage({ text }: { text: string }) {
  return (
    <div className="splash" role="status">
      {text}
    </div>
  );
}

function BootError({ store, text }: { store: AppStore; text: string }) {
  const [retrying, setRetrying] = useState(false);
  const retry = () => {
    setRetrying(true);
    void store.init().finally(() => setRetrying(false));
  };
  return (
    <div className="splash boot-error">
      <p role="alert">{text}</p>
      <button type="button" className="btn btn-primary" onClick={retry} disabled={retrying}>
        Yeniden dene
      </button>
    </div>
  );
}
