import { DialogFrame } from '../dialog/DialogFrame';
import { APP_VERSION, BUILD_ID, SITE_URL, SUPPORT_EMAIL } from './buildInfo';
import type { FeatureDialogProps } from './registry';
import './dialogs.css';

/** A web address as people read it: without its scheme and trailing slash. */
export function bareAddress(url: string): string {
  return url.replace(/^[a-z]+:\/\//i, '').replace(/\/$/, '');
}

/** The program's name, version and build, its site and support address. */
export function AboutDialog({ store }: FeatureDialogProps) {
  const close = () => store.closeDialog();
  return (
    <DialogFrame
      title="Hakkında"
      maxWidth={420}
      onClose={close}
      footer={
        <button type="button" className="btn" onClick={close}>
          Kapat
        </button>
      }
    >
      <p className="about-name">Velinto</p>
      <p className="dialog-note">Notlar, bölümler, post-it'ler</p>
      <dl className="about-facts">
        <dt>Sürüm</dt>
        <dd>
          {APP_VERSION} (derleme {BUILD_ID})
        </dd>
        <dt>Site</dt>
        <dd>
          <a href={SITE_URL} target="_blank" rel="noreferrer">
            {bareAddress(SITE_URL)}
          </a>
        </dd>
        <dt>İletişim</dt>
        <dd>
          <a href={`mailto:${SUPPORT_EMAIL}`}>{SUPPORT_EMAIL}</a>
        </dd>
      </dl>
      <p>Notların bu cihazda durur; bizim sunucumuzda tutulmaz.</p>
    </DialogFrame>
  );
}
